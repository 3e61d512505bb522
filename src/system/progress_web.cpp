// In the web build, the page's worker hears it (web/worker.js); the command for Node does not
// ask.
#include <emscripten.h>

#include "progress.h"

namespace {

EM_JS(void, tell_listings, (double count), {
    if (Module.onListingsRead) Module.onListingsRead(count);
});

}  // namespace

void announce_listings(std::size_t count) { tell_listings(static_cast<double>(count)); }
