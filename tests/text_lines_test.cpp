// Reading lines as the listing format cuts them.
#include "text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_text.h"

namespace {

struct Read {
    LineRead result;
    std::string line;  // the line's text after the read
    bool at_end;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
    return out << "{" << static_cast<int>(read.result) << ", " << testing::PrintToString(read.line)
               << ", " << read.at_end << "}";
}

// Reads the lines of text until it ends or a read fails.
std::vector<Read> read_all(const std::string& text) {
    TextLines lines(text.data(), text.data() + text.size(), true);
    std::vector<Read> reads;
    CutLine cut{};
    for (;;) {
        LineRead result = lines.read_line(cut);
        reads.push_back({result, as_read(cut.line), lines.at_end()});
        if (result != LineRead::line || lines.at_end()) return reads;
    }
}

struct ReadCase {
    std::string name;
    std::string text;
    std::vector<Read> reads;
};

TEST(TextLines, ReadsLinesAsFgetsWouldFromTheText) {
    const std::string full(kMaxLineLength, 'x');
    const auto line = LineRead::line, end = LineRead::end_of_data;
    const ReadCase cases[] = {
        {"empty text", "", {{end, "", true}}},
        {"line feeds", "a\nb\n", {{line, "a\n", false}, {line, "b\n", false}, {end, "b\n", true}}},
        {"CR LF", "a\r\nb\r\n", {{line, "a\n", false}, {line, "b\n", false}, {end, "b\n", true}}},
        {"last line without line feed", "a\nb", {{line, "a\n", false}, {line, "b", true}}},
        {"empty lines", "\n\r\n", {{line, "\n", false}, {line, "\n", false}, {end, "\n", true}}},
        {"NUL ends the text, not the line",
         std::string("a\0b\nc", 5),
         {{line, "a", false}, {line, "c", true}}},
        {"other bytes pass",
         "\t \x0e\xff\x80\n",
         {{line, "\t \x0e\xff\x80\n", false}, {end, "\t \x0e\xff\x80\n", true}}},
        {"full line, then its line feed alone",
         full + "\r\ny",
         {{line, full, false}, {line, "\n", false}, {line, "y", true}}},
        {"full line at the end", full, {{line, full, false}, {end, full, true}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_all(c.text), c.reads);
    }
}

TEST(TextLines, RefusesLongerLinesAndCountsTheLinesBefore) {
    const std::string text = "a\r\n\r\nb\n" + std::string(kMaxLineLength, 'x') + "y\n";
    TextLines lines(text.data(), text.data() + text.size(), false);
    CutLine cut{};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lines.read_line(cut), LineRead::line);
    EXPECT_EQ(lines.read_line(cut), LineRead::too_long);
    EXPECT_EQ(lines.lines_read(), 3u);
}

TEST(TextLines, FindsLinesOfEveryLength) {
    // Short lines and long ones, with and without CRs.
    std::string text;
    std::vector<Read> expected;
    for (std::size_t length = 0; length < 200; ++length) {
        std::string line(length, static_cast<char>('!' + length % 90));
        text += line + (length % 3 == 0 ? "\r\n" : "\n");
        expected.push_back({LineRead::line, line + "\n", false});
    }
    text += "last";
    expected.push_back({LineRead::line, "last", true});
    EXPECT_EQ(read_all(text), expected);
}

}  // namespace
