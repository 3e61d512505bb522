// In the web build, the page's worker hears it (web/worker.js); the command for Node does not
// ask.
#include <emscripten.h>

#include "progress.h"

namespace {

// The opening's bytes are copied out of memory, at an address taken as unsigned, as memory
// may pass 2 GiB.
EM_JS(void, tell_listings, (double count, const char* opening, std::size_t size), {
    const start = opening >>> 0;
    if (Module.onListingsRead) Module.onListingsRead(count, HEAPU8.slice(start, start + size));
});

}  // namespace

void announce_listings(std::size_t count, std::string_view entry_opening) {
    tell_listings(static_cast<double>(count), entry_opening.data(), entry_opening.size());
}
