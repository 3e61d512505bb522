// The listings of a listing file: read from it, put in title order, and written as a page.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "second_thread.h"
#include "system/large_memory.h"
#include "text_input.h"
#include "text_lines.h"

// One listing, as the sort sees it, in 16 bytes: eight folded bytes of its title (see
// title_key.h), and its title as read: where its line starts in the text, in the low 48
// bits; how many bytes of text it holds; and whether a line feed ended it. The text holds
// the rest.
struct ListingItem {
    std::uint64_t key;
    std::uint64_t title;

    static constexpr std::uint64_t kPlaceBits = 48;
    static ListingItem of(std::uint64_t key, std::uint64_t place, const Line& title) {
        return {key, place | std::uint64_t{title.length} << kPlaceBits |
                         std::uint64_t{title.line_feed} << 63};
    }
    std::uint64_t place() const { return title & ((std::uint64_t{1} << kPlaceBits) - 1); }
    Line title_in(const char* text) const {
        return {text + place(), static_cast<std::uint32_t>(title >> kPlaceBits & 0x7fff),
                (title >> 63) != 0};
    }
};

// Every listing of a listing file, and the text they lie in.
struct Listings {
    Text text;
    LargeVector<ListingItem> items;  // in file order as read, in title order once sorted
    TextFacts facts;
};

// A listing's fields, each its line as read: a view into the text.
struct Listing {
    Line title;
    Line address;
    Line description;  // its text begins with '*' when the link has no description
};

// Reads the listings of input, says "Read in file." and closes input. Ends the run on
// UTF-16 text, a read error, a line that is too long, or exhausted memory.
Listings read_listings(std::unique_ptr<TextInput> input, const TwoThreadSizes& sizes = {});

// The fields of a listing, read again from the text.
Listing listing_of(const Listings& listings, const ListingItem& item);

// Puts the listings in ascending compare_titles order; equal titles keep their file order.
void sort_listings(Listings& listings, const TwoThreadSizes& sizes = {});

// Compares two titles, each the text of its line followed by its line feed where it had
// one: byte by byte, ASCII letters folded to upper case, bytes unsigned, a title that ends
// first as if it went on with a zero byte. Negative, zero or positive as a sorts before,
// with or after b.
int compare_titles(std::string_view a, std::string_view b);
