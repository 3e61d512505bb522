// The page's file in the web build: the POSIX named way. Its file systems have no hard
// links of their own, so the page takes its name from the file system underneath: under
// Node, the real one, by Node's link, which never replaces; in a browser, the program's
// own in memory, by a look and a move, between which nothing else runs.
#include <emscripten.h>
#include <fcntl.h>

#include <cerrno>

#include "page_file_posix.h"

// The numbers of this C library that the web build's JavaScript takes as its own, checked
// here against the library each build is made with.
static_assert(EIO == 29, "kEIO in web/worker.js");
static_assert((O_RDONLY | O_WRONLY | O_RDWR) == 3 && O_RDONLY == 0,
              "kAccessMode and kReadOnly in web/worker.js");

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
