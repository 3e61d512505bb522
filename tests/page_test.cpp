// Writing the page: its bytes, entry by entry, and the hand-over between its two threads.
#include "page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listings_from.h"
#include "page_parts.h"
#include "same_bytes.h"
#include "temp_dir.h"
#include "watchdog.h"

namespace {

// The page of listings read from a file, in file order.
std::string written_page(const std::vector<Fields>& fields, const TwoThreadSizes& sizes = {}) {
    const Listings listings = listings_from(listing_file(fields));
    TempDir dir;
    write_page(listings, dir.file("page.html").c_str(), sizes);
    return dir.read("page.html").value();
}

TEST(WritePage, EmptyListGivesHeaderAndFooterOnly) { EXPECT_EQ(written_page({}), whole_page("")); }

TEST(WritePage, WritesOneEntryPerListingInListOrder) {
    struct Case {
        std::string name;
        Fields listing;
        std::string entry;
    };
    const Case cases[] = {
        {"description",
         {"Example\n", "a.html\n", "A page\n"},
         "<A HREF=\"a.html\">Example</A> A page<DT>\r\n"},
        {"star leaves it out",
         {"Example\n", "a.html\n", "*none\n"},
         "<A HREF=\"a.html\">Example</A><DT>\r\n"},
        {"empty fields", {"Example\n", "", ""}, "<A HREF=\"\">Example</A> <DT>\r\n"},
        {"lone line feed description",
         {"Example\n", "a\n", "\n"},
         "<A HREF=\"a\">Example</A> <DT>\r\n"},
        {"0x0E cuts a field",
         {"T\x0e"
          "x\n",
          "a\x0e"
          "b\n",
          "\x0e*\n"},
         "<A HREF=\"a\">T</A> <DT>\r\n"},
        {"bytes pass unchanged",
         {"\xe9 & <b>\x7f\n", "q?a=\"1\"\n", "\x80\xff"},
         "<A HREF=\"q?a=\"1\"\">\xe9 & <b>\x7f</A> \x80\xff<DT>\r\n"},
        {"field without line feed", {"T", "a", "d"}, "<A HREF=\"a\">T</A> d<DT>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written_page({c.listing}), whole_page(c.entry));
    }
    EXPECT_EQ(written_page({{"B\n", "b\n", "2\n"}, {"A\n", "a\n", "*\n"}}),
              whole_page("<A HREF=\"b\">B</A> 2<DT>\r\n<A HREF=\"a\">A</A><DT>\r\n"));
}

TEST(WritePage, WritesManyEntriesInListOrder) {
    // Enough entries for the writer to share them out in many blocks, more than its second
    // thread holds at once; some run long, so that a block outgrows the memory set aside
    // for it.
    std::vector<Fields> listings;
    std::string entries;
    for (int i = 0; i < 50000; ++i) {
        std::string n = std::to_string(i);
        std::string description = "d" + n + std::string(i >= 4000 && i < 12000 ? 300 : 0, 'x');
        listings.push_back(
            {"T" + n + "\n", "a" + n + "\n", i % 7 == 0 ? "*\n" : description + "\n"});
        entries += "<A HREF=\"a" + n + "\">T" + n + "</A>" + (i % 7 == 0 ? "" : " " + description) +
                   "<DT>\r\n";
    }
    EXPECT_SAME_BYTES(written_page(listings), whole_page(entries));
}

TEST(WritePage, TwoThreadsHandEachOtherEveryBlockInTurn) {
    // Blocks of one entry, so that the turn passes from one thread to the other at every
    // entry, thousands of times a page: a turn passed and not seen would leave both
    // threads waiting for ever, and the watchdog ends the test.
    std::vector<Fields> listings;
    std::string entries;
    for (int i = 0; i < 300; ++i) {
        std::string n = std::to_string(i);
        listings.push_back({"T" + n + "\n", "a" + n + "\n", "*\n"});
        entries += "<A HREF=\"a" + n + "\">T" + n + "</A><DT>\r\n";
    }
    Watchdog watchdog(std::chrono::seconds(180), "the page's two writing threads hang");
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ASSERT_SAME_BYTES(written_page(listings, {.page_block_entries = 1}), whole_page(entries));
    }
}

}  // namespace
