// Reading the text's lines one at a time, as the listing format cuts them.
#include "text_lines.h"

#include <cstring>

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

// The first line feed at or after from, or null when none comes before the end of the text.
const char* TextLines::find_line_feed(const char* from) {
    return static_cast<const char*>(std::memchr(from, '\n', end_ - from));
}
