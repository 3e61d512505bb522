// The HTML page: one link per listing, in the listings' order.
#pragma once

#include <string_view>

#include "listings.h"
#include "second_thread.h"

// What the page's name is made of: the output argument, then this.
inline constexpr std::string_view kPageSuffix = ".html";

// Creates page_name and writes the page of listings into it. Ends the run, leaving no page
// behind, when something already stands at page_name or the page cannot be made or
// written in full.
void write_page(const Listings& listings, const char* page_name, const TwoThreadSizes& sizes = {});
