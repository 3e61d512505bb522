// What a folder holds, to compare before and after a run.
#pragma once

#include <filesystem>
#include <map>
#include <string>

// Every entry below folder, as "kind:content" (a file's bytes, a link's target, a very large
// file's size), so that any change shows.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

// A listing file of count listings, "Title N", "https://example.org/N", "A description N".
std::string many_listings(int count);
