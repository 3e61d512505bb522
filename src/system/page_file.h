// The page's file: written where nobody sees it, then given the page's name in one step
// that never replaces anything. So the name holds the whole page or nothing of ours,
// whatever ends the run. One implementation per platform.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "byte_sink.h"

// What stands at a page name before the page is made.
enum class PageName {
    free,      // nothing: the page may be made
    taken,     // something, of any kind, even a dangling link
    unusable,  // the name cannot be looked up (too long, a file as a folder, ...)
};

// Looks at what stands at page_name, without following a link there.
PageName look_up_page_name(const char* page_name);

enum class Published {
    published,   // the page stands at its name
    name_taken,  // something stood there first; it is untouched, and the page is gone
    failed,      // the page could not be given its name; it is gone
    unwritten,   // its bytes could not all be kept after all; the page is gone
};

class PageFile : public ByteSink {
public:
    // Makes an empty file for the page in page_name's folder, with the mode a new file
    // gets there, not yet under page_name. Returns nothing when it cannot be made.
    static std::unique_ptr<PageFile> create(const char* page_name);

    // Removes the file unless it was published.
    virtual ~PageFile() = default;
    // Ends the writing; false when the written bytes could not all be kept.
    virtual bool finish() = 0;
    // Gives the finished file page_name, unless something stands there. Every step that
    // follows is checked too: when one fails, the page is taken away again.
    virtual Published publish() = 0;
};
