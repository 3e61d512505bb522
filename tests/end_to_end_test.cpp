// Whole runs of the built program: messages, exit status, and every file left behind.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "expected_messages.h"
#include "folder_snapshot.h"
#include "listings_from.h"
#include "page_parts.h"
#include "platform.h"
#include "run_program.h"
#include "same_bytes.h"
#include "temp_dir.h"
#ifndef _WIN32
#include "stopped_run.h"
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Windows has no hang-up signal; the rows that send one are POSIX only.
constexpr int SIGHUP = 1;
#endif

// Both tests that cap memory skip with this text, so the reason reads the same in either report.
const char* const kEmulatorsMemory =
    "under qemu, a limit on memory falls on the emulator, which reserves far more than the "
    "program uses";

// The rows with no, one and three arguments all expect this text, so the program must take exactly
// two. It is compared byte for byte, down to the blank line at its end, once crlf has turned its
// line feeds into the form the program prints.
const std::string kUsage =
    "Wrong number of command line arguments.\n"
    "Must be in the form: brindle input output.\n"
    "Example: brindle list.txt sorted\n"
    "The output file argument should contain no extension. I'll add the .html .\n"
    "Refer to the readme.txt file for info on how the input file should be formatted.\n"
    "The input file has 3 lines for each listing in the following format:\n\n"
    "title\naddress\ndescription\n\n";
// What stands in the run's folder before it starts.
struct Entry {
    // The kind decides which of the other fields make_entry reads. The enum is unscoped, so its
    // values are written Entry::file, Entry::fifo and so on, and stay apart from the helper
    // function that is also called file.
    enum Kind {
        file,
        folder,
        link,
        unreadable_file,
        large_listing_file,
        made_file,
        sparse_file,
        fifo,         // its content written into it once the program opens it
        held_fifo,    // the same, then held open, with nothing more, until the run ends
        silent_fifo,  // one that nothing ever opens to write into
    } kind;
    // UTF-8, relative to the run's folder, and turned into a path through utf8_path. A row that
    // feeds the entry to the program repeats the same name in its args.
    std::string name;
    std::string content;              // a file's bytes (a sparse file's first), or a link's target
    std::string (*make)() = nullptr;  // a made file's bytes, made only when its row runs
    std::uint64_t size = 0;           // a sparse file's size: zeros after its first bytes
};

// Leaves make null and size 0, which is right for a kind whose bytes are all in content.
Entry file(std::string name, std::string bytes) { return {Entry::file, name, bytes}; }
// Rows that use this pass "list.txt" as their first argument, and the shared message strings name
// that file too.
Entry list(std::string bytes) { return file("list.txt", bytes); }
// A listing file of size bytes that takes no room on the disk beyond its first bytes.
Entry sparse_list(std::string first_bytes, std::uint64_t size) {
    // The values are given by position, so the null stands in the place of make; a field added to
    // Entry before size would shift them.
    return {Entry::sparse_file, "list.txt", first_bytes, nullptr, size};
}

// A row for another platform is still registered and then skipped with a reason, so it stays
// visible in the report.
enum class Platforms { both, posix_only, windows_only };

// A run stopped by a signal that ends it (POSIX), and the moment it is sent: as the run
// starts, once the run has said its row's messages, or while it writes its page.
struct Stop {
    // This value picks the runner in the test: 0 goes to run_program, anything else to
    // run_stopped. It also picks how the output is checked.
    int signal = 0;  // none, where 0
    // Because while_writing is the default, a row that says just {SIGINT} is stopped in the middle
    // of writing its page.
    enum Moment { at_start, once_said, while_writing } moment = while_writing;
    // Set where the signal races with the run's next message. It loosens the output check from
    // equality to a start of the whole run's output.
    bool goes_on = false;  // the run may say more of a whole run's messages before it ends
};

// Rows fill this aggregate with designated initialisers, which C++ accepts in declaration order
// alone, so moving a field breaks the rows that name it. The fields from page on have defaults,
// and a row gives them just where it differs.
struct Case {
    // Also becomes the test's name, with everything but letters and digits turned into
    // underscores, so two names must differ in more than their punctuation.
    std::string name;
    std::vector<Entry> before;
    std::vector<std::string> args;
    // 0 where the page is made and 1 where the program refuses or fails. A row stopped by a signal
    // expects 128 plus the signal's number, so SIGINT, which is 2, gives 130.
    int status;
    std::string messages;                  // after the banner, with plain line feeds
    // Left empty, with make_page null as well, the row demands that the folder end up exactly as
    // it began.
    std::optional<std::string> page = {};  // the page's bytes, if made
    // Read only where page or make_page gives the bytes; a row that expects no page can leave it
    // alone.
    std::string page_name = "sorted.html";
    RunLimits limits = {};
    Platforms platforms = Platforms::both;
    std::string (*make_page)() = nullptr;  // the page's bytes, made only when the row runs
    Stop stop = {};
};

// Googletest finds this through the namespace of Case and prints the row's name in its reports.
// Without it the parameter would be shown as the raw bytes of the struct.
void PrintTo(const Case& run, std::ostream* out) { *out << run.name; }

