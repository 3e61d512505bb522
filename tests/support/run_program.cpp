// Running a built program to its end: the same on every platform.
#include "run_program.h"

RunResult run_program(const std::string& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args, const RunLimits& limits) {
    RunningProgram running = start_program(program, folder, args, limits);
    return finish_program(running);
}
