// Reading the listings: where each one is in the text, found as the text arrives, and its
// fields read again when the page needs them; and the order of two titles.
#include "listings.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

#include "byte_masks.h"
#include "messages.h"
#include "title_key.h"

namespace {

// Thrown where a line is too long; the run ends with its number.
struct LineTooLong {
    unsigned long line_number;
};

// A line number in decimal, for a message: on the stack, so that saying it needs no memory.
class Decimal {
public:
    explicit Decimal(unsigned long number)
        : end_(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr) {}
    std::string_view text() const { return {digits_, static_cast<std::size_t>(end_ - digits_)}; }

private:
    char digits_[24];
    char* end_;
};

// Finds the listings in the text as it arrives: where each line starts, which lines are
// titles, and each title's key; a line that is too long is refused as soon as it is seen.
// A listing is three lines that are not empty: its title, its address and its description,
// empty lines skipped wherever they stand. read_field below reads them so again, one
// listing at a time, and the two must agree on which lines are empty.
class ListingIndex {
public:
    explicit ListingIndex(LargeVector<ListingItem>& items) : items_(items) {}

    void add(const TextArrived& arrived) {
        for (; searched_ + kBlockBytes <= arrived.to; searched_ += kBlockBytes) {
            end_lines(arrived, line_feed_bits(arrived.text + searched_));
        }
        if (arrived.at_end) return end_text(arrived);
        // A line that runs on past what has arrived may already be too long; a CR at its
        // end may yet stand before a line feed.
        const std::size_t open = searched_ - line_start_;
        if (characters_of(arrived.text + line_start_, open, true) > kMaxLineLength) {
            throw LineTooLong{lines_ + 1};
        }
    }

private:
    // Ends the lines whose line feeds are the bits of the block at searched_. Where the
    // cutter leaves a line feed to a line of its own, after a full line, that line is
    // empty, and is skipped here as every empty line is.
    void end_lines(const TextArrived& arrived, std::uint64_t line_feeds) {
        for (; line_feeds != 0; line_feeds &= line_feeds - 1) {
            const std::size_t line_feed = searched_ + std::countr_zero(line_feeds);
            take_line(arrived, line_feed - line_start_, true);
            ++lines_;
            line_start_ = line_feed + 1;
        }
    }

    // The end of the text: the line feeds of its last part block, and a last line
    // without one.
    void end_text(const TextArrived& arrived) {
        const std::size_t left = arrived.to - searched_;
        char last_block[kBlockBytes] = {};
        std::memcpy(last_block, arrived.text + searched_, left);
        end_lines(arrived, line_feed_bits(last_block));
        searched_ = arrived.to;
        if (line_start_ < arrived.to) take_line(arrived, arrived.to - line_start_, false);
    }

    // The line from line_start_ whose line feed, or the text's end, stands so many bytes
    // on; empty lines are skipped. Only a title is cut whole: of the other lines, all that
    // matters here is whether they are empty or too long. A title whose text is empty, as
    // where a NUL begins it, drops its listing.
    void take_line(const TextArrived& arrived, std::size_t to_line_feed, bool has_line_feed) {
        const char* const start = arrived.text + line_start_;
        const std::size_t characters = characters_of(start, to_line_feed, has_line_feed);
        if (characters > kMaxLineLength) throw LineTooLong{lines_ + 1};
        if (characters == 0) return;
        if (field_ == 0) {
            const Line title =
                cut_line(start, to_line_feed, has_line_feed, arrived.may_hold_nul).line;
            if (title.length > 0) {
                items_.push_back(ListingItem::of(key_at(title, 0), line_start_, title));
            }
        }
        field_ = field_ == 2 ? 0 : field_ + 1;
    }

