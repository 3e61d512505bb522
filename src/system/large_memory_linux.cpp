// Anonymous mappings with transparent huge pages: a page fault then fills 2 MiB, not 4 KiB,
// and on a run over a million listings the faults, not the work, would take most time.
#include <sys/mman.h>

#include <algorithm>

#include "large_memory.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// At least one page: a mapping cannot be empty.
std::size_t whole_huge_pages(std::size_t size) {
    return (std::max<std::size_t>(size, 1) + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* allocate_large(std::size_t size) {
    std::size_t mapped = whole_huge_pages(size);
    void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    // Only advice: where huge pages are off, the block still works in small ones.
    madvise(block, mapped, MADV_HUGEPAGE);
    return block;
}

// The pages move to the new place as they are, without a copy; the mapping keeps its advice.
void* resize_large(void* block, std::size_t size, std::size_t new_size) {
    void* moved = mremap(block, whole_huge_pages(size), whole_huge_pages(new_size), MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : moved;
}

void release_large(void* block, std::size_t size) { munmap(block, whole_huge_pages(size)); }
