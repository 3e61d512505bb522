// Listing files for tests, and their listings, read as the program reads a listing file.
#include "listings_from.h"

#include "line_text.h"
#include "temp_dir.h"

// The bytes go through a real file in a temporary folder, which is removed on return, once
// read_listings has finished. A small read_size lets a test place the boundaries between reads
// inside a listing.
Listings listings_from(const std::string& bytes, std::size_t read_size,
                       const TwoThreadSizes& sizes) {
    TempDir dir;
    dir.write("list.txt", bytes);
    return read_listings(TextInput::open(dir.file("list.txt").c_str(), read_size), sizes);
}

std::string listing_file(const std::vector<Fields>& listings) {
    std::string bytes;
    for (const Fields& fields : listings) {
        for (const std::string& field : fields) {
            // This leaves the inner loop alone: a further listing would still be appended, and its
            // title would be read in place of the missing field.
            if (field.empty()) break;  // the file ends here
            // "abc" is written as abc, NUL, line feed, while "abc\n" is written unchanged.
            bytes += field.back() == '\n' ? field : field + '\0' + '\n';
        }
    }
    return bytes;
}

std::string many_listings(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        bytes += "Title " + number + "\nhttps://example.org/" + number + "\nA description " +
                 number + "\n";
    }
    return bytes;
}

std::vector<Fields> fields_of(const Listings& listings) {
    std::vector<Fields> fields;
    for (const ListingItem& item : listings.items) {
        const Listing listing = listing_of(listings, item);
        fields.push_back(
            {as_read(listing.title), as_read(listing.address), as_read(listing.description)});
    }
    return fields;
}
