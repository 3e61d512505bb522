#include "page_entries.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "large_memory.h"
#include "listings.h"
#include "second_thread.h"

namespace {

constexpr std::size_t kBlockEntries = 4096;
constexpr int kLookAhead = 32;
constexpr std::size_t kSlotBufferSize = 1 << 20;  // a block of common entries fits

// A field reaches the page up to its line feed, which can only be its last byte, or up to
// a 0x0E byte; most files have none to look for.
std::string_view cut(std::string_view field) {
    if (field.ends_with('\n')) field.remove_suffix(1);
    return listing_text_may_hold_shift_out ? field.substr(0, field.find('\x0e')) : field;
}

void write_entry(TextOutput& page, const Listing& listing) {
    page.write_unchanged("<A HREF=\"");
    page.write_unchanged(cut(listing.address));
    page.write_unchanged("\">");
    page.write_unchanged(cut(listing.title));
    page.write_unchanged("</A>");
    if (!listing.description.starts_with('*')) {
        page.write_unchanged(" ");
        page.write_unchanged(cut(listing.description));
    }
    page.write_line("<DT>");
}

// The second thread writes two blocks of every three. The first writes the third to the
// page itself and hands the other two to the page as well, which makes the shares even.
bool helper_writes(std::size_t block) { return block % 3 != 0; }

ListingNode* skip(ListingNode* node, std::size_t count) {
    for (; count > 0 && node->listing != nullptr; --count) node = node->next;
    return node;
}

// Writes the entries of up to kBlockEntries listings from first on; returns the node after
// them. The listings lie in memory in file order and are written in title order, so nearly
// every one is a wait for memory. Asking for each listing some entries ahead, and for its
// fields' text half as far ahead, once the listing is there, lets that memory arrive while
// earlier entries are written.
ListingNode* write_block(TextOutput& out, ListingNode* first) {
    ListingNode* listing_ahead = skip(first, kLookAhead);
    ListingNode* text_ahead = skip(first, kLookAhead / 2);
    ListingNode* node = first;
    for (std::size_t i = 0; i < kBlockEntries && node->listing != nullptr; ++i) {
        if (listing_ahead->listing != nullptr) {
            __builtin_prefetch(listing_ahead->listing);
            listing_ahead = listing_ahead->next;
        }
        if (const Listing* listing = text_ahead->listing) {
            __builtin_prefetch(listing->title.data());
            __builtin_prefetch(listing->address.data());
            __builtin_prefetch(listing->description.data());
            __builtin_prefetch(listing->description.data() + listing->description.size());
            text_ahead = text_ahead->next;
        }
        write_entry(out, *node->listing);
        node = node->next;
    }
    return node;
}

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& text) : text_(text) {}
    bool put(std::span<const char> data) override {
        text_.append(data.data(), data.size());
        return true;
    }

private:
    std::string& text_;
};

// A block of entries written into memory: what outgrew the buffer, then what it holds.
struct BlockText {
    std::string spilled;
    std::string_view buffered;
};

// The second thread's blocks of entries, written into memory while the first thread
// writes its own to the page, at most kSlots blocks ahead of it.
class HelperBlocks {
public:
    // The second thread's work: each of its blocks, in turn.
    void write_all() {
        buffers_.emplace(kSlots * kSlotBufferSize);
        ListingNode* node = listing_head;
        for (std::size_t block = 0; node->listing != nullptr; ++block) {
            if (!helper_writes(block)) {
                node = skip(node, kBlockEntries);
                continue;
            }
            BlockText& text = wait_for_free_slot(block);
            try {
                StringSink sink(text.spilled);
                TextOutput out(sink, slot_buffer(block));
                node = write_block(out, node);
                text.buffered = out.buffered();
            } catch (const std::bad_alloc&) {
                return give_up();
            }
            hand_over(block);
        }
    }

    // The text of one of the second thread's blocks, or nothing once the second thread gave up for
    // lack of memory; the caller then writes the block itself.
    const BlockText* wait_for(std::size_t block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_[slot(block)] == block || gave_up_; });
        return ready_[slot(block)] == block ? &texts_[slot(block)] : nullptr;
    }

    // The block's text has been written; its room may take the next one.
    void release(std::size_t block) {
        std::lock_guard lock(mutex_);
        texts_[slot(block)] = {};
        ready_[slot(block)] = kNone;
        changed_.notify_all();
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    static constexpr std::size_t kSlots = 3;
    // The second thread's blocks, counted among themselves, take the slots in turn.
    static std::size_t slot(std::size_t block) { return (block - block / 3 - 1) % kSlots; }

    // Without memory for the buffers, blocks are written to their spilled text alone.
    std::span<char> slot_buffer(std::size_t block) {
        if (buffers_->empty()) return {};
        return {buffers_->get() + slot(block) * kSlotBufferSize, kSlotBufferSize};
    }

    BlockText& wait_for_free_slot(std::size_t block) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_[slot(block)] == kNone; });
        return texts_[slot(block)];
    }

    void hand_over(std::size_t block) {
        std::lock_guard lock(mutex_);
        ready_[slot(block)] = block;
        changed_.notify_all();
    }

    void give_up() {
        std::lock_guard lock(mutex_);
        gave_up_ = true;
        changed_.notify_all();
    }

    std::optional<LargeArray<char>> buffers_;  // in huge pages: one fault, not hundreds
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<BlockText, kSlots> texts_;
    std::array<std::size_t, kSlots> ready_ = {kNone, kNone, kNone};
    bool gave_up_ = false;
};

}  // namespace

// Writing an entry is mostly waiting for memory, so two threads share it: a second thread
// starts here, writes two blocks of entries of every three into memory, and is joined
// before this returns. For a single block, or where no thread can be started, this one
// writes every block.
void write_entries(TextOutput& page) {
    HelperBlocks helper_blocks;
    std::jthread helper;
    if (skip(listing_head, kBlockEntries)->listing != nullptr) {
        helper = start_second_thread([&] { helper_blocks.write_all(); });
    }
    ListingNode* node = listing_head;
    for (std::size_t block = 0; node->listing != nullptr; ++block) {
        const BlockText* text = nullptr;
        if (helper_writes(block) && helper.joinable()) text = helper_blocks.wait_for(block);
        if (text == nullptr) {
            node = write_block(page, node);
            continue;
        }
        page.write_through(text->spilled);
        page.write_through(text->buffered);
        helper_blocks.release(block);
        node = skip(node, kBlockEntries);
    }
    if (helper.joinable()) helper.join();
}
