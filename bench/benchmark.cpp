// Times brindle on generated listing files against programs that do less, measured in
// turns in the same run: cat and dd copying the same file, and a pipeline of standard
// tools that sorts the same listings. It reports ratios against those, brindle's peak
// memory over the file's size, its time at N over its time at N/10, the same for a file
// whose words are a third beyond ASCII and for one like real pages' titles, the time
// merely to touch as much fresh memory as brindle's peak (which any program that holds the
// listings pays, and cat does not), and
// brindle's time straight after another program freed a lot of memory, which this kind of
// machine makes slower, and its time in each step, from the moments its messages arrive.
//
//   benchmark [N [RUNS]]     N listings (default 1000000), medians of RUNS runs (default 5)
//   benchmark --large [K]    one file of K copies (default 40) of the file of N listings
//   benchmark --wrong        a file of 2 GB without a line feed, and /dev/zero
//   benchmark --against B [RUNS [FILE]]
//                            this brindle against the program B, in turns, warm (RUNS runs
//                            each, default 21) and cold (RUNS / 2 + 1), with each step's
//                            time; on every file, or on FILE alone: ASCII, UTF-8,
//                            real-like or real
//   benchmark --web BRINDLE_JS [RUNS [LIKE]]
//                            node BRINDLE_JS, the web build's command, against this brindle,
//                            in turns (default 5 runs), Node's start-up timed apart; and
//                            against LIKE, a brindle whose memory has no huge pages either
//   benchmark --web-large BRINDLE_JS [PAGE]
//                            node BRINDLE_JS once on files of about 1.9, 2.2 and 3.5 GB (some
//                            12 GB of disk), each against this brindle's page; with PAGE, the
//                            page too, on the file of 2.2 GB
//   benchmark --page PAGE BRINDLE_JS [RUNS]
//                            the web page PAGE (its index.html) in Chromium against node
//                            BRINDLE_JS, in turns (default 5 runs), by bench/page_benchmark.mjs
// With BRINDLE_REAL_TITLES naming a listing of real page titles (bench/real-titles makes
// one), the report and the A/B take it too.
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
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "listing_generator.h"

namespace fs = std::filesystem;

