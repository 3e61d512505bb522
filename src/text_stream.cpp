#include "text_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>
#include <tuple>
#include <utility>

#include "arena.h"
#include "line_feeds.h"
#include "second_thread.h"
#include "system/input_file.h"
#include "utf8_check.h"

namespace {

constexpr char kCtrlZ = 0x1A;

// Removes every carriage return from data in place; returns the new size.
std::size_t drop_carriage_returns(char* data, std::size_t size) {
    char* const end = data + size;
    char* out = static_cast<char*>(std::memchr(data, '\r', size));
    if (out == nullptr) return size;
    for (char* in = out + 1;;) {
        auto* next_cr = static_cast<char*>(std::memchr(in, '\r', end - in));
        char* stop = next_cr != nullptr ? next_cr : end;
        std::memmove(out, in, stop - in);
        out += stop - in;
        if (next_cr == nullptr) return out - data;
        in = next_cr + 1;
    }
}

struct Oddities {
    bool ctrl_z = false;        // a Ctrl-Z, which ends the data
    bool nul = false;           // a NUL byte, which cuts its line's text
    bool lone_cr = false;       // a CR that is not the first half of a CR LF
    bool shift_out = false;     // a 0x0E byte, which cuts a field on the page
    bool beyond_ascii = false;  // a byte of 0x80 or above, which may be UTF-8
};

// One pass, written so that the compiler does it sixteen bytes at a time; most files have
// none of these.
Oddities find_oddities(const char* text, std::size_t size) {
    if (size == 0) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    unsigned char ctrl_z = 0, nul = 0, lone_cr = 0, shift_out = 0, high_bits = 0;
    for (std::size_t i = 0; i + 1 < size; ++i) {
        ctrl_z |= bytes[i] == kCtrlZ;
        nul |= bytes[i] == '\0';
        lone_cr |= (bytes[i] == '\r') & (bytes[i + 1] != '\n');
        shift_out |= bytes[i] == '\x0e';
        high_bits |= bytes[i];
    }
    unsigned char last = bytes[size - 1];
    return {ctrl_z != 0 || last == kCtrlZ, nul != 0 || last == '\0', lone_cr != 0 || last == '\r',
            shift_out != 0 || last == '\x0e', ((high_bits | last) & 0x80) != 0};
}

Oddities operator|(const Oddities& a, const Oddities& b) {
    return {a.ctrl_z || b.ctrl_z, a.nul || b.nul, a.lone_cr || b.lone_cr,
            a.shift_out || b.shift_out, a.beyond_ascii || b.beyond_ascii};
}

// The start of the first line that begins after the middle of the data; nothing when no
// line does.
char* line_start_after_middle(char* data, char* end) {
    char* middle = data + (end - data) / 2;
    auto* line_feed = static_cast<char*>(std::memchr(middle, '\n', end - middle));
    return line_feed != nullptr && line_feed + 1 < end ? line_feed + 1 : nullptr;
}

struct LineCount {
    unsigned long line_feeds = 0;
    unsigned long nonempty = 0;  // lines that hold more than their line end
};

// Counts the lines from begin, where a line starts, to end, which follows a line feed.
// Every CR in the text stands before a line feed. Written, like find_oddities, so that
// the compiler does it sixteen bytes at a time: the counts of each stretch of 255 bytes
// fit in a byte.
LineCount count_lines(const char* begin, const char* end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin);
    const std::size_t size = end - begin;
    auto starts_line = [&](std::size_t at) { return at == 0 || bytes[at - 1] == '\n'; };
    LineCount count;
    unsigned long empty = 0;
    // The loop below looks two bytes back; the first two bytes are looked at alone.
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 2); ++i) {
        if (bytes[i] != '\n') continue;
        ++count.line_feeds;
        empty += starts_line(i) || (bytes[i - 1] == '\r' && starts_line(i - 1));
    }
    for (std::size_t i = 2; i < size;) {
        const std::size_t stretch_end = std::min(size, i + 255);
        unsigned char line_feeds = 0, empty_lines = 0;
        for (; i < stretch_end; ++i) {
            unsigned char line_feed = bytes[i] == '\n';
            line_feeds += line_feed;
            empty_lines += line_feed & ((bytes[i - 1] == '\n') |
                                        ((bytes[i - 1] == '\r') & (bytes[i - 2] == '\n')));
        }
        count.line_feeds += line_feeds;
        empty += empty_lines;
    }
    count.nonempty = count.line_feeds - empty;
    return count;
}

