// The page's file on a POSIX system without Linux's calls: no nameless files and no rename
// that refuses to replace, so the named way with its link does it all.
#include <unistd.h>

#include "page_file_posix.h"

Nameless create_nameless_page_file(const char*) { return {nullptr, true}; }

Moved move_without_replacing(const char*, const char*) { return Moved::unsupported; }

int link_name(const char* from, const char* to) { return link(from, to); }
