// The listing format's text rules, the same on every platform: files are opened in
// binary mode and this layer alone knows about carriage returns, Ctrl-Z and CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "second_thread.h"

// A line holds at most this many characters; its line feed is kept when it fits.
inline constexpr std::size_t kMaxLineLength = 10000;
// Room for a whole line, its line feed and the terminator.
inline constexpr std::size_t kLineBufferSize = 10004;

// A line as read: a view of its text up to its first NUL, without its line end, and whether
// a line feed ended it. None did where a NUL came first, for a line of kMaxLineLength
// characters, or for a last line without one. The text lies in the data read, unchanged.
struct Line {
    const char* start = nullptr;
    std::uint32_t length = 0;
    bool line_feed = false;

    std::string_view text() const { return {start, length}; }
};

enum class LineRead {
    line,         // a line was delivered
    end_of_data,  // nothing was left; the line is untouched
    too_long,     // the line holds more than kMaxLineLength characters
    failed,       // the file could not be read
};

// Lines of text in memory, read one at a time from a line start on, like fgets with a
// capacity of kMaxLineLength + 1. The text's CRs are all just before line feeds.
class TextLines {
public:
    // Reads the next line. At the end of the data, line is left as it was.
    LineRead read_line(Line& line);
    // True once a read has found no more data, or delivered a last line without a
    // line feed: the stream's end-of-file indicator.
    bool at_end() const { return at_end_; }
    // The number of line feeds read so far, counted from the start of the data.
    unsigned long lines_read() const { return lines_read_; }

private:
    friend class TextInput;
    TextLines() = default;
    TextLines(const char* begin, const char* end, bool may_hold_nul, unsigned long lines_before)
        : next_(begin),
          end_(end),
          block_(end),
          may_hold_nul_(may_hold_nul),
          lines_read_(lines_before) {}
    const char* find_line_feed(const char* from);

    const char* next_ = nullptr;  // the data not read yet, up to end_
    const char* end_ = nullptr;
    // The line feeds of the kLineFeedBlock bytes from block_ on, one bit each.
    const char* block_ = nullptr;
    std::uint64_t block_line_feeds_ = 0;
    bool may_hold_nul_ = false;
    bool at_end_ = false;
    unsigned long lines_read_ = 0;
};

// Reads a file by the listing format's rules: a UTF-8 byte-order mark at its start is
// dropped, every CR is dropped, the first Ctrl-Z ends the data, and lines are read as
// TextLines reads them. The file is read whole at the first request, into memory that
// lives as long as the process, and lines are views into it.
class TextInput {
public:
    static constexpr std::size_t kDefaultReadSize = std::size_t{1} << 26;

    // Opens path for reading; returns nothing when it cannot be opened. A file of
    // sizes.file_bytes or more is read in two parts at once, and data of sizes.text_bytes
    // or more can be read in halves.
    static std::unique_ptr<TextInput> open(const char* path,
                                           std::size_t read_size = kDefaultReadSize,
                                           const TwoThreadSizes& sizes = {});
    // Reads file, already open in binary mode, under the name path, read_size bytes at a
    // time; closes it when done.
    static std::unique_ptr<TextInput> adopt(std::FILE* file, const char* path,
                                            std::size_t read_size = kDefaultReadSize,
                                            const TwoThreadSizes& sizes = {});
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // The lines of the data, from its start; nothing when the file could not be read.
    TextLines* lines() { return load() ? &lines_ : nullptr; }
    // As lines()->read_line, and LineRead::failed when the file could not be read.
    LineRead read_line(Line& line);
    bool at_end() const { return lines_.at_end(); }
    unsigned long lines_read() const { return lines_.lines_read(); }

    // The data as two halves, split where a line starts near its middle, to be read at
    // the same time. Nothing for small data, or data that the rules changed in place
    // (Ctrl-Z, lone CRs).
    struct Halves {
        TextLines first, second;
        unsigned long nonempty_lines_in_first;  // lines that hold more than a line end
    };
    std::optional<Halves> halves();

    // The file begins with a UTF-16 byte-order mark: it is no listing file to read.
    bool utf16();
    // The data holds more well-formed UTF-8 characters beyond ASCII than bytes that are not
    // UTF-8: it is meant as UTF-8.
    bool holds_utf8_text();
    // In data meant as UTF-8, the line of the first byte that is not; 0 when none is.
    unsigned long first_line_not_utf8();
    // False when the data surely holds no 0x0E byte.
    bool may_hold_shift_out();
    const char* path() const { return path_; }

private:
    TextInput(std::FILE* file, const char* path, std::size_t read_size, const TwoThreadSizes& sizes)
        : file_(file), path_(path), read_size_(read_size), sizes_(sizes) {}
    bool load();
    bool read_whole_file();
    void read_in_halves(std::size_t expected);
    void find_data();
    void find_charset(const char* data, const char* end);

    std::FILE* file_;
    const char* path_;
    std::size_t read_size_;
    TwoThreadSizes sizes_;
    enum class Load { not_yet, done, failed } load_ = Load::not_yet;
    char* bytes_ = nullptr;  // the whole file
    std::size_t size_ = 0;
    bool utf16_ = false, utf8_ = false, may_hold_shift_out_ = false;
    unsigned long first_line_not_utf8_ = 0;
    TextLines lines_;
    std::optional<Halves> halves_;
};

// Where a TextOutput's bytes go.
class ByteSink {
public:
    // Writes all of data; false when that failed.
    virtual bool put(std::span<const char> data) = 0;

protected:
    ~ByteSink() = default;
};

// A stdio stream as a ByteSink; each put is flushed at once.
class StdioSink final : public ByteSink {
public:
    explicit StdioSink(std::FILE* file) : file_(file) {}
    bool put(std::span<const char> data) override;

private:
    std::FILE* file_;
};

// Writes to a sink through a buffer the caller provides, each line feed as CR LF.
// A failed write is remembered, and later writes are dropped.
class TextOutput {
public:
    TextOutput(ByteSink& sink, std::span<char> buffer) : sink_(sink), buffer_(buffer) {}

    void write(std::string_view text);
    // Writes bytes as they are, without looking for line feeds: text that holds none.
    void write_unchanged(std::string_view bytes) { put(bytes.data(), bytes.size()); }
    // Writes a line of text that holds no line feed, and its line end.
    void write_line(std::string_view text) {
        put(text.data(), text.size());
        put("\r\n", 2);
    }
    // Writes bytes as write_unchanged does, but straight to the sink after what is
    // buffered: for large blocks, which a copy into the buffer would only slow down.
    void write_through(std::string_view bytes);
    // Hands the buffered bytes to the sink; false once any write failed.
    bool flush();

private:
    void put(const char* data, std::size_t size) {
        if (size == 0) return;  // an empty field's text may be no pointer at all
        if (size <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, data, size);
            used_ += size;
        } else {
            put_through(data, size);
        }
    }
    void put_through(const char* data, std::size_t size);
    void drain();
    void hand_to_sink(std::span<const char> bytes);

    ByteSink& sink_;
    std::span<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};