// What the data from data to end holds, and the lines before second, where its second
// half starts. A second thread, started and joined here, looks at the second half while
// this one looks at the first and counts its lines.
std::pair<Oddities, LineCount> look_at_halves(char* data, char* second, char* end) {
    Oddities first_oddities, second_oddities;
    LineCount first_lines;
    run_both(
        [&] {
            first_oddities = find_oddities(data, second - data);
            first_lines = count_lines(data, second);
        },
        [&] { second_oddities = find_oddities(second, end - second); });
    return {first_oddities | second_oddities, first_lines};
}

}  // namespace

std::unique_ptr<TextInput> TextInput::open(const char* path, std::size_t read_size,
                                           const TwoThreadSizes& sizes) {
    std::FILE* file = open_input_file(path);
    if (file == nullptr) return nullptr;
    return adopt(file, path, read_size, sizes);
}

std::unique_ptr<TextInput> TextInput::adopt(std::FILE* file, const char* path,
                                            std::size_t read_size, const TwoThreadSizes& sizes) {
    return std::unique_ptr<TextInput>(new TextInput(file, path, read_size, sizes));
}

TextInput::~TextInput() { std::fclose(file_); }

bool TextInput::load() {
    if (load_ == Load::not_yet) {
        load_ = read_whole_file() ? Load::done : Load::failed;
        if (load_ == Load::done) find_data();
    }
    return load_ == Load::done;
}

// Into one block, sized to the file where its size is known: lines are then views into
// it, and nothing is copied twice.
bool TextInput::read_whole_file() {
    const std::size_t expected = input_size_hint(file_);
    // One byte to spare, so that the read that finds the end finds it without a new block.
    std::size_t capacity = std::max<std::size_t>(expected + 1, 4096);
    bytes_ = static_cast<char*>(allocate_forever(capacity, 1));
    if (expected >= sizes_.file_bytes) read_in_halves(expected);
    for (;;) {
        std::size_t wanted = std::min(read_size_, capacity - size_);
        std::size_t got = std::fread(bytes_ + size_, 1, wanted, file_);
        size_ += got;
        if (std::ferror(file_)) return false;
        if (got < wanted) return true;
        if (size_ == capacity) {
            // A file that grew, or a pipe: a block twice the size takes what was read.
            char* larger = static_cast<char*>(allocate_forever(2 * capacity, 1));
            std::memcpy(larger, bytes_, size_);
            release_early(std::exchange(bytes_, larger), capacity);
            capacity *= 2;
        }
    }
}

// Reads the first half of the file here and the second on a thread started and joined
// here, so that copying it and faulting its memory in take two cores. Where the second
// half could not be read so, the stream stands after what the first read, and the
// sequential reads go on from there.
void TextInput::read_in_halves(std::size_t expected) {
    const std::size_t half = expected / 2;
    bool second_half_read = false;
    std::jthread helper = start_second_thread(
        [&] { second_half_read = read_input_at(file_, half, bytes_ + half, expected - half); });
    if (!helper.joinable()) return;
    size_ = std::fread(bytes_, 1, half, file_);
    helper.join();
    if (size_ == half && second_half_read && seek_input(file_, expected)) size_ = expected;
}

// Applies the rules that concern the whole file: the byte-order marks, Ctrl-Z, lone CRs
// (CRs before a line feed are left to read_line), and what the text is. Large data is
// split into halves, to be read at once later.
void TextInput::find_data() {
    std::string_view lead(bytes_, std::min<std::size_t>(size_, 3));
    utf16_ = lead.starts_with("\xff\xfe") || lead.starts_with("\xfe\xff");
    char* data = bytes_ + (lead == "\xef\xbb\xbf" ? 3 : 0);
    char* end = bytes_ + size_;
    char* second = size_ >= sizes_.text_bytes ? line_start_after_middle(data, end) : nullptr;
    Oddities oddities;
    LineCount before_second;
    if (second != nullptr) {
        std::tie(oddities, before_second) = look_at_halves(data, second, end);
    } else {
        oddities = find_oddities(data, end - data);
    }
    if (oddities.ctrl_z) {  // the data ends at the first; what follows does not count
        end = static_cast<char*>(std::memchr(data, kCtrlZ, end - data));
        oddities = find_oddities(data, end - data);
        second = nullptr;
    }
    if (oddities.lone_cr) {
        end = data + drop_carriage_returns(data, end - data);
        second = nullptr;
    }
    lines_ = TextLines(data, end, oddities.nul, 0);
    if (second != nullptr) {
        halves_ = Halves{TextLines(data, second, oddities.nul, 0),
                         TextLines(second, end, oddities.nul, before_second.line_feeds),
                         before_second.nonempty};
    }
    may_hold_shift_out_ = oddities.shift_out;
    if (oddities.beyond_ascii) find_charset(data, end);
}