    LargeVector<ListingItem>& items_;
    std::size_t line_start_ = 0;  // where the line being read begins
    std::size_t searched_ = 0;    // line feeds are found up to here
    unsigned long lines_ = 0;     // the line feeds before the line being read
    int field_ = 0;               // what the next line that is not empty holds: 0 a title
};

// Reads the next line that is not empty into field; at the end of the data, field is left
// empty, or holds the empty line that was read last. ListingIndex above finds listings
// by the same rule.
void read_field(TextLines& lines, Line& field) {
    field = {};
    do {
        if (lines.at_end()) return;
        lines.read_line(field);  // no line is too long: the reading refused such a file
    } while (field.length == 0 && field.line_feed);
}

[[noreturn]] void fail_to_read(const TextInput& input, InputError::Kind kind) {
    if (kind == InputError::utf16) {
        fail({"Input file ", input.path(), " is UTF-16 text; save it as UTF-8!\n"});
    }
    fail({"Error reading input file ", input.path(), " !\n"});
}

}  // namespace

Listings read_listings(std::unique_ptr<TextInput> input, const TwoThreadSizes& sizes) {
    Listings listings;
    try {
        ListingIndex index(listings.items);
        input->load([&](const TextArrived& arrived) { index.add(arrived); },
                    sizes.read_ahead_from_bytes);
    } catch (const LineTooLong& too_long) {
        fail({"Line ", Decimal(too_long.line_number).text(), " of input file ", input->path(),
              " is longer than 10000 characters!\n"});
    } catch (const InputError& error) {
        fail_to_read(*input, error.kind);
    }
    listings.text = std::move(input->text());
    listings.facts = input->facts();
    if (unsigned long line = listings.facts.first_line_not_utf8) {
        say({"Line ", Decimal(line).text(), " of input file ", input->path(),
             " is not well-formed UTF-8!\n"});
    }
    say({"Read in file.\n"});
    return listings;
}

// The address and the description from the line end of a title that had its line feed:
// where both end in the 128 bytes from there, as they mostly do, they are found from the
// line feeds of those bytes at once. False where not, or where a NUL may cut a line.
bool fields_nearby(const Listings& listings, const Line& title, Listing& listing) {
    const char* const from = title.start + title.length;  // the title's CR or line feed
    if (listings.facts.may_hold_nul ||
        listings.text.end() - from < static_cast<std::ptrdiff_t>(2 * kBlockBytes)) {
        return false;
    }
    std::uint64_t bits[2] = {line_feed_bits(from), line_feed_bits(from + kBlockBytes)};
    std::size_t line_start = after_line_end(title) - from;
    bits[0] &= ~std::uint64_t{0} << line_start;
    Line* const fields[2] = {&listing.address, &listing.description};
    int next_field = 0;
    for (std::size_t block = 0; block < 2; ++block) {
        for (; bits[block] != 0; bits[block] &= bits[block] - 1) {
            const std::size_t line_feed = block * kBlockBytes + std::countr_zero(bits[block]);
            // Of cut_line's rule, only the CR applies to a line this short in text with no NUL.
            const std::size_t start = line_start;
            const std::size_t characters = characters_of(from + start, line_feed - start, true);
            line_start = line_feed + 1;
            if (characters == 0) continue;  // an empty line, skipped as read_field skips it
            *fields[next_field] = {from + start, static_cast<std::uint32_t>(characters), true};
            if (++next_field == 2) return true;
        }
    }
    return false;
}

Listing listing_of(const Listings& listings, const ListingItem& item) {
    const Text& text = listings.text;
    Listing listing;
    listing.title = item.title_in(text.begin());
    if (listing.title.line_feed && fields_nearby(listings, listing.title, listing)) return listing;
    const char* next;
    if (listing.title.line_feed) {
        next = after_line_end(listing.title);  // the title is its line's whole text
    } else {
        // A NUL cut the title, or its line stands without its line feed: the line is read
        // again, as the title was.
        TextLines title_line(listing.title.start, text.end(), listings.facts.may_hold_nul);
        Line title;
        title_line.read_line(title);
        next = title_line.rest();
    }
    TextLines lines(next, text.end(), listings.facts.may_hold_nul);
    read_field(lines, listing.address);
    read_field(lines, listing.description);
    return listing;
}

int compare_titles(std::string_view a, std::string_view b) {
    for (std::size_t i = 0;; ++i) {
        unsigned char folded_a = i < a.size() ? fold(a[i]) : 0;
        unsigned char folded_b = i < b.size() ? fold(b[i]) : 0;
        if (folded_a != folded_b || folded_a == '\0') return folded_a - folded_b;
    }
}
