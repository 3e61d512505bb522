// Lines as the text they stand for, and back: the tests and the fuzz target write the
// fields and lines they expect as the file holds them.
#pragma once

#include <string>

#include "text_lines.h"

// The line's text, with its line feed where it had one.
inline std::string as_read(const Line& line) {
    return std::string(line.text()) + (line.line_feed ? "\n" : "");
}

// The line that text stands for, a view into it: a last byte that is a line feed is the
// line's end.
inline Line line_of(const std::string& text) {
    const bool line_feed = !text.empty() && text.back() == '\n';
    return {text.data(), static_cast<std::uint32_t>(text.size() - line_feed), line_feed};
}
