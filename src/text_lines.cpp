// Reading the text's lines one at a time, as the listing format cuts them.
#include "text_lines.h"

#include <cstring>

std::optional<CutLine> TextLines::read_line() {
    if (next_ == end_) {
        at_end_ = true;
        return std::nullopt;
    }
    const char* const start = next_;
    const void* const line_feed = std::memchr(start, '\n', end_ - start);
    const std::size_t to_end =
        (line_feed != nullptr ? static_cast<const char*>(line_feed) : end_) - start;
    const CutLine cut = cut_line(start, to_end, line_feed != nullptr, may_hold_nul_);
    if (cut.too_long) return cut;
    next_ = start + cut.next;
    // A full line leaves its line feed to the next read; as with fgets, the end of the
    // data is noticed by that read, too.
    if (line_feed == nullptr && cut.characters < kMaxLineLength) at_end_ = true;
    return cut;
}
