// What the web build adds to the POSIX page file. Its file systems have no hard links of
// their own, so the page takes its name from the file system underneath: under Node, the
// real one, by Node's link, which never replaces, in the named way's last step; in a
// browser, the program's own in memory, by a look and a move, between which nothing else
// runs.
#include <emscripten.h>

#include <cerrno>

#include "page_file_posix.h"

namespace {

// 0 moved, 1 something stands at to, 2 failed, 3 not in a browser.
EM_JS(int, move_in_memory, (const char* from, const char* to), {
    if (ENVIRONMENT_IS_NODE) return 3;
    try {
        FS.lstat(UTF8ToString(to));
        return 1;
    } catch (missing) {
    }
    try {
        FS.rename(UTF8ToString(from), UTF8ToString(to));
    } catch (error) {
        return 2;
    }
    return 0;
});

// 0 linked, 1 something stands at to, 2 failed.
EM_JS(int, link_by_node, (const char* from, const char* to), {
    try {
        require('fs').linkSync(UTF8ToString(from), UTF8ToString(to));
    } catch (error) {
        return error.code === 'EEXIST' ? 1 : 2;
    }
    return 0;
});

}  // namespace

Nameless create_nameless_page_file(const char*) { return {nullptr, true}; }

Moved move_without_replacing(const char* from, const char* to) {
    switch (move_in_memory(from, to)) {
        case 0:
            return Moved::moved;
        case 1:
            return Moved::name_taken;
        case 2:
            return Moved::failed;
        default:
            return Moved::unsupported;
    }
}

int link_name(const char* from, const char* to) {
    switch (link_by_node(from, to)) {
        case 0:
            return 0;
        case 1:
            errno = EEXIST;
            return -1;
        default:
            errno = EPERM;
            return -1;
    }
}
