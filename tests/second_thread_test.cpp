// Every stage that shares its work with a second thread does all of it alone where no
// thread can be started, and makes the same page.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expected_messages.h"
#include "run_program.h"
#include "same_bytes.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Enough listings, and text, for every stage to want a second thread: the file is read
// ahead, the sort has thousands of listings, and the page many blocks. Titles begin with
// many letters, so that the sort has many groups to share.
std::string varied_listings() {
    std::string bytes;
    for (int i = 0; i < 150000; ++i) {
        std::string number = std::to_string(i * 7919 % 150001);
        bytes += std::string(1, static_cast<char>('A' + i % 26)) + " title " + number +
                 "\r\nhttps://example.org/" + number +
                 (i % 5 == 0 ? "\r\n*\r\n" : "\r\nabout it\r\n");
    }
    return bytes;
}

// The user ids of every process running now.
std::set<unsigned long> user_ids_in_use() {
    std::set<unsigned long> ids;
    for (const auto& process : fs::directory_iterator("/proc")) {
        std::ifstream status(process.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (!line.starts_with("Uid:")) continue;
            std::istringstream numbers(line.substr(4));
            for (unsigned long id; numbers >> id;) ids.insert(id);
        }
    }
    return ids;
}

// A user id that no process has: a limit on its processes then counts the test's alone,
// where "nobody" may already run a server's.
unsigned long unused_user_id() {
    const std::set<unsigned long> in_use = user_ids_in_use();
    unsigned long id = 61000;
    while (in_use.contains(id)) ++id;
    return id;
}

// Runs command in dir as the ordinary user user_id, who may have one process only: the
// one that runs it, which then cannot start a thread.
RunResult run_unable_to_start_threads(const fs::path& dir, unsigned long user_id,
                                      std::vector<std::string> command) {
    const std::string id = std::to_string(user_id);
    std::vector<std::string> args = {"ASAN_OPTIONS=detect_leaks=0",  // its checker is a thread
                                     "/usr/bin/prlimit",
                                     "--nproc=1",
                                     "/usr/bin/setpriv",
                                     "--reuid=" + id,
                                     "--regid=" + id,
                                     "--clear-groups"};
    args.insert(args.end(), command.begin(), command.end());
    return run_program("/usr/bin/env", dir, args);
}

TEST(SecondThread, WhereNoneCanStartThePageIsTheSame) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0 ||
        access("/usr/bin/prlimit", X_OK) != 0) {
        GTEST_SKIP() << "needs root, setpriv and prlimit to run brindle without threads";
    }
    TempDir dir;
    fs::copy_file(BRINDLE_PATH, dir.path() / "brindle");
    dir.write("list.txt", varied_listings());
    const unsigned long user_id = unused_user_id();
    ASSERT_EQ(chown(dir.path().c_str(), user_id, user_id), 0);
    chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(run_program(BRINDLE_PATH, dir.path(), {"list.txt", "with_threads"}).status, 0);

    RunResult fork =
        run_unable_to_start_threads(dir.path(), user_id, {"/bin/sh", "-c", "true & wait"});
    ASSERT_NE(fork.status, 0) << "the limit let a process start: " << fork.error_output;

    RunResult alone =
        run_unable_to_start_threads(dir.path(), user_id, {"./brindle", "list.txt", "sorted"});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.error_output, crlf(kBanner + kSuccess));
    std::optional<std::string> page = dir.read("sorted.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_SAME_BYTES(page, dir.read("with_threads.html"));
}

}  // namespace
