// In the web build, the page's worker hears it (web/worker.js); the command for Node does not
// ask.
#include <emscripten.h>

#include "progress.h"

namespace {

// The name and the opening's bytes are copied out of memory, at addresses taken as unsigned,
// as memory may pass 2 GiB.
EM_JS(void, tell_listings,
      (double count, const char* name, std::size_t name_size, const char* opening,
       std::size_t size),
      {
          const start = opening >>> 0;
          if (Module.onListingsRead) {
              Module.onListingsRead(count, UTF8ToString(name >>> 0, name_size),
                                    HEAPU8.slice(start, start + size));
          }
      });

// The page's worker hears each trouble by its name, which web/page.js words.
EM_JS(void, tell_page_trouble, (const char* name), {
    if (Module.onPageTrouble) Module.onPageTrouble(UTF8ToString(name));
});

const char* name_of(PageTrouble trouble) {
    switch (trouble) {
        case PageTrouble::name_refused:
            return "name-refused";
        case PageTrouble::name_unusable:
            return "name-unusable";
        case PageTrouble::file_not_made:
            return "file-not-made";
        case PageTrouble::name_not_given:
            return "name-not-given";
    }
    return "unknown";
}

}  // namespace

void announce_page_trouble(PageTrouble trouble) { tell_page_trouble(name_of(trouble)); }

void announce_listings(std::size_t count, std::string_view page_name,
                       std::string_view entry_opening) {
    tell_listings(static_cast<double>(count), page_name.data(), page_name.size(),
                  entry_opening.data(), entry_opening.size());
}
