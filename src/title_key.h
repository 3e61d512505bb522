// A title's bytes as a number that orders as compare_titles orders them: eight bytes at a
// time, folded, the first as the highest. Most titles differ in their first eight bytes,
// and their order is then the order of two numbers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "text_lines.h"

inline constexpr std::size_t kKeyBytes = sizeof(std::uint64_t);

inline unsigned char fold(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// Eight bytes, the first as the highest, with the ASCII lower-case letters among them made
// upper case, all at once.
inline std::uint64_t fold_eight(const char* bytes) {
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
inline unsigned char title_byte(const Line& title, std::size_t i) {
    if (i < title.length) return fold(title.start[i]);
    return i == title.length && title.line_feed ? '\n' : 0;
}

// The folded bytes of title from depth on, eight of them, as a number that orders as the
// bytes do.
inline std::uint64_t key_at(const Line& title, std::size_t depth) {
    if (title.length >= depth + kKeyBytes) return fold_eight(title.start + depth);
    std::uint64_t key = 0;
    for (std::size_t i = depth; i < depth + kKeyBytes; ++i) key = key << 8 | title_byte(title, i);
    return key;
}

// A title's bytes are never zero (a NUL ends it), so a key ending in a zero byte holds the
// title's end: titles with equal such keys are equal.
inline bool holds_title_end(std::uint64_t key) { return (key & 0xff) == 0; }
