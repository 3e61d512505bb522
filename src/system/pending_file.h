// The page's temporary file, which a run ended from outside must not leave behind. The page
// file notes it from just before it makes it until it is taken away or given the page's
// name, and whatever ends the run takes away the file noted: natively, the program's own
// handler of the ending signals (SIGINT, SIGTERM, SIGHUP); in the web build's command for
// Node, the thread that answers those signals (web/node_command.js). The caller holds the
// ending signals back across each call and the change it records. One implementation per
// platform.
#pragma once

#include <signal.h>

// Holds back the signals that end the run, while the file and its note change together.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Notes that the file at path is about to be made; false, and nothing noted, where the path
// is too long to note.
bool note_pending_file(const char* path);

// The file noted has been made.
void pending_file_made();

// The file noted is gone, was not made, or has the page's name: nothing is left to take away.
void forget_pending_file();
