// Deterministic listing files of any size, for the benchmark.
#pragma once

#include <cstddef>
#include <string>

// The words of the titles and descriptions: ASCII alone, or a third of them beyond it.
enum class Words { ascii, utf8 };

// Writes count listings to path: titles of 1 to 6 words, half of them capitalised,
// addresses, descriptions of 2 to 12 words or (one in ten) "*", CR LF line ends.
// The same count and words always give the same bytes. Returns the file's size.
std::size_t generate_listings(const std::string& path, std::size_t count,
                              Words words = Words::ascii);
