// Loading the listing file: the whole-file rules, on one thread and two, what the text is
// found to hold, and reading that stops once what arrived is refused.
#include "text_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "same_bytes.h"
#include "temp_dir.h"

namespace {

// Thresholds for read_ahead_from: 0 is reached by a file of any size, the largest size_t by none,
// so a test picks two threads or one whatever the length of its data.
constexpr std::size_t kAlways = 0, kNever = std::numeric_limits<std::size_t>::max();

// Size 1 parts every CR from its line feed and every multi-byte character; 63, 64 and 65 let reads
// end just before, at and just after a block of 64 bytes.
const std::size_t kReadSizes[] = {1, 2, 3, 7, 63, 64, 65, 4096, TextInput::kDefaultReadSize};

// text with each CR LF as a line feed, after checking that no other CR is left.
std::string without_crs(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            plain += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            // This failure does not stop the test: the stray CR is left out and the scan goes on,
            // so each one left over is reported.
            ADD_FAILURE() << "a CR is left alone at " << i << " of "
                          << testing::PrintToString(text);
        }
    }
    return plain;
}

// Loads bytes as a file, read_size bytes at a time, on a second thread from read_ahead_from
// bytes; returns the text read, without its CRs. Checks that what was handed on, in order,
// is the text, with one last stretch.
std::string loaded(const std::string& bytes, std::size_t read_size, std::size_t read_ahead_from,
                   TextFacts* facts = nullptr) {
    TempDir dir;
    dir.write("in", bytes);
    auto input = TextInput::open(dir.file("in").c_str(), read_size);
    std::string handed_on;
    int last_stretches = 0;
    input->load(
        [&](const TextArrived& arrived) {
            // The offsets count from the start of the whole text, so a stretch has to begin
            // exactly where the ones before it ended: a gap, an overlap or a change of order shows
            // here.
            EXPECT_EQ(arrived.from, handed_on.size());
            // Checked before this stretch is counted, so it fails for whatever follows a stretch
            // marked at_end.
            EXPECT_EQ(last_stretches, 0) << "a stretch after the last";
            handed_on.append(arrived.text + arrived.from, arrived.to - arrived.from);
            // The flag adds 1 when set; the sum must come to 1 after load, which also catches a
            // load that never marks its end.
            last_stretches += arrived.at_end;
        },
        read_ahead_from);
    const std::string text(input->text().begin(), input->text().end());
    EXPECT_EQ(handed_on, text);
    EXPECT_EQ(last_stretches, 1);
    // The facts are asked for after load has returned, and stored with the caller since input ends
    // with this function.
    if (facts != nullptr) *facts = input->facts();
    return without_crs(text);
}

struct Case {
    std::string name;
    std::string bytes;
    std::string text;  // with each CR LF as a line feed
};

std::vector<Case> rule_cases() {
    const std::string bom = "\xef\xbb\xbf", crlf_lines(5000, 'x');
    std::string long_text, long_expected;
    for (int i = 0; i < 300; ++i) {
        long_text += "line " + std::to_string(i) + (i == 150 ? "\rjoined\r\n" : "\r\n");
        long_expected += "line " + std::to_string(i) + (i == 150 ? "joined\n" : "\n");
    }
    // Ctrl-Z stands at offset 300 and some 19,700 bytes follow it, so with small reads many are
    // still to come when the data ends; no "after" may show up in the text.
    std::string ctrl_z_early = std::string(300, 'y') + "\x1a";
    while (ctrl_z_early.size() < 20000) ctrl_z_early += "after\n";
    // In the two block cases, 63 letters put the CR at offset 63, the last byte of a 64-byte
    // block, so whether it is alone depends on the first byte of the next. The last case gives its
    // length, 7, because a string made from a plain literal would stop at the NUL.
    return {
        {"empty file", "", ""},
        {"line feeds and CR LF", "a\nb\r\nc", "a\nb\nc"},
        {"lone CRs are dropped", "a\rb\r\rc\r", "abc"},
        {"every CR beside a lone one is dropped", "Ti\rtle\r\r\nx\r\n", "Title\nx\n"},
        {"a lone CR far into the text", long_text, long_expected},
        {"CR at a block's end before a line feed", std::string(63, 'x') + "\r\ny",
         std::string(63, 'x') + "\ny"},
        {"CR at a block's end alone", std::string(63, 'x') + "\ry", std::string(63, 'x') + "y"},
        {"CR at the end of the data", "a\r", "a"},
        {"Ctrl-Z ends the data", "a\nb\x1a\nc\n", "a\nb"},
        {"Ctrl-Z right after a CR", "desc\r\x1a\nmore", "desc"},
        {"Ctrl-Z in a later block", std::string(200, 'y') + "\x1a" + "z", std::string(200, 'y')},
        {"Ctrl-Z before many more reads", ctrl_z_early, std::string(300, 'y')},
        {"mark alone", bom, ""},
        {"mark before CR LF lines", bom + "a\r\nb\r\n", "a\nb\n"},
        {"mark later is text", "a\n" + bom + "b", "a\n" + bom + "b"},
        {"second mark is text", bom + bom + "a", bom + "a"},
        {"part of a mark is text", "\xef\xbb", "\xef\xbb"},
        {"Ctrl-Z in what might be a mark", "\xef\xbb\x1a", "\xef\xbb"},
        {"other bytes pass", std::string("\t \x0e\xff\x80\0\n", 7),
         std::string("\t \x0e\xff\x80\0\n", 7)},
    };
}

