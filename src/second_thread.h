// A second thread for work that one thread could do alone, only faster with two.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>

// The sizes from which each step that can share its work with a second thread does so:
// below them, starting a thread costs more than it saves. The program takes these; tests
// and the fuzz target lower them, so that small inputs take every two-thread path.
struct TwoThreadSizes {
    // Reading ahead: a file of this many bytes is read on a second thread while this one
    // finds the listings in what has arrived.
    std::size_t read_ahead_bytes = std::size_t{4} << 20;
    // Sorting: this many listings are sorted by two threads, a group of titles at a time.
    std::size_t sort_listings = 1024;
    // Writing: the page's entries go in blocks of this many; two threads write a page of
    // more than one block, every other block each.
    std::size_t page_block = 4096;
};

// Starts work on a thread of its own; returns a thread that is not joinable where none can
// be started, and the caller then does the work itself. The thread is joined when it goes,
// on every path.
template <class Work>
std::jthread start_second_thread(Work&& work) {
    try {
        return std::jthread(std::forward<Work>(work));
    } catch (const std::system_error&) {
        return std::jthread();
    }
}

// Runs first here and second on a second thread at the same time, and returns once both
// are done; where no thread can be started, runs them one after the other here.
template <class First, class Second>
void run_both(First&& first, Second&& second) {
    std::jthread helper = start_second_thread([&] { second(); });
    first();
    if (!helper.joinable()) second();
}
