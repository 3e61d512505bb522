#include <signal.h>

#include "process.h"

void prepare_process() { signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> program_arguments(int argc, char** argv) { return {argv, argv + argc}; }
