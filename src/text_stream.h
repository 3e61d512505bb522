// The listing format's text rules, the same on every platform: files are opened in
// binary mode and this layer alone knows about carriage returns, Ctrl-Z and CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

// A line holds at most this many characters; its line feed is kept when it fits.
inline constexpr std::size_t kMaxLineLength = 10000;
// Room for a whole line, its line feed and the terminator.
inline constexpr std::size_t kLineBufferSize = 10004;

enum class LineRead {
    line,         // a line was delivered
    end_of_data,  // nothing was left; the line is untouched
    too_long,     // the line holds more than kMaxLineLength characters
    failed,       // the file could not be read
};

// Reads a file by the listing format's rules: a UTF-8 byte-order mark at its start is
// dropped, every CR is dropped, the first Ctrl-Z ends the data, and lines are read like
// fgets with a capacity of kMaxLineLength + 1. The file is read whole at the first
// request, into memory that lives as long as the process, and lines are views into it.
class TextInput {
public:
    static constexpr std::size_t kDefaultReadSize = std::size_t{1} << 26;

    // Opens path for reading; returns nothing when it cannot be opened.
    static std::unique_ptr<TextInput> open(const char* path,
                                           std::size_t read_size = kDefaultReadSize);
    // Reads file, already open in binary mode, under the name path, read_size bytes at a
    // time; closes it when done.
    static std::unique_ptr<TextInput> adopt(std::FILE* file, const char* path,
                                            std::size_t read_size = kDefaultReadSize);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Reads the next line: its text up to its first NUL, with its line feed when one
    // ended it and no NUL came first. At the end of the data, line is left as it was.
    LineRead read_line(std::string_view& line);

    // True once a read has found no more data, or delivered a last line without a
    // line feed: the stream's end-of-file indicator.
    bool at_end() const { return at_end_; }
    // The number of line feeds read so far.
    unsigned long lines_read() const { return lines_read_; }
    // The file begins with a UTF-16 byte-order mark: it is no listing file to read.
    bool utf16();
    // The data holds characters beyond ASCII, all of it well-formed UTF-8.
    bool holds_utf8_text();
    // False when the data surely holds no 0x0E byte.
    bool may_hold_shift_out();
    const char* path() const { return path_; }

private:
    TextInput(std::FILE* file, const char* path, std::size_t read_size)
        : file_(file), path_(path), read_size_(read_size) {}
    bool load();
    bool read_whole_file();
    void read_in_halves(std::size_t expected);
    void find_data();
    char* find_line_feed(char* from);

    std::FILE* file_;
    const char* path_;
    std::size_t read_size_;
    enum class Load { not_yet, done, failed } load_ = Load::not_yet;
    char* bytes_ = nullptr;  // the whole file
    std::size_t size_ = 0;
    char* next_ = nullptr;  // the data not read yet, up to end_: the first Ctrl-Z
    char* end_ = nullptr;
    // The line feeds of the kLineFeedBlock bytes from block_ on, one bit each.
    char* block_ = nullptr;
    std::uint64_t block_line_feeds_ = 0;
    bool utf16_ = false, utf8_ = false, may_hold_nul_ = false, may_hold_shift_out_ = false;
    bool at_end_ = false;
    unsigned long lines_read_ = 0;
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
    // Writes bytes as they are, without looking for line feeds: text that holds none, or
    // text that another TextOutput has already put in the file's form.
    void write_unchanged(std::string_view bytes) { put(bytes.data(), bytes.size()); }
    // Writes a line of text that holds no line feed, and its line end.
    void write_line(std::string_view text) {
        put(text.data(), text.size());
        put("\r\n", 2);
    }
    // Writes bytes as write_unchanged does, but straight to the sink after what is
    // buffered: for large blocks, which a copy into the buffer would only slow down.
    void write_through(std::string_view bytes);
    // The bytes written and not yet handed to the sink.
    std::string_view buffered() const { return {buffer_.data(), used_}; }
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
