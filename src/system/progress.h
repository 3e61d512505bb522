// What the program tells whoever watches its run, besides its messages: that every listing
// is read, and how many there are, before they are sorted and written as the page's links,
// under which file name, and how each link's line of the page begins, so that the links can
// be counted as the page is written; and why the page could not be made, where its message names no
// cause. The web page shows by it which step the run is in, how far the writing has come, and what
// stood in the page's way, in its own words; elsewhere no one asks. One implementation per
// platform.
#pragma once

#include <cstddef>
#include <string_view>

// Says that every listing is read, how many there are, that the page's file is named
// page_name, and that each link's line of the page begins with entry_opening, and no other
// line does.
void announce_listings(std::size_t count, std::string_view page_name,
                       std::string_view entry_opening);

// What stood in the way of a page that the program says only "Error making output" of.
enum class PageTrouble {
    name_refused,    // the output argument names a folder: empty, "pages/", "." or ".."
    name_unusable,   // what stands at the page's name cannot be looked up
    file_not_made,   // the page's own file could not be made
    name_not_given,  // the page, written whole, could not be given its name
};

// Says what stood in the page's way, before the program says it cannot make it.
void announce_page_trouble(PageTrouble trouble);