TEST(TextInput, AppliesTheRulesOfTheWholeFile) {
    for (const Case& c : rule_cases()) {
        // Each case is loaded 18 times, with nine read sizes on one thread and on two, and must
        // give the same text each time.
        for (std::size_t read_size : kReadSizes) {
            for (std::size_t read_ahead_from : {kAlways, kNever}) {
                SCOPED_TRACE(c.name + ", read size " + std::to_string(read_size) +
                             (read_ahead_from == kAlways ? ", read ahead" : ""));
                EXPECT_EQ(loaded(c.bytes, read_size, read_ahead_from), c.text);
            }
        }
    }
}

TEST(TextInput, ReadsALargeFileWholeOnTwoThreads) {
    // CR LF lines, with a CR alone now and then: the reader stops for each, while the
    // bytes read are changed, and reads on after it.
    std::string bytes, text;
    for (int line = 0; bytes.size() < (std::size_t{9} << 20); ++line) {
        bytes += "line " + std::to_string(line) + (line % 100000 == 7 ? "\r\r\n" : "\r\n");
        text += "line " + std::to_string(line) + "\n";
    }
    EXPECT_SAME_BYTES(loaded(bytes, TextInput::kDefaultReadSize, kAlways), text);
}

// Both facts are compared as one value, so a failure shows them together. In the cases below
// first_line is 0 as well where the text is not taken as UTF-8.
struct Charset {
    bool utf8;                 // the text is taken as UTF-8
    unsigned long first_line;  // then the line of its first byte that is not UTF-8, or 0
    bool operator==(const Charset&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Charset& charset) {
    return out << "{" << charset.utf8 << ", " << charset.first_line << "}";
}

TEST(TextInput, TellsWhetherTheTextIsUtf8) {
    const std::string cafe_block = "Caf\xc3\xa9 " + std::string(60, 'a');  // past a block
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
        {"a stray byte blocks later", cafe_block + cafe_block + "\n\n\xe9", {true, 3}},
        {"as many stray bytes as characters", "\xc3\xa9\n\xe9\n", {false, 0}},
        {"bad byte after a NUL", std::string("\xc3\xa9\0\xa9\xff\n", 6), {false, 0}},
        {"bad byte after Ctrl-Z is not data", "\xc3\xa9\n\x1a\xff", {true, 0}},
        {"CR inside a character is dropped first", "\xe2\x82\r\xac\n", {true, 0}},
        {"lone CRs do not move the line", "\xc3\xa9\r\r\xc3\xa9\n\r\xe9\n", {true, 2}},
        {"character cut by the end of the file", "\xc3\xa9\xc3\xa9\n\xe2\x82", {false, 0}},
        {"character cut by Ctrl-Z", "\xc3\xa9\xc3\xa9\xc3\xa9\n\xe2\x82\x1a\xac", {true, 2}},
        {"character across a block's end", std::string(63, 'a') + "\xc3\xa9", {true, 0}},
    };
    for (const auto& c : cases) {
        for (std::size_t read_size : kReadSizes) {
            SCOPED_TRACE(c.name + ", read size " + std::to_string(read_size));
            TextFacts facts;
            // Only the facts are wanted here, though the checks inside loaded still run for each
            // case.
            loaded(c.bytes, read_size, kNever, &facts);
            // The outer parentheses keep the macro from taking the comma inside the braces as one
            // between its arguments.
            EXPECT_EQ((Charset{facts.utf8, facts.first_line_not_utf8}), c.charset);
        }
    }
}

