// Times brindle on a generated listing file against programs that do less, measured in
// turns in the same run: cat and dd copying the same file, and a pipeline of standard
// tools that sorts the same listings. It reports ratios against those, brindle's peak
// memory over the file's size, its time at N over its time at N/10, the time merely to
// touch as much fresh memory as brindle's peak (which any program that holds the listings
// pays, and cat does not), and brindle's time straight after another program freed a lot
// of memory, which this kind of machine makes slower.
//
//   benchmark [N [RUNS]]      N listings (default 1000000), median of RUNS runs (default 5)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "listing_generator.h"

namespace fs = std::filesystem;

namespace {

struct Measure {
    double seconds;
    double peak_bytes;
};

// Runs argv with standard output to out_path and standard error discarded.
Measure run(const std::vector<std::string>& argv, const std::string& out_path) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDWR);
        if (out < 0 || null < 0) _exit(126);
        dup2(null, 0), dup2(out, 1), dup2(null, 2);
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        throw std::runtime_error("run failed");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(argv[0] + std::string(" failed"));
    }
    return {seconds, usage.ru_maxrss * 1024.0};
}

// Times a child process that takes bytes of fresh memory and writes to each page of it:
// what holding that much costs on this machine, before any work is done with it.
double touch_memory(std::size_t bytes) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        auto* memory = static_cast<volatile char*>(std::malloc(bytes));
        if (memory == nullptr) _exit(1);
        for (std::size_t i = 0; i < bytes; i += 4096) memory[i] = 1;
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0) {
        throw std::runtime_error("memory floor failed");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The tr/paste/sort/awk way to the same page, for listings without empty lines.
const char* kPipeline =
    "tr -d '\\r' < \"$0\" | paste -d '\\t' - - - | LC_ALL=C sort -s -f -t \"$(printf '\\t')\" "
    "-k1,1 "
    "| awk -F '\\t' 'BEGIN { printf \"<HTML>\\r\\n<HEAD>\\r\\n<TITLE>Sorted URLs</TITLE>\\r\\n"
    "</HEAD>\\r\\n<BODY>\\r\\n\\r\\n\" } { d = substr($3, 1, 1) == \"*\" ? \"\" : \" \" $3; "
    "printf \"<A HREF=\\\"%s\\\">%s</A>%s<DT>\\r\\n\", $2, $1, d } "
    "END { printf \"\\r\\n</BODY>\\r\\n</HTML>\" }'";

// Takes a lot of memory, writes to it and ends: the memory is free again, and the next
// program to take memory finds the machine slower to give it.
void free_much_memory() { touch_memory(std::size_t{2} << 30); }

struct Result {
    double input_bytes, cat, dd, pipeline, brindle, brindle_after_free, peak_bytes, memory_floor;
};

// Generates count listings in folder, then times every program on them, in turns.
Result measure(const fs::path& folder, std::size_t count, int runs, bool everything) {
    std::string input = (folder / "listings.txt").string();
    std::string copy = (folder / "copy.txt").string();
    std::string page = (folder / "page").string();
    Result result{static_cast<double>(generate_listings(input, count)), 0, 0, 0, 0, 0, 0, 0};
    std::vector<double> cat, dd, pipeline, brindle, after_free, peaks, memory_floor;
    auto run_brindle = [&] {
        fs::remove(page + ".html");
        return run({BRINDLE_PATH, input, page}, "/dev/null");
    };
    // Each program writes a new file, as brindle does: emptying an old one costs time too.
    auto fresh = [&](const std::string& path) {
        fs::remove(path);
        return path;
    };
    for (int i = 0; i < runs; ++i) {
        cat.push_back(run({"/bin/cat", input}, fresh(copy)).seconds);
        Measure measure = run_brindle();
        brindle.push_back(measure.seconds);
        peaks.push_back(measure.peak_bytes);
        if (!everything) continue;
        dd.push_back(run({"/bin/dd", "if=" + input, "of=" + fresh(copy), "bs=1M", "status=none"},
                         "/dev/null")
                         .seconds);
        pipeline.push_back(run({"/bin/sh", "-c", kPipeline, input}, fresh(copy)).seconds);
        memory_floor.push_back(touch_memory(static_cast<std::size_t>(measure.peak_bytes)));
        free_much_memory();
        after_free.push_back(run_brindle().seconds);
    }
    fs::remove(input), fs::remove(copy), fs::remove(page + ".html");
    result.cat = median(cat);
    result.brindle = median(brindle);
    result.peak_bytes = median(peaks);
    if (everything) {
        result.dd = median(dd);
        result.pipeline = median(pipeline);
        result.memory_floor = median(memory_floor);
        result.brindle_after_free = median(after_free);
    }
    return result;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
    int runs = argc > 2 ? std::stoi(argv[2]) : 5;
    std::string pattern = (fs::temp_directory_path() / "brindle-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    fs::path folder = pattern;
    try {
        Result full = measure(folder, count, runs, true);
        Result tenth = measure(folder, count / 10, runs, false);
        fs::remove_all(folder);

        double over_cat = full.brindle / full.cat, memory = full.peak_bytes / full.input_bytes;
        double faster = full.pipeline / full.brindle, growth = full.brindle / tenth.brindle;
        std::printf("listings           %zu in %.1f MB, medians of %d interleaved runs\n", count,
                    full.input_bytes / 1e6, runs);
        std::printf("cat                %.3f s\n", full.cat);
        std::printf("dd bs=1M           %.3f s\n", full.dd);
        std::printf("pipeline           %.3f s  (tr, paste, sort -s -f, awk)\n", full.pipeline);
        std::printf("brindle            %.3f s\n", full.brindle);
        std::printf("brindle at N/10    %.3f s  (%zu listings)\n", tenth.brindle, count / 10);
        std::printf("time / cat         %.2f  (target at most 5: %s)\n", over_cat,
                    verdict(over_cat <= 5));
        std::printf("pipeline / time    %.2f  (target at least 10: %s)\n", faster,
                    verdict(faster >= 10));
        std::printf("peak / input       %.2f  (%.1f MB; target at most 2: %s)\n", memory,
                    full.peak_bytes / 1e6, verdict(memory <= 2));
        std::printf("N / (N/10) time    %.2f  (target at most 12: %s)\n", growth,
                    verdict(growth <= 12));
        std::printf("time / dd          %.2f\n", full.brindle / full.dd);
        std::printf(
            "memory floor       %.3f s to touch %.1f MB of fresh memory, brindle's peak;\n"
            "                   time / (cat + memory floor) = %.2f\n",
            full.memory_floor, full.peak_bytes / 1e6,
            full.brindle / (full.cat + full.memory_floor));
        std::printf(
            "after a free       %.3f s  (brindle straight after another program freed "
            "2 GiB; %.2f x cat)\n",
            full.brindle_after_free, full.brindle_after_free / full.cat);
    } catch (const std::exception& error) {
        fs::remove_all(folder);
        std::fprintf(stderr, "benchmark: %s\n", error.what());
        return 1;
    }
}
