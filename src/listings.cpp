// Reading the listings: where each one is in the text, found as the text arrives, and its
// fields read again when the page needs them; and the order of two titles.
#include "listings.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <optional>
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
// A listing is three lines that are not empty (is_empty): its title, its address and its
// description, empty lines skipped wherever they stand. FieldReader below reads a
// listing's address and description again so, when the page needs them.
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
        const bool title = field_ == 0;
        // Only a title's text is looked at for a NUL.
        const CutLine cut = cut_line(arrived.text + line_start_, to_line_feed, has_line_feed,
                                     title && arrived.may_hold_nul);
        if (cut.too_long) throw LineTooLong{lines_ + 1};
        if (is_empty(cut)) return;
        if (title && cut.line.length > 0) {
            items_.push_back(ListingItem::of(key_at(cut.line, 0), line_start_, cut.line));
        }
        field_ = field_ == 2 ? 0 : field_ + 1;
    }

    LargeVector<ListingItem>& items_;
    std::size_t line_start_ = 0;  // where the line being read begins
    std::size_t searched_ = 0;    // line feeds are found up to here
    unsigned long lines_ = 0;     // the line feeds before the line being read
    int field_ = 0;               // what the next line that is not empty holds: 0 a title
};

// Reads a listing's address and description, the two lines that are not empty after its
// title. Most end within a few blocks of the title's end: there, the line feeds of those
// blocks, each looked at only when the fields run into it, find them at once. Where they
// run further, or a NUL may cut a line, they are read a line at a time.
class FieldReader {
public:
    FieldReader(const Listings& listings, Listing& listing)
        : text_(listings.text), may_hold_nul_(listings.facts.may_hold_nul), listing_(listing) {}

    // Reads the fields from next, where the line after the title starts.
    void read_from(const char* next) {
        if (!may_hold_nul_ && read_nearby(next)) return;
        TextLines lines(next, text_.end(), may_hold_nul_);
        read_field(lines, listing_.address);
        read_field(lines, listing_.description);
    }

private:
    // The blocks of kBlockBytes looked at after the title's end.
    static constexpr std::size_t kNearbyBlocks = 4;

    // True where both fields end within kNearbyBlocks blocks from next; a line this short,
    // in text with no NUL, is cut by its CR alone.
    bool read_nearby(const char* next) {
        Line* const fields[2] = {&listing_.address, &listing_.description};
        int field = 0;
        const char* start = next;
        for (std::size_t block = 0; block < kNearbyBlocks; ++block) {
            const char* const bytes = next + block * kBlockBytes;
            if (text_.end() - bytes < static_cast<std::ptrdiff_t>(kBlockBytes)) return false;
            for (std::uint64_t bits = line_feed_bits(bytes); bits != 0; bits &= bits - 1) {
                const char* const line_feed = bytes + std::countr_zero(bits);
                const CutLine cut = cut_line(start, line_feed - start, true, false);
                start = line_feed + 1;
                if (is_empty(cut)) continue;
                *fields[field] = cut.line;
                if (++field == 2) return true;
            }
        }
        return false;
    }

    // Reads the next line that is not empty into field; at the end of the data, field is
    // left empty, or holds the empty line that was read last.
    static void read_field(TextLines& lines, Line& field) {
        CutLine cut{};
        do {
            if (lines.at_end()) break;
            if (const std::optional<CutLine> read = lines.read_line()) cut = *read;
        } while (is_empty(cut));
        field = cut.line;
    }

    const Text& text_;
    const bool may_hold_nul_;
    Listing& listing_;
};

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

Listing listing_of(const Listings& listings, const ListingItem& item) {
    const Text& text = listings.text;
    Listing listing;
    listing.title = item.title_in(text.begin());
    FieldReader fields(listings, listing);
    if (listing.title.line_feed) {
        fields.read_from(after_line_end(listing.title));  // the title is its line's whole text
    } else {
        // A NUL cut the title, or its line stands without its line feed: the line is read
        // again, as the title was.
        TextLines title_line(listing.title.start, text.end(), listings.facts.may_hold_nul);
        title_line.read_line();
        fields.read_from(title_line.rest());
    }
    return listing;
}

int compare_titles(std::string_view a, std::string_view b) {
    for (std::size_t i = 0;; ++i) {
        unsigned char folded_a = i < a.size() ? fold(a[i]) : 0;
        unsigned char folded_b = i < b.size() ? fold(b[i]) : 0;
        if (folded_a != folded_b || folded_a == '\0') return folded_a - folded_b;
    }
}
