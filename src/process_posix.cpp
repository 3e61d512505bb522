/*
 * Sets signal handling on POSIX systems.
 */
#include <signal.h>

#include "process.h"

// With SIGXFSZ ignored, the write fails with EFBIG.
void prepare_process() { signal(SIGXFSZ, SIG_IGN); }
