#include "listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_list.h"
#include "temp_dir.h"

namespace {

constexpr TwoThreadSizes kAlwaysInHalves = {.text_bytes = 0};

// Reads bytes as a file in dir; large data is read in halves, and data of sizes.text_bytes
// bytes or more.
std::vector<Fields> read_bytes(const TempDir& dir, const std::string& bytes,
                               const TwoThreadSizes& sizes = {}) {
    dir.write("list.txt", bytes);
    read_listings(
        TextInput::open(dir.file("list.txt").c_str(), TextInput::kDefaultReadSize, sizes));
    return listed();
}

std::vector<Fields> read_bytes(const std::string& bytes) { return read_bytes(TempDir(), bytes); }

bool read_in_halves(const TempDir& dir, const std::string& bytes) {
    dir.write("list.txt", bytes);
    return TextInput::open(dir.file("list.txt").c_str(), TextInput::kDefaultReadSize,
                           kAlwaysInHalves)
        ->halves()
        .has_value();
}

struct Case {
    std::string name;
    std::string bytes;
    std::vector<Fields> listings;
};

std::vector<Case> format_cases() {
    const std::string full(kMaxLineLength, 'x');
    return {
        {"empty file", "", {}},
        {"only empty lines", "\n\n\r\n\n", {}},
        {"one listing", "A\na.html\nfirst\n", {{"A\n", "a.html\n", "first\n"}}},
        {"empty lines between listings",
         "A\na.html\nfirst\n\n\nB\nb.html\nsecond\n",
         {{"A\n", "a.html\n", "first\n"}, {"B\n", "b.html\n", "second\n"}}},
        {"empty lines inside a listing",
         "A\n\na.html\n\nfirst\n",
         {{"A\n", "a.html\n", "first\n"}}},
        {"CR LF", "A\r\na.html\r\n\r\nfirst\r\n", {{"A\n", "a.html\n", "first\n"}}},
        {"spaces are content", " \n\t\n*\n", {{" \n", "\t\n", "*\n"}}},
        {"file ends after the address", "A\na.html\n", {{"A\n", "a.html\n", ""}}},
        {"file ends after the title", "A\n", {{"A\n", "", ""}}},
        {"empty line then end of file", "A\na.html\n\n", {{"A\n", "a.html\n", "\n"}}},
        {"last line without line feed", "A\na.html\nfirst", {{"A\n", "a.html\n", "first"}}},
        {"blank description takes the next title",
         "A\na\n\nB\nb\n*\n",
         {{"A\n", "a\n", "B\n"}, {"b\n", "*\n", ""}}},
        {"Ctrl-Z ends the data",
         "A\na\n1\n\x1a"
         "B\nb\n2\n",
         {{"A\n", "a\n", "1\n"}}},
        {"NUL ends a title", std::string("A\0B\na\n1\n", 8), {{"A", "a\n", "1\n"}}},
        {"title beginning with NUL drops its group",
         std::string("\0A\na\n1\nB\nb\n2\n", 13),
         {{"B\n", "b\n", "2\n"}}},
        {"line of 10000 characters loses its line feed", full + "\na\n1\n", {{full, "a\n", "1\n"}}},
        {"line of 10000 characters at the end", "A\na\n" + full + "\n", {{"A\n", "a\n", full}}},
        {"lines of 10000 characters with CR LF",
         "A\r\n" + full + "\r\n\r\n" + full + "\r\nB\r\nb\r\n2",
         {{"A\n", full, full}, {"B\n", "b\n", "2"}}},
    };
}

TEST(ReadListings, FollowsTheListingFormat) {
    for (const Case& c : format_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_bytes(c.bytes), c.listings);
    }
}

TEST(ReadListings, ReadsTheHalvesOfTheTextAtOnceAsOneWhole) {
    // Empty lines in front, which change no listing, move the middle of the text, and so
    // where the halves meet, across every line of each case.
    TempDir dir;
    for (const Case& c : format_cases()) {
        const std::size_t paddings = 2 * c.bytes.size() + 4;
        const std::size_t step = std::max<std::size_t>(1, paddings / 40);
        int read_in_halves_times = 0;
        for (std::size_t padding = 0; padding <= paddings; padding += step) {
            std::string bytes;
            for (std::size_t i = 0; i < padding; ++i) bytes += padding % 2 == 0 ? "\n" : "\r\n";
            bytes += c.bytes;
            SCOPED_TRACE(c.name + ", " + std::to_string(padding) + " empty lines");
            read_in_halves_times += read_in_halves(dir, bytes);
            ASSERT_EQ(read_bytes(dir, bytes, kAlwaysInHalves), c.listings);
        }
        const bool changed_in_place = c.bytes.find('\x1a') != std::string::npos;
        EXPECT_EQ(read_in_halves_times > 0, !changed_in_place) << c.name;
    }
}

TEST(ReadListingsDeathTest, EndsTheRunOnALineThatIsTooLong) {
    std::string bytes = "A\na\n1\n" + std::string(kMaxLineLength + 1, 'x') + "\n";
    EXPECT_EXIT(read_bytes(bytes), testing::ExitedWithCode(1),
                "^Line 4 of input file .*list.txt is longer than 10000 characters!\r\n$");
}

TEST(ReadListingsDeathTest, CountsTheLinesOfBothHalvesForALineThatIsTooLong) {
    const std::string too_long(kMaxLineLength + 1, 'x');
    std::string listings;
    for (int i = 0; i < 500; ++i) listings += "T\r\na\r\n\r\nd\n";  // 4 lines each
    const std::string in_first_half = "A\n" + too_long + "\n" + listings;
    const std::string in_second_half = listings + listings + "A\n\n" + too_long + "\n";
    const std::string in_both = listings + "A\n" + too_long + "\n" + listings + too_long;
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {in_first_half, "^Line 2 of input file .*list.txt is longer than 10000 characters!\r\n$"},
        {in_second_half,
         "^Line 4003 of input file .*list.txt is longer than 10000 characters!\r\n$"},
        {in_both, "^Line 2002 of input file .*list.txt is longer than 10000 characters!\r\n$"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(read_in_halves(dir, c.bytes));
        EXPECT_EXIT(read_bytes(dir, c.bytes, kAlwaysInHalves), testing::ExitedWithCode(1),
                    c.message);
    }
}

}  // namespace
