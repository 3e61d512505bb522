#include "listings.h"

#include <charconv>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "arena.h"
#include "messages.h"
#include "second_thread.h"

ListingNode* listing_head = nullptr;
ListingNode* listing_tail = nullptr;
bool listing_text_is_utf8 = false;
bool listing_text_may_hold_shift_out = true;

namespace {

constexpr std::size_t kAllListings = std::numeric_limits<std::size_t>::max();

// Thrown where a line is too long; the run ends with its number.
struct LineTooLong {
    unsigned long line_number;
};

// A line number in decimal, for a message.
std::string decimal(unsigned long number) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return std::string(digits, end);
}

[[noreturn]] void fail_too_long(const TextInput& input, unsigned long line_number) {
    fail({"Line ", decimal(line_number), " of input file ", input.path(),
          " is longer than 10000 characters!\n"});
}

template <class Record, class... Fields>
Record* make_record(Arena& arena, const Fields&... fields) {
    return new (arena.allocate(sizeof(Record), alignof(Record))) Record{fields...};
}

// Reads the next line that is not empty into field; at the end of the data, field is left
// empty, or holds the empty line that was read last.
void read_field(TextLines& lines, Line& field) {
    field = {};
    do {
        if (lines.at_end()) return;
        if (lines.read_line(field) == LineRead::too_long) {
            throw LineTooLong{lines.lines_read() + 1};
        }
    } while (field.length == 0 && field.line_feed);
}

// The records of the listings that each thread reads; they live as long as the process.
Arena first_thread_arena, second_thread_arena;

// A list of listings being filled, with records from one thread's arena.
class ListingList {
public:
    explicit ListingList(Arena& arena)
        : arena_(arena), head_(make_record<ListingNode>(arena)), tail_(head_) {}
    ListingNode* head() const { return head_; }
    ListingNode* tail() const { return tail_; }  // the empty last node

    // An empty title is what is left at the end of the data, after trailing empty lines,
    // or of a title line that begins with a NUL byte; such a listing is dropped.
    void append(const Listing& fields) {
        if (fields.title.length == 0) return;
        tail_->listing = make_record<Listing>(arena_, fields);
        tail_->next = make_record<ListingNode>(arena_);
        tail_ = tail_->next;
    }

    // Moves the listings of another list, from head to its empty last node tail, to the
    // end of this one.
    void append_all(ListingNode* head, ListingNode* tail) {
        if (head->listing == nullptr) return;
        *tail_ = *head;
        tail_ = tail;
    }

private:
    Arena& arena_;
    ListingNode* head_;
    ListingNode* tail_;
};

// Reads up to count listings, three fields each, until the data ends.
void read_whole_listings(TextLines& lines, std::size_t count, ListingList& list) {
    Listing fields;
    for (; count > 0 && !lines.at_end(); --count) {
        read_field(lines, fields.title);
        read_field(lines, fields.address);
        read_field(lines, fields.description);
        list.append(fields);
    }
}

// Reads the fields of one listing from first to last, 0 the title and 2 the description.
void read_fields(TextLines& lines, std::size_t first, std::size_t last, Listing& fields) {
    Line Listing::*const kInTurn[] = {&Listing::title, &Listing::address, &Listing::description};
    for (std::size_t field = first; field <= last && field < 3; ++field) {
        read_field(lines, fields.*kInTurn[field]);
    }
}

// The listings of the second half of the text are read on a second thread, started and
// joined here, while this one reads the first. The listing that the halves split is put
// together from both once they are read. Each thread reads through its own lines and fills
// its own list, so that what one changes at every line shares no cache line with the other.
void read_in_halves(TextInput::Halves& halves, TextLines& all, ListingList& list) {
    const std::size_t whole_listings_before = halves.nonempty_lines_in_first / 3;
    const std::size_t fields_before = halves.nonempty_lines_in_first % 3;
    Listing split_listing;
    ListingNode *second_head = nullptr, *second_tail = nullptr;
    std::exception_ptr second_failure;
    std::jthread helper = start_second_thread([&, second = halves.second]() mutable {
        try {
            ListingList second_list(second_thread_arena);
            if (fields_before > 0) read_fields(second, fields_before, 2, split_listing);
            read_whole_listings(second, kAllListings, second_list);
            second_head = second_list.head();
            second_tail = second_list.tail();
        } catch (...) {
            second_failure = std::current_exception();
        }
    });
    if (!helper.joinable()) return read_whole_listings(all, kAllListings, list);

    std::exception_ptr first_failure;
    try {
        read_whole_listings(halves.first, whole_listings_before, list);
        if (fields_before > 0) read_fields(halves.first, 0, fields_before - 1, split_listing);
    } catch (...) {
        first_failure = std::current_exception();
    }
    helper.join();
    if (first_failure) std::rethrow_exception(first_failure);
    if (second_failure) std::rethrow_exception(second_failure);
    if (fields_before > 0) list.append(split_listing);
    list.append_all(second_head, second_tail);
}

void read_all_listings(TextInput& input) {
    ListingList list(first_thread_arena);
    listing_head = list.head();
    TextLines* lines = input.lines();
    if (lines == nullptr) fail({"Error reading input file ", input.path(), " !\n"});
    if (std::optional<TextInput::Halves> halves = input.halves()) {
        read_in_halves(*halves, *lines, list);
    } else {
        read_whole_listings(*lines, kAllListings, list);
    }
    listing_tail = list.tail();
}

}  // namespace

void read_listings(std::unique_ptr<TextInput> input) {
    if (input->utf16()) {
        fail({"Input file ", input->path(), " is UTF-16 text; save it as UTF-8!\n"});
    }
    try {
        read_all_listings(*input);
    } catch (const LineTooLong& too_long) {
        fail_too_long(*input, too_long.line_number);
    } catch (const std::bad_alloc&) {
        fail_out_of_memory();
    }
    listing_text_is_utf8 = input->holds_utf8_text();
    listing_text_may_hold_shift_out = input->may_hold_shift_out();
    if (unsigned long line = input->first_line_not_utf8()) {
        say({"Line ", decimal(line), " of input file ", input->path(),
             " is not well-formed UTF-8!\n"});
    }
    say({"Read in file.\n"});
}
