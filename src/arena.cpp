/*
 * Hands out memory by moving a pointer through 8 MiB chunks; a request above 4 MiB gets a block of
 * its own, the one kind release_early gives back.
 */
#include "arena.h"

#include <cstdint>
#include <new>

#include "messages.h"
#include "system/large_memory.h"

namespace {

constexpr std::size_t kChunkSize = std::size_t{8} << 20;

// Allocation and release both decide by this test, so release_early needs the size first asked
// for.
constexpr bool has_own_block(std::size_t size) { return size > kChunkSize / 2; }

Arena process_arena;

}  // namespace

void* Arena::allocate(std::size_t size, std::size_t align) {
    if (has_own_block(size)) {
        void* block = allocate_large(size);  // a block of its own, such as the text read
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    // The bytes up to the next multiple of align: at address 0x1005 with align 8, 3.
    std::size_t padding = -reinterpret_cast<std::uintptr_t>(next_free_) & (align - 1);
    if (size + padding > bytes_left_) {
        // The rest of the old chunk is abandoned; zero padding relies on the new one starting
        // aligned.
        next_free_ = static_cast<char*>(allocate_large(kChunkSize));
        if (next_free_ == nullptr) throw std::bad_alloc();
        bytes_left_ = kChunkSize;
        padding = 0;
    }
    void* block = next_free_ + padding;
    next_free_ += padding + size;
    bytes_left_ -= padding + size;
    return block;
}

void* allocate_forever(std::size_t size, std::size_t align) {
    try {
        return process_arena.allocate(size, align);
    } catch (const std::bad_alloc&) {
        fail_out_of_memory();
    }
}

void release_early(void* block, std::size_t size) {
    if (has_own_block(size)) release_large(block, size);
}
