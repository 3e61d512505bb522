// The listing list: every link of the listing file, read into memory and put in title order.
#pragma once

#include <string_view>

#include "text_stream.h"

// One link. Each field is its line as read, a view into the text read, which lives as long
// as the process.
struct Listing {
    Line title;
    Line address;
    Line description;  // its text begins with '*' when the link has no description
};

// The list always ends in one empty node, whose listing and next are both null.
struct ListingNode {
    Listing* listing;
    ListingNode* next;
};

extern ListingNode* listing_head;
extern ListingNode* listing_tail;  // the empty last node
// The text read holds characters beyond ASCII, and all of it is well-formed UTF-8.
extern bool listing_text_is_utf8;
// False when the text read surely holds no 0x0E byte, which cuts a field on the page.
extern bool listing_text_may_hold_shift_out;

// Fills the list from input, says "Read in file.", and closes input. Ends the run on
// UTF-16 text, a read error, a line that is too long, or exhausted memory.
void read_listings(std::unique_ptr<TextInput> input);

// Puts the list in ascending compare_titles order; equal titles keep their order.
void sort_listings(const TwoThreadSizes& sizes = {});

// Compares two titles, each the text of its line followed by its line feed where it had
// one: byte by byte, ASCII letters folded to upper case, bytes unsigned, a title that ends
// first as if it went on with a zero byte. Negative, zero or positive as a sorts before,
// with or after b.
int compare_titles(std::string_view a, std::string_view b);