// Data that is mostly UTF-8 is taken as UTF-8, a few stray bytes, as from a line pasted
// from elsewhere, notwithstanding; a file in a single-byte character set has almost no
// well-formed characters beyond ASCII, and is not.
void TextInput::find_charset(const char* data, const char* end) {
    Utf8Check check;
    check.feed({data, static_cast<std::size_t>(end - data)});
    check.finish();
    utf8_ = check.good() > check.bad();
    if (utf8_ && check.bad() > 0) {
        first_line_not_utf8_ = 1 + std::count(data, data + check.first_bad(), '\n');
    }
}

bool TextInput::utf16() { return load() && utf16_; }

bool TextInput::holds_utf8_text() { return load() && utf8_; }

unsigned long TextInput::first_line_not_utf8() { return load() ? first_line_not_utf8_ : 0; }

bool TextInput::may_hold_shift_out() { return load() && may_hold_shift_out_; }

std::optional<TextInput::Halves> TextInput::halves() { return load() ? halves_ : std::nullopt; }

LineRead TextInput::read_line(Line& line) {
    return load() ? lines_.read_line(line) : LineRead::failed;
}

LineRead TextLines::read_line(Line& line) {
    if (next_ == end_) {
        at_end_ = true;
        return LineRead::end_of_data;
    }
    const char* const start = next_;
    const char* const newline = find_line_feed(start);
    const bool crlf = newline != nullptr && newline != start && newline[-1] == '\r';
    const std::size_t characters = (newline != nullptr ? newline : end_) - start - crlf;
    if (characters > kMaxLineLength) return LineRead::too_long;
    bool line_feed = false;
    if (characters == kMaxLineLength) {
        // A full line stands without its line feed, which the next read finds alone; as
        // with fgets, the end of the data is noticed by that read, too.
        next_ = start + characters;
    } else if (newline != nullptr) {
        line_feed = true;
        next_ = newline + 1;
        ++lines_read_;
    } else {
        next_ = end_;
        at_end_ = true;
    }
    std::size_t kept = characters;
    if (may_hold_nul_) {
        if (const void* nul = std::memchr(start, '\0', characters)) {
            kept = static_cast<const char*>(nul) - start;
            line_feed = false;
        }
    }
    line = {start, static_cast<std::uint32_t>(kept), line_feed};
    return LineRead::line;
}

// The first line feed at or after from, or null when none comes before the end of the data.
const char* TextLines::find_line_feed(const char* from) {
    while (end_ - from >= static_cast<std::ptrdiff_t>(kLineFeedBlock)) {
        if (from < block_ || from >= block_ + kLineFeedBlock) {
            block_ = from;
            block_line_feeds_ = line_feed_bits(from);
        }
        std::uint64_t ahead = block_line_feeds_ >> (from - block_);
        if (ahead != 0) return from + std::countr_zero(ahead);
        from = block_ + kLineFeedBlock;
    }
    return static_cast<const char*>(std::memchr(from, '\n', end_ - from));
}

void TextOutput::write(std::string_view text) {
    while (!text.empty()) {
        const void* newline = std::memchr(text.data(), '\n', text.size());
        if (newline == nullptr) {
            put(text.data(), text.size());
            return;
        }
        std::size_t before = static_cast<const char*>(newline) - text.data();
        put(text.data(), before);
        put("\r\n", 2);
        text.remove_prefix(before + 1);
    }
}

void TextOutput::write_through(std::string_view bytes) {
    drain();
    hand_to_sink(bytes);
}

void TextOutput::put_through(const char* data, std::size_t size) {
    if (size >= buffer_.size()) return write_through({data, size});
    drain();
    std::memcpy(buffer_.data(), data, size);
    used_ = size;
}

void TextOutput::drain() {
    hand_to_sink({buffer_.data(), used_});
    used_ = 0;
}

void TextOutput::hand_to_sink(std::span<const char> bytes) {
    if (!bytes.empty() && !failed_ && !sink_.put(bytes)) failed_ = true;
}

bool TextOutput::flush() {
    drain();
    return !failed_;
}

bool StdioSink::put(std::span<const char> data) {
    return std::fwrite(data.data(), 1, data.size(), file_) == data.size() &&
           std::fflush(file_) == 0;
}