// Puts one entry in place before the run. For a FIFO it makes the node alone and leaves the
// content to FifoFeeder, because opening a FIFO to write here would block until a reader came, and
// the program has not started yet.
void make_entry(const TempDir& dir, const Entry& entry) {
    // The filesystem calls below need a real path, while dir.write takes the name as it stands.
    fs::path path = dir.path() / utf8_path(entry.name);
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // new kind that has no case here.
    switch (entry.kind) {
        case Entry::file:
            dir.write(entry.name, entry.content);
            break;
        case Entry::unreadable_file:
            // The bytes go in first: once the permissions are gone, an ordinary user could no
            // longer open the file to write them.
            dir.write(entry.name, entry.content);
            fs::permissions(path, fs::perms::none);
            break;
        case Entry::large_listing_file:
            // About 24 MB: more than fits in the memory of the row that reads them.
            dir.write(entry.name, many_listings(400000));
            break;
        case Entry::made_file:
            // An entry of this kind must set make, since the pointer is called without a check.
            dir.write(entry.name, entry.make());
            break;
        case Entry::sparse_file:
            dir.write(entry.name, entry.content);
            // Growing the file adds zeros, which a file system with sparse files does not store.
            // The size must not be below the content's length, or the content is cut. In the 200
            // MiB row the first bytes are 4 + 10001 + 1 = 10006, and zeros fill the rest of the
            // 209715200.
            fs::resize_file(path, entry.size);
            break;
        case Entry::folder:
            fs::create_directory(path);
            break;
        case Entry::link:
            // The target is not looked up, so the link may dangle: the row that points to
            // elsewhere.html never makes that file. A relative target counts from the link's own
            // folder.
            fs::create_symlink(entry.content, path);
            break;
        // On Windows these kinds make nothing. The rows that use them are posix_only and have been
        // skipped by the time entries are made.
        case Entry::fifo:
        case Entry::held_fifo:
        case Entry::silent_fifo:
#ifndef _WIN32
            mkfifo(path.c_str(), 0644);
#endif
            break;
    }
}

#ifndef _WIN32
// Writes bytes, a few, into the FIFO at path once it is opened for reading: by the program,
// or, where it did not open it, at the feeder's end, so that the writer never waits for ever.
// Held open, the FIFO is then kept open, with nothing more written, until the feeder's end.
// A program that ends before it has read them all leaves the writer a failed write.
class FifoFeeder {
public:
    // Returns at once, since the blocking open happens on the new thread. The lambda copies the
    // path, the bytes and the flag, so the caller's arguments may go away; through this it still
    // reaches released_, so the object must stay where it was built.
    FifoFeeder(const fs::path& path, const std::string& bytes, bool held_open = false)
        : path_(path), writer_([this, path, bytes, held_open] {
              // Writing to a FIFO whose reader has gone raises SIGPIPE, which by default would end
              // the whole test process. Blocking it in this thread alone turns that into a failed
              // write on the stream, and leaves the other threads' signal masks as they were.
              sigset_t broken_pipe;
              sigemptyset(&broken_pipe);
              sigaddset(&broken_pipe, SIGPIPE);
              pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
              // Blocks until some process has the FIFO open for reading, be it the program or the
              // destructor below.
              std::ofstream fifo(path, std::ios::binary);
              // The flush matters when the FIFO is held open: without it a short content, such as
              // the 8 bytes of the SIGINT row, would sit in the stream's buffer while the thread
              // waits, and the program would never see it.
              fifo << bytes << std::flush;
              // When not held, the thread ends here and the stream closes, which the reader sees
              // as the end of the file. When held, the reader gets the bytes and then waits for
              // more.
              if (held_open) released_.wait();
          }) {}
    // The order counts: release the wait, offer a reader, join, and close the reader last. Joining
    // first would hang on a writer that still waits to be released or for the FIFO to be opened.
    ~FifoFeeder() {
        // Has no effect on a feeder that does not hold the FIFO open, since nothing waits on the
        // future there.
        release_.set_value();
        // With O_NONBLOCK a read-only open of a FIFO succeeds at once, writer or not. It lets the
        // writer's own open return where the program never opened the FIFO.
        int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        // A std::thread destroyed while still joinable ends the process, so the join cannot be
        // left out.
        writer_.join();
        if (reader >= 0) close(reader);
    }

private:
    fs::path path_;
    std::promise<void> release_;
    // Takes its state from release_, so it has to be declared after it.
    std::shared_future<void> released_ = release_.get_future().share();
    // Must stay the last member. Members are built in the order they are declared, and the thread
    // may touch released_ as soon as it exists.
    std::thread writer_;
};

// Runs the row's program and stops it by its signal at its moment.
RunResult run_stopped(const fs::path& folder, const Case& run) {
    const Stop& stop = run.stop;
    // For at_start the text to wait for is empty, so the signal need not wait for any output. For
    // once_said it is the banner and the row's messages in the program's own line ends. The row's
    // limits reach stop_once_said alone, so they have no effect on a row stopped while it writes.
    StoppedRun stopped =
        stop.moment == Stop::while_writing
            ? stop_while_writing(BRINDLE_PATH, folder, run.args, stop.signal, folder)
            : stop_once_said(BRINDLE_PATH, folder, run.args, stop.signal,
                             stop.moment == Stop::at_start ? "" : crlf(kBanner + run.messages),
                             run.limits);
    // EXPECT rather than ASSERT, because googletest's ASSERT returns without a value and this
    // function must return a result. The caller goes on to check the status, the output and the
    // folder even after a failure here.
    EXPECT_TRUE(stopped.caught) << "the run ended before it could be stopped";
    EXPECT_TRUE(stopped.ended_in_time)
        << "the run went on for " << kEndAfterSignal.count() << " s after the signal";
    return stopped.result;
}
#endif

