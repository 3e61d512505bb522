// The listing file on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "input_file.h"

std::FILE* open_input_file(const char* path) { return std::fopen(path, "rb"); }

std::size_t input_size_hint(std::FILE* file) {
    struct stat status {};
    int fd = fileno(file);
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    // A file larger than a size can count, as in the web build's 32 bits, cannot be held.
    if (static_cast<std::uintmax_t>(status.st_size) > SIZE_MAX) return SIZE_MAX;
    return static_cast<std::size_t>(status.st_size);
}
