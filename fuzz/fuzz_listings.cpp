// Fuzz target: arbitrary bytes through the reader, the ordering and the page writer, with
// the outcome checked against a plain model of the listing format.
//
// The first byte chooses how the rest, the listing file, is read: bits 0-5 give a read
// size of 1 to 64 bytes, and bit 6 makes the file fail to read halfway in the second run.
// Bit 7 names the page as an output argument that names a folder would, which is refused:
// one that ends in a slash, or, for a file of an odd number of bytes, one of "..".
// The first run reads a file in memory 64 times the read size at a time, and never fails;
// every step that can share its work with a second thread does so, as the program's steps
// do with large files. The second run reads the read size at a time, every step on one
// thread.
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "listings.h"
#include "listings_from.h"
#include "messages.h"
#include "page.h"
#include "page_parts.h"
#include "text_input.h"

namespace {

constexpr const char* kInputName = "in.txt";
constexpr std::size_t kNever = std::string_view::npos;
// Every step shares its work with a second thread, however small the input: the file is
// read ahead, the sort takes two threads, and the page is written in blocks of three
// entries, every other one by the second thread.
constexpr TwoThreadSizes kTwoThreads = {
    .read_ahead_from_bytes = 0, .two_sorters_from_listings = 2, .page_block_entries = 3};
constexpr TwoThreadSizes kOneThread = {.read_ahead_from_bytes = kNever,
                                       .two_sorters_from_listings = kNever,
                                       .page_block_entries = kNever};

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// ---- The model: the file's text after the format's rules, and what it holds.

bool is_utf16(std::string_view bytes) {
    return bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff");
}

std::string text_of(std::string_view bytes) {
    if (bytes.starts_with("\xef\xbb\xbf")) bytes.remove_prefix(3);
    std::string text;
    for (char c : bytes.substr(0, bytes.find('\x1a'))) {
        if (c != '\r') text += c;
    }
    return text;
}

// The length of the well-formed UTF-8 character beyond ASCII at text[i], or 0 where none
// stands: decoded, and checked for its shortest form and its range.
std::size_t utf8_character_at(const std::string& text, std::size_t i) {
    static const std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8 || i + length > text.size()) return 0;
    std::uint32_t code_point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0) != 0x80) return 0;
        code_point = code_point << 6 | (byte & 0x3F);
    }
    if (code_point < kShortest[length] || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

struct Charset {
    bool utf8 = false;             // more well-formed characters than stray bytes
    unsigned long stray_line = 0;  // where utf8, the line of the first stray byte, or 0
};

// Walks text: ASCII passes, a well-formed character counts as good, any other byte as
// stray, and the walk goes on after it.
Charset charset_of(const std::string& text) {
    std::size_t good = 0, stray = 0, first_stray = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        } else if (std::size_t length = utf8_character_at(text, i)) {
            ++good;
            i += length;
        } else {
            if (stray++ == 0) first_stray = i;
            ++i;
        }
    }
    if (good <= stray) return {};
    if (stray == 0) return {true, 0};
    return {true, 1 + static_cast<unsigned long>(
                          std::count(text.begin(), text.begin() + first_stray, '\n'))};
}

// The number of the first line longer than the limit, or 0 when there is none.
unsigned long first_long_line(const std::string& text) {
    unsigned long number = 1;
    std::size_t length = 0;
    for (char c : text) {
        if (c == '\n') {
            ++number, length = 0;
        } else if (++length > kMaxLineLength) {
            return number;
        }
    }
    return 0;
}

// Reads listings the plain way: lines as fgets with the format's capacity reads them,
// each line's text up to its first NUL, empty lines skipped, groups of three.
class ModelReader {
public:
    explicit ModelReader(std::string text) : text_(std::move(text)) {}

