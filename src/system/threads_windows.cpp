// Threads on Windows, started through the C runtime, which then sets up its own data for
// each of them.
#include <windows.h>
// After windows.h.
#include <process.h>

#include "threads.h"

namespace {

unsigned __stdcall run_work(void* work) {
    static_cast<ThreadWork*>(work)->run();
    return 0;
}

}  // namespace

// The stack size is what the thread reserves, not what it takes at once.
bool start_thread(ThreadWork& work, std::size_t stack_bytes, ThreadHandle& handle) {
    std::uintptr_t thread = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_work,
                                           &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) return false;
    handle.native = thread;
    return true;
}

void join_thread(ThreadHandle handle) {
    HANDLE thread = reinterpret_cast<HANDLE>(handle.native);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
