/*
 * Tests reading a file line by line, finding line feeds in fixed blocks, and writing text with its
 * line feeds as CR LF. The reader tests put bytes into a scratch folder, open the file and call
 * read_line on one reused Line until the data ends, a read fails or the expected lines are
 * through. Most repeat this with several read sizes against the same expected results, so that
 * where a read cuts the data must make no difference. What a text is taken as is asked for only
 * after its lines have been read, since later bytes can change the answer. The output tests write
 * through a small buffer into a real file or into a sink that fills up.
 */
#include "text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_feeds.h"
#include "line_text.h"
#include "temp_dir.h"

namespace {

// What one call of read_line left behind. After end_of_data the line still holds the text of the
// read before, which is why the tables expect "b\n" twice at the end of "a\nb\n".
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

// Reads until the data ends or a read fails, through one view as the program does.
std::vector<Read> read_all(const std::string& bytes, std::size_t read_size) {
    TempDir dir;
    dir.write("in", bytes);
    auto input = TextInput::open(dir.file("in").c_str(), read_size);
    std::vector<Read> reads;
    // Declared outside the loop on purpose: a fresh Line for each read would hide whether the end
    // of the data leaves the last text alone.
    Line line;
    for (;;) {
        LineRead result = input->read_line(line);
        reads.push_back({result, as_read(line), input->at_end()});
        // A last line without a line feed is itself at the end, so "a\nb" gives two records, while
        // "a\nb\n" gives a third for the read that finds nothing more.
        if (result != LineRead::line || input->at_end()) return reads;
    }
}

const std::size_t kReadSizes[] = {1, 2, 3, 7, 4096, TextInput::kDefaultReadSize};

struct ReadCase {
    std::string name;
    std::string bytes;
    std::vector<Read> reads;
};

TEST(TextInput, FollowsTheTextRules) {
    const auto line = LineRead::line, end = LineRead::end_of_data;
    // A NUL cuts only the text that is seen: in "a\0b\nc" the first line reads as "a", its b is
    // passed over, and the next read starts at c. Ctrl-Z acts as the end of the file, so b before
    // it is a last line without a line feed, and at a line start it gives end_of_data.
    const ReadCase cases[] = {
        {"empty file", "", {{end, "", true}}},
        {"line feeds", "a\nb\n", {{line, "a\n", false}, {line, "b\n", false}, {end, "b\n", true}}},
        {"CR LF", "a\r\nb\r\n", {{line, "a\n", false}, {line, "b\n", false}, {end, "b\n", true}}},
        {"lone carriage returns end no line", "a\rb\r\rc\r", {{line, "abc", true}}},
        {"last line without line feed", "a\nb", {{line, "a\n", false}, {line, "b", true}}},
        {"empty lines", "\n\n", {{line, "\n", false}, {line, "\n", false}, {end, "\n", true}}},
        {"Ctrl-Z ends the data", "a\nb\x1a\nc\n", {{line, "a\n", false}, {line, "b", true}}},
        {"Ctrl-Z at a line start",
         "a\n\x1a"
         "b\n",
         {{line, "a\n", false}, {end, "a\n", true}}},
        {"NUL ends the text, not the line",
         std::string("a\0b\nc", 5),
         {{line, "a", false}, {line, "c", true}}},
        {"other bytes pass",
         "\t \x0e\xff\x80\n",
         {{line, "\t \x0e\xff\x80\n", false}, {end, "\t \x0e\xff\x80\n", true}}},
    };
    for (const ReadCase& c : cases) {
        for (std::size_t read_size : kReadSizes) {
            SCOPED_TRACE(c.name + ", read size " + std::to_string(read_size));
            EXPECT_EQ(read_all(c.bytes, read_size), c.reads);
        }
    }
}

TEST(TextInput, LineOfMaximumLengthLeavesItsLineFeedAlone) {
    // The longest line that is accepted fills the limit without its line feed. That line feed, its
    // CR dropped, then comes back as a line of its own, "\n". Where the data ends instead, at_end
    // is still false after the full line, and the next read finds the end.
    const std::string full(kMaxLineLength, 'x');
    const auto line = LineRead::line, end = LineRead::end_of_data;
    const ReadCase cases[] = {
        {"line feed follows",
         full + "\r\ny",
         {{line, full, false}, {line, "\n", false}, {line, "y", true}}},
        {"data ends", full, {{line, full, false}, {end, full, true}}},
        {"Ctrl-Z follows",
         full + "\x1a"
                "y",
         {{line, full, false}, {end, full, true}}},
    };
    for (const ReadCase& c : cases) {
        // With the last size the first read ends exactly where the full line does, so what follows
        // the line is not yet known from it.
        for (std::size_t read_size : {std::size_t{7}, std::size_t{4096}, kMaxLineLength}) {
            SCOPED_TRACE(c.name + ", read size " + std::to_string(read_size));
            EXPECT_EQ(read_all(c.bytes, read_size), c.reads);
        }
    }
}

TEST(TextInput, RefusesLongerLinesAndCountsTheLinesBefore) {
    // The long line has one character more than the limit, and three lines stand before it: "a",
    // an empty one and "b".
    const std::string too_long = "a\r\n\r\nb\n" + std::string(kMaxLineLength, 'x') + "y\n";
    for (std::size_t read_size : kReadSizes) {
        SCOPED_TRACE(read_size);
        TempDir dir;
        dir.write("in", too_long);
        auto input = TextInput::open(dir.file("in").c_str(), read_size);
        Line line;
        // A failure here stops the test, because the checks below hold only once these three lines
        // are read.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(input->read_line(line), LineRead::line);
        EXPECT_EQ(input->read_line(line), LineRead::too_long);
        // The refused line is not counted, so the count stays at 3.
        EXPECT_EQ(input->lines_read(), 3u);
    }
}

TEST(TextInput, DropsAByteOrderMarkOnlyAtTheStart) {
    const std::string bom = "\xef\xbb\xbf", full(kMaxLineLength, 'x');
    const auto line = LineRead::line, end = LineRead::end_of_data;
    // Only the first three bytes of the file can be a mark. With it, a full line takes
    // kMaxLineLength + 3 bytes and still must not be too long; ef bb without the third byte stays
    // in the text.
    const ReadCase cases[] = {
        {"mark alone", bom, {{end, "", true}}},
        {"mark before CR LF lines",
         bom + "a\r\nb\r\n",
         {{line, "a\n", false}, {line, "b\n", false}, {end, "b\n", true}}},
        {"mark later is text", "a\n" + bom + "b", {{line, "a\n", false}, {line, bom + "b", true}}},
        {"second mark is text", bom + bom + "a", {{line, bom + "a", true}}},
        {"mark does not count toward the limit",
         bom + full,
         {{line, full, false}, {end, full, true}}},
        {"part of a mark is text", "\xef\xbb", {{line, "\xef\xbb", true}}},
    };
    for (const ReadCase& c : cases) {
        for (std::size_t read_size : kReadSizes) {
            SCOPED_TRACE(c.name + ", read size " + std::to_string(read_size));
            EXPECT_EQ(read_all(c.bytes, read_size), c.reads);
        }
    }
}

struct Charset {
    bool utf8;                 // the text is taken as UTF-8
    unsigned long first_line;  // then the line of its first byte that is not UTF-8, or 0
    bool operator==(const Charset&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Charset& charset) {
    return out << "{" << charset.utf8 << ", " << charset.first_line << "}";
}

// Reads all of bytes and tells what the text read is taken as.
Charset read_charset(const std::string& bytes, std::size_t read_size) {
    TempDir dir;
    dir.write("in", bytes);
    auto input = TextInput::open(dir.file("in").c_str(), read_size);
    Line line;
    // The end is tested before each read, so a last line without a line feed ends the loop at
    // once; a result other than a line ends it too, as a failed read might never reach the end.
    while (!input->at_end()) {
        if (input->read_line(line) != LineRead::line) break;
    }
    // An earlier answer could differ: in "\xc3\xa9\n\xe9\n" the first line alone is UTF-8, and the
    // stray byte in the second makes it a tie.
    return {input->holds_utf8_text(), input->first_line_not_utf8()};
}

TEST(TextInput, TellsWhetherTheTextIsUtf8) {
    // The bytes are judged as they stand once lone CRs are gone: e2 82 CR ac becomes e2 82 ac, one
    // whole character. A NUL hides nothing from this count, so a9 and ff after it outweigh the one
    // character before, while the ff after Ctrl-Z is no data.
    const struct {
        std::string name;
        std::string bytes;
        Charset charset;
    } cases[] = {
        {"ASCII", "Title\nhttp://a\n*\n", {false, 0}},
        {"UTF-8 title", "Caf\xc3\xa9\nhttp://a\n*\n", {true, 0}},
        {"mark and ASCII", "\xef\xbb\xbfTitle\n", {false, 0}},
        {"mark and UTF-8", "\xef\xbb\xbf\xd0\x96\n", {true, 0}},
        {"Latin-1", "Caf\xe9\nna\xefve\n", {false, 0}},
        {"one stray byte among UTF-8", "Caf\xc3\xa9\r\n\r\nd\xe9j\xc3\xa0\n", {true, 3}},
        {"as many stray bytes as characters", "\xc3\xa9\n\xe9\n", {false, 0}},
        {"bad byte after a NUL", std::string("\xc3\xa9\0\xa9\xff\n", 6), {false, 0}},
        {"bad byte after Ctrl-Z is not data", "\xc3\xa9\n\x1a\xff", {true, 0}},
        {"CR inside a character is dropped first", "\xe2\x82\r\xac\n", {true, 0}},
        {"lone CRs do not move the line", "\xc3\xa9\r\r\xc3\xa9\n\r\xe9\n", {true, 2}},
        {"character cut by the end of the file", "\xc3\xa9\xc3\xa9\n\xe2\x82", {false, 0}},
        {"character cut by Ctrl-Z", "\xc3\xa9\xc3\xa9\xc3\xa9\n\xe2\x82\x1a\xac", {true, 2}},
    };
    for (const auto& c : cases) {
        for (std::size_t read_size : kReadSizes) {
            SCOPED_TRACE(c.name + ", read size " + std::to_string(read_size));
            EXPECT_EQ(read_charset(c.bytes, read_size), c.charset);
        }
    }
}

TEST(TextInput, RecognisesUtf16ByItsMark) {
    const struct {
        std::string bytes;
        bool utf16;
    } cases[] = {
        {"\xff\xfeT\0", true}, {"\xfe\xff\0T", true}, {"\xff\xfe", true}, {"\xef\xbb\xbfT", false},
        {"\xff", false},       {"T\xff\xfe", false},  {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        TempDir dir;
        dir.write("in", c.bytes);
        // Asked right after opening, before a line is read and with reads of one byte, so both
        // bytes of the mark must have been fetched by then.
        EXPECT_EQ(TextInput::open(dir.file("in").c_str(), 1)->utf16(), c.utf16);
    }
}

TEST(TextInput, ReadsALargeFileWhole) {
    // Large enough to be read in two halves at once; every line tells where it stands.
    std::string bytes;
    int lines = 0;
    while (bytes.size() < (std::size_t{9} << 20))
        bytes += "line " + std::to_string(lines++) + "\r\n";
    TempDir dir;
    dir.write("in", bytes);
    auto input = TextInput::open(dir.file("in").c_str());
    Line line;
    for (int i = 0; i < lines; ++i) {
        // Stopping at the first wrong line keeps one slip from being reported again for each of
        // the lines after it.
        ASSERT_EQ(input->read_line(line), LineRead::line);
        ASSERT_EQ(as_read(line), "line " + std::to_string(i) + "\n");
    }
    // The last line ends in a line feed, so one more read is needed to meet the end.
    EXPECT_EQ(input->read_line(line), LineRead::end_of_data);
    EXPECT_TRUE(input->at_end());
}

TEST(TextInput, FindsLinesOfEveryLengthWhereverTheyFallInABlock) {
    // Short lines and lines longer than a block, with and without CRs, give line feeds at
    // every place of a block, in every block of the data but the last partial one.
    std::string bytes;
    std::vector<std::string> lines;
    // The fill character runs from '!' to 'z', so it is never a CR, a line feed or Ctrl-Z, and it
    // changes from one length to the next, which makes a line cut at the wrong place visible.
    for (std::size_t length = 0; length < 3 * kLineFeedBlock; ++length) {
        std::string text(length, static_cast<char>('!' + length % 90));
        bytes += text + (length % 3 == 0 ? "\r\n" : "\n");
        lines.push_back(text + "\n");
    }
    bytes += "last";
    lines.push_back("last");
    for (std::size_t read_size : kReadSizes) {
        SCOPED_TRACE(read_size);
        std::vector<Read> expected;
        for (const std::string& line : lines) expected.push_back({LineRead::line, line, false});
        // Only "last", which has no line feed, is read with the end already reached.
        expected.back().at_end = true;
        EXPECT_EQ(read_all(bytes, read_size), expected);
    }
}

// Bit i set where block[i] is a line feed, one byte at a time.
std::uint64_t line_feed_bits_one_by_one(const char* block) {
    std::uint64_t bits = 0;
    // The comparison is widened to 64 bits before the shift; as an int it could not be shifted by
    // 32 places or more.
    for (std::size_t i = 0; i < kLineFeedBlock; ++i) bits |= std::uint64_t{block[i] == '\n'} << i;
    return bits;
}

TEST(LineFeeds, BitsMarkExactlyTheLineFeeds) {
    // Bytes next to a line feed in value or in bits, which a search by word could mistake.
    const char neighbours[] = {'\n', '\x0b', '\x09', '\x0e', '\x8a', '\x00', '\xff', '\r', 'J'};
    // The two extremes: a block where every bit must be set, and one of the next higher byte
    // value, where none may be.
    std::vector<std::string> blocks = {std::string(kLineFeedBlock, '\n'),
                                       std::string(kLineFeedBlock, '\x0b')};
    // One line feed at each place in turn, among bytes that differ from it only in the top bit, so
    // exactly one bit is due.
    for (std::size_t at = 0; at < kLineFeedBlock; ++at) {
        std::string block(kLineFeedBlock, '\x8a');
        block[at] = '\n';
        blocks.push_back(block);
    }
    // A fixed seed gives the same 500 blocks on each run, so a failure can be repeated. The
    // unsigned product wraps around, which is well defined.
    unsigned seed = 1;
    for (int round = 0; round < 500; ++round) {
        std::string block;
        for (std::size_t i = 0; i < kLineFeedBlock; ++i) {
            seed = seed * 1103515245 + 12345;
            // The higher bits choose the byte, since the low bits of such a generator repeat after
            // a few steps.
            block += neighbours[(seed >> 16) % sizeof neighbours];
        }
        blocks.push_back(block);
    }
    for (const std::string& block : blocks) {
        SCOPED_TRACE(testing::PrintToString(block));
        // Both versions are held against the plain loop, so they must agree with each other too,
        // whichever of them the reader uses.
        EXPECT_EQ(line_feed_bits(block.data()), line_feed_bits_one_by_one(block.data()));
        EXPECT_EQ(line_feed_bits_portable(block.data()), line_feed_bits_one_by_one(block.data()));
    }
}

TEST(TextInput, OpenFailsOnlyWhenThePathCannotBeOpened) {
    TempDir dir;
    EXPECT_EQ(TextInput::open(dir.file("missing").c_str()), nullptr);
    auto folder = TextInput::open(utf8_name(dir.path()).c_str());
    ASSERT_NE(folder, nullptr);
    Line line;
    // The folder opens, and the failure comes back as a result of the first read, not as an
    // exception.
    EXPECT_EQ(folder->read_line(line), LineRead::failed);
}

TEST(TextOutput, WritesEachLineFeedAsCarriageReturnLineFeed) {
    const std::string text = "<A>\n\nb" + std::string(100, 'z') + "\n";
    // The 107 characters become 110 bytes with their three added CRs. A buffer of 1 cannot hold a
    // CR and its line feed together, 64 fills up on the way, and 4096 takes the whole text before
    // the flush.
    for (std::size_t buffer_size : {1, 2, 3, 64, 4096}) {
        SCOPED_TRACE(buffer_size);
        TempDir dir;
        std::FILE* file = std::fopen(dir.file("out").c_str(), "wb");
        std::vector<char> buffer(buffer_size);
        StdioSink sink(file);
        TextOutput out(sink, buffer);
        out.write(text.substr(0, 5));
        out.write(text.substr(5));
        EXPECT_TRUE(out.flush());
        std::fclose(file);
        EXPECT_EQ(dir.read("out"), crlf(text));
    }
}

// Takes some bytes, then fails, as a full disk does.
class FillingSink final : public ByteSink {
public:
    explicit FillingSink(std::size_t room) : room_(room) {}
    bool put(std::span<const char> data) override {
        ++puts_;
        // Nothing of a refused block is taken, and room_ keeps its value.
        if (data.size() > room_) return false;
        room_ -= data.size();
        return true;
    }
    int puts() const { return puts_; }

private:
    std::size_t room_;
    int puts_ = 0;
};

TEST(TextOutput, ReportsAFailedWriteAndDropsTheRest) {
    FillingSink sink(40);
    char buffer[16];
    TextOutput out(sink, buffer);
    out.write(std::string(100, 'x'));
    // Taken once the long write has failed, so that it can be told whether "tail\n" or the flush
    // offers the sink anything more.
    int puts_until_failure = sink.puts();
    out.write("tail\n");
    // The failure must still be reported here, although it happened in an earlier write that
    // returned nothing to the test.
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.puts(), puts_until_failure);
}

}  // namespace
