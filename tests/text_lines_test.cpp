// Reading lines as the listing format cuts them.
#include "text_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "line_text.h"

namespace {

struct Read {
    bool line;         // a line was read, not the end of the data
    std::string text;  // the text of the last line read
    bool at_end;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
    return out << "{" << read.line << ", " << testing::PrintToString(read.text) << ", "
               << read.at_end << "}";
}

// Reads the lines of text until it ends.
std::vector<Read> read_all(const std::string& text) {
    TextLines lines(text.data(), text.data() + text.size(), true);
    std::vector<Read> reads;
    CutLine cut{};
    for (;;) {
        const std::optional<CutLine> read = lines.read_line();
        if (read) cut = *read;
        reads.push_back({read.has_value(), as_read(cut.line), lines.at_end()});
        if (!read || cut.too_long || lines.at_end()) return reads;
    }
}

struct ReadCase {
    std::string name;
    std::string text;
    std::vector<Read> reads;
};

TEST(TextLines, ReadsLinesAsFgetsWouldFromTheText) {
    const std::string full(kMaxLineLength, 'x');
    const bool line = true, end = false;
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

TEST(CutLine, FindsLinesTooLongByTheirCharacters) {
    const std::string most(kMaxLineLength, 'x');
    struct Case {
        std::string line;  // from its start to its line feed, or to the data's end
        bool line_feed;
        bool too_long;
    };
    const Case cases[] = {
        {most, true, false},
        {most, false, false},
        {most + "\r", true, false},  // the CR before a line feed is no character
        {most + "\r", false, true},  // a CR that ends the data is one
        {most + "y", true, true},
        {most + "y", false, true},
        {std::string("\0", 1) + most, true, true},  // a NUL cuts the text, not the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line.substr(kMaxLineLength - 2)) +
                     (c.line_feed ? " before a line feed" : " at the end"));
        EXPECT_EQ(cut_line(c.line.data(), c.line.size(), c.line_feed, true).too_long, c.too_long);
    }
}

TEST(TextLines, FindsLinesOfEveryLength) {
    // Short lines and long ones, with and without CRs.
    std::string text;
    std::vector<Read> expected;
    for (std::size_t length = 0; length < 200; ++length) {
        std::string line(length, static_cast<char>('!' + length % 90));
        text += line + (length % 3 == 0 ? "\r\n" : "\n");
        expected.push_back({true, line + "\n", false});
    }
    text += "last";
    expected.push_back({true, "last", true});
    EXPECT_EQ(read_all(text), expected);
}

}  // namespace
