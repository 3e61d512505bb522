// The page's entries: a line for each listing, in the listings' order.
#pragma once

#include <cstddef>

#include "listings.h"
#include "text_output.h"

// Writes the entry of every listing to page, in blocks of block_entries.
void write_entries(TextOutput& page, const Listings& listings, std::size_t block_entries);
