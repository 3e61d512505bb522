// The order of the listings: their titles in ascending compare_titles order, equal titles
// in file order. Each listing is an item of a key, the first eight folded bytes of its
// title as a number that orders as they do, and its title's place in the text. The plan:
//
// 1. Groups. The items are counted by the first byte of their keys and moved to their
//    group's part of the array in place: each is swapped straight to a free place of its
//    own group, and no memory is needed beside the array.
// 2. Keys. The groups are sorted by key, shared out between two threads, whichever is free
//    taking the next group. A run of up to kInsertionUpTo items is sorted by insertion; one
//    of up to kScratchItems by a radix sort, a key byte at a time from the lowest, with
//    scratch memory, skipping the bytes that all its items share; a longer run is first
//    split in place by a key byte, as the groups were, and its parts sorted.
// 3. Ties. Items with equal keys have titles that agree in eight more bytes: they get the
//    keys of their titles' next eight bytes and are sorted again, as often as they tie.
//    Where the key holds the title's end, the titles are equal, and the items go in the
//    order of their places in the text, which is file order. The runs still to do wait in
//    a list, not on the stack, so that titles that share thousands of bytes need no more
//    stack than others.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "listings.h"
#include "second_thread.h"
#include "system/large_memory.h"
#include "title_key.h"

