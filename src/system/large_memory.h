// Memory for the run's big blocks: the text read, the listings and the order they are
// put in. One implementation per platform.
#pragma once

#include <cstddef>

// size bytes of fresh memory, zeroed or not, aligned for any record; nothing when there
// is no more. Where the system has huge pages, it is asked to back the block with them.
void* allocate_large(std::size_t size);

// Gives back a block that allocate_large returned, with the size it was asked for.
void release_large(void* block, std::size_t size);

// An array of count Items in large memory, given back when it goes; empty when there was
// no memory for it.
template <class Item>
class LargeArray {
public:
    explicit LargeArray(std::size_t count)
        : count_(count), items_(static_cast<Item*>(allocate_large(count * sizeof(Item)))) {}
    ~LargeArray() {
        if (items_ != nullptr) release_large(items_, count_ * sizeof(Item));
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    bool empty() const { return items_ == nullptr; }
    Item* get() const { return items_; }
    Item& operator[](std::size_t i) const { return items_[i]; }

private:
    std::size_t count_;
    Item* items_;
};