TEST(TextInput, TellsWhetherTheTextMayHoldNulOrShiftOut) {
    // The literal with \x0e is split before the b, which would otherwise be read as one more hex
    // digit of the escape.
    const struct {
        std::string bytes;
        bool nul, shift_out;
    } cases[] = {
        {"plain\ntext\n", false, false},
        {std::string(100, 'a') + std::string("\0", 1), true, false},
        {"a\x0e"
         "b",
         false, true},
        {"a\x1a" + std::string("\0\x0e", 2), false, false},  // after Ctrl-Z: not data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        TextFacts facts;
        // With reads of 7 bytes the NUL at offset 100 comes in the fifteenth, so a finding from a
        // late read has to be kept in the facts.
        loaded(c.bytes, 7, kNever, &facts);
        EXPECT_EQ(facts.may_hold_nul, c.nul);
        EXPECT_EQ(facts.may_hold_shift_out, c.shift_out);
    }
}

// What loading bytes as a file throws, or nothing.
std::optional<InputError::Kind> load_error(const std::string& bytes, std::size_t read_size) {
    TempDir dir;
    dir.write("in", bytes);
    try {
        // The unnamed input lives until the end of this statement, so it outlasts the load. The
        // stretches are ignored, as only the error counts.
        TextInput::open(dir.file("in").c_str(), read_size)->load([](const TextArrived&) {}, kNever);
    } catch (const InputError& error) {
        // Only InputError is turned into a result; another exception leaves the function and fails
        // the test.
        return error.kind;
    }
    return std::nullopt;
}

TEST(TextInput, RefusesUtf16ByItsMark) {
    // A mark needs both of its bytes at the very start: ff alone is not enough, nor is ff fe after
    // a T. The lengths keep the NULs in the strings.
    const struct {
        std::string bytes;
        bool utf16;
    } cases[] = {{std::string("\xff\xfeT\0", 4), true},
                 {std::string("\xfe\xff\0T", 4), true},
                 {"\xff\xfe", true},
                 {"\xef\xbb\xbfT", false},
                 {"\xff", false},
                 {"T\xff\xfe", false},
                 {"", false}};
    for (const auto& c : cases) {
        // With size 1 the two bytes of the mark come in separate reads, so the first cannot settle
        // the matter alone.
        for (std::size_t read_size : {std::size_t{1}, TextInput::kDefaultReadSize}) {
            SCOPED_TRACE(testing::PrintToString(c.bytes));
            EXPECT_EQ(load_error(c.bytes, read_size),
                      c.utf16 ? std::optional(InputError::utf16) : std::nullopt);
        }
    }
}

TEST(TextInput, OpenFailsOnlyWhenThePathCannotBeOpened) {
    TempDir dir;
    EXPECT_EQ(TextInput::open(dir.file("missing").c_str()), nullptr);
    // A folder can be opened, so the error is due only when its bytes are asked for, as an
    // InputError from load and not as a null pointer.
    auto folder = TextInput::open(utf8_name(dir.path()).c_str());
    // This has to stop the test, since folder is used through the pointer next.
    ASSERT_NE(folder, nullptr);
    try {
        folder->load([](const TextArrived&) {}, kNever);
        ADD_FAILURE() << "a folder was read";
    } catch (const InputError& error) {
        EXPECT_EQ(error.kind, InputError::unreadable);
    }
}

TEST(TextInput, StopsReadingWhenWhatArrivesIsRefused) {
    // A type known only to this test, so catching it proves that the callback's own exception came
    // out of load, with read ahead as well as without.
    struct Refused {};
    // 6 MiB in reads of 4096 bytes make 1536 reads, so nearly all of the file is still unread at
    // the third stretch.
    const std::string bytes(std::size_t{6} << 20, 'x');
    for (std::size_t read_ahead_from : {kAlways, kNever}) {
        SCOPED_TRACE(read_ahead_from == kAlways ? "read ahead" : "one thread");
        TempDir dir;
        dir.write("in", bytes);
        auto input = TextInput::open(dir.file("in").c_str(), 4096);
        int stretches = 0;
        EXPECT_THROW(input->load(
                         [&](const TextArrived&) {
                             if (++stretches == 3) throw Refused{};
                         },
                         read_ahead_from),
                     Refused);
        // More than 3 would mean that load went on handing out text after the callback had thrown.
        EXPECT_EQ(stretches, 3);
    }
}

}  // namespace
