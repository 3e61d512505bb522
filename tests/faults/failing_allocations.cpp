// Linked into a build of the program whose allocations fail on request: the one numbered
// BRINDLE_FAILING_ALLOCATION (counted from 1, on any thread) fails, as when memory has
// run out just then. Three kinds count: operator new, the large blocks, which come from
// malloc here, and opening a file, which allocates inside the C library. At its end the
// program writes to standard output how many allocations it asked for.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "system/large_memory.h"

namespace {

std::atomic<unsigned long> allocations{0};

unsigned long failing_from() {
    static const unsigned long number = [] {
        const char* setting = std::getenv("BRINDLE_FAILING_ALLOCATION");
        return setting != nullptr ? std::strtoul(setting, nullptr, 10) : 0;
    }();
    return number;
}

// Whether the allocation asked for now must fail.
bool must_fail() {
    const unsigned long number = ++allocations;
    return number == failing_from();
}

struct CountSaid {
    ~CountSaid() {
        char line[64];
        int size = std::snprintf(line, sizeof line, "allocations: %lu\n", allocations.load());
        if (write(STDOUT_FILENO, line, size) != size) std::abort();
    }
} count_said;

}  // namespace

void* operator new(std::size_t size) {
    void* block = must_fail() ? nullptr : std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

void* allocate_large(std::size_t size) {
    return must_fail() ? nullptr : std::malloc(size != 0 ? size : 1);
}

void* resize_large(void* block, std::size_t, std::size_t new_size) {
    return must_fail() ? nullptr : std::realloc(block, new_size != 0 ? new_size : 1);
}

void release_large(void* block, std::size_t) { std::free(block); }

// The C library's own, found beyond this one.
extern "C" std::FILE* fopen(const char* path, const char* mode) {
    using Open = std::FILE* (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    if (must_fail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(path, mode);
}
