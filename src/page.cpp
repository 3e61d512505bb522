#include "page.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "listings.h"
#include "messages.h"
#include "page_file.h"
#include "text_stream.h"

namespace {

constexpr std::size_t kPageBufferSize = 1 << 20;
constexpr int kLookAhead = 16;

constexpr std::string_view kHeaderOpening = "<HTML>\n<HEAD>\n";
// Without it, a browser guesses the character set, and guesses UTF-8 wrong.
constexpr std::string_view kUtf8Declaration =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n";
constexpr std::string_view kHeaderRest = "<TITLE>Sorted URLs</TITLE>\n</HEAD>\n<BODY>\n\n";
constexpr std::string_view kFooter = "\n</BODY>\n</HTML>";

// A field reaches the page up to its line feed, which can only be its last byte, or up to
// a 0x0E byte; most files have none to look for.
std::string_view cut(std::string_view field) {
    if (field.ends_with('\n')) field.remove_suffix(1);
    return listing_text_may_hold_shift_out ? field.substr(0, field.find('\x0e')) : field;
}

void write_entry(TextOutput& page, const Listing& listing) {
    page.write_without_line_feeds("<A HREF=\"");
    page.write_without_line_feeds(cut(listing.address));
    page.write_without_line_feeds("\">");
    page.write_without_line_feeds(cut(listing.title));
    page.write_without_line_feeds("</A>");
    if (!listing.description.starts_with('*')) {
        page.write_without_line_feeds(" ");
        page.write_without_line_feeds(cut(listing.description));
    }
    page.write("<DT>\n");
}

[[noreturn]] void fail_page_exists(const char* page_name) {
    fail({"\nError output file ", page_name, " already exists!\n"});
}

// Nothing is written when the name is already taken, however big the page would be.
void check_page_name(const char* page_name) {
    switch (look_up_page_name(page_name)) {
        case PageName::free:
            return;
        case PageName::taken:
            fail_page_exists(page_name);
        case PageName::unusable:
            fail({"Error making output"});
    }
}

ListingNode* skip(ListingNode* node, int count) {
    for (; count > 0 && node->listing != nullptr; --count) node = node->next;
    return node;
}

void write_entries(TextOutput& page) {
    // The listings lie in memory in file order and are written in title order, so nearly
    // every one is a wait for memory. Asking for each listing some entries ahead, and for
    // its fields' text half as far ahead, once the listing is there, lets that memory
    // arrive while earlier entries are written.
    ListingNode* listing_ahead = skip(listing_head, kLookAhead);
    ListingNode* text_ahead = skip(listing_head, kLookAhead / 2);
    for (ListingNode* node = listing_head; node->listing != nullptr; node = node->next) {
        if (listing_ahead->listing != nullptr) {
            __builtin_prefetch(listing_ahead->listing);
            listing_ahead = listing_ahead->next;
        }
        if (const Listing* listing = text_ahead->listing) {
            __builtin_prefetch(listing->title.data());
            __builtin_prefetch(listing->address.data());
            __builtin_prefetch(listing->description.data());
            text_ahead = text_ahead->next;
        }
        write_entry(page, *node->listing);
    }
}

}  // namespace

// The page is written whole into a file of its own before it gets its name, so the name
// never holds part of a page. A page file that is not published is removed before the
// run ends.
void write_page(const char* page_name) {
    check_page_name(page_name);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPageBufferSize]);
    if (buffer == nullptr) fail_out_of_memory();
    std::unique_ptr<PageFile> file = PageFile::create(page_name);
    if (file == nullptr) fail({"Error making output"});

    TextOutput page(*file, {buffer.get(), kPageBufferSize});
    page.write(kHeaderOpening);
    if (listing_text_is_utf8) page.write(kUtf8Declaration);
    page.write(kHeaderRest);
    write_entries(page);
    page.write(kFooter);
    if (!page.flush() || !file->finish()) {
        file.reset();
        fail({"Error writing output file ", page_name, " !\n"});
    }
    Published published = file->publish();
    file.reset();
    if (published == Published::name_taken) fail_page_exists(page_name);
    if (published == Published::failed) fail({"Error making output"});
}
