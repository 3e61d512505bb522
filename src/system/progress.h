// What the program tells whoever watches its run, besides its messages: that every listing
// is read, and how many there are, before they are sorted and written as the page's links.
// The web page shows by it which step the run is in, and how far the writing has come;
// elsewhere no one asks. One implementation per platform.
#pragma once

#include <cstddef>

// Says that every listing is read, and how many there are.
void announce_listings(std::size_t count);
