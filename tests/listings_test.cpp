// Reading listings: the format's rules, at every read size, on one thread and two.
#include "listings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "line_text.h"
#include "listings_from.h"
#include "messages.h"
#include "same_bytes.h"
#include "temp_dir.h"
#include "title_key.h"

namespace {

// One input and what reading it must give. The expected fields keep the line feed that ended them;
// a field stands without one where the file stopped first, a NUL cut the line, or the line had the
// full 10000 characters.
struct Case {
    std::string name;
    std::string bytes;
    std::vector<Fields> listings;
};

// The blank description case shows that empty lines are skipped even where a field might be meant
// to be empty: after "A" and "a" the next line with content, "B", becomes the description, and "b"
// and "*" then start a listing that has none. Inputs holding a NUL give their length, 8, 13 or 9
// bytes, since a string made from the bare literal would stop at the NUL. The literal after \x1a
// is split because the B would otherwise be read as another hex digit.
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
        {"title of 10000 characters", full + "\r\na\r\n*\r\n", {{full, "a\n", "*\n"}}},
        {"empty lines inside a listing, far from the end",
         "A\r\n\r\na.html\n\n\r\nfirst\r\nB\nb\n" + std::string(150, 'x') + "\n",
         {{"A\n", "a.html\n", "first\n"}, {"B\n", "b\n", std::string(150, 'x') + "\n"}}},
        {"a description farther off than a title's next lines",
         "A\na\n" + std::string(200, '\n') + "d\nB\nb\n" + std::string(150, 'x') + "\n",
         {{"A\n", "a\n", "d\n"}, {"B\n", "b\n", std::string(150, 'x') + "\n"}}},
        {"fields that end in the fourth block of 64 bytes after the title",
         "A\n" + std::string(100, 'a') + "\r\n\n" + std::string(140, 'd') + "\nB\nb\n" +
             std::string(300, 'x') + "\n",
         {{"A\n", std::string(100, 'a') + "\n", std::string(140, 'd') + "\n"},
          {"B\n", "b\n", std::string(300, 'x') + "\n"}}},
        {"a description that ends just past the fourth block",
         "A\n" + std::string(120, 'a') + "\r\n\r\n" + std::string(130, 'd') + "\nB\nb\n" +
             std::string(300, 'x') + "\n",
         {{"A\n", std::string(120, 'a') + "\n", std::string(130, 'd') + "\n"},
          {"B\n", "b\n", std::string(300, 'x') + "\n"}}},
        {"NUL in an address and a description",
         std::string("A\na\0x\n\0d\n", 9),
         {{"A\n", "a", ""}}},
        {"lone CRs join lines",
         "A\ra\n*\nB\nb\r\n\r*\n",
         {{"Aa\n", "*\n", "B\n"}, {"b\n", "*\n", ""}}},
    };
}

// With a read size of 1 a CR and its LF, or a line and its end, arrive in different reads; 7 does
// not divide 64, so its reads end at shifting places within blocks of 64 bytes.
const std::size_t kReadSizes[] = {1, 7, 64, 4096, TextInput::kDefaultReadSize};
// Every file has at least 0 bytes, so even the shortest case, the empty file, meets this
// threshold.
const TwoThreadSizes kReadAhead = {.read_ahead_from_bytes = 0};
// A threshold that no input here comes near, which keeps the reading on one thread.
const TwoThreadSizes kOneThread = {.read_ahead_from_bytes =
                                       std::numeric_limits<std::size_t>::max()};

// Each case runs ten times, five read sizes by two thread settings, and must give the same
// listings every time.
TEST(ReadListings, FollowsTheListingFormat) {
    for (const Case& c : format_cases()) {
        for (std::size_t read_size : kReadSizes) {
            for (const TwoThreadSizes& sizes : {kReadAhead, kOneThread}) {
                SCOPED_TRACE(c.name + ", read size " + std::to_string(read_size) +
                             (sizes.read_ahead_from_bytes == 0 ? ", read ahead" : ""));
                Listings listings = listings_from(c.bytes, read_size, sizes);
                ASSERT_EQ(fields_of(listings), c.listings);
                // An item holds its title as a distance from the start of the text, so the title
                // found through it must begin at exactly that distance, and its key must be the
                // one computed from the title's first byte.
                for (const ListingItem& item : listings.items) {
                    const Line title = item.title_in(listings.text.begin());
                    EXPECT_EQ(title.start, listings.text.begin() + item.place());
                    EXPECT_EQ(item.key, key_at(title, 0));
                }
            }
        }
    }
}

