// The page's file in the web build: the POSIX named way. Its file systems have no hard
// links of their own, so the page takes its name from the file system underneath: under
// Node, the real one, by Node's link, which never replaces; in a browser, the program's
// own in memory, by a look and a move, between which nothing else runs.
#include <emscripten.h>

#include "page_file_posix.h"

namespace {

// Each answers a Moved, by its values.
EM_JS(int, move_in_memory, (const char* from, const char* to), {
    const moved = 0, nameTaken = 1, failed = 2, unsupported = 3;
    if (ENVIRONMENT_IS_NODE) return unsupported;
    try {
        FS.lstat(UTF8ToString(to));
        return nameTaken;
    } catch (missing) {
    }
    try {
        FS.rename(UTF8ToString(from), UTF8ToString(to));
    } catch (error) {
        return failed;
    }
    return moved;
});

EM_JS(int, link_by_node, (const char* from, const char* to), {
    const moved = 0, nameTaken = 1, failed = 2;
    try {
        require('fs').linkSync(UTF8ToString(from), UTF8ToString(to));
    } catch (error) {
        return error.code === 'EEXIST' ? nameTaken : failed;
    }
    return moved;
});

Moved move_without_replacing(const char* from, const char* to) {
    return static_cast<Moved>(move_in_memory(from, to));
}

Moved link_without_replacing(const char* from, const char* to) {
    return static_cast<Moved>(link_by_node(from, to));
}

}  // namespace

std::unique_ptr<PageFile> PageFile::create(const char* page_name) {
    return create_named_page_file(page_name, {move_without_replacing, link_without_replacing});
}
