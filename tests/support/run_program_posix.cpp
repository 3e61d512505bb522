// Starting a built program on POSIX systems, with limits, in a folder of the test's choosing.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "run_program.h"

namespace {

[[noreturn]] void run_child(const std::string& program, const std::filesystem::path& folder,
                            const std::vector<std::string>& args, const RunLimits& limits,
                            const std::string& out_path, const std::string& err_path) {
    int in = open("/dev/null", O_RDONLY);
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
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) run_child(program, folder, args, limits, out_path, err_path);
    return {child, std::move(captures)};
}

RunResult finish_program(RunningProgram& running) {
    int wait_status = 0;
    if (waitpid(running.id, &wait_status, 0) != running.id) {
        throw std::runtime_error("waitpid failed");
    }
    int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return {status, running.captures->read("stderr").value_or(""),
            running.captures->read("stdout").value_or("")};
}