// The output of a stopped run: the row's messages; or, where the run goes on, a start of a
// whole run's that holds them (as it starts, perhaps not even the banner).
void expect_stopped_output(const std::string& said, const Case& run) {
    // The banner is added here, so a row with empty messages still expects it when goes_on is
    // false, as where the run waits for a FIFO to open.
    const std::string expected = crlf(kBanner + run.messages);
    if (!run.stop.goes_on) {
        EXPECT_EQ(said, expected);
    } else {
        // For the row stopped while it sorts, the output must begin with everything up to "Sorting
        // links." and may go on with the "Generating" line, as long as it is still a start of the
        // successful run. At the start even an empty output passes, as every string starts with
        // the empty one. Since the comparison is with kSuccess, a row that sets goes_on must
        // convert list.txt to sorted.
        EXPECT_TRUE(crlf(kBanner + kSuccess).starts_with(said) &&
                    (run.stop.moment == Stop::at_start || said.starts_with(expected)))
            << said;
    }
}

// The page of entries given with plain line feeds.
std::string page(const std::string& entries) { return whole_page(crlf(entries)); }

// The page of a listing file in UTF-8 that goes beyond ASCII.
std::string utf8_page(const std::string& entries) {
    // Just the header differs from page(); the entries' bytes go through the same line end
    // conversion.
    return whole_page(crlf(entries), kUtf8PageHeader);
}

// The refusal comes after the "Reading in" line and before "Read in file.", for either byte order.
const std::string kUtf16Refused =
    "Reading in list.txt.\nInput file list.txt is UTF-16 text; save it as UTF-8!\n";

// The length leaves out the line feed, so callers can sit exactly on the limit: line_of(10000) is
// accepted and line_of(10001) refused. The row that joins 9000 characters, a NUL and 1000 more
// also comes to 10001, which shows that the NUL is counted.
std::string line_of(std::size_t length, char fill = 'x') { return std::string(length, fill); }

// One byte too long for an output name. Its substr(1), 9998 bytes, passes the length check and
// fails later, when the page is made, being far longer than common file systems let a file name
// be.
const std::string kLongName(9999, 'n');

// Titles of 9999 bytes that are all the same, and titles that share their first 9000
// bytes, in the file in the order given by suffixes: the sort compares them eight bytes at
// a time down to where they differ, or to their end.
struct LongTitles {
    // The input, and the entries expected on the page in sorted order with plain line feeds, ready
    // for page().
    std::string file, entries;
};

LongTitles long_shared_titles() {
    // The shared part is 9000 times A and 998 times B, 9998 bytes; with its suffix letter a title
    // is 9999 bytes, still inside the limit of 10000 for a line. The two kinds of title first
    // differ at byte 9001, A against B, so the identical ones come first on the page.
    const std::string same(9999, 'A'), shared = same.substr(0, 9000) + line_of(998, 'B');
    LongTitles titles;
    // The three titles are equal and differ in their addresses alone, same1 to same3. The page is
    // expected to keep them in file order, so this also checks that the sort is stable.
    for (char copy : std::string("123")) {
        titles.file += same + "\nsame" + copy + "\n*\n";
        titles.entries += "<A HREF=\"same" + std::string(1, copy) + "\">" + same + "</A><DT>\n";
    }
    // Written out of order, so that the last byte of each title has to decide its place.
    for (char suffix : std::string("dbeac"))
        titles.file += shared + suffix + "\n" + suffix + "\n*\n";
    // The same five suffixes in the order the page must show them.
    for (char suffix : std::string("abcde")) {
        titles.entries +=
            "<A HREF=\"" + std::string(1, suffix) + "\">" + shared + suffix + "</A><DT>\n";
    }
    return titles;
}

// Built once at start-up and small enough for that: eight titles of 9999 bytes, held twice, come
// to about 160 KB.
const LongTitles kLongTitles = long_shared_titles();

// Enough for every step that can share its work with a second thread to do so: a file of
// more than 8 MiB, read in two parts and its listings too, more than 1024 listings to sort,
// and many blocks of 4096 entries to write. The titles begin with every letter, in both
// cases, so that the sort has groups to share out.
struct LargeListing {
    // The file has CR LF line ends; the entries are in sorted order with plain line feeds, as
    // page() expects them.
    std::string file, entries;
};

// Fills a static object on the first call and returns the same one after that. The row asks for
// the file and for the entries in separate calls, and so gets two halves that belong together.
const LargeListing& large_listing() {
    // Stepping by 7919 scatters the listings: i = 1 gives k = 7919, and i = 13 gives 102947 %
    // 100000 = 2947. The sort therefore has real work to do.
    constexpr int kCount = 100000, kStep = 7919;  // a prime: k runs through every number once
    // Adding 1000000 and dropping the first digit pads k to six digits, so that comparing text
    // agrees with comparing numbers. For k = 42 the letter is 'A' + 16 and the title "Q listing
    // 000042"; for k = 43 it is "r listing 000043". As 26 is even, the letter's place has the
    // parity of k: A, C and E come as capitals, b, d and f as small letters.
    const auto title = [](int k) {
        std::string number = std::to_string(1000000 + k).substr(1);
        return std::string(1, static_cast<char>((k % 2 ? 'a' : 'A') + k % 26)) + " listing " +
               number;
    };
    // Holds k without padding, so no two listings share an address and a misplaced entry shows in
    // the page's bytes.
    const auto address = [](int k) { return "https://example.org/links/" + std::to_string(k); };
    const std::string about = " is described at some length, to make the file larger";
    static LargeListing listing;
    // A file with text in it means that an earlier call has done the work.
    if (!listing.file.empty()) return listing;
    std::vector<int> order;
    for (int i = 0; i < kCount; ++i) {
        // The largest product is 99999 * 7919 = 791892081, and the remainder is below kCount, so
        // the cast back to int loses nothing.
        int k = static_cast<int>(static_cast<long long>(i) * kStep % kCount);
        listing.file +=
            title(k) + "\r\n" + address(k) + "\r\nListing " + std::to_string(k) + about + "\r\n";
        order.push_back(k);
    }
    // Works out the expected order from the numbers, apart from the program's own sort: first the
    // letter whatever its case, then k. So k = 26, "A listing 000026", comes before k = 1, "b
    // listing 000001".
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return std::pair(a % 26, a) < std::pair(b % 26, b); });
    for (int k : order) {
        // Mirrors the listing written above: address, title, then the description on the same
        // line, with the <DT> that ends an entry.
        listing.entries += "<A HREF=\"" + address(k) + "\">" + title(k) + "</A> Listing " +
                           std::to_string(k) + about + "<DT>\n";
    }
    return listing;
}

