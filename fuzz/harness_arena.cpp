// One allocation each, so that the sanitizers see the bounds of every record.
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "arena.h"
#include "harness.h"
#include "messages.h"

namespace {
std::vector<void*> allocations;
std::mutex allocations_mutex;  // a large file is read on two threads
}  // namespace

void* Arena::allocate(std::size_t size, std::size_t) {
    void* block = std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    std::lock_guard lock(allocations_mutex);
    allocations.push_back(block);
    return block;
}

void* allocate_forever(std::size_t size, std::size_t align) {
    try {
        return Arena().allocate(size, align);
    } catch (const std::bad_alloc&) {
        fail_out_of_memory();
    }
}

void release_early(void* block, std::size_t) {
    std::erase(allocations, block);
    std::free(block);
}

void release_forever_allocations() {
    for (void* block : allocations) std::free(block);
    allocations.clear();
}
