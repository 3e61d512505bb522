// A second thread for work that one thread could do alone, only faster with two.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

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