    std::vector<Fields> listings() {
        std::vector<Fields> listings;
        while (!at_end_) {
            Fields group;
            for (std::string& field : group) {
                if (!at_end_) read_line(field);
                while (field == "\n" && !at_end_) read_line(field);
            }
            if (!group[0].empty() && group[0] != "\n") listings.push_back(group);
        }
        return listings;
    }

private:
    void read_line(std::string& line) {
        if (position_ == text_.size()) {
            at_end_ = true;
            return;
        }
        std::size_t length = std::min(text_.size() - position_, kMaxLineLength);
        std::size_t newline = text_.find('\n', position_);
        if (newline != std::string::npos && newline - position_ < length) {
            length = newline - position_ + 1;
        }
        std::string raw = text_.substr(position_, length);
        position_ += length;
        if (raw.back() != '\n' && length < kMaxLineLength) at_end_ = true;
        line = raw.substr(0, raw.find('\0'));
    }

    std::string text_;
    std::size_t position_ = 0;
    bool at_end_ = false;
};

unsigned char folded(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
}

bool title_before(const Fields& a, const Fields& b) {
    return std::lexicographical_compare(a[0].begin(), a[0].end(), b[0].begin(), b[0].end(),
                                        [](char x, char y) { return folded(x) < folded(y); });
}

std::string cut(const std::string& field) { return field.substr(0, field.find_first_of("\n\x0e")); }

std::string model_page(const std::vector<Fields>& sorted, bool utf8) {
    std::string entries;
    for (const Fields& listing : sorted) {
        entries.append("<A HREF=\"").append(cut(listing[1])).append("\">");
        entries.append(cut(listing[0])).append("</A>");
        if (listing[2].empty() || listing[2][0] != '*') entries.append(" ").append(cut(listing[2]));
        entries.append("<DT>\r\n");
    }
    return whole_page(entries, utf8 ? kUtf8PageHeader : kPageHeader);
}

// ---- The program's run, in this process.

struct ByteSource {
    std::string_view bytes;
    std::size_t position;
    std::size_t fail_at;
};

ssize_t read_source(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<ByteSource*>(cookie);
    if (source->position == source->fail_at) {
        errno = EIO;
        return -1;
    }
    std::size_t size_left = std::min(source->fail_at, source->bytes.size()) - source->position;
    std::size_t taken = std::min(size, size_left);
    std::memcpy(buffer, source->bytes.data() + source->position, taken);
    source->position += taken;
    return static_cast<ssize_t>(taken);
}

const std::string& page_folder() {
    static const std::string folder = [] {
        std::string path =
            (std::filesystem::temp_directory_path() / "brindle-fuzz-XXXXXX").string();
        check(mkdtemp(path.data()) != nullptr, "no scratch folder");
        return path;
    }();
    return folder;
}

// The listings' fields in their order, after checking that order against compare_titles.
std::vector<Fields> listed(const Listings& sorted) {
    std::vector<Fields> listings = fields_of(sorted);
    for (std::size_t i = 1; i < listings.size(); ++i) {
        check(compare_titles(listings[i - 1][0], listings[i][0]) <= 0, "titles out of order");
    }
    return listings;
}

struct Outcome {
    bool ended = false;
    std::string messages;
    std::vector<Fields> listings;
    std::optional<std::string> page;
    bool operator==(const Outcome&) const = default;
};

// A file of bytes in memory, with a descriptor of its own, as the program's input is.
FILE* file_in_memory(std::string_view bytes) {
    int fd = memfd_create("listing", MFD_CLOEXEC);
    check(fd >= 0, "memfd_create failed");
    check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "the file in memory was not written");
    check(lseek(fd, 0, SEEK_SET) == 0, "the file in memory cannot be read from its start");
    FILE* file = fdopen(fd, "rb");
    check(file != nullptr, "fdopen failed");
    return file;
}

Outcome convert(FILE* file, std::size_t read_size, const TwoThreadSizes& sizes,
                const std::string& page_name) {
    said_messages.clear();
    Outcome outcome;
    outcome.ended = exit_status_of([&] {
                        Listings listings =
                            read_listings(TextInput::adopt(file, kInputName, read_size), sizes);
                        sort_listings(listings, sizes);
                        outcome.listings = listed(listings);
                        write_page(listings, page_name.c_str(), sizes);
                        std::ifstream page(page_name, std::ios::binary);
                        outcome.page = std::string(std::istreambuf_iterator<char>(page), {});
                        std::remove(page_name.c_str());
                    }) != 0;
    if (outcome.ended) check(std::filesystem::is_empty(page_folder()), "a failed run left a file");
    outcome.messages = said_messages;
    return outcome;
}

