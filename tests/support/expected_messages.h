// The messages of a run of list.txt into sorted.html, as the end-to-end tests expect them,
// with plain line feeds.
#pragma once

#include <string>

#include "maker.h"

inline const std::string kBanner =
    "Welcome to Brindle v1.1 - free software from the Brindle project.\n" +
    std::string(kMakerEmail) + "\n" + kHomepage + "\n\n";
inline const std::string kRunUntilPage =
    "Reading in list.txt.\nRead in file.\nSorting links.\nGenerating sorted.html .\n";
inline const std::string kSuccess = kRunUntilPage + "Done.\n";
inline const std::string kPageExists = "\nError output file sorted.html already exists!\n";
