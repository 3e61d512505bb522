#include "listings.h"

#include <charconv>
#include <new>
#include <string>

#include "arena.h"
#include "messages.h"

ListingNode* listing_head = nullptr;
ListingNode* listing_tail = nullptr;
bool listing_text_is_utf8 = false;
bool listing_text_may_hold_shift_out = true;

namespace {

template <class Record, class... Fields>
Record* make_record(const Fields&... fields) {
    return new (allocate_forever(sizeof(Record), alignof(Record))) Record{fields...};
}

[[noreturn]] void fail_too_long(const TextInput& input) {
    char number[24];
    auto end = std::to_chars(number, number + sizeof number, input.lines_read() + 1).ptr;
    fail({"Line ", std::string_view(number, end - number), " of input file ", input.path(),
          " is longer than 10000 characters!\n"});
}

void read_line(TextInput& input, std::string_view& line) {
    switch (input.read_line(line)) {
        case LineRead::too_long:
            fail_too_long(input);
        case LineRead::failed:
            fail({"Error reading input file ", input.path(), " !\n"});
        case LineRead::line:
        case LineRead::end_of_data:
            return;
    }
}

// Reads the next line that is not empty into line; at the end of the data, line is left
// empty, or holds the empty line that was read last.
void read_field(TextInput& input, std::string_view& line) {
    line = {};
    if (!input.at_end()) read_line(input, line);
    while (line == "\n" && !input.at_end()) read_line(input, line);
}

void append_listing(const Listing& fields) {
    listing_tail->listing = make_record<Listing>(fields);
    listing_tail->next = make_record<ListingNode>();
    listing_tail = listing_tail->next;
}

}  // namespace

void read_listings(std::unique_ptr<TextInput> input) {
    if (input->utf16()) {
        fail({"Input file ", input->path(), " is UTF-16 text; save it as UTF-8!\n"});
    }
    listing_head = listing_tail = make_record<ListingNode>();
    Listing fields;
    while (!input->at_end()) {
        read_field(*input, fields.title);
        read_field(*input, fields.address);
        read_field(*input, fields.description);
        // An empty title is what is left at the end of the data, after trailing empty
        // lines, or of a title line that begins with a NUL byte.
        if (fields.title.empty() || fields.title == "\n") continue;
        append_listing(fields);
    }
    listing_text_is_utf8 = input->holds_utf8_text();
    listing_text_may_hold_shift_out = input->may_hold_shift_out();
    say({"Read in file.\n"});
}
