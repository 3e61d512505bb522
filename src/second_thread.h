// A second thread for work that one thread could do alone, only faster with two.
#pragma once

#include <cstddef>
#include <utility>

#include "system/threads.h"

// The sizes from which each step that can share its work with a second thread does so:
// below them, starting a thread costs more than it saves. The program takes these; tests
// and the fuzz target lower them, so that small inputs take every two-thread path.
struct TwoThreadSizes {
    // Reading ahead: a file of this many bytes is read on a second thread while this one
    // finds the listings in what has arrived.
    std::size_t read_ahead_from_bytes = std::size_t{4} << 20;
    // Sorting: this many listings are sorted by two threads, a group of titles at a time.
    std::size_t two_sorters_from_listings = 1024;
    // Writing: the page's entries go in blocks of this many; two threads write a page of
    // more than one block, every other block each.
    std::size_t page_block_entries = 4096;
};

// Work on a thread of its own, started where the SecondThread is made and joined where it
// goes, on every path. Where the system cannot start a thread, none runs, and the caller
// does the work itself; a run that is short of memory goes on so, on one thread.
//
// The work must not throw: it runs where nothing can catch, and an exception leaving it
// ends the process. Each user keeps to that: the reader (text_input.cpp) only reads, into
// a block it was given, and allocates nothing; each sorter (sort_listings.cpp) catches
// std::bad_alloc, all it may throw, and says so to the thread that joins it; the writer
// (page_entries.cpp) writes into memory it was given, and the page remembers a failed
// write rather than throwing.
template <class Work>
class SecondThread final : private ThreadWork {
public:
    explicit SecondThread(Work work) : work_(std::move(work)) {
        started_ = start_thread(*this, kStackBytes, handle_);
    }
    ~SecondThread() {
        if (started_) join_thread(handle_);
    }
    SecondThread(const SecondThread&) = delete;
    SecondThread& operator=(const SecondThread&) = delete;

    // Whether the work runs on the second thread.
    bool started() const { return started_; }

private:
    // Enough for every step's work, whose stack does not grow with its input; the
    // platform's default, often 8 MiB, would take memory that the run may lack.
    static constexpr std::size_t kStackBytes = std::size_t{256} << 10;

    void run() noexcept override { work_(); }

    Work work_;
    ThreadHandle handle_;
    bool started_ = false;
};

// Runs first here and second on a second thread at the same time, and returns once both
// are done; where no thread can be started, runs them one after the other here.
template <class First, class Second>
void run_both(First&& first, Second&& second) {
    SecondThread helper([&] { second(); });
    first();
    if (!helper.started()) second();
}
