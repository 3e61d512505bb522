// A command's run is watched by its messages alone.
#include "progress.h"

void announce_listings(std::size_t, std::string_view, std::string_view) {}

void announce_page_trouble(PageTrouble) {}
