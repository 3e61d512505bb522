// Reading the lines of the text read, as the listing format cuts them. The text has no CR
// but directly before a line feed, and no Ctrl-Z: the loading applied those rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A line holds at most this many characters; its line feed is kept when it fits.
inline constexpr std::size_t kMaxLineLength = 10000;

// A line as read: a view of its text up to its first NUL, without its line end, and whether
// a line feed ended it. None did where a NUL came first, for a line of kMaxLineLength
// characters, or for a last line without one. The text lies in the text read, unchanged.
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
};

// The lines of a text, read one at a time from a line start on, like fgets with a capacity
// of kMaxLineLength + 1.
class TextLines {
public:
    // The lines from begin, where a line starts, to end. may_hold_nul is false where the
    // text surely holds no NUL, which would cut a line's text.
    TextLines(const char* begin, const char* end, bool may_hold_nul)
        : next_(begin), end_(end), may_hold_nul_(may_hold_nul) {}

    // Reads the next line. At the end of the data, line is left as it was.
    LineRead read_line(Line& line);
    // True once a read has found no more data, or delivered a last line without a line
    // feed: the stream's end-of-file indicator.
    bool at_end() const { return at_end_; }
    // The number of line feeds read so far.
    unsigned long lines_read() const { return lines_read_; }
    // Where the text not read yet begins.
    const char* rest() const { return next_; }

private:
    const char* find_line_feed(const char* from);

    const char* next_;  // the text not read yet, up to end_
    const char* end_;
    bool may_hold_nul_;
    bool at_end_ = false;
    unsigned long lines_read_ = 0;
};
