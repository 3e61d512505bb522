// What the web build adds to the POSIX page file. Its file systems have no hard links, so
// the page takes its name by a move that refuses to replace, asked of the file system
// underneath: under Node, the real one, by a link that never replaces and an unlink; in a
// browser, the program's own in memory, where nothing else runs between a look and a move.
#include <emscripten.h>

#include "page_file_posix.h"

namespace {

// 0 moved, 1 something stands at to, 2 failed.
EM_JS(int, move_by_host, (const char* from, const char* to), {
    const source = UTF8ToString(from);
    const target = UTF8ToString(to);
    if (ENVIRONMENT_IS_NODE) {
        const fs = require('fs');
        try {
            fs.linkSync(source, target);
        } catch (error) {
            return error.code === 'EEXIST' ? 1 : 2;
        }
        try {
            fs.unlinkSync(source);
        } catch (error) {
            // The page goes again; the named file is left to the page file to remove.
            try { fs.unlinkSync(target); } catch (ignored) {}
            return 2;
        }
        return 0;
    }
    try {
        FS.lstat(target);
        return 1;
    } catch (missing) {
    }
    try {
        FS.rename(source, target);
    } catch (error) {
        return 2;
    }
    return 0;
});

}  // namespace

Nameless create_nameless_page_file(const char*) { return {nullptr, true}; }

Moved move_without_replacing(const char* from, const char* to) {
    switch (move_by_host(from, to)) {
        case 0:
            return Moved::moved;
        case 1:
            return Moved::name_taken;
        default:
            return Moved::failed;
    }
}
