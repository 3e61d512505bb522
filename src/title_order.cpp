#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "listings.h"
#include "messages.h"
#include "second_thread.h"
#include "system/large_memory.h"

namespace {

unsigned char fold(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// A listing being ordered, with eight folded bytes of its title, so that most comparisons
// are of two numbers in the array and not of two titles elsewhere in memory.
struct SortItem {
    std::uint64_t key;
    Listing* listing;
};

constexpr std::size_t kKeyBytes = sizeof(std::uint64_t);

// Eight bytes, the first as the highest, with the ASCII lower-case letters among them
// made upper case, all at once.
std::uint64_t fold_eight(const char* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighBits = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    std::uint64_t low_seven = word & ~kHighBits;
    std::uint64_t from_a = low_seven + (0x80 - 'a') * kOnes;      // high bit: at least 'a'
    std::uint64_t past_z = low_seven + (0x80 - 'z' - 1) * kOnes;  // high bit: beyond 'z'
    std::uint64_t lower_case = from_a & ~past_z & ~word & kHighBits;
    return word - (lower_case >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

// Byte i of a title, folded: its text, then its line feed where it had one, then zeros.
unsigned char title_byte(const Line& title, std::size_t i) {
    if (i < title.length) return fold(title.start[i]);
    return i == title.length && title.line_feed ? '\n' : 0;
}

// The folded bytes of title from depth on as a number that orders as the bytes do.
std::uint64_t key_at(const Line& title, std::size_t depth) {
    if (title.length >= depth + kKeyBytes) return fold_eight(title.start + depth);
    std::uint64_t key = 0;
    for (std::size_t i = depth; i < depth + kKeyBytes; ++i) key = key << 8 | title_byte(title, i);
    return key;
}

// A title's bytes are never zero (a NUL ends it), so a key ending in a zero byte holds the
// title's end.
bool holds_title_end(std::uint64_t key) { return (key & 0xff) == 0; }

// Turns counts of each byte value into the positions where each value's run starts.
void counts_to_starts(std::array<std::size_t, 256>& counts) {
    std::size_t start = 0;
    for (std::size_t& slot : counts) start += std::exchange(slot, start);
}

// Radix sort by key, a byte at a time from the lowest; stable like every counting pass.
void radix_sort_by_key(SortItem* items, std::size_t count, SortItem* scratch) {
    std::array<std::array<std::size_t, 256>, kKeyBytes> counts{};
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t b = 0; b < kKeyBytes; ++b) ++counts[b][(items[i].key >> (8 * b)) & 0xff];
    }
    SortItem *from = items, *to = scratch;
    for (std::size_t b = 0; b < kKeyBytes; ++b) {
        auto& starts = counts[b];
        if (starts[(from[0].key >> (8 * b)) & 0xff] == count) continue;  // one value: no change
        counts_to_starts(starts);
        for (std::size_t i = 0; i < count; ++i)
            to[starts[(from[i].key >> (8 * b)) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != items) std::copy(from, from + count, items);
}

// Stable, and for a handful of items faster than anything that sets up more.
void insertion_sort_by_key(SortItem* items, std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) {
        SortItem item = items[i];
        std::size_t place = i;
        for (; place > 0 && items[place - 1].key > item.key; --place)
            items[place] = items[place - 1];
        items[place] = item;
    }
}

// Past a handful of items the radix sort is the fastest: in a run of titles that begin
// alike, many key bytes are the same in all, and those take no pass.
void sort_by_key(SortItem* items, std::size_t count, SortItem* scratch) {
    constexpr std::size_t kInsertionUpTo = 16;
    if (count <= kInsertionUpTo) return insertion_sort_by_key(items, count);
    radix_sort_by_key(items, count, scratch);
}

// A run of items whose titles agree in their first depth folded bytes and are still to be
// put in order by the rest. Items up to reachable are in memory that comes next.
struct Run {
    SortItem* items;
    std::size_t count;
    std::size_t reachable;
    std::size_t depth;
};

// Gives each item of run the key of its title's folded bytes from the run's depth on.
void key_run(const Run& run) {
    // The items are in key order, their listings and titles anywhere in memory: each
    // listing is asked for well ahead, and its title once the listing has arrived. Asking
    // goes on past the run, up to reachable, into the runs that come next: most runs are
    // short, and would otherwise each begin with a wait.
    constexpr std::size_t kListingAhead = 32, kTitleAhead = 16;
    SortItem* const items = run.items;
    for (std::size_t i = 0; i < run.count; ++i) {
        if (i + kListingAhead < run.reachable) __builtin_prefetch(items[i + kListingAhead].listing);
        if (i + kTitleAhead < run.reachable) {
            const Line& title = items[i + kTitleAhead].listing->title;
            __builtin_prefetch(title.start + std::min<std::size_t>(run.depth, title.length));
        }
        items[i].key = key_at(items[i].listing->title, run.depth);
    }
}

// Adds to pending the runs of run's items, sorted by key, whose keys are equal and do not
// hold their titles' end: those titles agree in eight more bytes. The runs are added so
// that the first comes off pending first.
void add_tied_runs(const Run& run, std::vector<Run>& pending) {
    const std::size_t added_from = pending.size();
    for (std::size_t first = 0, end; first < run.count; first = end) {
        const std::uint64_t key = run.items[first].key;
        for (end = first + 1; end < run.count && run.items[end].key == key;) ++end;
        if (end - first > 1 && !holds_title_end(key)) {
            pending.push_back(
                {run.items + first, end - first, run.count - first, run.depth + kKeyBytes});
        }
    }
    std::reverse(pending.begin() + added_from, pending.end());
}

// Sorts items, whose keys hold the first eight folded bytes of their titles, by their whole
// titles; equal titles keep their order. Titles that tie on their keys are keyed again
// eight bytes deeper, as often as they tie: the runs still to do wait in a list, not on
// the stack, so that titles sharing thousands of bytes need no deeper stack than others.
void sort_keyed_titles(SortItem* items, std::size_t count, SortItem* scratch,
                       std::vector<Run>& pending) {
    sort_by_key(items, count, scratch);
    add_tied_runs({items, count, count, 0}, pending);
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        key_run(run);
        sort_by_key(run.items, run.count, scratch);
        add_tied_runs(run, pending);
    }
}

// The highest byte of key_at(title, 0).
std::size_t first_key_byte(const Listing* listing) { return title_byte(listing->title, 0); }

// Sorts, one at a time, the groups that no thread has taken yet: their titles begin with
// different bytes, so they are already in order among themselves.
void sort_groups(SortItem* items, const std::array<std::size_t, 256>& group_starts,
                 const std::array<std::size_t, 256>& group_ends,
                 std::atomic<std::size_t>& next_group, SortItem* scratch) {
    try {
        std::vector<Run> pending;
        for (std::size_t group; (group = next_group++) < 256;) {
            std::size_t size = group_ends[group] - group_starts[group];
            sort_keyed_titles(items + group_starts[group], size, scratch, pending);
        }
    } catch (const std::bad_alloc&) {
        fail_out_of_memory();
    }
}

// A place where the list can be split for two threads to walk its parts: a node, its
// position, and how many listings of each group come before it.
struct ListPlace {
    ListingNode* node;
    std::size_t position;
    std::array<std::size_t, 256> group_counts;
};

// Counts the listings of each group, and keeps every kPlaceSpacing-th place of the list and
// its end; returns the number of listings.
std::size_t count_groups(std::array<std::size_t, 256>& group_counts,
                         std::vector<ListPlace>& places) {
    constexpr std::size_t kPlaceSpacing = std::size_t{1} << 16;
    std::size_t count = 0;
    for (ListingNode* node = listing_head; node->listing != nullptr; node = node->next) {
        if (count % kPlaceSpacing == 0) places.push_back({node, count, group_counts});
        ++group_counts[first_key_byte(node->listing)];
        ++count;
    }
    places.push_back({listing_tail, count, group_counts});
    return count;
}

// Puts the listings of count nodes from first into their groups' places in items, each
// group's next free place given by group_ends.
void fill_groups(ListingNode* first, std::size_t count, SortItem* items,
                 std::array<std::size_t, 256>& group_ends) {
    for (ListingNode* node = first; count > 0; node = node->next, --count) {
        std::uint64_t key = key_at(node->listing->title, 0);
        items[group_ends[key >> 56]++] = {key, node->listing};  // its highest byte: the group
    }
}

// Puts the listings of count items into count nodes from first on.
void put_back(const SortItem* items, std::size_t count, ListingNode* first) {
    for (ListingNode* node = first; count > 0; node = node->next, --count) {
        node->listing = (items++)->listing;
    }
}

}  // namespace

int compare_titles(std::string_view a, std::string_view b) {
    for (std::size_t i = 0;; ++i) {
        unsigned char folded_a = i < a.size() ? fold(a[i]) : 0;
        unsigned char folded_b = i < b.size() ? fold(b[i]) : 0;
        if (folded_a != folded_b || folded_a == '\0') return folded_a - folded_b;
    }
}

// Orders the listings as a stable sort by compare_titles would, in time linear in the
// size of the titles, and puts them back into the nodes in that order. Nodes stay where
// they are. The first pass over the list already groups the listings by the first byte of
// their titles, so that the scratch space needs to hold only the largest group. Every
// later step is shared by a second thread, started and joined in each: the list is walked
// from its start and from a place near its middle at once, and the groups are sorted by
// whichever thread is free.
void sort_listings(const TwoThreadSizes& sizes) {
    std::array<std::size_t, 256> group_starts{};
    std::vector<ListPlace> places;
    const std::size_t count = count_groups(group_starts, places);
    if (count == 0) return;
    std::size_t largest_group = *std::max_element(group_starts.begin(), group_starts.end());
    counts_to_starts(group_starts);
    LargeArray<SortItem> items(count), scratch(largest_group), helper_scratch(largest_group);
    if (items.empty() || scratch.empty() || helper_scratch.empty()) fail_out_of_memory();

    // Where the list is split; a short list is not, and its second part is empty.
    const ListPlace& middle = places[places.size() / 2];
    std::array<std::size_t, 256> first_ends = group_starts, group_ends = group_starts;
    for (std::size_t group = 0; group < 256; ++group)
        group_ends[group] += middle.group_counts[group];
    const std::size_t rest = count - middle.position;
    auto run = [&](auto first, auto second) {
        if (count >= sizes.listings) return run_both(first, second);
        first();
        second();
    };
    run([&] { fill_groups(listing_head, middle.position, items.get(), first_ends); },
        [&] { fill_groups(middle.node, rest, items.get(), group_ends); });

    std::atomic<std::size_t> next_group = 0;
    run([&] { sort_groups(items.get(), group_starts, group_ends, next_group, scratch.get()); },
        [&] {
            sort_groups(items.get(), group_starts, group_ends, next_group, helper_scratch.get());
        });

    run([&] { put_back(items.get(), middle.position, listing_head); },
        [&] { put_back(items.get() + middle.position, rest, middle.node); });
}
