// Threads on POSIX systems.
#include <pthread.h>

#include <cstring>

#include "threads.h"

// A pthread_t is kept as raw bytes in ThreadHandle::native; a wider one would make the memcpy in
// start_thread write past that field.
static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

namespace {

// An attribute object, destroyed on every path.
class ThreadAttributes {
public:
    ThreadAttributes() : made_(pthread_attr_init(&attributes_) == 0) {}
    ~ThreadAttributes() {
        if (made_) pthread_attr_destroy(&attributes_);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    // The attributes of a thread with bytes of stack; nothing where they cannot be had.
    pthread_attr_t* with_stack(std::size_t bytes) {
        // The system refuses a stack size below its minimum, among others; the null returned then
        // makes start_thread report false without creating a thread.
        if (!made_ || pthread_attr_setstacksize(&attributes_, bytes) != 0) return nullptr;
        return &attributes_;
    }

private:
    pthread_attr_t attributes_;
    bool made_;
};

extern "C" void* run_work(void* work) {
    static_cast<ThreadWork*>(work)->run();
    return nullptr;
}

}  // namespace

bool start_thread(ThreadWork& work, std::size_t stack_bytes, ThreadHandle& handle) {
    ThreadAttributes attributes;
    pthread_attr_t* with_stack = attributes.with_stack(stack_bytes);
    pthread_t thread;
    // The attributes are read only during pthread_create, so destroying them on return does not
    // touch the running thread.
    if (with_stack == nullptr || pthread_create(&thread, with_stack, run_work, &work) != 0) {
        return false;
    }
    // Copied as bytes because pthread_t is an integer on some systems and a pointer on others;
    // join_thread copies the same number back.
    std::memcpy(&handle.native, &thread, sizeof thread);
    return true;
}

void join_thread(ThreadHandle handle) {
    pthread_t thread;
    std::memcpy(&thread, &handle.native, sizeof thread);
    pthread_join(thread, nullptr);
}
