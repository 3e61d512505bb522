// The page's temporary file on a POSIX system: a signal that ends the run takes it away, in
// the program's own handler, and then ends the process as it would have.
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "pending_file.h"

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
char pending_path[1 << 15];
volatile sig_atomic_t pending = 0;

extern "C" void remove_pending_file(int number) {
    if (pending) unlink(pending_path);
    // The handler was reset on entry: the signal, raised again, ends the process as it
    // would have, so that its parent sees what ended it.
    raise(number);
}

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kEndingSignals) sigaddset(&set, number);
    return set;
}

// Signals ignored when the run began (as under nohup) stay ignored.
void remove_pending_file_on_signals() {
    struct sigaction action {};
    action.sa_handler = remove_pending_file;
    action.sa_mask = ending_signals();
    action.sa_flags = SA_RESETHAND;
    for (int number : kEndingSignals) {
        struct sigaction before {};
        sigaction(number, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(number, &action, nullptr);
    }
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t held = ending_signals();
    sigprocmask(SIG_BLOCK, &held, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

// Needs no memory, so that nothing can come between the file's making and its removal.
bool note_pending_file(const char* path) {
    const std::size_t size = std::strlen(path);
    if (size >= sizeof pending_path) return false;
    std::memcpy(pending_path, path, size + 1);
    pending = 1;
    remove_pending_file_on_signals();
    return true;
}

void pending_file_made() {}

void forget_pending_file() { pending = 0; }
