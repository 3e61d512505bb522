// The listing file on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include "input_file.h"

std::FILE* open_input_file(const char* path) { return std::fopen(path, "rb"); }

std::size_t input_size_hint(std::FILE* file) {
    struct stat status {};
    int fd = fileno(file);
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    return static_cast<std::size_t>(status.st_size);
}
