// Runs a built program as a user would, in a folder of the test's choosing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"

inline constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

// What a run reads as its standard input: nothing, or (POSIX) a pipe or a terminal that
// stays open, with nothing in it, until the run has ended.
enum class StandardInput { empty, silent_pipe, silent_terminal };

// Limits, and a standard input, that only POSIX systems can set; a test that needs them is
// skipped on Windows.
struct RunLimits {
    std::uint64_t file_size = kNoLimit;      // bytes any one file may grow to
    std::uint64_t address_space = kNoLimit;  // bytes of memory
    // Bytes of stack for each thread. On Windows a program's stacks are set when it is
    // linked, and this limit is not applied.
    std::uint64_t stack = kNoLimit;
    unsigned umask = 022;
    StandardInput input = StandardInput::empty;
};

struct RunResult {
    int status;  // the exit status, or 128 plus the signal that ended the program
    std::string error_output;
    std::string standard_output;
};

// A program started and not yet waited for.
struct RunningProgram {
    std::intptr_t id;                   // its process id, or on Windows its handle
    std::unique_ptr<TempDir> captures;  // its standard output and error
    int input_end = -1;  // the test's end of a silent pipe or terminal, closed once it ends
};

// Starts program with args (UTF-8) in folder, standard input as the limits say, signals
// at their defaults.
RunningProgram start_program(const std::string& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& args, const RunLimits& limits = {});

// Waits for a started program to end.
RunResult finish_program(RunningProgram& running);

RunResult run_program(const std::string& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args, const RunLimits& limits = {});
