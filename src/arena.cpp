#include "arena.h"

#include <cstdint>

#include "large_memory.h"
#include "messages.h"

namespace {

constexpr std::size_t kChunkSize = std::size_t{8} << 20;

char* next_free = nullptr;
std::size_t bytes_left = 0;

constexpr bool has_own_block(std::size_t size) { return size > kChunkSize / 2; }

}  // namespace

// Chunks are never released: what they hold lives as long as the process.
void* allocate_forever(std::size_t size, std::size_t align) {
    if (has_own_block(size)) {
        void* block = allocate_large(size);  // a block of its own, such as the text read
        if (block == nullptr) fail_out_of_memory();
        return block;
    }
    std::size_t padding = -reinterpret_cast<std::uintptr_t>(next_free) & (align - 1);
    if (size + padding > bytes_left) {
        next_free = static_cast<char*>(allocate_large(kChunkSize));
        if (next_free == nullptr) fail_out_of_memory();
        bytes_left = kChunkSize;
        padding = 0;
    }
    void* block = next_free + padding;
    next_free += padding + size;
    bytes_left -= padding + size;
    return block;
}

void release_early(void* block, std::size_t size) {
    if (has_own_block(size)) release_large(block, size);
}
