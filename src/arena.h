// Memory for records that live until the process ends: taken from large chunks, so
// that a million small records cost neither a million allocations nor their overhead.
#pragma once

#include <cstddef>

// Chunks of its own, for one thread's records; they are never given back. Two arenas never
// share a cache line, so that threads taking from their own do not slow each other.
class alignas(64) Arena {
public:
    // Returns size bytes aligned to align (a power of two, at most that of max_align_t).
    // Throws std::bad_alloc when memory is exhausted.
    void* allocate(std::size_t size, std::size_t align);

private:
    // Unused where each record is an allocation of its own, as in the fuzz target.
    [[maybe_unused]] char* next_free_ = nullptr;
    [[maybe_unused]] std::size_t bytes_left_ = 0;
};

// As Arena::allocate, from the process's own arena, for blocks such as the text read.
// Ends the run with "Ran out of memory." when memory is exhausted.
void* allocate_forever(std::size_t size, std::size_t align);

// Gives back a block of size bytes that allocate_forever returned and that nothing refers
// to any more, such as the text of a pipe that outgrew it. Small blocks stay.
void release_early(void* block, std::size_t size);
