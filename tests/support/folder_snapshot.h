// What a folder holds, to compare before and after a run.
#pragma once

#include <filesystem>
#include <map>
#include <string>

// Every entry below folder, as "kind:content" (a file's bytes, a link's target, a very large
// file's size) or its kind alone (a folder, a FIFO), so that any change shows.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

// "" where actual holds what expected does; else, for each entry that differs, what
// bytes_difference says of it, short enough to read whatever the entries' sizes.
std::string folder_difference(const std::map<std::string, std::string>& actual,
                              const std::map<std::string, std::string>& expected);
