// Threads with a stack of a chosen size, which std::thread cannot give: a thread then
// holds only the memory its work needs. One implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>

// What a thread runs. It must stay alive until the thread is joined.
class ThreadWork {
public:
    virtual void run() noexcept = 0;

protected:
    ~ThreadWork() = default;
};

// A started thread, as its platform names it.
struct ThreadHandle {
    std::uintptr_t native = 0;
};

// Starts work.run() on a new thread with stack_bytes of stack; false, and no thread, where
// the system cannot start one.
bool start_thread(ThreadWork& work, std::size_t stack_bytes, ThreadHandle& handle);

// Waits for a thread that start_thread started to end.
void join_thread(ThreadHandle handle);
