// Reading the lines of the text read, as the listing format cuts them. The text has no CR
// but directly before a line feed, and no Ctrl-Z: the loading applied those rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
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

// ---- Where a line ends: the one rule, which every reader of lines in the program takes.

// The characters of the line of so many bytes from start: the CR before its line feed is
// not one of them, where a line feed ends it, or may yet do so.
inline std::size_t characters_of(const char* start, std::size_t bytes, bool before_line_feed) {
    if (before_line_feed && bytes > 0 && start[bytes - 1] == '\r') return bytes - 1;
    return bytes;
}

// A line as the format cuts it, from where it starts.
struct CutLine {
    Line line;               // its text up to a NUL, and whether its line feed ended it
    std::size_t characters;  // before a NUL cut them: none for an empty line
    std::size_t next;        // where the next line starts, counted from this one's start
    bool too_long;           // more than kMaxLineLength characters; the rest is unset
};

// Cuts the line from start whose line feed stands to_line_feed bytes on, or, where none
// comes, whose data ends there. A line of more than kMaxLineLength characters is too long;
// one of exactly kMaxLineLength stands without its line feed, which begins the next line,
// an empty one; a NUL ends a line's text, and then no line feed ends it. may_hold_nul is
// false where the text surely holds no NUL.
inline CutLine cut_line(const char* start, std::size_t to_line_feed, bool has_line_feed,
                        bool may_hold_nul) {
    const std::size_t characters = characters_of(start, to_line_feed, has_line_feed);
    CutLine cut{{start, 0, false}, characters, 0, characters > kMaxLineLength};
    if (cut.too_long) return cut;
    const bool full = characters == kMaxLineLength;
    cut.line.line_feed = has_line_feed && !full;
    cut.next = full ? characters : to_line_feed + has_line_feed;
    std::size_t kept = characters;
    if (may_hold_nul) {
        if (const void* nul = std::memchr(start, '\0', characters)) {
            kept = static_cast<const char*>(nul) - start;
            cut.line.line_feed = false;
        }
    }
    cut.line.length = static_cast<std::uint32_t>(kept);
    return cut;
}

// A line that holds no character is empty: the format skips it wherever it stands, before
// a listing's fields and between them. (A line that a NUL begins holds characters.)
inline bool is_empty(const CutLine& cut) { return cut.characters == 0; }

// Where the line after line starts, for a line that its line feed ended: past its CR LF or
// its line feed.
inline const char* after_line_end(const Line& line) {
    const char* const end = line.start + line.length;
    return end + 1 + (*end == '\r');
}

// ---- Lines one at a time.

// The lines of a text, read one at a time from a line start on, like fgets with a capacity
// of kMaxLineLength + 1.
class TextLines {
public:
    // The lines from begin, where a line starts, to end. may_hold_nul is false where the
    // text surely holds no NUL, which would cut a line's text.
    TextLines(const char* begin, const char* end, bool may_hold_nul)
        : next_(begin), end_(end), may_hold_nul_(may_hold_nul) {}

    // Reads the next line, as cut_line cuts it; nothing at the end of the data. A line that
    // is too long is not read past: the program never meets one, as the reading refused
    // such a file.
    std::optional<CutLine> read_line();
    // True once a read has found no more data, or delivered a last line without a line
    // feed: the stream's end-of-file indicator.
    bool at_end() const { return at_end_; }
    // Where the text not read yet begins.
    const char* rest() const { return next_; }

private:
    const char* next_;  // the text not read yet, up to end_
    const char* end_;
    bool may_hold_nul_;
    bool at_end_ = false;
};
