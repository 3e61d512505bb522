// Stopping a built program by a signal, while it writes its page or once it has said
// something. POSIX only: the program's open files are found in /proc.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

// Waits until the started program has a file open in folder, other than its input, the
// file input names, that holds bytes: the page, being written; or, with holding_bytes
// false, merely open, for a FUSE file system whose sizes only its busy daemon can tell.
// False when the program ended first.
bool wait_for_page_file(const RunningProgram& running, const std::filesystem::path& folder,
                        const std::filesystem::path& input, bool holding_bytes = true);

// How long a run may go on once a signal that ends it is sent.
inline constexpr std::chrono::seconds kEndAfterSignal{2};

struct StoppedRun {
    RunResult result;
    bool caught;         // the signal came at the moment asked for
    bool ended_in_time;  // the run ended within kEndAfterSignal of it; else it was killed
};

// Runs program with args in folder, the first of them its input, and sends it signal once
// it writes its page into page_folder. A run that ends before it can be caught writing is
// tried again, a few times, since that is a matter of timing, after what it made in
// page_folder is cleared away.
StoppedRun stop_while_writing(const std::string& program, const std::filesystem::path& folder,
                              const std::vector<std::string>& args, int signal,
                              const std::filesystem::path& page_folder, bool holding_bytes = true);

// Runs program with args in folder, under limits and with their standard input, and sends
// it signal once its standard error begins with said; where said is empty, at once.
StoppedRun stop_once_said(const std::string& program, const std::filesystem::path& folder,
                          const std::vector<std::string>& args, int signal, const std::string& said,
                          const RunLimits& limits = {});
