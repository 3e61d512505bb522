// The page's entries: a line for each listing, in the listings' order.
#pragma once

#include <cstddef>
#include <string_view>

#include "listings.h"
#include "text_output.h"

// Each entry's line of the page begins so, and no other line does. The web page's worker
// counts the page's links by it as they are written, told it by the program
// (announce_listings in system/progress.h).
inline constexpr std::string_view kEntryOpening = "<A HREF=\"";

// Writes the entry of every listing to page, in blocks of block_entries.
void write_entries(TextOutput& page, const Listings& listings, std::size_t block_entries);
