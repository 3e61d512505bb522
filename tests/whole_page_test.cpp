// The page appears under its name whole or not at all, whatever ends the run: signals,
// other runs racing for the same name, readers watching the folder, an ordinary user's
// rights, and a file system with neither nameless files nor hard links.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "expected_messages.h"
#include "folder_snapshot.h"
#include "hidden_proc.h"
#include "listings_from.h"
#include "page_parts.h"
#include "run_program.h"
#include "same_bytes.h"
#include "stopped_run.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLargeListingCount = 300000;  // about 30 MB: long enough to catch mid-write

// The page brindle writes for listings, from a run of its own.
std::string reference_page(const std::string& listings) {
    TempDir dir;
    dir.write("list.txt", listings);
    RunResult result = run_program(BRINDLE_PATH, dir.path(), {"list.txt", "sorted"});
    EXPECT_EQ(result.status, 0);
    return dir.read("sorted.html").value_or("");
}

// A small FAT file system mounted through FUSE: no nameless files, no hard links and
// no rename that refuses to replace.
class FatMount {
public:
    FatMount() {
        image_ = scratch_.file("fat.img");
        mount_point_ = scratch_.path() / "mount";
        fs::create_directory(mount_point_);
        std::string make = "truncate -s 64M " + image_ + " && mkfs.vfat " + image_ + " >/dev/null";
        std::string mount =
            "fusefat -o rw+ " + image_ + " " + mount_point_.string() + " >/dev/null";
        mounted_ = std::system(make.c_str()) == 0 && std::system(mount.c_str()) == 0;
    }
    ~FatMount() {
        if (!mounted_) return;
        [[maybe_unused]] int status =
            std::system(("fusermount -u " + mount_point_.string()).c_str());
    }
    bool mounted() const { return mounted_; }
    const fs::path& path() const { return mount_point_; }

private:
    TempDir scratch_;
    std::string image_;
    fs::path mount_point_;
    bool mounted_ = false;
};

#define SKIP_UNLESS_MOUNTED(mount)                                                          \
    if (geteuid() != 0 || !(mount).mounted())                                               \
    GTEST_SKIP() << "a FAT file system cannot be mounted here (needs root, mkfs.vfat from " \
                    "dosfstools, and fusefat)"

struct Stop {
    const char* name;
    int signal;
};
const Stop kStops[] = {
    {"SIGKILL", SIGKILL}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// Starts a conversion of many listings into page_folder, stops it with stop while it writes
// the page, and returns what the page folder holds afterwards.
std::map<std::string, std::string> stopped_run(const fs::path& page_folder, const Stop& stop,
                                               bool on_fuse = false) {
    TempDir input;
    input.write("list.txt", many_listings(kLargeListingCount));
    StoppedRun stopped = stop_while_writing(BRINDLE_PATH, input.path(),
                                            {"list.txt", (page_folder / "sorted").string()},
                                            stop.signal, page_folder, !on_fuse);
    if (stopped.caught) {
        EXPECT_EQ(stopped.result.status, 128 + stop.signal);
    } else {
        ADD_FAILURE() << "the run ended before it could be stopped; it said:\n"
                      << stopped.result.error_output;
    }
    return snapshot(page_folder);
}

TEST(WholePage, StoppedRunLeavesTheFolderAsItWas) {
#ifdef BRINDLE_PORTABLE_POSIX
    GTEST_SKIP() << "the portable build's page file has a name, which SIGKILL leaves, as on a "
                    "file system without nameless files (the next test)";
#endif
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(stop.name);
        TempDir dir;
        dir.write("old.html", "someone's page");
        auto before = snapshot(dir.path());
        EXPECT_EQ(stopped_run(dir.path(), stop), before);
    }
}

TEST(WholePage, StoppedRunOnAFileSystemWithoutNamelessFiles) {
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(stop.name);
        FatMount fat;
        SKIP_UNLESS_MOUNTED(fat);
        auto left = stopped_run(fat.path(), stop, true);
        if (stop.signal != SIGKILL) {
            EXPECT_TRUE(left.empty()) << left.begin()->first;
            continue;
        }
        // Nothing can remove a file after SIGKILL: at most the temporary file stays,
        // named so that its owner can tell what it is.
        ASSERT_LE(left.size(), 1u);
        if (!left.empty()) {
            EXPECT_TRUE(left.begin()->first.starts_with(".sorted.html.brindle-"));
        }
    }
}