namespace {

constexpr std::size_t kInsertionUpTo = 16;
constexpr std::size_t kScratchItems = std::size_t{1} << 16;

// Byte index of key, 0 the highest.
unsigned key_byte(std::uint64_t key, unsigned index) { return (key >> (56 - 8 * index)) & 0xff; }

// As lambdas, so that the sorts call them in line.
constexpr auto before = [](const ListingItem& a, const ListingItem& b) {
    return a.key < b.key || (a.key == b.key && a.place() < b.place());
};
constexpr auto placed_before = [](const ListingItem& a, const ListingItem& b) {
    return a.place() < b.place();
};

template <class InOrder>
void insertion_sort(ListingItem* items, std::size_t count, InOrder in_order) {
    for (std::size_t i = 1; i < count; ++i) {
        ListingItem item = items[i];
        std::size_t place = i;
        for (; place > 0 && in_order(item, items[place - 1]); --place)
            items[place] = items[place - 1];
        items[place] = item;
    }
}

// Stable radix sort by key, a byte at a time from the lowest, into scratch and back.
void radix_sort(ListingItem* items, std::size_t count, ListingItem* scratch) {
    // Four-byte counts, for a run of at most kScratchItems: half the table to clear.
    std::array<std::array<std::uint32_t, 256>, kKeyBytes> counts{};
    for (std::size_t i = 0; i < count; ++i) {
        for (unsigned index = 0; index < kKeyBytes; ++index)
            ++counts[index][key_byte(items[i].key, index)];
    }
    ListingItem *from = items, *to = scratch;
    for (unsigned index = kKeyBytes; index-- > 0;) {
        if (counts[index][key_byte(from[0].key, index)] == count) continue;  // all alike
        std::array<std::size_t, 256> next;  // where the next item of each byte value goes
        std::size_t start = 0;
        for (unsigned value = 0; value < 256; ++value) {
            next[value] = start;
            start += counts[index][value];
        }
        for (std::size_t i = 0; i < count; ++i) to[next[key_byte(from[i].key, index)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items) std::copy(from, from + count, items);
}

// Where each part of a split begins, by the value of the key byte split on, and where the
// last ends.
using PartStarts = std::array<std::size_t, 257>;

// Moves each item to the part of items for the value of its key byte index, in place.
void split_by_key_byte(ListingItem* items, std::size_t count, unsigned index, PartStarts& starts) {
    std::array<std::size_t, 256> counts{};
    for (std::size_t i = 0; i < count; ++i) ++counts[key_byte(items[i].key, index)];
    starts[0] = 0;
    for (unsigned value = 0; value < 256; ++value)
        starts[value + 1] = starts[value] + counts[value];
    std::array<std::size_t, 256> next;  // the next place in each part not yet holding its own
    std::copy(starts.begin(), starts.end() - 1, next.begin());
    for (unsigned value = 0; value < 256; ++value) {
        while (next[value] < starts[value + 1]) {
            ListingItem item = items[next[value]];
            // Swaps item into its own part until the one it displaces belongs here.
            for (unsigned own = key_byte(item.key, index); own != value;
                 own = key_byte(item.key, index)) {
                std::swap(item, items[next[own]++]);
            }
            items[next[value]++] = item;
        }
    }
}

// Sorts items by key, equal keys in any order; their keys agree before key byte first.
void sort_by_key(ListingItem* items, std::size_t count, unsigned first, ListingItem* scratch) {
    if (count <= kInsertionUpTo) return insertion_sort(items, count, before);
    if (count <= kScratchItems) return radix_sort(items, count, scratch);
    struct Part {
        ListingItem* items;
        std::size_t count;
        unsigned key_byte;  // the first key byte in which its items may differ
    };
    std::vector<Part> parts = {{items, count, first}};
    while (!parts.empty()) {
        const Part part = parts.back();
        parts.pop_back();
        if (part.count <= kInsertionUpTo) {
            insertion_sort(part.items, part.count, before);
        } else if (part.count <= kScratchItems) {
            radix_sort(part.items, part.count, scratch);
        } else if (part.key_byte < kKeyBytes) {
            PartStarts starts;
            split_by_key_byte(part.items, part.count, part.key_byte, starts);
            for (unsigned value = 0; value < 256; ++value) {
                std::size_t size = starts[value + 1] - starts[value];
                if (size > 1)
                    parts.push_back({part.items + starts[value], size, part.key_byte + 1});
            }
        }
    }
}

// Items whose titles agree in their first depth folded bytes, to be sorted by the rest.
// Those up to reachable lie ahead in the array, to be looked at next.
struct Run {
    ListingItem* items;
    std::size_t count;
    std::size_t reachable;
    std::size_t depth;
};

// Gives each item of run the key of its title's folded bytes from the run's depth on.
void key_again(const Listings& listings, const Run& run) {
    // The titles lie anywhere in the text: each is asked for some items ahead, and ahead
    // into the runs that come next, as most runs are short and would each begin with a wait.
    constexpr std::size_t kTitleAhead = 16;
    const char* const text = listings.text.begin();
    for (std::size_t i = 0; i < run.count; ++i) {
        if (i + kTitleAhead < run.reachable) {
            __builtin_prefetch(text + run.items[i + kTitleAhead].place() + run.depth);
        }
        run.items[i].key = key_at(run.items[i].title_in(text), run.depth);
    }
}

// Sorts the runs of equal keys among run's items, sorted by key: equal titles by place;
// titles that agree in eight more bytes are added to pending, so that the first of them
// comes off it first.
void sort_ties(const Run& run, std::vector<Run>& pending) {
    const std::size_t added_from = pending.size();
    std::size_t end = 0;
    for (std::size_t first = 0; first < run.count; first = end) {
        const std::uint64_t key = run.items[first].key;
        end = first + 1;
        while (end < run.count && run.items[end].key == key) ++end;
        const std::size_t count = end - first;
        if (count < 2) continue;
        if (!holds_title_end(key)) {
            pending.push_back({run.items + first, count, run.count - first, run.depth + kKeyBytes});
        } else if (count <= kInsertionUpTo) {
            insertion_sort(run.items + first, count, placed_before);
        } else {
            std::sort(run.items + first, run.items + end, placed_before);
        }
    }
    std::reverse(pending.begin() + added_from, pending.end());
}

// Sorts a group: items whose keys are those of their titles' first eight bytes.
void sort_group(const Listings& listings, ListingItem* items, std::size_t count,
                ListingItem* scratch, std::vector<Run>& pending) {
    sort_by_key(items, count, 1, scratch);  // a group's keys agree in their first byte
    sort_ties({items, count, count, 0}, pending);
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        key_again(listings, run);
        sort_by_key(run.items, run.count, 0, scratch);
        sort_ties(run, pending);
    }
}

// Sorts the groups that no thread has taken yet, one at a time.
void sort_groups(const Listings& listings, ListingItem* items, const PartStarts& groups,
                 std::atomic<unsigned>& next_group, ListingItem* scratch) {
    std::vector<Run> pending;
    for (unsigned group; (group = next_group++) < 256;) {
        std::size_t count = groups[group + 1] - groups[group];
        if (count > 1) sort_group(listings, items + groups[group], count, scratch, pending);
    }
}

}  // namespace

void sort_listings(Listings& listings, const TwoThreadSizes& sizes) {
    ListingItem* const items = listings.items.data();
    const std::size_t count = listings.items.size();
    if (count < 2) return;
    // A run that the radix sort takes holds at most kScratchItems items, and at most all.
    const std::size_t scratch_items = std::min(count, kScratchItems);
    LargeArray<ListingItem> scratch(scratch_items), second_scratch(scratch_items);
    PartStarts groups;
    split_by_key_byte(items, count, 0, groups);

    // Groups are sorted by whichever thread is free; the second thread, started and joined
    // here, shares nothing with this one but the counter of groups taken: each sorts its
    // groups' part of the array alone, with scratch memory of its own. Memory that runs out
    // on either is reported here, once both are done.
    std::atomic<unsigned> next_group = 0;
    bool ran_out[2] = {false, false};
    auto sort_with = [&](ListingItem* own_scratch, bool& out_of_memory) {
        return [&, own_scratch] {
            try {
                sort_groups(listings, items, groups, next_group, own_scratch);
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
            }
        };
    };
    auto first = sort_with(scratch.get(), ran_out[0]);
    auto second = sort_with(second_scratch.get(), ran_out[1]);
    if (count >= sizes.two_sorters_from_listings) {
        run_both(first, second);
    } else {
        first();
    }
    if (ran_out[0] || ran_out[1]) throw std::bad_alloc();
}
