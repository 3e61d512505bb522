// The page's file on a POSIX system without Linux's calls: no nameless files and no rename
// that refuses to replace, so the named way's link gives the page its name.
#include "page_file_posix.h"

std::unique_ptr<PageFile> PageFile::create(const char* page_name) {
    return create_named_page_file(page_name, {nullptr, link_name});
}
