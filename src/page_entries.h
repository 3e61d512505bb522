// The page's entries: one line per listing, in list order.
#pragma once

#include "text_stream.h"

// Writes the entry of every listing of the list to page, in blocks of block_entries.
void write_entries(TextOutput& page, std::size_t block_entries);