TEST(WholePage, FileSystemWithoutNoReplaceMoveGetsNoPage) {
    FatMount fat;
    SKIP_UNLESS_MOUNTED(fat);
    TempDir input;
    input.write("list.txt", "A\na\n*\n");
    std::string page = (fat.path() / "sorted").string();
    RunResult result = run_program(BRINDLE_PATH, input.path(), {"list.txt", page});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error_output, crlf(kBanner +
                                        "Reading in list.txt.\nRead in file.\n"
                                        "Sorting links.\nGenerating " +
                                        page + ".html .\nError making output"));
    EXPECT_TRUE(snapshot(fat.path()).empty());
}

TEST(WholePage, WithoutProcTheNamedWayMakesThePage) {
#ifdef BRINDLE_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs /proc";
#endif
    if (const std::string why = why_proc_cannot_be_hidden(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    dir.write("list.txt", "B\nb\n2\nA\na\n*\n");
    const std::vector<std::string> command = with_proc_hidden({BRINDLE_PATH, "list.txt", "sorted"});
    RunResult result =
        run_program(command.front(), dir.path(), {command.begin() + 1, command.end()});
    if (result.status != 0 && result.error_output.find("Welcome") == std::string::npos) {
        GTEST_SKIP() << "this machine does not let a test hide /proc: " << result.error_output;
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error_output, crlf(kBanner + kSuccess));
    EXPECT_EQ(dir.read("sorted.html"),
              whole_page("<A HREF=\"a\">A</A><DT>\r\n<A HREF=\"b\">B</A> 2<DT>\r\n"));
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);
}

// Runs brindle in dir under strace, with strace's arguments before brindle's, and returns
// what strace wrote to trace_file as well.
RunResult run_traced(const TempDir& dir, std::vector<std::string> strace_args,
                     const std::string& page, std::string& trace) {
    std::vector<std::string> args = {
        "ASAN_OPTIONS=detect_leaks=0",  // its checker cannot run traced
        "/usr/bin/strace",
        "-f",
        "-qq",
        "-o",
        dir.file("trace")};
    args.insert(args.end(), strace_args.begin(), strace_args.end());
    args.insert(args.end(), {BRINDLE_PATH, "list.txt", page});
    RunResult result = run_program("/usr/bin/env", dir.path(), args);
    trace = dir.read("trace").value_or("");
    fs::remove(dir.path() / "trace");
    return result;
}

// How many times the thread that gave the page its name had called close, up to the first
// close after that: the page's own, which ends the writing. Zero when there is none.
int page_close_number(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line, publisher;
    int closes = 0;
    for (std::string thread, call; std::getline(lines, line);) {
        std::istringstream words(line);
        words >> thread >> call;
        if (publisher.empty() && call.starts_with("linkat(")) publisher = thread;
        if (!call.starts_with("close(") || (!publisher.empty() && thread != publisher)) continue;
        // Every thread counts its own calls; before the link, which thread will link is not
        // known, so each one's are counted.
        ++closes;
        if (!publisher.empty()) return closes;
    }
    return 0;
}

TEST(WholePage, PageWhoseCloseFailsIsTakenAway) {
#ifdef BRINDLE_PORTABLE_POSIX
    GTEST_SKIP() << "the portable build closes the page's file before it names it";
#endif
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace to make a close fail";
    TempDir dir;
    dir.write("list.txt", "B\nb\n2\nA\na\n*\n");
    dir.write("old.html", "someone's page");
    const auto before = snapshot(dir.path());

    // A run counts the closes up to the page's own; the next puts the error on that close,
    // as a network file system may report there a write that failed. Where the count moved
    // between the two, as it once did in the sanitizer build, the error fell on another
    // close, and the two are run again.
    std::string counted, injected;
    RunResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        RunResult traced = run_traced(dir, {"-e", "trace=close,linkat"}, "traced", counted);
        ASSERT_EQ(traced.status, 0) << traced.error_output;
        fs::remove(dir.path() / "traced.html");
        const int page_close = page_close_number(counted);
        ASSERT_GT(page_close, 0) << "no close after the page was linked:\n" << counted;
        const std::string inject = "inject=close:error=EIO:when=" + std::to_string(page_close);
        result = run_traced(dir, {"-e", "trace=close,linkat", "-e", inject}, "sorted", injected);
        if (page_close_number(injected) == page_close) break;
        fs::remove(dir.path() / "sorted.html");
    }
    EXPECT_EQ(result.status, 1) << "closes counted:\n"
                                << counted << "with the error:\n"
                                << injected;
    EXPECT_EQ(result.error_output,
              crlf(kBanner + kRunUntilPage + "Error writing output file sorted.html !\n"));
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(WholePage, RunsRacingForOneNameMakeExactlyOnePage) {
    const std::string listings = many_listings(20000);
    const std::string page = reference_page(listings);
    constexpr int kRounds = 10, kRuns = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        dir.write("list.txt", listings);
        std::vector<RunningProgram> runs;
        for (int i = 0; i < kRuns; ++i) {
            runs.push_back(start_program(BRINDLE_PATH, dir.path(), {"list.txt", "sorted"}));
        }
        int made = 0;
        for (RunningProgram& run : runs) {
            RunResult result = finish_program(run);
            if (result.status == 0) {
                ++made;
                EXPECT_EQ(result.error_output, crlf(kBanner + kSuccess));
            } else {
                EXPECT_EQ(result.status, 1);
                EXPECT_EQ(result.error_output, crlf(kBanner + kRunUntilPage + kPageExists));
            }
        }
        EXPECT_EQ(made, 1);
        auto left = snapshot(dir.path());
        EXPECT_EQ(left.size(), 2u);
        EXPECT_SAME_BYTES(left["sorted.html"], "file:" + page);
    }
}

