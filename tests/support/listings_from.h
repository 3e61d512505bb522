// Listing files for tests, and for unit tests their listings, read from the bytes as the
// program reads a listing file, and their fields back as the text they stand for.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "listings.h"

using Fields = std::array<std::string, 3>;  // title, address, description

// The listings of a listing file of these bytes, read as the program reads them.
Listings listings_from(const std::string& bytes,
                       std::size_t read_size = TextInput::kDefaultReadSize,
                       const TwoThreadSizes& sizes = {});

// A listing file's bytes whose listings are these, each field a line: a field that ends in
// a line feed as it is, one that does not with a NUL before its line feed, which cuts it.
// Only the last listing may have empty fields, where the file ends.
std::string listing_file(const std::vector<Fields>& listings);

// A listing file of count listings, "Title N", "https://example.org/N", "A description N".
std::string many_listings(int count);

// The listings' fields in their order, each as read: with its line feed where it had one.
std::vector<Fields> fields_of(const Listings& listings);
