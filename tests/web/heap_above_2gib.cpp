// Linked into a test build of the command for Node: the heap starts past 2 GiB, so that
// every block the program takes lies where an address read as a signed number is negative,
// as the blocks of a listing file of 2 GiB or more do. WebAssembly's memory is only given
// to the process where it is touched, so the 2 GiB passed over cost nothing.
#include <unistd.h>

#include <cstdint>

namespace {

// Before anything else that takes memory, the heap's end is moved past 2 GiB. Where the
// memory cannot grow so far, as under a test's limit, the heap stays where it was.
__attribute__((constructor(101))) void start_heap_above_2gib() {
    sbrk(static_cast<intptr_t>((std::uintptr_t{1} << 31) + (std::uintptr_t{1} << 20)));
}

}  // namespace
