// The name of the file a page is written in before it is given its own: the same rule on
// every platform.
#pragma once

#include <random>
#include <string>
#include <string_view>

// ".page.html.brindle-XXXXXX" beside the page: hidden, and plain to see whose it is. The
// page's own name is cut to 200 bytes, so that the whole stays within a file system's
// limit on a name. The X's are drawn from letters.
std::string temporary_name(std::string_view page_name, std::string_view letters,
                           std::mt19937& random);
