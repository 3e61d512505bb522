// The big blocks' vector: growing, and refusing what memory cannot count.
#include "system/large_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace {

struct Record {
    char bytes[16];
};

// Where a 32-bit size counts the memory, as in the web build, a vector's bytes can pass
// what it counts; they must not wrap round to a small block taken for a large one.
TEST(LargeVector, RefusesMoreThanASizeCanCount) {
    LargeVector<Record> records;
    EXPECT_FALSE(records.try_reserve(SIZE_MAX / sizeof(Record) + 2));  // 16 bytes, wrapped
    EXPECT_EQ(records.capacity(), 0u);
    LargeVector<char> text;
    text.reserve(1 << 10);
    EXPECT_THROW(text.grow(SIZE_MAX - 100), std::bad_alloc);
    EXPECT_EQ(text.capacity(), 1u << 10);
}

TEST(LargeVector, GrowsByAtLeastWhatIsAskedAndKeepsItsItems) {
    LargeVector<char> text;
    for (int i = 0; i < 5000; ++i) text.push_back(static_cast<char>(i));
    EXPECT_GE(text.capacity(), 5000u);
    const std::size_t before = text.capacity();
    text.grow(1 << 20);
    EXPECT_GE(text.capacity(), before + (1 << 20));
    ASSERT_EQ(text.size(), 5000u);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(text[i], static_cast<char>(i)) << i;
}

}  // namespace
