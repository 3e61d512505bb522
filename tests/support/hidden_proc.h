// Runs with /proc hidden, as in a container without it: an empty file system over /proc in
// a mount namespace of the run's own. Root alone may make one, on Linux.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

// Why no run can hide /proc here, or nothing where one can.
inline std::string why_proc_cannot_be_hidden() {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) {
        return "needs root and unshare to hide /proc from one run";
    }
    return "";
}

// The command line that runs command, its program first, with /proc hidden.
inline std::vector<std::string> with_proc_hidden(const std::vector<std::string>& command) {
    std::vector<std::string> hidden = {
        "/usr/bin/unshare", "--mount", "/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"",
        "hidden-proc"};
    hidden.insert(hidden.end(), command.begin(), command.end());
    return hidden;
}
