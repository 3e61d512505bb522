// Stopping a built program by a signal, while it writes its page or once it has said
// something.
#include "stopped_run.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "folder_snapshot.h"

namespace fs = std::filesystem;

namespace {

// True once the program has ended; it is left to be waited for.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Sends signal to the started program, and waits for its end, killing it where it goes on
// for longer than kEndAfterSignal.
StoppedRun signal_and_finish(RunningProgram& run, int signal, bool caught) {
    const auto pid = static_cast<pid_t>(run.id);
    kill(pid, signal);
    const auto sent = std::chrono::steady_clock::now();
    bool in_time = true;
    while (!has_ended(pid)) {
        if (std::chrono::steady_clock::now() - sent > kEndAfterSignal) {
            kill(pid, SIGKILL);
            in_time = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {finish_program(run), caught, in_time};
}

}  // namespace

bool wait_for_page_file(const RunningProgram& running, const fs::path& folder,
                        const fs::path& input, bool holding_bytes) {
    const auto pid = static_cast<pid_t>(running.id);
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    const std::string prefix = folder.string() + "/";
    // /proc shows each open file by its path with every link followed.
    const fs::path input_file = fs::weakly_canonical(input);
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
        if (has_ended(pid)) return false;
        // A descriptor may close between listing and reading it (the sanitizers' runtime
        // opens and closes files as the program starts), so a failed look is just skipped.
        std::error_code listing_error;
        for (const auto& entry : fs::directory_iterator(descriptors, listing_error)) {
            std::error_code link_error;
            std::string target = fs::read_symlink(entry.path(), link_error).string();
            struct stat status {};
            if (!link_error && target.starts_with(prefix) && fs::path(target) != input_file &&
                (!holding_bytes ||
                 (stat(entry.path().c_str(), &status) == 0 && status.st_size > 0))) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

StoppedRun stop_while_writing(const std::string& program, const fs::path& folder,
                              const std::vector<std::string>& args, int signal,
                              const fs::path& page_folder, bool holding_bytes) {
    const auto before = snapshot(page_folder);
    for (int attempt = 1;; ++attempt) {
        RunningProgram run = start_program(program, folder, args);
        bool caught = wait_for_page_file(run, page_folder, folder / args.at(0), holding_bytes);
        StoppedRun stopped = signal_and_finish(run, signal, caught);
        if (caught || attempt == 3) return stopped;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(page_folder)) {
            if (!before.contains(entry.path().filename().string())) fs::remove(entry, ignored);
        }
    }
}

StoppedRun stop_once_said(const std::string& program, const fs::path& folder,
                          const std::vector<std::string>& args, int signal, const std::string& said,
                          const RunLimits& limits) {
    RunningProgram run = start_program(program, folder, args, limits);
    const auto pid = static_cast<pid_t>(run.id);
    bool caught = said.empty();
    for (auto start = std::chrono::steady_clock::now();
         !caught && std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
        if (has_ended(pid)) break;
        caught = run.captures->read("stderr").value_or("").starts_with(said);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return signal_and_finish(run, signal, caught);
}
