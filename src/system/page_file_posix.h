// The named way to the page's file, which any POSIX system can take: the page is written
// under a temporary name of its own beside the page, then given the page's name in a step
// that never replaces. Each POSIX platform's unit calls it with the steps it has.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>

#include "page_file.h"

// What a step that gives a file a second name came to. Its values are fixed: the web
// build's JavaScript answers them.
enum class Moved {
    moved = 0,        // the file stands at its new name
    name_taken = 1,   // something stood there first, and is untouched
    failed = 2,       // the file could not be given the name
    unsupported = 3,  // not on this file system: the next step is tried
};

// How a platform gives the written file the page's name; neither ever replaces.
struct NamingSteps {
    // Moves from to to in one step; nullptr where the system has no such move.
    Moved (*move)(const char* from, const char* to);
    // Gives the file at from the second name to; the named way then removes from.
    Moved (*link)(const char* from, const char* to);
};

// The page's file under a temporary name of its own, given the page's name by steps;
// nothing when it cannot be made. Signals that end the run remove the temporary file.
std::unique_ptr<PageFile> create_named_page_file(const char* page_name, NamingSteps steps);

// link(2), which never replaces: the link step of a system that has hard links.
Moved link_name(const char* from, const char* to);

// Removes name where it still holds the file written, and nothing that stands there since.
void remove_if_ours(const std::string& name, const struct stat& written);

// Writes all of data to fd; false when that failed.
bool write_all(int fd, std::span<const char> data);
