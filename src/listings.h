// The listings of a listing file: read from it, put in title order, and written as a page.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "second_thread.h"
#include "system/large_memory.h"
#include "text_input.h"
#include "text_lines.h"

// One listing, as the sort sees it: eight folded bytes of its title (see title_key.h), and
// where its title line starts in the text. The text holds the rest.
struct ListingItem {
    std::uint64_t key;
    std::uint64_t place;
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

// The fields of the listing whose title line starts at place, read again from the text.
Listing listing_at(const Listings& listings, std::uint64_t place);

// The title line that starts at place, read again from the text.
Line title_at(const Listings& listings, std::uint64_t place);

// Puts the listings in ascending compare_titles order; equal titles keep their file order.
void sort_listings(Listings& listings, const TwoThreadSizes& sizes = {});

// Compares two titles, each the text of its line followed by its line feed where it had
// one: byte by byte, ASCII letters folded to upper case, bytes unsigned, a title that ends
// first as if it went on with a zero byte. Negative, zero or positive as a sorts before,
// with or after b.
int compare_titles(std::string_view a, std::string_view b);
