// Memory that runs out at any allocation of a run: the run ends with "Ran out of memory."
// and status 1, or, where a step could do without what it asked for, makes the page; it
// never aborts, and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "expected_messages.h"
#include "folder_snapshot.h"
#include "hidden_proc.h"
#include "listings_from.h"
#include "run_program.h"
#include "same_bytes.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Way {
    const char* name;
    // The command that runs the program in it, before the program's arguments.
    std::vector<std::string> command;
};

// The page is written into a file without a name, or, where /proc is hidden, into a file
// with a temporary name of its own.
const Way kNameless = {"nameless page file", {"/usr/bin/env"}};
const Way kNamed = {"named page file", with_proc_hidden({"/usr/bin/env"})};

RunResult run_failing_at(const TempDir& dir, const Way& way, unsigned long allocation) {
    std::vector<std::string> args = way.command;
    args.insert(args.end(), {"BRINDLE_FAILING_ALLOCATION=" + std::to_string(allocation),
                             BRINDLE_FAILING_PATH, "list.txt", "sorted"});
    return run_program(args.front(), dir.path(), {args.begin() + 1, args.end()});
}

// The number of allocations a run asked for, as it says on standard output.
unsigned long allocations_of(const RunResult& run) {
    const std::string said = "allocations: ";
    return run.standard_output.starts_with(said)
               ? std::stoul(run.standard_output.substr(said.size()))
               : 0;
}

void check_every_allocation_failing(const Way& way) {
    TempDir dir;
    // Large enough for every step to take a second thread.
    dir.write("list.txt", many_listings(100000));
    const auto before = snapshot(dir.path());
    RunResult whole = run_failing_at(dir, way, 0);
    if (whole.status != 0 && whole.error_output.find("Welcome") == std::string::npos) {
        GTEST_SKIP() << "cannot run the program " << way.name << ": " << whole.error_output;
    }
    ASSERT_EQ(whole.status, 0) << whole.error_output;
    const std::optional<std::string> page = dir.read("sorted.html");
    fs::remove(dir.path() / "sorted.html");
    const unsigned long count = allocations_of(whole);
    ASSERT_GT(count, 0u);

    for (unsigned long failing = 1; failing <= count; ++failing) {
        SCOPED_TRACE(std::string(way.name) + ", allocation " + std::to_string(failing) + " of " +
                     std::to_string(count) + " failing");
        RunResult run = run_failing_at(dir, way, failing);
        if (run.status == 0) {
            EXPECT_EQ(run.error_output, crlf(kBanner + kSuccess));
            EXPECT_SAME_BYTES(dir.read("sorted.html"), page);
            fs::remove(dir.path() / "sorted.html");
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.error_output.ends_with("Ran out of memory.")) << run.error_output;
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST(AllocationFailure, EndsTheRunAsPromisedWithANamelessPageFile) {
    check_every_allocation_failing(kNameless);
}

TEST(AllocationFailure, EndsTheRunAsPromisedWithANamedPageFile) {
#ifdef BRINDLE_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs /proc";
#endif
    if (const std::string why = why_proc_cannot_be_hidden(); !why.empty()) GTEST_SKIP() << why;
    check_every_allocation_failing(kNamed);
}

}  // namespace