namespace {

struct Measure {
    double seconds;
    double peak_bytes;
    int status;
};

// Runs argv with standard output to out_path and standard error to err_path; an empty path
// leaves the stream the benchmark's own.
Measure run(const std::vector<std::string>& argv, const std::string& out_path,
            const std::string& err_path = "/dev/null") {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        auto open_or_keep = [](const std::string& path, int kept) {
            return path.empty() ? kept : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        };
        int out = open_or_keep(out_path, 1);
        int err = open_or_keep(err_path, 2);
        int null = open("/dev/null", O_RDWR);
        if (out < 0 || err < 0 || null < 0) _exit(126);
        dup2(null, 0), dup2(out, 1), dup2(err, 2);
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
    return {seconds, usage.ru_maxrss * 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

Measure run_ok(const std::vector<std::string>& argv, const std::string& out_path) {
    Measure measure = run(argv, out_path);
    if (measure.status != 0) throw std::runtime_error(argv[0] + std::string(" failed"));
    return measure;
}

// Runs command, a brindle, to make page.html of input afresh: the page of the run before
// is removed, as brindle refuses to replace it.
Measure convert_afresh(std::vector<std::string> command, const std::string& input,
                       const std::string& page) {
    fs::remove(page + ".html");
    command.insert(command.end(), {input, page});
    return run_ok(command, "/dev/null");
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

// A brindle's time in each of its steps, from the moments its messages arrive on a pipe:
// reading ("Reading in" to "Read in file."), sorting ("Sorting links." to "Generating"),
// and writing ("Generating" to "Done."); and its whole run.
struct Steps {
    double reading = 0, sorting = 0, writing = 0, whole = 0;
};

Steps time_steps(const std::string& input, const std::string& page,
                 const std::string& program = BRINDLE_PATH) {
    fs::remove(page + ".html");
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0) _exit(126);
        dup2(null, 0), dup2(null, 1), dup2(pipe_ends[1], 2);
        close(pipe_ends[0]), close(pipe_ends[1]);
        execl(program.c_str(), program.c_str(), input.c_str(), page.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    std::vector<std::pair<std::string, double>> lines;  // each line, and when it began to arrive
    std::string line;
    const auto start = std::chrono::steady_clock::now();
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (ssize_t i = 0; i < got; ++i) {
            if (line.empty()) lines.push_back({"", now});
            if (buffer[i] == '\n') {
                lines.back().first = line;
                line.clear();
            } else {
                line += buffer[i];
            }
        }
    }
    close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0) {
        throw std::runtime_error("brindle failed");
    }
    const auto when = [&](const std::string& opening) {
        for (const auto& [text, time] : lines)
            if (text.starts_with(opening)) return time;
        throw std::runtime_error("brindle did not say " + opening);
    };
    const double whole =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {when("Read in file.") - when("Reading in"), when("Generating") - when("Sorting links."),
            when("Done.") - when("Generating"), whole};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians of some runs' steps.
Steps median_steps(const std::vector<Steps>& runs) {
    std::vector<double> reading, sorting, writing, whole;
    for (const Steps& run : runs) {
        reading.push_back(run.reading), sorting.push_back(run.sorting);
        writing.push_back(run.writing), whole.push_back(run.whole);
    }
    return {median(reading), median(sorting), median(writing), median(whole)};
}

void report_steps(const char* name, const Steps& steps) {
    std::printf("         %-5s %.3f s: reading %.0f, sorting %.0f, writing %.0f ms\n", name,
                steps.whole, steps.reading * 1e3, steps.sorting * 1e3, steps.writing * 1e3);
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
    double input_bytes = 0, cat = 0, dd = 0, pipeline = 0, brindle = 0, brindle_after_free = 0;
    double peak_bytes = 0, memory_floor = 0;
    Steps steps;  // medians of each
};

// Times every program on the listing file input, in turns; the pipeline, dd and the
// memory floor only where everything is asked for.
Result measure(const fs::path& folder, const std::string& input, int runs, bool everything) {
    std::string copy = (folder / "copy.txt").string();
    std::string page = (folder / "page").string();
    Result result;
    result.input_bytes = static_cast<double>(fs::file_size(input));
    std::vector<double> cat, dd, pipeline, brindle, after_free, peaks, memory_floor;
    std::vector<double> reading, sorting, writing;
    auto run_brindle = [&] { return convert_afresh({BRINDLE_PATH}, input, page); };
    // Each program writes a new file, as brindle does: emptying an old one costs time too.
    auto fresh = [&](const std::string& path) {
        fs::remove(path);
        return path;
    };
    for (int i = 0; i < runs; ++i) {
        cat.push_back(run_ok({"/bin/cat", input}, fresh(copy)).seconds);
        Measure measure = run_brindle();
        brindle.push_back(measure.seconds);
        peaks.push_back(measure.peak_bytes);
        if (everything) {
            dd.push_back(
                run_ok({"/bin/dd", "if=" + input, "of=" + fresh(copy), "bs=1M", "status=none"},
                       "/dev/null")
                    .seconds);
            pipeline.push_back(run_ok({"/bin/sh", "-c", kPipeline, input}, fresh(copy)).seconds);
            memory_floor.push_back(touch_memory(static_cast<std::size_t>(measure.peak_bytes)));
        }
        const Steps steps = time_steps(input, page);
        reading.push_back(steps.reading);
        sorting.push_back(steps.sorting);
        writing.push_back(steps.writing);
        free_much_memory();
        after_free.push_back(run_brindle().seconds);
    }
    fs::remove(copy), fs::remove(page + ".html");
    result.cat = median(cat);
    result.brindle = median(brindle);
    result.peak_bytes = median(peaks);
    result.brindle_after_free = median(after_free);
    result.steps = {median(reading), median(sorting), median(writing)};
    if (everything) {
        result.dd = median(dd);
        result.pipeline = median(pipeline);
        result.memory_floor = median(memory_floor);
    }
    return result;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

const char* words_name(Words words) {
    switch (words) {
        case Words::ascii:
            return "ASCII";
        case Words::utf8:
            return "UTF-8";
        case Words::real:
            return "Real";
    }
    return "";
}

void report_file(const char* name, std::size_t count, const Result& result) {
    std::printf("%-18s %zu listings in %.1f MB\n", name, count, result.input_bytes / 1e6);
    std::printf("cat                %.3f s\n", result.cat);
    std::printf("brindle            %.3f s\n", result.brindle);
    double over_cat = result.brindle / result.cat, memory = result.peak_bytes / result.input_bytes;
    std::printf("time / cat         %.2f  (target at most 4: %s)\n", over_cat,
                verdict(over_cat <= 4));
    std::printf("peak / input       %.2f  (%.1f MB; target at most 1.3: %s)\n", memory,
                result.peak_bytes / 1e6, verdict(memory <= 1.3));
    std::printf(
        "after a free       %.3f s  (brindle straight after another program freed "
        "2 GiB; %.2f x cat)\n",
        result.brindle_after_free, result.brindle_after_free / result.cat);
    std::printf("steps              reading %.3f s, sorting %.3f s, writing %.3f s\n",
                result.steps.reading, result.steps.sorting, result.steps.writing);
}

// The listing of real page titles that the user named with BRINDLE_REAL_TITLES; else
// nothing, and a word on how to make one.
std::string real_titles() {
    const char* named = std::getenv("BRINDLE_REAL_TITLES");
    if (named != nullptr && fs::is_regular_file(named)) return named;
    std::printf(
        "Real titles: not measured. bench/real-titles DIR makes DIR/real-titles.txt, a listing\n"
        "of 1M real page titles (from Debian's documentation packages, which it downloads\n"
        "with apt-get: some 15 s); name it with BRINDLE_REAL_TITLES=DIR/real-titles.txt.\n\n");
    return "";
}

int benchmark(const fs::path& folder, std::size_t count, int runs) {
    const std::string ascii_file = (folder / "ascii.txt").string();
    const std::string utf8_file = (folder / "utf8.txt").string();
    const std::string real_file = (folder / "real.txt").string();
    const std::string tenth_file = (folder / "tenth.txt").string();
    generate_listings(ascii_file, count, Words::ascii);
    generate_listings(utf8_file, count, Words::utf8);
    generate_listings(real_file, count, Words::real);
    generate_listings(tenth_file, count / 10, Words::ascii);
    Result ascii = measure(folder, ascii_file, runs, true);
    Result utf8 = measure(folder, utf8_file, runs, false);
    Result real = measure(folder, real_file, runs, false);
    Result tenth = measure(folder, tenth_file, runs, false);

    std::printf("medians of %d interleaved runs\n\n", runs);
    report_file("ASCII file", count, ascii);
    double faster = ascii.pipeline / ascii.brindle;
    std::printf("dd bs=1M           %.3f s  (time / dd %.2f)\n", ascii.dd,
                ascii.brindle / ascii.dd);
    std::printf("pipeline           %.3f s  (tr, paste, sort -s -f, awk)\n", ascii.pipeline);
    std::printf("pipeline / time    %.2f  (target at least 10: %s)\n", faster,
                verdict(faster >= 10));
    std::printf(
        "memory floor       %.3f s to touch %.1f MB of fresh memory, brindle's peak;\n"
        "                   time / (cat + memory floor) = %.2f\n",
        ascii.memory_floor, ascii.peak_bytes / 1e6,
        ascii.brindle / (ascii.cat + ascii.memory_floor));

    std::printf("\n");
    report_file("UTF-8 file", count, utf8);
    double per_byte = (utf8.brindle / utf8.input_bytes) / (ascii.brindle / ascii.input_bytes);
    std::printf("time per byte      %.2f x the ASCII file's  (target at most 1.15: %s)\n", per_byte,
                verdict(per_byte <= 1.15));

    std::printf("\n");
    report_file("Real-like titles", count, real);
    if (const std::string titles = real_titles(); !titles.empty()) {
        std::printf("\n");
        std::ifstream in(titles, std::ios::binary);
        const auto lines = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
        report_file("Real titles", static_cast<std::size_t>(lines / 3),
                    measure(folder, titles, runs, false));
    }

    double growth = ascii.brindle / tenth.brindle;
    std::printf("\nASCII file at N/10 %zu listings in %.1f MB: brindle %.3f s, cat %.3f s\n",
                count / 10, tenth.input_bytes / 1e6, tenth.brindle, tenth.cat);
    std::printf("N / (N/10) time    %.2f  (target at most 12: %s)\n", growth,
                verdict(growth <= 12));
    return 0;
}

// One file of copies of the file of count listings: a file of gigabytes.
// Writes copies of the file at one into the file at large.
void write_copies(const std::string& one, const std::string& large, int copies) {
    std::ifstream in(one, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::ofstream out(large, std::ios::binary);
    for (int i = 0; i < copies; ++i)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + large);
}

int benchmark_large(const fs::path& folder, std::size_t count, int copies) {
    const std::string one = (folder / "one.txt").string(), large = (folder / "large.txt").string();
    generate_listings(one, count);
    write_copies(one, large, copies);
    fs::remove(one);
    Result result = measure(folder, large, 1, false);
    std::printf("large file         %d copies: %zu listings in %.2f GB, one run\n", copies,
                count * copies, result.input_bytes / 1e9);
    std::printf("cat                %.2f s\n", result.cat);
    std::printf("brindle            %.2f s  (target at most 10: %s; %.2f x cat)\n", result.brindle,
                verdict(result.brindle <= 10), result.brindle / result.cat);
    double memory = result.peak_bytes / result.input_bytes;
    std::printf("peak / input       %.2f  (%.2f GB; target at most 1.3: %s)\n", memory,
                result.peak_bytes / 1e9, verdict(memory <= 1.3));
    return 0;
}

// How a file that is no listing file at all is refused: at its first line.
void report_refusal(const char* what, const std::string& input, const fs::path& folder) {
    const std::string page = (folder / "page").string(), said = (folder / "said").string();
    Measure measure = run({BRINDLE_PATH, input, page}, "/dev/null", said);
    std::ifstream in(said, std::ios::binary);
    const std::string messages(std::istreambuf_iterator<char>(in), {});
    const bool refused = measure.status == 1 && !fs::exists(page + ".html") &&
                         messages.find("Line 1 of input file " + input +
                                       " is longer than 10000 characters!") != std::string::npos;
    std::printf(
        "%-18s refused at line 1: %s; %.3f s (target under 1: %s), peak %.1f MB "
        "(target under 64: %s)\n",
        what, refused ? "yes" : "NO", measure.seconds, verdict(measure.seconds < 1),
        measure.peak_bytes / 1e6, verdict(measure.peak_bytes < 64e6));
}

int benchmark_wrong(const fs::path& folder) {
    const std::string zeros = (folder / "zeros.bin").string();
    // A file of 2 GB of zero bytes: no line feed anywhere. Sparse: nothing is written.
    std::filesystem::resize_file((std::ofstream(zeros), zeros), std::uintmax_t{2} << 30);
    report_refusal("2 GB, no line feed", zeros, folder);
    report_refusal("/dev/zero", "/dev/zero", folder);
    return 0;
}

}  // namespace

// This build's brindle against another, A against B, in turns on the same files: the way
// each optimisation earns its place (build the program without it, then compare). In two
// states of the machine's memory: warm, the runs back to back; and cold, each after a pause
// of kColdPause, in which this kind of machine's host takes back the memory a run freed, so
// that the next one's fresh memory costs what a user's first run pays.
constexpr std::chrono::seconds kColdPause{3};

int benchmark_against(const fs::path& folder, const std::string& other, int runs,
                      const std::string& only) {
    const std::string page = (folder / "page").string();
    const int cold_runs = runs / 2 + 1;
    std::printf(
        "this brindle against %s, in turns: medians of %d runs back to back (warm), and "
        "of %d runs each after a pause of %lld s (cold)\n",
        other.c_str(), runs, cold_runs, static_cast<long long>(kColdPause.count()));
    std::vector<std::pair<std::string, std::string>> files;
    for (Words words : {Words::ascii, Words::utf8, Words::real}) {
        const std::string name = words == Words::real ? "real-like" : words_name(words);
        if (!only.empty() && only != name) continue;
        const std::string path = (folder / (name + ".txt")).string();
        generate_listings(path, 1000000, words);
        files.push_back({name, path});
    }
    if (only.empty() || only == "real") {
        if (const std::string titles = real_titles(); !titles.empty()) {
            files.push_back({"real", titles});
        }
    }
    if (files.empty()) {
        std::fprintf(stderr,
                     "benchmark: no file to time: FILE is ASCII, UTF-8, real-like or "
                     "real (with BRINDLE_REAL_TITLES)\n");
        return 1;
    }
    for (const auto& [name, path] : files) {
        for (const bool cold : {false, true}) {
            std::vector<Steps> ours, theirs;
            for (int i = 0; i < (cold ? cold_runs : runs); ++i) {
                // Each goes first in turn, so that neither always follows the other.
                for (const bool this_one : {i % 2 == 0, i % 2 != 0}) {
                    if (cold) std::this_thread::sleep_for(kColdPause);
                    if (this_one) {
                        ours.push_back(time_steps(path, page));
                    } else {
                        theirs.push_back(time_steps(path, page, other));
                    }
                }
            }
            const Steps a = median_steps(ours), b = median_steps(theirs);
            std::printf("%-9s %s: this / other %.3f\n", name.c_str(), cold ? "cold" : "warm",
                        a.whole / b.whole);
            report_steps("this", a);
            report_steps("other", b);
            std::fflush(stdout);
        }
    }
    fs::remove(page + ".html");
    return 0;
}

// Reads the file named by its argument into fresh WebAssembly memory, and nothing more: the
// least that any WebAssembly program holding the file pays under Node.
constexpr const char* kWebAssemblyFloor = R"(
const fs = require('fs');
const size = fs.statSync(process.argv[1]).size;
const memory = new WebAssembly.Memory({ initial: Math.ceil(size / 65536) + 1, maximum: 65536 });
const bytes = new Uint8Array(memory.buffer);
const fd = fs.openSync(process.argv[1]);
for (let at = 0, read; at < size; at += read) {
  read = fs.readSync(fd, bytes, at, Math.min(1 << 20, size - at), null);
  if (read === 0) break;
}
)";

// The web build's command, node brindle.js, against this build's brindle, in turns on the
// same files. Node's own start-up, with the WebAssembly made ready, is timed apart: the
// command run without arguments, which says how to use it and ends. So is the floor: Node
// reading the file into fresh WebAssembly memory, less Node's bare start-up.
// With like, a native build of the same memory, without huge pages (the portable POSIX
// build), is timed in the same turns too.
int benchmark_web(const fs::path& folder, const std::string& command, int runs,
                  const std::string& like) {
    const std::string page = (folder / "page").string();
    std::printf("node %s against this brindle, medians of %d interleaved runs\n", command.c_str(),
                runs);
    const std::string node = "/usr/bin/env";
    for (Words words : {Words::ascii, Words::utf8}) {
        const std::string input = (folder / "listings.txt").string();
        generate_listings(input, 1000000, words);
        std::vector<double> native, web, start_up, floor, bare, alike;
        for (int i = 0; i < runs; ++i) {
            if (!like.empty()) alike.push_back(convert_afresh({like}, input, page).seconds);
            native.push_back(convert_afresh({BRINDLE_PATH}, input, page).seconds);
            web.push_back(convert_afresh({node, "node", command}, input, page).seconds);
            start_up.push_back(run({node, "node", command}, "/dev/null").seconds);
            floor.push_back(
                run_ok({node, "node", "-e", kWebAssemblyFloor, input}, "/dev/null").seconds);
            bare.push_back(run_ok({node, "node", "-e", "0"}, "/dev/null").seconds);
        }
        const double a = median(native), b = median(web), c = median(start_up);
        const double least = median(floor) - median(bare), ratio = (b - c) / a;
        std::printf("%-6s 1M listings: native %.3f s, node %.3f s, of which start-up %.3f s\n",
                    words_name(words), a, b, c);
        std::printf(
            "       (node - start-up) / native %.2f  (target at most 3: %s); "
            "node / native %.2f\n",
            ratio, verdict(ratio <= 3), b / a);
        std::printf(
            "       floor: reading the file into fresh WebAssembly memory %.3f s, "
            "%.2f x native\n",
            least, least / a);
        if (!like.empty()) {
            const double d = median(alike);
            std::printf("       %s %.3f s; (node - start-up) / it %.2f\n", like.c_str(), d,
                        (b - c) / d);
        }
    }
    fs::remove(page + ".html");
    return 0;
}

// The last line a run wrote to the file at path, its line end dropped.
std::string last_line(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    while (!last.empty() && (last.back() == '\r' || last.back() == '\n')) last.pop_back();
    return last;
}

// Whether two files hold the same bytes.
bool same_bytes(const std::string& a, const std::string& b) {
    std::ifstream one(a, std::ios::binary), other(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(one), {},
                      std::istreambuf_iterator<char>(other), {});
}

// The web build at the end of its memory: node BRINDLE_JS, once, on listing files of about
// 1.9, 2.2 and 3.5 GB, copies of the 1M-listing file, against this brindle: its time, its
// status and last words, and whether its page is the native one. With PAGE, the page too,
// on the file of 2.2 GB (by bench/page_benchmark.mjs, which times it against node).
int benchmark_web_large(const fs::path& folder, const std::string& command,
                        const std::string& page) {
    const std::string one = (folder / "one.txt").string(), large = (folder / "large.txt").string();
    const std::string native_page = (folder / "native").string(),
                      web_page = (folder / "web").string();
    generate_listings(one, 1000000);
    for (int copies : {17, 19, 30}) {
        write_copies(one, large, copies);
        convert_afresh({BRINDLE_PATH}, large, native_page);
        fs::remove(web_page + ".html");
        const std::string said = (folder / "said.txt").string();
        Measure web = run({"/usr/bin/env", "node", command, large, web_page}, "/dev/null", said);
        const bool made = fs::exists(web_page + ".html");
        std::printf("%.2f GB: node %.1f s, status %d, \"%s\"; %s\n", fs::file_size(large) / 1e9,
                    web.seconds, web.status, last_line(said).c_str(),
                    !made ? "no page"
                    : same_bytes(web_page + ".html", native_page + ".html")
                        ? "the native page"
                        : "NOT the native page");
        std::fflush(stdout);
        if (copies == 19 && !page.empty()) {
            Measure measure =
                run({"/usr/bin/env", "node", BRINDLE_SOURCE_DIR "/bench/page_benchmark.mjs", page,
                     command, large, "1"},
                    "", "");
            if (measure.status != 0) return 1;
        }
    }
    return 0;
}

// The web page against its command for Node, on the same files: the script that drives
// the browser times both, in turns, and says what it found.
int benchmark_page(const fs::path& folder, const std::string& page, const std::string& command,
                   int runs) {
    std::printf("the page %s in Chromium against node %s, medians of %d interleaved runs\n",
                page.c_str(), command.c_str(), runs);
    std::fflush(stdout);
    for (Words words : {Words::ascii, Words::utf8}) {
        const std::string input = (folder / "listings.txt").string();
        generate_listings(input, 1000000, words);
        std::printf("%-6s 1M listings:\n", words_name(words));
        std::fflush(stdout);
        Measure measure =
            run({"/usr/bin/env", "node", BRINDLE_SOURCE_DIR "/bench/page_benchmark.mjs", page,
                 command, input, std::to_string(runs)},
                "", "");
        if (measure.status != 0) return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    std::string pattern = (fs::temp_directory_path() / "brindle-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    fs::path folder = pattern;
    int status = 1;
    try {
        if (mode == "--large") {
            status = benchmark_large(folder, 1000000, argc > 2 ? std::stoi(argv[2]) : 40);
        } else if (mode == "--against" && argc > 2) {
            status = benchmark_against(folder, argv[2], argc > 3 ? std::stoi(argv[3]) : 21,
                                       argc > 4 ? argv[4] : "");
        } else if (mode == "--web" && argc > 2) {
            status = benchmark_web(folder, argv[2], argc > 3 ? std::stoi(argv[3]) : 5,
                                   argc > 4 ? argv[4] : "");
        } else if (mode == "--web-large" && argc > 2) {
            status = benchmark_web_large(folder, argv[2], argc > 3 ? argv[3] : "");
        } else if (mode == "--page" && argc > 3) {
            status = benchmark_page(folder, argv[2], argv[3], argc > 4 ? std::stoi(argv[4]) : 5);
        } else if (mode == "--wrong") {
            status = benchmark_wrong(folder);
        } else {
            status = benchmark(folder, argc > 1 ? std::stoul(argv[1]) : 1000000,
                               argc > 2 ? std::stoi(argv[2]) : 5);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark: %s\n", error.what());
    }
    fs::remove_all(folder);
    return status;
}
