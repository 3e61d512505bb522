// Opening the listing file. One implementation per platform.
#pragma once

#include <cstddef>
#include <cstdio>

// Opens path (UTF-8) for reading in binary mode; nothing when it cannot be opened. A
// folder opens, and reading it fails, on every platform.
std::FILE* open_input_file(const char* path);

// The size of the open file where the system knows it, as for a regular file; else 0.
std::size_t input_size_hint(std::FILE* file);

// Reads size bytes at offset of file into `into` without using or moving the stream's
// position, so that it may run beside reads of the stream. False where that cannot be
// done (a stream without a descriptor, or a platform without such reads) or fewer bytes
// were there.
bool read_input_at(std::FILE* file, std::size_t offset, char* into, std::size_t size);

// Moves the stream to offset; false when it cannot be moved.
bool seek_input(std::FILE* file, std::size_t offset);
