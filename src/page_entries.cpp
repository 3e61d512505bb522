// The page's entries, written in blocks, by two threads where there are many.
#include "page_entries.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <string_view>

#include "second_thread.h"
#include "system/large_memory.h"

namespace {

// A block of common entries fits; a block that does not goes to the page in parts.
constexpr std::size_t kBufferSize = 1 << 20;

// The texts of an entry: each field up to its line's end, and up to a 0x0E byte.
struct Entry {
    std::string_view address, title, description;
    bool described;  // a description that begins with '*' is none
};

std::string_view before_shift_out(const Line& field, bool may_hold_shift_out) {
    std::string_view text = field.text();
    return may_hold_shift_out ? text.substr(0, text.find('\x0e')) : text;
}

Entry entry_of(const Listings& listings, const ListingItem& item) {
    const Listing listing = listing_of(listings, item);
    const bool shift_out = listings.facts.may_hold_shift_out;
    return {before_shift_out(listing.address, shift_out),
            before_shift_out(listing.title, shift_out),
            before_shift_out(listing.description, shift_out),
            !listing.description.text().starts_with('*')};
}

constexpr std::string_view kAfterAddress = "\">", kAfterTitle = "</A>";
// "<DT>" and the page's line end, as one piece.
constexpr auto kEndBytes = [] {
    constexpr std::string_view kDefinitionTerm = "<DT>";
    std::array<char, kDefinitionTerm.size() + kLineEnd.size()> bytes{};
    std::copy(kDefinitionTerm.begin(), kDefinitionTerm.end(), bytes.begin());
    std::copy(kLineEnd.begin(), kLineEnd.end(), bytes.begin() + kDefinitionTerm.size());
    return bytes;
}();
constexpr std::string_view kEnd(kEndBytes.data(), kEndBytes.size());
// What an entry adds to its fields' text, and the largest entry there can be.
constexpr std::size_t kMarkup =
    kEntryOpening.size() + kAfterAddress.size() + kAfterTitle.size() + 1 + kEnd.size();
constexpr std::size_t kLargestEntry = 3 * kMaxLineLength + kMarkup;

// The size of each writing thread's buffer: kBufferSize, or for a small page, what the
// whole page's entries can take, as each field is text of its own listing's lines. Fresh
// memory is dear, and a small page needs little.
std::size_t buffer_size(const Listings& listings) {
    // Counted in 64 bits, as the text and its markup may pass 4 GiB where a size cannot.
    const std::uint64_t whole_page =
        listings.text.size() + std::uint64_t{listings.items.size()} * kMarkup;
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(kBufferSize, std::max<std::uint64_t>(kLargestEntry, whole_page)));
}

std::size_t size_of(const Entry& entry) {
    return kEntryOpening.size() + entry.address.size() + kAfterAddress.size() + entry.title.size() +
           kAfterTitle.size() + (entry.described ? 1 + entry.description.size() : 0) + kEnd.size();
}

char* put(char* out, std::string_view text) {
    if (text.empty()) return out;  // an empty field's text may be no pointer at all
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// <A HREF="address">title</A> description<DT> and a line end; returns the end.
char* write_entry(char* out, const Entry& entry) {
    out = put(put(put(out, kEntryOpening), entry.address), kAfterAddress);
    out = put(put(out, entry.title), kAfterTitle);
    if (entry.described) out = put(put(out, " "), entry.description);
    return put(out, kEnd);
}

// The page takes the blocks in order, each once the one before it is there. The turn is
// looked at and waited for under one lock, so that a turn passed between the two is never
// missed. (std::atomic::wait may miss it where the C++ library has no futex to wait on,
// as on Windows.)
class Turns {
public:
    void wait_for(std::size_t block) {
        std::unique_lock lock(mutex_);
        passed_.wait(lock, [&] { return next_ == block; });
    }
    void pass(std::size_t block) {
        {
            std::lock_guard lock(mutex_);
            next_ = block + 1;
        }
        passed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable passed_;
    std::size_t next_ = 0;
};

// Writes every step-th block of entries, from block first on: each into buffer, and then,
// in its turn, to the page. A block that outgrows buffer takes its turn as it first fills
// it, and keeps the turn to its end.
void write_blocks(TextOutput& page, const Listings& listings, std::size_t block_entries,
                  std::size_t first, std::size_t step, Turns& turns, std::span<char> buffer) {
    // The listings lie in the text in file order and are written in title order, so nearly
    // every one is a wait for memory: the four cache lines from each title on, where its
    // fields mostly lie, are asked for some entries ahead.
    constexpr std::size_t kAhead = 16;
    const ListingItem* const items = listings.items.data();
    const std::size_t count = listings.items.size();
    const char* const text = listings.text.begin();
    for (std::size_t block = first; block * block_entries < count; block += step) {
        const std::size_t end = std::min(count, (block + 1) * block_entries);
        char* out = buffer.data();
        bool has_turn = false;
        for (std::size_t i = block * block_entries; i < end; ++i) {
            if (i + kAhead < end) {
                const char* const ahead = text + items[i + kAhead].place();
                for (int line = 0; line < 4; ++line) __builtin_prefetch(ahead + 64 * line);
            }
            const Entry entry = entry_of(listings, items[i]);
            if (size_of(entry) > static_cast<std::size_t>(buffer.data() + buffer.size() - out)) {
                if (!has_turn) turns.wait_for(block);
                has_turn = true;
                page.write_through({buffer.data(), static_cast<std::size_t>(out - buffer.data())});
                out = buffer.data();
            }
            out = write_entry(out, entry);
        }
        if (!has_turn) turns.wait_for(block);
        page.write_through({buffer.data(), static_cast<std::size_t>(out - buffer.data())});
        turns.pass(block);
    }
}

}  // namespace

// Writing an entry is mostly waiting for memory, so two threads share the blocks: a second
// thread starts here, takes every other block, and is joined before this returns. The two
// share the page, which each hands its blocks to in turn: the bytes reach the file far
// faster from the core that wrote them than from another one. For a single block, or where
// no thread can be had, this one writes every block.
void write_entries(TextOutput& page, const Listings& listings, std::size_t block_entries) {
    const std::size_t size = buffer_size(listings);
    LargeArray<char> buffers(2 * size);  // in huge pages: one fault, not hundreds
    const std::span<char> own(buffers.get(), size), other(buffers.get() + size, size);
    Turns turns;
    if (listings.items.size() > block_entries) {
        SecondThread helper(
            [&] { write_blocks(page, listings, block_entries, 1, 2, turns, other); });
        if (helper.started()) return write_blocks(page, listings, block_entries, 0, 2, turns, own);
    }
    write_blocks(page, listings, block_entries, 0, 1, turns, own);
}
