// Large blocks from malloc, each as large as asked for: the portable way, taken where the
// system gives no huge pages to users (Windows, a POSIX system without Linux's calls), and
// by the fuzz target, so that the sanitizers see where every block ends.
#include <cstdlib>

#include "large_memory.h"

void* allocate_large(std::size_t size) { return std::malloc(size != 0 ? size : 1); }

void* resize_large(void* block, std::size_t, std::size_t new_size) {
    return std::realloc(block, new_size != 0 ? new_size : 1);
}

void release_large(void* block, std::size_t) { std::free(block); }
