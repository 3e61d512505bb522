// Deterministic listing files of any size, for the benchmark.
#pragma once

#include <cstddef>
#include <string>

// The words of the titles and descriptions: ASCII alone, or a third of them beyond it; or
// listings like those of real pages (see below).
enum class Words { ascii, utf8, real };

// Writes count listings to path: titles of 1 to 6 words, half of them capitalised,
// addresses, descriptions of 2 to 12 words or (one in ten) "*", CR LF line ends.
// With Words::real, listings whose statistics are those of real web pages' titles: titles
// of 46 bytes on average (median 44, one in ten over 70), most of them in families that
// share a long beginning ("Uses of Class java.", "pandas.core.groupby."), many of them
// repeated exactly, 3 % of their bytes beyond ASCII; addresses of about 76 bytes;
// descriptions cut at a word to at most 160 bytes, or (7.5 %) "*".
// The same count and words always give the same bytes. Returns the file's size.
std::size_t generate_listings(const std::string& path, std::size_t count,
                              Words words = Words::ascii);
