// Memory for the run's big blocks: the text read, the listings and the page's buffers.
// One implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// size bytes of fresh memory, zeroed or not, aligned for any record; nothing when there
// is no more. Where the system has huge pages, it is asked to back the block with them.
void* allocate_large(std::size_t size);

// The block that allocate_large returned, of size bytes, made new_size bytes long with its
// first bytes kept; it may move. Nothing, and the block as it was, when there is no memory.
void* resize_large(void* block, std::size_t size, std::size_t new_size);

// Gives back a block that allocate_large returned, with the size it was asked for.
void release_large(void* block, std::size_t size);

// An array of count Items in large memory, given back when it goes. Making it throws
// std::bad_alloc when memory runs out.
template <class Item>
class LargeArray {
public:
    explicit LargeArray(std::size_t count)
        : count_(count), items_(static_cast<Item*>(allocate_large(count * sizeof(Item)))) {
        if (items_ == nullptr) throw std::bad_alloc();
    }
    ~LargeArray() { release_large(items_, count_ * sizeof(Item)); }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    Item* get() const { return items_; }
    Item& operator[](std::size_t i) const { return items_[i]; }

private:
    std::size_t count_;
    Item* items_;
};

// A growing array of plain Items in large memory, which grows without copying where the
// system can move a block's pages. Growing throws std::bad_alloc when memory runs out.
template <class Item>
class LargeVector {
    static_assert(std::is_trivially_copyable_v<Item>);

public:
    LargeVector() = default;
    ~LargeVector() {
        if (items_ != nullptr) release_large(items_, capacity_ * sizeof(Item));
    }
    LargeVector(LargeVector&& other) noexcept
        : items_(other.items_), size_(other.size_), capacity_(other.capacity_) {
        other.items_ = nullptr, other.size_ = other.capacity_ = 0;
    }
    LargeVector& operator=(LargeVector&& other) noexcept {
        std::swap(items_, other.items_), std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }

    // Room for capacity Items in all, of which those beyond size() are not yet set; false,
    // and the room as it was, when memory runs out.
    bool try_reserve(std::size_t capacity) {
        if (capacity <= capacity_) return true;
        if (capacity > kMostItems) return false;
        void* grown = items_ == nullptr
                          ? allocate_large(capacity * sizeof(Item))
                          : resize_large(items_, capacity_ * sizeof(Item), capacity * sizeof(Item));
        if (grown == nullptr) return false;
        items_ = static_cast<Item*>(grown);
        capacity_ = capacity;
        return true;
    }
    // The same, throwing std::bad_alloc when memory runs out.
    void reserve(std::size_t capacity) {
        if (!try_reserve(capacity)) throw std::bad_alloc();
    }
    // Room for at least `least` more Items: twice the room where it can be had; else, near
    // the end of memory, the most of a half, a quarter, ... more that can be, so that the
    // Items fill what memory is left rather than stop short of it. Throws std::bad_alloc
    // where not even `least` more can be had.
    void grow(std::size_t least) {
        for (std::size_t more = capacity_; more > least; more /= 2) {
            if (more <= kMostItems - capacity_ && try_reserve(capacity_ + more)) return;
        }
        if (least > kMostItems - capacity_) throw std::bad_alloc();
        reserve(capacity_ + least);
    }
    void push_back(const Item& item) {
        if (size_ == capacity_) grow(capacity_ < 1024 ? 1024 : 1);
        items_[size_++] = item;
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    Item* data() { return items_; }
    const Item* data() const { return items_; }
    Item& operator[](std::size_t i) { return items_[i]; }
    const Item& operator[](std::size_t i) const { return items_[i]; }
    Item* begin() { return items_; }
    Item* end() { return items_ + size_; }
    const Item* begin() const { return items_; }
    const Item* end() const { return items_ + size_; }

private:
    // The most Items whose bytes a size can count, as on a 32-bit system.
    static constexpr std::size_t kMostItems = SIZE_MAX / sizeof(Item);

    Item* items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
