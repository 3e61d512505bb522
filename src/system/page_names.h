// The page's names: the parts of the name it is asked for, and the name of the file it is
// written in before it gets its own.
#pragma once

#include <random>
#include <string>
#include <string_view>

// The last part of a path: what follows its last folder separator, '/' (and on Windows
// '\\' and a drive's colon). One implementation per platform.
std::string_view last_part(std::string_view path);

// The folder a path names a file in: "." for a bare name. Only POSIX systems have it,
// where Linux's page file is made in the page's folder.
std::string folder_of(const std::string& path);

// ".page.html.brindle-XXXXXX" beside the page: hidden, and plain to see whose it is. The
// page's own name is cut to 200 bytes, so that the whole stays within a file system's
// limit on a name. The X's are drawn from letters. The same rule on every platform.
std::string temporary_name(std::string_view page_name, std::string_view letters,
                           std::mt19937& random);
