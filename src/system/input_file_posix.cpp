#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "input_file.h"

std::FILE* open_input_file(const char* path) { return std::fopen(path, "rb"); }

std::size_t input_size_hint(std::FILE* file) {
    struct stat status {};
    int fd = fileno(file);
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    return static_cast<std::size_t>(status.st_size);
}

bool read_input_at(std::FILE* file, std::size_t offset, char* into, std::size_t size) {
    int fd = fileno(file);
    while (fd >= 0 && size > 0) {
        ssize_t got = pread(fd, into, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got, offset += got, size -= got;
    }
    return fd >= 0;
}

bool seek_input(std::FILE* file, std::size_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}
