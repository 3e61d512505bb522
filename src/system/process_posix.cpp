// The process on POSIX systems: its arguments are UTF-8 already, and a file-size limit
// fails a write instead of ending the run.
#include <signal.h>

#include "process.h"

void prepare_process() { signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }
