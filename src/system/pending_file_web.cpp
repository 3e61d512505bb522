// The page's temporary file in the web build: the command for Node keeps it in a record
// that its main thread, which answers the signals that end a run, reads (PendingFile in
// web/node_command.js). In a browser no signal ends a run, and no one asks.
#include <emscripten.h>

#include "pending_file.h"

namespace {

EM_JS(bool, tell_pending_file, (const char* path),
      { return Module.pendingFile ? Module.pendingFile.note(UTF8ToString(path)) : true; });

EM_JS(void, tell_pending_file_made, (), {
    if (Module.pendingFile) Module.pendingFile.made();
});

EM_JS(void, tell_pending_file_forgotten, (), {
    if (Module.pendingFile) Module.pendingFile.forget();
});

}  // namespace

// The program's thread has no signals of its own to hold back: the main thread answers them.
EndingSignalsHeld::EndingSignalsHeld() : before_() {}

EndingSignalsHeld::~EndingSignalsHeld() = default;

bool note_pending_file(const char* path) { return tell_pending_file(path); }

void pending_file_made() { tell_pending_file_made(); }

void forget_pending_file() { tell_pending_file_forgotten(); }