TEST(WholePage, ReaderNeverSeesAPartPage) {
    const std::string listings = many_listings(kLargeListingCount);
    const std::string page = reference_page(listings);
    TempDir dir;
    dir.write("list.txt", listings);
    std::atomic<bool> running = true;
    int partial_reads = 0, whole_reads = 0;
    std::thread reader([&] {
        while (running) {
            std::ifstream in(dir.path() / "sorted.html", std::ios::binary);
            if (!in) continue;
            std::string seen(std::istreambuf_iterator<char>(in), {});
            ++(seen == page ? whole_reads : partial_reads);
        }
    });
    RunResult result = run_program(BRINDLE_PATH, dir.path(), {"list.txt", "sorted"});
    running = false;
    reader.join();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(partial_reads, 0);
    EXPECT_EQ(dir.read("sorted.html"), page);
}

TEST(WholePage, OrdinaryUserGetsAWholePageWithTheModeOfTheirUmask) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run brindle as an ordinary user";
    }
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    // A copy the ordinary user can surely run, wherever the build folder lies.
    fs::copy_file(BRINDLE_PATH, dir.path() / "brindle");
    dir.write("list.txt", "B\nb\n2\nA\na\n*\n");
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
    chmod(dir.path().c_str(), 0755);
    auto before = snapshot(dir.path());
    const std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                "./brindle",     "list.txt",      "sorted"};
    RunResult result = run_program("/usr/bin/setpriv", dir.path(), as_nobody, {.umask = 027});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error_output, crlf(kBanner + kSuccess));

    struct stat status {};
    ASSERT_EQ(stat((dir.path() / "sorted.html").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, kNobody);
    auto left = snapshot(dir.path());
    EXPECT_EQ(left.erase("sorted.html"), 1u);
    EXPECT_EQ(left, before);

    RunResult again = run_program("/usr/bin/setpriv", dir.path(), as_nobody);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.error_output, crlf(kBanner + kRunUntilPage + kPageExists));
}

}  // namespace
