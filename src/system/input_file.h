// Opening the listing file. One implementation per platform.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens path (UTF-8) for reading in binary mode; nothing when it cannot be opened. A
// folder opens, and reading it fails, on every platform.
std::FILE* open_input_file(const char* path);

// The size of the open file where the system knows it, as for a regular file, or SIZE_MAX
// where it is larger; else 0.
std::size_t input_size_hint(std::FILE* file);
