// The order of two titles, and of the listings: as a stable sort by compare_titles
// gives it, on one thread and two.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "listings.h"
#include "listings_from.h"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(CompareTitles, FoldsOnlyAsciiLettersAndComparesUnsignedBytes) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const Case cases[] = {
        {"apple\n", "APPLE\n", 0},
        {"Apple\n", "banana\n", -1},
        {"_under\n", "apple\n", 1},  // '_' sorts after every letter
        {"Zebra\n", "[bracket\n", -1},
        {"zebra\n", "{brace\n", -1},
        {"`tick\n", "{brace\n", -1},
        {"\xdc"
         "ber\n",
         "Zebra\n", 1},             // bytes from 0x80 sort after ASCII
        {"\xfc\n", "\xdc\n", 1},    // and are not folded
        {"Abc\n", "Abcd\n", -1},    // the line feed sorts below letters
        {"Abc", "Abc\n", -1},       // a proper prefix sorts first
        {"Abc\tX\n", "Abc\n", -1},  // a tab sorts below the line feed
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " vs " + testing::PrintToString(c.b));
        EXPECT_EQ(sign(compare_titles(c.a.c_str(), c.b.c_str())), c.sign);
        EXPECT_EQ(sign(compare_titles(c.b.c_str(), c.a.c_str())), -c.sign);
    }
    EXPECT_EQ(compare_titles("a", "\xff"), 'A' - 0xff);
}

// Every step on two threads, however few the listings; and on one.
const TwoThreadSizes kTwoThreads = {.two_sorters_from_listings = 2};
const TwoThreadSizes kOneThread = {.two_sorters_from_listings =
                                       std::numeric_limits<std::size_t>::max()};

// Sorts listings of these titles, each with an address that tells them apart, its file
// position; returns those in the order sorted.
std::vector<std::string> sorted(const std::vector<std::string>& titles,
                                const TwoThreadSizes& sizes = kTwoThreads) {
    std::vector<Fields> fields;
    for (std::size_t i = 0; i < titles.size(); ++i)
        fields.push_back({titles[i], std::to_string(i) + "\n", "*\n"});
    Listings listings = listings_from(listing_file(fields));
    sort_listings(listings, sizes);
    std::vector<std::string> addresses;
    for (const Fields& listing : fields_of(listings)) {
        addresses.push_back(listing[1].substr(0, listing[1].size() - 1));
    }
    return addresses;
}

TEST(SortListings, OrdersByTitleAndKeepsFileOrderForEqualTitles) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<std::string> addresses;  // the file positions, in sorted order
    };
    const Case cases[] = {
        {{}, {}},
        {{"one\n"}, {"0"}},
        {{"banana\n", "Apple\n", "cherry\n"}, {"1", "0", "2"}},
        {{"apple\n", "APPLE\n"}, {"0", "1"}},
        {{"APPLE\n", "apple\n"}, {"0", "1"}},
        {{"zulu\n", "_under\n", "Apple pie\n", "apple\n", "[bracket\n", "banana\n", "APPLE\n",
          "~tilde\n", "123\n", " lead\n"},
         {"9", "8", "3", "6", "2", "5", "0", "4", "1", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.titles));
        EXPECT_EQ(sorted(c.titles), c.addresses);
        EXPECT_EQ(sorted(c.titles, kOneThread), c.addresses);
    }
}

// The ordering as first written: exchange neighbours on a positive comparison, pass after
// pass, until a pass exchanges none. Returns the file positions in sorted order.
std::vector<std::string> exchange_sorted(const std::vector<std::string>& titles) {
    std::vector<std::size_t> order(titles.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            if (compare_titles(titles[order[i]].c_str(), titles[order[i + 1]].c_str()) > 0) {
                std::swap(order[i], order[i + 1]);
                exchanged = true;
            }
        }
    }
    std::vector<std::string> positions;
    for (std::size_t i : order) positions.push_back(std::to_string(i));
    return positions;
}

// Titles that tell a wrong fold or tie-break apart: few distinct bytes (letters of both
// cases, the bytes between the letter ranges, bytes from 0x80 up, tabs, spaces), shared
// prefixes longer than the eight bytes compared at a time, one of them many times longer,
// many equal titles, and titles with and without the stored line feed.
std::string random_title(std::mt19937& random) {
    static const std::string kBytes = "aAbBzZ[\\]^_`{|}~ \t@\x80\xdc\xfc\xff";
    static const std::string kPrefixes[] = {
        "",
        "",
        "Same prefix of twenty",
        "SAME PREFIX of Tw",
        "same",
        "A prefix that runs on for many times the eight bytes compared at a time: "};
    std::string title = kPrefixes[random() % std::size(kPrefixes)];
    for (std::size_t length = 1 + random() % 4; length > 0; --length) {
        title += kBytes[random() % kBytes.size()];
    }
    if (random() % 4 != 0) title += '\n';
    return title;
}

TEST(SortListings, OrdersExactlyAsExchangingNeighboursDoes) {
    std::mt19937 random(2026);
    for (std::size_t size : {0, 1, 2, 3, 10, 50, 200, 600, 1500, 3000}) {
        for (int round = 0; round < (size < 600 ? 20 : 3); ++round) {
            std::vector<std::string> titles;
            for (std::size_t i = 0; i < size; ++i) titles.push_back(random_title(random));
            SCOPED_TRACE(testing::Message() << size << " titles, round " << round);
            ASSERT_EQ(sorted(titles, round % 2 ? kTwoThreads : kOneThread),
                      exchange_sorted(titles));
        }
    }
}

TEST(SortListings, OrdersALongListAsAStableSortDoes) {
    // Groups larger than the radix sort's scratch memory, which are split in place first;
    // many equal titles; and, in the last, a tie of more titles than the scratch memory
    // holds, which is split in place again at each depth.
    std::mt19937 random(12);
    for (std::size_t size : {65536, 200003, 70001}) {
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < size; ++i) {
            titles.push_back((size == 70001 ? "One long tie: " : "") + random_title(random));
        }
        std::vector<std::size_t> positions(size);
        for (std::size_t i = 0; i < size; ++i) positions[i] = i;
        std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
            return compare_titles(titles[a], titles[b]) < 0;
        });
        std::vector<std::string> expected;
        for (std::size_t i : positions) expected.push_back(std::to_string(i));
        SCOPED_TRACE(size);
        ASSERT_EQ(sorted(titles, {}), expected);
    }
}

}  // namespace
