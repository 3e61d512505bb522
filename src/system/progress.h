// What the program tells whoever watches its run, besides its messages: that every listing
// is read, and how many there are, before they are sorted and written as the page's links,
// and how each link's line of the page begins, so that the links can be counted as the page
// is written.
// The web page shows by it which step the run is in, and how far the writing has come;
// elsewhere no one asks. One implementation per platform.
#pragma once

#include <cstddef>
#include <string_view>

// Says that every listing is read, how many there are, and that each link's line of the
// page begins with entry_opening, and no other line does.
void announce_listings(std::size_t count, std::string_view entry_opening);
