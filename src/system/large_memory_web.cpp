// Large blocks in the web build, whose WebAssembly memory grows up to 4 GiB: from malloc,
// but for a block of 2 GiB or more, which malloc cannot give, as it asks the heap for
// less than 2 GiB at a time. Such a block (the text of a listing file of 2 GiB or more) is
// taken from the heap's end itself, where malloc goes on past it; and as the heap never
// shrinks, it is kept to the run's end.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "large_memory.h"

namespace {

// From this size on, a block is taken from the heap's end: malloc asks the heap for the
// block and its own bookkeeping at once, and for less than 2 GiB.
constexpr std::size_t kFromHeapEnd = (std::size_t{1} << 31) - (std::size_t{1} << 20);
constexpr std::size_t kAlignment = alignof(std::max_align_t);

bool from_heap_end(std::size_t size) { return size >= kFromHeapEnd; }

void* take_from_heap_end(std::size_t size) {
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::size_t padding = (kAlignment - end % kAlignment) % kAlignment;
    // The heap cannot end past 4 GiB, and sbrk, which rounds the size up, would take a
    // size that passes it for a small one.
    if (size > SIZE_MAX - kAlignment - end - padding) return nullptr;
    // sbrk takes the size as a signed number, and as the unsigned one it is.
    void* taken = sbrk(static_cast<intptr_t>(padding + size));
    if (taken == reinterpret_cast<void*>(-1)) return nullptr;
    return static_cast<char*>(taken) + padding;
}

}  // namespace

void* allocate_large(std::size_t size) {
    if (from_heap_end(size)) return take_from_heap_end(size);
    return std::malloc(size != 0 ? size : 1);
}

void* resize_large(void* block, std::size_t size, std::size_t new_size) {
    if (!from_heap_end(size) && !from_heap_end(new_size)) {
        return std::realloc(block, new_size != 0 ? new_size : 1);
    }
    void* moved = allocate_large(new_size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, std::min(size, new_size));
    release_large(block, size);
    return moved;
}

void release_large(void* block, std::size_t size) {
    if (!from_heap_end(size)) std::free(block);
}