// The place, the length and the line feed mark must come back unchanged by one another, so both
// titles are tried at each place.
TEST(ListingItem, HoldsATitleFarPastFourGibibytes) {
    const char text[] = "title";
    // The low 32 bits of 5 << 32 are all zero, so a place cut to 32 bits would come back as 0. The
    // last value has all of its 48 bits set.
    for (std::uint64_t place :
         {std::uint64_t{0}, std::uint64_t{5} << 32, (std::uint64_t{1} << 48) - 1}) {
        // The array is far shorter than 10000 characters; the test compares only the pointer and
        // the numbers, and reads no title bytes itself.
        for (const Line& title : {Line{text, 1, true}, Line{text, 10000, false}}) {
            SCOPED_TRACE(testing::Message() << place << ", " << title.length);
            const ListingItem item = ListingItem::of(7, place, title);
            EXPECT_EQ(item.key, 7u);
            EXPECT_EQ(item.place(), place);
            // Adding such a place to text would form a pointer outside the array.
            if (place != 0) continue;  // no text lies so far off here
            const Line kept = item.title_in(text);
            EXPECT_EQ(kept.start, text);
            EXPECT_EQ(kept.length, title.length);
            EXPECT_EQ(kept.line_feed, title.line_feed);
        }
    }
}

// Six mebibytes at 41 to 56 bytes a listing make about 118,000 listings, to be read at the default
// sizes.
TEST(ReadListings, KeepsEveryListingOfALargeFile) {
    std::string bytes;
    std::vector<Fields> expected;
    for (int i = 0; bytes.size() < (std::size_t{6} << 20); ++i) {
        const std::string n = std::to_string(i);
        // Every thousandth title is followed by an empty line, which must vanish from the result
        // and shifts all later listings by two bytes.
        bytes += "Title " + n + "\r\n" + (i % 1000 == 0 ? "\r\n" : "") + "https://example.org/" +
                 n + "\r\nAbout " + n + "\r\n";
        expected.push_back(
            {"Title " + n + "\n", "https://example.org/" + n + "\n", "About " + n + "\n"});
    }
    EXPECT_SAME_BYTES(listing_file(fields_of(listings_from(bytes))), listing_file(expected));
}

// What a run that fails says on standard error.
std::string failure_said(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    // EXPECT_THROW lets the function go on after a failure, so the capture is always ended; a
    // capture left open would break the next one.
    EXPECT_THROW(run(), RunFailed);
    return testing::internal::GetCapturedStderr();
}

TEST(ReadListings, EndsTheRunOnALineThatIsTooLong) {
    const std::string too_long(kMaxLineLength + 1, 'x');
    std::string listings;
    for (int i = 0; i < 500; ++i) listings += "T\r\na\r\n\r\nd\n";  // 4 lines each
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"A\na\n1\n" + too_long + "\n",
         "^Line 4 of input file .*list.txt is longer than 10000 characters!\r\n$"},
        {listings + "A\n\n" + too_long + "\n" + too_long,
         "^Line 2003 of input file .*list.txt is longer than 10000 characters!\r\n$"},
        {listings + too_long,
         "^Line 2001 of input file .*list.txt is longer than 10000 characters!\r\n$"},
        {"A\n" + too_long + "\x1a",
         "^Line 2 of input file .*list.txt is longer than 10000 characters!\r\n$"},
    };
    // The 500 listings take 5000 bytes, so at 1000 bytes a read the count must carry over several
    // reads. The whole output has to match, so nothing else may be said.
    for (const auto& c : cases) {
        EXPECT_TRUE(std::regex_match(
            failure_said([&] { listings_from(c.bytes, 1000, kReadAhead); }), std::regex(c.message)))
            << c.message;
    }
    // The same input on one thread must name the same line, 2003.
    EXPECT_TRUE(
        std::regex_match(failure_said([&] { listings_from(cases[1].bytes, 1000, kOneThread); }),
                         std::regex(cases[1].message)));
}

}  // namespace
