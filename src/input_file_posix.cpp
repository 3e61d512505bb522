/*
 * Opens input for reading through C stdio.
 */
#include "input_file.h"

// Null when fopen fails; otherwise the caller must close it.
std::FILE* open_input_file(const char* path) { return std::fopen(path, "rb"); }