// The whole table exists before its first row runs. The biggest inputs therefore stay out of it,
// made from an entry's kind or through a function pointer, while smaller ones are stored in the
// row.
std::vector<Case> cases() {
    // In the inputs a line of just * stands for no description, and blank lines between listings
    // are skipped. A hex escape swallows every hex digit that follows, so "\x0e" before a B or an
    // e is split into two literals. Text with a NUL in it goes through std::string with its length
    // given, or is joined from parts, since a plain literal would be cut at the NUL.
    return {
        {.name = "no arguments", .before = {}, .args = {}, .status = 1, .messages = kUsage},
        {.name = "one argument",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt"},
         .status = 1,
         .messages = kUsage},
        {.name = "three arguments",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", "sorted", "x"},
         .status = 1,
         .messages = kUsage},
        {.name = "converts in title order",
         .before = {list("Zeta\r\nz.html\r\nlast\r\n\r\nalpha\r\na.html\r\n*\r\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"a.html\">alpha</A><DT>\n<A HREF=\"z.html\">Zeta</A> last<DT>\n")},
        {.name = "empty listing file",
         .before = {list("")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("")},
        {.name = "markup passes unchanged",
         .before = {list("R&amp;D <b>now</b>\nq.html?a=1&b=\"2\"\n\xe9t\xe9 & co\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page =
             page("<A HREF=\"q.html?a=1&b=\"2\"\">R&amp;D <b>now</b></A> \xe9t\xe9 & co<DT>\n")},
        {.name = "UTF-8 listing declares its character set",
         .before = {list("\xd0\x96\xd1\x83\xd0\xba\r\nhttps://ru.example.org/\xd0\x96\r\n*\r\n"
                         "Caf\xc3\xa9 \xf0\x9f\x98\x80\nc.html\n\xe4\xb8\xad\xe6\x96\x87\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = utf8_page(
             "<A HREF=\"c.html\">Caf\xc3\xa9 \xf0\x9f\x98\x80</A> \xe4\xb8\xad\xe6\x96\x87<DT>\n"
             "<A HREF=\"https://ru.example.org/\xd0\x96\">\xd0\x96\xd1\x83\xd0\xba</A><DT>\n")},
        {.name = "mostly UTF-8 with a stray byte declares UTF-8 and names the stray byte's line",
         .before = {list("Caf\xc3\xa9\r\nc.html\r\n*\r\n\r\nNa\xefve\r\nn."
                         "html\r\n\xd0\x96\xd1\x83\xd0\xba\r\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages =
             "Reading in list.txt.\nLine 5 of input file list.txt is not well-formed UTF-8!\n"
             "Read in file.\nSorting links.\nGenerating sorted.html .\nDone.\n",
         .page = utf8_page("<A HREF=\"c.html\">Caf\xc3\xa9</A><DT>\n"
                           "<A HREF=\"n.html\">Na\xefve</A> \xd0\x96\xd1\x83\xd0\xba<DT>\n")},
        {.name = "as many stray bytes as UTF-8 characters keep the plain header",
         .before = {list("Caf\xc3\xa9\nc.html\n*\nna\xefve\nn.html\n*\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page =
             page("<A HREF=\"c.html\">Caf\xc3\xa9</A><DT>\n<A HREF=\"n.html\">na\xefve</A><DT>\n")},
        {.name = "Latin-1 keeps its bytes and the plain header",
         .before = {list("Caf\xe9\nc.html\n\xe0 la carte\n\xc9t\xe9\ne.html\n*\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"c.html\">Caf\xe9</A> \xe0 la carte<DT>\n"
                      "<A HREF=\"e.html\">\xc9t\xe9</A><DT>\n")},
        {.name = "a stray byte is not named when the reading fails",
         .before = {list("Caf\xc3\xa9\xc3\xa9\n\xe9\n" + line_of(10001) + "\n")},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = "Reading in list.txt.\nLine 3 of input file list.txt is longer than 10000 "
                     "characters!\n"},
        {.name = "byte-order mark is not part of the first title",
         .before = {list("\xef\xbb\xbfZeta\r\nz.html\r\n*\r\nalpha\r\na.html\r\n*\r\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"a.html\">alpha</A><DT>\n<A HREF=\"z.html\">Zeta</A><DT>\n")},
        {.name = "UTF-16 little-endian is refused before the page is looked at",
         .before = {list(std::string("\xff\xfeT\0\n\0", 6)), file("sorted.html", "keep me")},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kUtf16Refused},
        {.name = "UTF-16 big-endian is refused",
         .before = {list(std::string("\xfe\xff\0T\0\n", 6))},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kUtf16Refused},
        {.name = "names beyond ASCII",
         .before = {file("Caf\xc3\xa9 list.txt", "A\na\n*\n")},
         .args = {"Caf\xc3\xa9 list.txt", "\xd0\x96"},
         .status = 0,
         .messages = "Reading in Caf\xc3\xa9 list.txt.\nRead in file.\nSorting links.\n"
                     "Generating \xd0\x96.html .\nDone.\n",
         .page = page("<A HREF=\"a\">A</A><DT>\n"),
         .page_name = "\xd0\x96.html"},
        {.name = "device names are refused",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", "nul"},
         .status = 1,
         .messages = "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating nul.html .\n"
                     "\nError output file nul.html already exists!\n",
         .platforms = Platforms::windows_only},
        {.name = "device names with an extension are refused",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", "COM1.txt"},
         .status = 1,
         .messages =
             "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating COM1.txt.html .\n"
             "\nError output file COM1.txt.html already exists!\n",
         .platforms = Platforms::windows_only},
        {.name = "output name keeps its extension",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", "sorted.html"},
         .status = 0,
         .messages =
             "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating sorted.html.html .\n"
             "Done.\n",
         .page = page("<A HREF=\"a\">A</A><DT>\n"),
         .page_name = "sorted.html.html"},
        {.name = "an empty output name makes no hidden page",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", ""},
         .status = 1,
         .messages = "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating .html .\n"
                     "Error making output"},
        {.name = "an output name of a folder makes no hidden page in it",
         .before = {list("A\na\n*\n"), {Entry::folder, "pages", ""}},
         .args = {"list.txt", "pages/"},
         .status = 1,
         .messages =
             "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating pages/.html .\n"
             "Error making output"},
        {.name = "an output name of . makes no hidden page",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", "."},
         .status = 1,
         .messages = "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating ..html .\n"
                     "Error making output"},
        {.name = "an output name of .. in a folder makes no hidden page",
         .before = {list("A\na\n*\n"), {Entry::folder, "pages", ""}},
         .args = {"list.txt", "pages/.."},
         .status = 1,
         .messages =
             "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating pages/...html .\n"
             "Error making output"},
        {.name = "an output name that begins with a dot is kept",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", ".links"},
         .status = 0,
         .messages = "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating .links.html "
                     ".\nDone.\n",
         .page = page("<A HREF=\"a\">A</A><DT>\n"),
         .page_name = ".links.html"},
        {.name = "an output name of a folder with a backslash makes no hidden page in it",
         .before = {list("A\na\n*\n"), {Entry::folder, "pages", ""}},
         .args = {"list.txt", "pages\\"},
         .status = 1,
         .messages =
             "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating pages\\.html .\n"
             "Error making output",
         .platforms = Platforms::windows_only},
        {.name = "missing input",
         .before = {},
         .args = {"missing.txt", "sorted"},
         .status = 1,
         .messages = "Cannot find input file missing.txt !\n"},
        {.name = "input is a folder",
         .before = {{Entry::folder, "list.txt", ""}},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = "Reading in list.txt.\nError reading input file list.txt !\n"},
        {.name = "page already there",
         .before = {list("A\na\n*\n"), file("sorted.html", "keep me")},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kRunUntilPage + kPageExists},
        {.name = "unreadable page already there",
         .before = {list("A\na\n*\n"), {Entry::unreadable_file, "sorted.html", "keep me"}},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kRunUntilPage + kPageExists},
        {.name = "folder at the page name",
         .before = {list("A\na\n*\n"), {Entry::folder, "sorted.html", ""}},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kRunUntilPage + kPageExists},
        {.name = "dangling link at the page name",
         .before = {list("A\na\n*\n"), {Entry::link, "sorted.html", "elsewhere.html"}},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kRunUntilPage + kPageExists,
         .platforms = Platforms::posix_only},
        {.name = "page folder missing",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", "missing/sorted"},
         .status = 1,
         .messages = "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating "
                     "missing/sorted.html .\n"
                     "Error making output"},
        {.name = "output name too long",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", kLongName},
         .status = 1,
         .messages = "Output file name is too long!\n"},
        {.name = "longest output name fits the buffer but not the folder",
         .before = {list("A\na\n*\n")},
         .args = {"list.txt", kLongName.substr(1)},
         .status = 1,
         .messages = "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating " +
                     kLongName.substr(1) + ".html .\nError making output"},
        {.name = "page does not fit on the disk",
         .before = {list("A\na\n" + line_of(5000) + "\n")},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kRunUntilPage + "Error writing output file sorted.html !\n",
         .limits = {.file_size = 4096}},
        {.name = "page outgrows the disk in a block of the writer's second thread",
         // About 1.6 MB of page, in blocks of about 330 KB.
         .before = {list(many_listings(20000))},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = kRunUntilPage + "Error writing output file sorted.html !\n",
         .limits = {.file_size = 1 << 20}},
        {.name = "a device of endless zeros is refused at its first line, in little memory",
         .before = {},
         .args = {"/dev/zero", "sorted"},
         .status = 1,
         .messages = "Reading in /dev/zero.\nLine 1 of input file /dev/zero is longer than 10000 "
                     "characters!\n",
         .limits = {.address_space = 128 << 20},
         .platforms = Platforms::posix_only},
        {.name = "a file of zeros far larger than memory is refused at its first line",
         .before = {sparse_list("", std::uint64_t{64} << 30)},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = "Reading in list.txt.\nLine 1 of input file list.txt is longer than 10000 "
                     "characters!\n",
         .platforms = Platforms::posix_only},
        {.name = "a line too long is found in what fits in memory",
         .before = {sparse_list("A\na\n" + line_of(10001) + "\n", 200 << 20)},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = "Reading in list.txt.\nLine 3 of input file list.txt is longer than 10000 "
                     "characters!\n",
         .limits = {.address_space = 150 << 20},
         .platforms = Platforms::posix_only},
        {.name = "memory runs out",
         .before = {{Entry::large_listing_file, "list.txt", ""}},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = "Reading in list.txt.\nRan out of memory.",
         .limits = {.address_space = 24 << 20}},
        {.name = "line of 10000 characters is accepted",
         .before = {list("T\na\n" + line_of(10000) + "\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"a\">T</A> " + line_of(10000) + "<DT>\n")},
        {.name = "line of 10001 characters is refused",
         .before = {list("T\r\na\r\n\r\n" + line_of(9000) + '\0' + line_of(1000) + "\r\nT2\n")},
         .args = {"list.txt", "sorted"},
         .status = 1,
         .messages = "Reading in list.txt.\nLine 4 of input file list.txt is longer than 10000 "
                     "characters!\n"},
        {.name = "a last title without its line feed sorts first",
         .before = {list("T\nsecond\n*\nT")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"\">T</A> <DT>\n<A HREF=\"second\">T</A><DT>\n")},
        {.name = "a NUL cuts the title and its line feed",
         .before = {list(std::string("B\nwith\n*\nB\0zz\ncut\n*\n", 20))},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"cut\">B</A><DT>\n<A HREF=\"with\">B</A><DT>\n")},
        {.name = "0x0E cuts the page's text, not the order",
         .before = {list("A\x0eZ\nz\n*\nA\x0e"
                         "B\nb\nd\x0e"
                         "e\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"b\">A</A> d<DT>\n<A HREF=\"z\">A</A><DT>\n")},
        {.name = "carriage returns anywhere are dropped, Ctrl-Z right after one ends the data",
         .before = {list("Ti\rtle\r\r\nad\rdress\r\ndesc\r\x1a\nmore\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"address\">Title</A> desc<DT>\n")},
        {.name = "titles that share thousands of bytes sort on a small stack",
         .before = {list(kLongTitles.file)},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page(kLongTitles.entries),
         .limits = {.stack = 256 << 10}},
        {.name = "a large file takes every two-thread step",
         .before = {{Entry::made_file, "list.txt", "", [] { return large_listing().file; }}},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .make_page = [] { return page(large_listing().entries); }},
        {.name = "long line after Ctrl-Z is not read",
         .before = {list("T\na\nd\n\x1a" + line_of(20000) + "\n")},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"a\">T</A> d<DT>\n")},
        {.name = "a FIFO is read as it arrives",
         .before = {{Entry::fifo, "list.txt", "B\nb\n*\nA\na\n*\n"}},
         .args = {"list.txt", "sorted"},
         .status = 0,
         .messages = kSuccess,
         .page = page("<A HREF=\"a\">A</A><DT>\n<A HREF=\"b\">B</A><DT>\n"),
         .platforms = Platforms::posix_only},
        // A signal that ends the run ends it at once, wherever it is, even where it waits
        // for its input, and takes the page's file away with it.
        {.name = "a run stopped by SIGHUP as it starts leaves nothing",
         .before = {{Entry::silent_fifo, "list.txt", ""}},
         .args = {"list.txt", "sorted"},
         .status = 128 + SIGHUP,
         .messages = "",
         .platforms = Platforms::posix_only,
         .stop = {SIGHUP, Stop::at_start, true}},
        {.name = "a run stopped by SIGINT while it waits for a FIFO to open leaves nothing",
         .before = {{Entry::silent_fifo, "list.txt", ""}},
         .args = {"list.txt", "sorted"},
         .status = 128 + SIGINT,
         .messages = "",
         .platforms = Platforms::posix_only,
         .stop = {SIGINT, Stop::once_said}},
        {.name = "a run stopped by SIGTERM while it waits on an empty pipe leaves nothing",
         .before = {},
         .args = {"/dev/stdin", "sorted"},
         .status = 128 + SIGTERM,
         .messages = "Reading in /dev/stdin.\n",
         .limits = {.input = StandardInput::silent_pipe},
         .platforms = Platforms::posix_only,
         .stop = {SIGTERM, Stop::once_said}},
        {.name = "a run stopped by SIGHUP while it waits on a terminal leaves nothing",
         .before = {},
         .args = {"/dev/stdin", "sorted"},
         .status = 128 + SIGHUP,
         .messages = "Reading in /dev/stdin.\n",
         .limits = {.input = StandardInput::silent_terminal},
         .platforms = Platforms::posix_only,
         .stop = {SIGHUP, Stop::once_said}},
        {.name = "a run stopped by SIGINT while it reads a FIFO leaves nothing",
         .before = {{Entry::held_fifo, "list.txt", "B\nb\n*\nA\n"}},
         .args = {"list.txt", "sorted"},
         .status = 128 + SIGINT,
         .messages = "Reading in list.txt.\n",
         .platforms = Platforms::posix_only,
         .stop = {SIGINT, Stop::once_said}},
        {.name = "a run stopped by SIGTERM while it sorts leaves nothing",
         .before = {{Entry::large_listing_file, "list.txt", ""}},
         .args = {"list.txt", "sorted"},
         .status = 128 + SIGTERM,
         .messages = "Reading in list.txt.\nRead in file.\nSorting links.\n",
         .platforms = Platforms::posix_only,
         .stop = {SIGTERM, Stop::once_said, true}},
        {.name = "a run stopped by SIGINT while it writes the page leaves nothing",
         .before = {{Entry::large_listing_file, "list.txt", ""}},
         .args = {"list.txt", "sorted"},
         .status = 128 + SIGINT,
         .messages = kRunUntilPage,
         .platforms = Platforms::posix_only,
         .stop = {SIGINT}},
        {.name = "a run stopped by SIGTERM while it writes the page leaves nothing",
         .before = {{Entry::large_listing_file, "list.txt", ""}},
         .args = {"list.txt", "sorted"},
         .status = 128 + SIGTERM,
         .messages = kRunUntilPage,
         .platforms = Platforms::posix_only,
         .stop = {SIGTERM}},
    };
}

// Holds no state: a row's folder, feeders and result are locals of the test body, so nothing
// passes from one row to the next.
class EndToEnd : public testing::TestWithParam<Case> {};

// Decides first whether the row can run here, then lays out the folder, works out what it must
// hold afterwards, runs the program, and compares the status, both output streams and the folder.
TEST_P(EndToEnd, Run) {
    const Case& run = GetParam();
#ifdef BRINDLE_SANITIZED
    // Rows without a limit on address space still run in a sanitized build.
    if (run.limits.address_space != kNoLimit) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
#endif
    // A limit on the stack is not among these conditions, so the row with a small stack is not
    // skipped on Windows by this check.
    if (kOnWindows && (run.limits.file_size != kNoLimit || run.limits.address_space != kNoLimit)) {
        GTEST_SKIP() << "Windows has no limits on file size and memory to set for one process";
    }
    // A limit on file size is still tested under the emulator.
    if (kEmulated && run.limits.address_space != kNoLimit) GTEST_SKIP() << kEmulatorsMemory;
    if (kOnWindows && run.platforms == Platforms::posix_only) {
        GTEST_SKIP() << "the row needs a symbolic link, which needs a privilege on Windows, a "
                        "POSIX device, or a sparse file";
    }
    if (!kOnWindows && run.platforms == Platforms::windows_only) {
        GTEST_SKIP() << "device names and backslashes are ordinary in POSIX file names";
    }
    TempDir dir;
    for (const Entry& entry : run.before) make_entry(dir, entry);
    // Taken after the entries are made and before the program runs. With the expected page added,
    // if any, it says what the folder must hold at the end. A row whose page name is already taken
    // adds nothing, so the old "keep me" has to survive.
    auto expected_files = snapshot(dir.path());
    // "file:" and the bytes is the form in which a snapshot records a file, so the expected page
    // has to be written the same way.
    if (run.page) expected_files[run.page_name] = "file:" + *run.page;
    if (run.make_page) expected_files[run.page_name] = "file:" + run.make_page();

    // Value-initialised, as it is assigned in one of the two branches below.
    RunResult result{};
#ifndef _WIN32
    // Held by pointer because a FifoFeeder can be neither copied nor moved, its thread holding its
    // address. Declared after dir, the feeders are destroyed first, while the FIFOs they open in
    // their destructors still exist.
    std::vector<std::unique_ptr<FifoFeeder>> feeders;
    for (const Entry& entry : run.before) {
        // A silent FIFO gets no feeder, which leaves the program waiting in its open for a writer
        // that never comes.
        if (entry.kind == Entry::fifo || entry.kind == Entry::held_fifo) {
            feeders.push_back(std::make_unique<FifoFeeder>(dir.path() / entry.name, entry.content,
                                                           entry.kind == Entry::held_fifo));
        }
    }
    // Outside the POSIX guard no branch is needed: the rows with a signal are posix_only, so
    // Windows has skipped them already.
    if (run.stop.signal != 0) result = run_stopped(dir.path(), run);
#endif
    if (run.stop.signal == 0) result = run_program(BRINDLE_PATH, dir.path(), run.args, run.limits);

    EXPECT_EQ(result.status, run.status);
    if (run.stop.signal != 0) {
        expect_stopped_output(result.error_output, run);
    } else {
        EXPECT_EQ(result.error_output, crlf(kBanner + run.messages));
    }
    // All the messages, the successful run's included, go to standard error.
    EXPECT_EQ(result.standard_output, "");
    // An empty difference means that the folder is as expected, so a half-written page left after
    // a failure or a signal fails the row, as does a changed input.
    EXPECT_EQ(folder_difference(snapshot(dir.path()), expected_files), "");
}

// Under a limit on its memory, a run makes the page or says that memory ran out, leaving
// nothing behind; and a run that makes it under one limit makes it under every larger one,
// whether its steps could start their second threads or not. The limits step through the
// sizes where the run first succeeds, and where its threads first start.
TEST(MemoryLimit, SuccessNeverComesAndGoes) {
#ifdef BRINDLE_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits allow";
#endif
    if (kOnWindows) GTEST_SKIP() << "Windows has no limit on memory to set for one process";
    if (kEmulated) GTEST_SKIP() << kEmulatorsMemory;
    // On one thread throughout, that build has no point at which second threads begin to start,
    // which is part of what the limits step through.
    if (kUnderNode) {
        GTEST_SKIP() << "the web build starts with more memory than the smallest limits, and "
                        "runs on one thread at every size";
    }
    TempDir dir;
    dir.write("list.txt", many_listings(100000));  // about 5.8 MB
    // An ASSERT, because this run without a limit makes the page that the later ones are compared
    // with.
    ASSERT_EQ(run_program(BRINDLE_PATH, dir.path(), {"list.txt", "free"}).status, 0);
    const std::optional<std::string> page = dir.read("free.html");
    // The bytes are already held in page. Removing the file lets the snapshot below stand for a
    // folder with the list alone, which is what a failed run must leave.
    fs::remove(dir.path() / "free.html");
    const auto only_the_list = snapshot(dir.path());

    // 0 means that no limit has let the run succeed so far.
    std::uint64_t first_success = 0;
    // From 12 MiB to 36 MiB in steps of 256 KiB, both ends included: 97 runs. The limits must
    // rise, since the check on first_success below relies on it.
    for (std::uint64_t limit = 12 << 20; limit <= 36 << 20; limit += 256 << 10) {
        SCOPED_TRACE("limit of " + std::to_string(limit >> 10) + " KiB");
        RunResult result =
            run_program(BRINDLE_PATH, dir.path(), {"list.txt", "sorted"}, {.address_space = limit});
        if (result.status == 0) {
            EXPECT_EQ(result.error_output, crlf(kBanner + kSuccess));
            EXPECT_SAME_BYTES(dir.read("sorted.html"), page);
            // The program refuses a page name that is already there, so leaving the page would
            // make the next run fail for the wrong reason.
            fs::remove(dir.path() / "sorted.html");
            if (first_success == 0) first_success = limit;
            continue;
        }
        EXPECT_EQ(result.status, 1);
        // Memory may run out in any step, so the messages before this last one differ from limit
        // to limit and are not compared.
        EXPECT_TRUE(result.error_output.ends_with("Ran out of memory.")) << result.error_output;
        EXPECT_EQ(folder_difference(snapshot(dir.path()), only_the_list), "");
        // Once a smaller limit has been enough, a failure under this larger one breaks the rule
        // that the test is named for.
        EXPECT_EQ(first_success, 0u)
            << "failed after a success under " << (first_success >> 10) << " KiB";
    }
    // At least one limit has to fail before the first success, or the steps begin too high to
    // cross the edge.
    EXPECT_GT(first_success, std::uint64_t{12} << 20) << "the smallest limit let the run succeed";
    EXPECT_NE(first_success, 0u) << "no limit let the run succeed";
}

// The web build at the end of its memory, capped at 32 MiB: a listing file of each size
// around the edge makes the native program's page, or runs out of memory in some step
// and leaves nothing behind; read from a file, whose whole size is known before it is
// read, and from a FIFO, whose block grows as it comes.
TEST(MemoryLimit, WebBuildConvertsOrRunsOutAtEverySize) {
#ifdef BRINDLE_NATIVE_PATH
    if (kHeapAbove2GiB) GTEST_SKIP() << "under a limit, the heap starts where it always does";
    constexpr std::uint64_t kCap = 32 << 20;
    const std::string success = crlf(kBanner + kSuccess);
    const std::string reading = crlf(kBanner + "Reading in list.txt.\n");
    // The two ways of reading have their own counts, so each must show both a success and a
    // failure.
    for (const bool through_fifo : {false, true}) {
        int successes = 0, failures = 0;
        // 19 sizes for each way of reading, on both sides of what fits under the cap.
        for (int count = 170000; count <= 350000; count += 10000) {  // about 10 to 21 MB
            SCOPED_TRACE(std::to_string(count) + " listings" +
                         (through_fifo ? " from a FIFO" : ""));
            const std::string listings = many_listings(count);
            // The native run gets a folder of its own, so that its sorted.html is not in the way
            // of the run under test.
            TempDir native;
            native.write("list.txt", listings);
            // This run has no limit on memory. If it fails there is no page to compare with, so
            // the test stops here.
            ASSERT_EQ(
                run_program(BRINDLE_NATIVE_PATH, native.path(), {"list.txt", "sorted"}).status, 0);
            TempDir dir;
            // For a FIFO this makes the node alone; the bytes arrive through the feeder below.
            make_entry(dir,
                       through_fifo ? Entry{Entry::fifo, "list.txt", listings} : list(listings));
            const auto before = snapshot(dir.path());
            RunResult result;
            {
                // The inner block ends the feeder as soon as the run is over, so its thread has
                // been joined before the folder is looked at. An optional, since a plain file
                // needs no feeder, and it builds the feeder in place, as it cannot be moved.
                std::optional<FifoFeeder> feeder;
                if (through_fifo) feeder.emplace(dir.path() / "list.txt", listings);
                result = run_program(BRINDLE_PATH, dir.path(), {"list.txt", "sorted"},
                                     {.address_space = kCap});
            }
            if (result.status == 0) {
                ++successes;
                EXPECT_EQ(result.error_output, success);
                // The native page serves as the expected result, so the two builds must agree byte
                // for byte.
                EXPECT_SAME_BYTES(dir.read("sorted.html"), native.read("sorted.html"));
                continue;
            }
            ++failures;
            EXPECT_EQ(result.status, 1);
            // The steps' messages up to the one in which memory ran out, then that.
            const std::string& said = result.error_output;
            const std::string_view ran_out = "Ran out of memory.";
            // If the output is shorter than the 18 characters of ran_out, the subtraction wraps to
            // a huge number and substr returns the whole text. That is harmless, as ends_with then
            // fails in the check below.
            const std::string before_end = said.substr(0, said.size() - ran_out.size());
            // For example, output that stops after "Read in file." leaves the banner and two
            // messages before the end, which is a start of the successful output. Any other
            // message in between would fail here, and so would memory running out before the
            // "Reading in" line.
            EXPECT_TRUE(said.ends_with(ran_out) && before_end.starts_with(reading) &&
                        success.starts_with(before_end))
                << said;
            EXPECT_EQ(folder_difference(snapshot(dir.path()), before), "");
        }
        // Both outcomes are required. If the program came to need much more or less memory, the
        // sizes would all lie on one side of the edge, and the range of counts would have to move.
        EXPECT_GT(successes, 0) << "no size fitted in the memory";
        EXPECT_GT(failures, 0) << "every size fitted in the memory";
    }
#else
    GTEST_SKIP() << "the web build's command alone can be capped so";
#endif
}

// Registers one test for each row, under the row's own name rather than its number, so that a
// single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // Googletest allows letters, digits and underscores in these names
                             // and rejects duplicates. "UTF-16 big-endian is refused" becomes
                             // UTF_16_big_endian_is_refused. Row names must stay in ASCII, as
                             // std::isalnum is undefined for a negative char.
                             for (char c : info.param.name) name += std::isalnum(c) ? c : '_';
                             return name;
                         });

}  // namespace
