#include "page_entries.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>

#include "listings.h"
#include "second_thread.h"
#include "system/large_memory.h"

namespace {

constexpr int kLookAhead = 32;
constexpr std::size_t kBufferSize = 1 << 20;  // a block of common entries fits

// A field's text reaches the page up to a 0x0E byte; most files have none to look for.
std::string_view cut(const Line& field) {
    std::string_view text = field.text();
    return listing_text_may_hold_shift_out ? text.substr(0, text.find('\x0e')) : text;
}

void write_entry(TextOutput& page, const Listing& listing) {
    page.write_unchanged("<A HREF=\"");
    page.write_unchanged(cut(listing.address));
    page.write_unchanged("\">");
    page.write_unchanged(cut(listing.title));
    page.write_unchanged("</A>");
    if (!listing.description.text().starts_with('*')) {
        page.write_unchanged(" ");
        page.write_unchanged(cut(listing.description));
    }
    page.write_line("<DT>");
}

ListingNode* skip(ListingNode* node, std::size_t count) {
    for (; count > 0 && node->listing != nullptr; --count) node = node->next;
    return node;
}

// Writes the entries of up to block_entries listings from first on; returns the node after
// them. The listings lie in memory in file order and are written in title order, so nearly
// every one is a wait for memory. Asking for each listing some entries ahead, and for its
// fields' text half as far ahead, once the listing is there, lets that memory arrive while
// earlier entries are written.
ListingNode* write_block(TextOutput& out, ListingNode* first, std::size_t block_entries) {
    ListingNode* listing_ahead = skip(first, kLookAhead);
    ListingNode* text_ahead = skip(first, kLookAhead / 2);
    ListingNode* node = first;
    for (std::size_t i = 0; i < block_entries && node->listing != nullptr; ++i) {
        if (listing_ahead->listing != nullptr) {
            __builtin_prefetch(listing_ahead->listing);
            listing_ahead = listing_ahead->next;
        }
        if (const Listing* listing = text_ahead->listing) {
            __builtin_prefetch(listing->title.start);
            __builtin_prefetch(listing->address.start);
            __builtin_prefetch(listing->description.start);
            __builtin_prefetch(listing->description.start + listing->description.length);
            text_ahead = text_ahead->next;
        }
        write_entry(out, *node->listing);
        node = node->next;
    }
    return node;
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

// Where a block written into memory goes: to the page, once the block's turn has come. A
// block that outgrows its memory takes its turn when the memory first fills, and keeps it.
class BlockSink final : public ByteSink {
public:
    BlockSink(TextOutput& page, Turns& turns, std::size_t block)
        : page_(page), turns_(turns), block_(block) {}
    bool put(std::span<const char> data) override {
        if (!has_turn_) turns_.wait_for(block_);
        has_turn_ = true;
        page_.write_through({data.data(), data.size()});
        return true;  // the page itself remembers a failed write
    }

private:
    TextOutput& page_;
    Turns& turns_;
    std::size_t block_;
    bool has_turn_ = false;
};

// Writes every step-th block from block first on: each into buffer, then to the page.
void write_blocks(TextOutput& page, Turns& turns, std::size_t first, std::size_t step,
                  std::size_t block_entries, std::span<char> buffer) {
    ListingNode* node = skip(listing_head, first * block_entries);
    for (std::size_t block = first; node->listing != nullptr; block += step) {
        BlockSink sink(page, turns, block);
        TextOutput out(sink, buffer);
        node = skip(write_block(out, node, block_entries), (step - 1) * block_entries);
        out.flush();
        turns.pass(block);
    }
}

}  // namespace

// Writing an entry is mostly waiting for memory, so two threads share the blocks: a second
// thread starts here, takes every other block, and is joined before this returns. Each
// thread writes its block into memory of its own and then hands it to the page: the bytes
// reach the file far faster from the core that wrote them than from another one. For a
// single block, or where no thread or memory can be had, this one writes every block.
void write_entries(TextOutput& page, std::size_t block_entries) {
    if (skip(listing_head, block_entries)->listing != nullptr) {
        LargeArray<char> buffers(2 * kBufferSize);  // in huge pages: one fault, not hundreds
        Turns turns;
        if (!buffers.empty()) {
            std::jthread helper = start_second_thread([&] {
                write_blocks(page, turns, 1, 2, block_entries,
                             {buffers.get() + kBufferSize, kBufferSize});
            });
            if (helper.joinable())
                return write_blocks(page, turns, 0, 2, block_entries, {buffers.get(), kBufferSize});
        }
    }
    for (ListingNode* node = listing_head; node->listing != nullptr;)
        node = write_block(page, node, block_entries);
}