void check_page_shape(const std::string& page, std::size_t listings, bool utf8) {
    check(page.starts_with(utf8 ? kUtf8PageHeader : kPageHeader) && page.ends_with(kPageFooter),
          "header or footer missing");
    std::size_t line_feeds = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] != '\n') continue;
        ++line_feeds;
        check(i > 0 && page[i - 1] == '\r', "a line feed without its carriage return");
    }
    check(line_feeds == (utf8 ? 9 : 8) + listings, "not one entry per listing");
}

std::string too_long_message(unsigned long line) {
    return "Line " + std::to_string(line) +
           " of input file in.txt is longer than 10000 characters!\n";
}

constexpr std::string_view kUtf16Message = "Input file in.txt is UTF-16 text; save it as UTF-8!\n";

// What a run that reads the file to its end says.
std::string read_messages(const Charset& charset) {
    std::string said;
    if (charset.stray_line != 0) {
        said = "Line " + std::to_string(charset.stray_line) +
               " of input file in.txt is not well-formed UTF-8!\n";
    }
    return said + "Read in file.\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned options = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = text_of(bytes);
    const unsigned long long_line = first_long_line(text);
    const bool folder_named = options & 128;
    const char* const folder_page = bytes.size() % 2 == 1 ? "/...html" : "/.html";
    const std::string page_name = page_folder() + (folder_named ? folder_page : "/page.html");

    const std::size_t read_size = 1 + (options & 63);
    Outcome whole = convert(file_in_memory(bytes), 64 * read_size, kTwoThreads, page_name);
    if (is_utf16(bytes)) {
        check(whole.ended && whole.messages == kUtf16Message, "UTF-16 not refused");
    } else if (long_line != 0) {
        check(whole.ended && whole.messages == too_long_message(long_line),
              "long line not refused");
    } else {
        std::vector<Fields> expected = ModelReader(text).listings();
        std::stable_sort(expected.begin(), expected.end(), title_before);
        const Charset charset = charset_of(text);
        check(whole.listings == expected, "listings differ from the model");
        if (folder_named) {
            check(whole.ended && whole.messages == read_messages(charset) + "Error making output",
                  "a page named by its suffix alone was not refused");
        } else {
            check(!whole.ended && whole.messages == read_messages(charset),
                  "a good file was refused");
            check(whole.page == model_page(expected, charset.utf8), "page differs from the model");
            check_page_shape(*whole.page, expected.size(), charset.utf8);
        }
    }

    const bool failing = options & 64;
    ByteSource source{bytes, 0, failing ? bytes.size() / 2 : kNever};
    FILE* file = fopencookie(&source, "rb", {read_source, nullptr, nullptr, nullptr});
    check(file != nullptr, "fopencookie failed");
    Outcome pieces = convert(file, read_size, kOneThread, page_name);
    // A read that fails after the data's Ctrl-Z fails nothing: the data ends before it. A
    // file refused for what came before the failure is refused as it is without one.
    const bool decided_before_failure =
        bytes.substr(0, bytes.size() / 2).find('\x1a') != std::string_view::npos ||
        is_utf16(bytes) || long_line != 0;
    if (!failing || pieces == whole) {
        check(pieces == whole, "the read size changed the outcome");
        check(!failing || decided_before_failure, "a read error went unnoticed");
    } else {
        check(pieces.ended && (pieces.messages == "Error reading input file in.txt !\n" ||
                               (long_line != 0 && pieces.messages == too_long_message(long_line)) ||
                               (is_utf16(bytes) && pieces.messages == kUtf16Message)),
              "a read error was not reported");
    }
    return 0;
}
