// Runs a built program as a user would, in a folder of the test's choosing.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"

struct RunLimits {
    rlim_t file_size = RLIM_INFINITY;      // bytes any one file may grow to
    rlim_t address_space = RLIM_INFINITY;  // bytes of memory
    mode_t umask = 022;
};

struct RunResult {
    int status;  // the exit status, or 128 plus the signal that ended the program
    std::string error_output;
    std::string standard_output;
};

// A program started and not yet waited for.
struct RunningProgram {
    pid_t pid;
    std::unique_ptr<TempDir> captures;  // its standard output and error
};

// Starts program with args in folder, standard input empty, signals at their defaults.
RunningProgram start_program(const std::string& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& args, const RunLimits& limits = {});

// Waits for a started program to end.
RunResult finish_program(RunningProgram& running);

RunResult run_program(const std::string& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args, const RunLimits& limits = {});
