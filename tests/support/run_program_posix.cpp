// Starting a built program on POSIX systems, with limits, in a folder of the test's choosing.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "run_program.h"

namespace {

// The ends of a silent pipe, or of a terminal: the child's (of a terminal, its name) and
// the test's.
struct InputEnds {
    int child = -1, test = -1;
    std::string terminal;
};

InputEnds make_input(StandardInput input) {
    InputEnds ends;
    if (input == StandardInput::silent_pipe) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
        ends.child = pipe_ends[0], ends.test = pipe_ends[1];
    } else if (input == StandardInput::silent_terminal) {
        ends.test = posix_openpt(O_RDWR | O_NOCTTY);
        char name[128];
        if (ends.test < 0 || grantpt(ends.test) != 0 || unlockpt(ends.test) != 0 ||
            ptsname_r(ends.test, name, sizeof name) != 0) {
            throw std::runtime_error("no terminal can be made");
        }
        ends.terminal = name;
    }
    return ends;
}

// In the child: its standard input, with the test's end closed.
int open_input(const InputEnds& ends) {
    if (ends.test >= 0) close(ends.test);
    if (ends.child >= 0) return ends.child;
    // Not the program's controlling terminal, so that reading it only waits.
    if (!ends.terminal.empty()) return open(ends.terminal.c_str(), O_RDWR | O_NOCTTY);
    return open("/dev/null", O_RDONLY);
}

[[noreturn]] void run_child(const std::string& program, const std::filesystem::path& folder,
                            const std::vector<std::string>& args, const RunLimits& limits,
                            const InputEnds& input, const std::string& out_path,
                            const std::string& err_path) {
    int in = open_input(input);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(folder.c_str()) != 0) {
        _exit(126);
    }
    auto limit = [](std::uint64_t bytes) {
        rlim_t value = bytes == kNoLimit ? RLIM_INFINITY : bytes;
        return rlimit{value, value};
    };
    rlimit file_size = limit(limits.file_size), address_space = limit(limits.address_space);
    // The web build's command moves this limit from Node to the program's own memory, so
    // it is set as a soft limit alone.
    address_space.rlim_max = RLIM_INFINITY;
    // A thread's stack, too, is as large as this limit. Unlimited, a stack would no longer
    // be the size a user's shell gives it: without a limit of its own, it keeps that one.
    rlimit stack = limit(limits.stack);
    bool stack_limited = limits.stack != kNoLimit;
    for (int number : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    umask(limits.umask);
    if (setrlimit(RLIMIT_FSIZE, &file_size) != 0 || setrlimit(RLIMIT_AS, &address_space) != 0 ||
        (stack_limited && setrlimit(RLIMIT_STACK, &stack) != 0)) {
        _exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

RunningProgram start_program(const std::string& program, const std::filesystem::path& folder,
                             const std::vector<std::string>& args, const RunLimits& limits) {
    auto captures = std::make_unique<TempDir>();
    // The program may run as another user, who must be able to write its captures.
    chmod(captures->path().c_str(), 0777);
    std::string out_path = captures->file("stdout"), err_path = captures->file("stderr");
    const InputEnds input = make_input(limits.input);
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) run_child(program, folder, args, limits, input, out_path, err_path);
    if (input.child >= 0) close(input.child);
    return {child, std::move(captures), input.test};
}

RunResult finish_program(RunningProgram& running) {
    int wait_status = 0;
    if (waitpid(running.id, &wait_status, 0) != running.id) {
        throw std::runtime_error("waitpid failed");
    }
    if (running.input_end >= 0) close(running.input_end);
    running.input_end = -1;
    int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return {status, running.captures->read("stderr").value_or(""),
            running.captures->read("stdout").value_or("")};
}
