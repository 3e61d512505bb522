// What the POSIX page file shares with the platform units that build on it: the named
// way, which any POSIX system can take, and the hooks where a system does better.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>

#include "page_file.h"

// ---- Given by the POSIX unit, for the platform units that build on it.

// The folder a path names a file in: "." for a bare name.
std::string folder_of(const std::string& name);

// Removes name where it still holds the file written, and nothing that stands there since.
void remove_if_ours(const std::string& name, const struct stat& written);

// Writes all of data to fd; false when that failed.
bool write_all(int fd, std::span<const char> data);

// ---- Given by each POSIX platform's unit: what it can do beyond POSIX, if anything.

// A page file without a name, where the system has them.
struct Nameless {
    std::unique_ptr<PageFile> file;  // nothing where it could not be made
    bool unsupported = false;        // true where the named way must do instead
};
Nameless create_nameless_page_file(const char* page_name);

enum class Moved { moved, name_taken, failed, unsupported };
// Moves from to to in one step that fails where anything stands at to.
Moved move_without_replacing(const char* from, const char* to);

// Gives the file at from the second name to, as link(2) does, which never replaces: 0, or
// -1 with errno set (EEXIST where something stands at to). The named way's last step
// where there is no move that refuses to replace.
int link_name(const char* from, const char* to);
