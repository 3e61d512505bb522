// Looking at text 64 bytes at a time, a bit for each byte: lines in a listing file are
// short, and a search of its own for each line would cost more than the line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline constexpr std::size_t kBlockBytes = 64;

// Bit i is set where bytes[i] is value, for the kBlockBytes bytes from bytes on; eight at
// a time, on any processor.
inline std::uint64_t bits_equal_portable(const char* bytes, char value) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kLowSeven = 0x7f7f7f7f7f7f7f7f;
    std::uint64_t bits = 0;
    for (std::size_t word = 0; word < kBlockBytes / 8; ++word) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + 8 * word, sizeof eight);
        if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
        std::uint64_t zero_at_value = eight ^ (static_cast<unsigned char>(value) * kOnes);
        // The high bit of each byte that is not zero, without a carry into the next byte.
        std::uint64_t nonzero = ((zero_at_value & kLowSeven) + kLowSeven) | zero_at_value;
        std::uint64_t value_ones = (~nonzero & ~kLowSeven) >> 7;
        // Gathers the lowest bit of every byte into the top byte, the first byte lowest.
        bits |= (value_ones * 0x0102040810204080 >> 56) << (8 * word);
    }
    return bits;
}

#if defined(__SSE2__)
// The same, sixteen bytes at a time, for each 16 of the block.
inline std::uint64_t gather_bits(const __m128i (&blocks)[4], char value) {
    const __m128i values = _mm_set1_epi8(value);
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
        auto matches =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocks[part], values)));
        bits |= std::uint64_t{matches} << (16 * part);
    }
    return bits;
}

inline void load_block(const char* bytes, __m128i (&blocks)[4]) {
    for (int part = 0; part < 4; ++part)
        blocks[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
}
#endif

inline std::uint64_t line_feed_bits(const char* bytes) {
#if defined(__SSE2__)
    __m128i blocks[4];
    load_block(bytes, blocks);
    return gather_bits(blocks, '\n');
#else
    return bits_equal_portable(bytes, '\n');
#endif
}

// The bytes of a block that the rules of the listing file care about.
struct ByteBits {
    std::uint64_t line_feed, carriage_return, ctrl_z, nul, shift_out;
    std::uint64_t high;  // bytes of 0x80 and above, beyond ASCII
};

inline ByteBits byte_bits(const char* bytes) {
#if defined(__SSE2__)
    __m128i blocks[4];
    load_block(bytes, blocks);
    std::uint64_t high = 0;
    for (int part = 0; part < 4; ++part) {
        auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(blocks[part]));
        high |= std::uint64_t{bits} << (16 * part);
    }
    return {gather_bits(blocks, '\n'), gather_bits(blocks, '\r'),   gather_bits(blocks, '\x1a'),
            gather_bits(blocks, '\0'), gather_bits(blocks, '\x0e'), high};
#else
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i)
        high |= std::uint64_t{static_cast<unsigned char>(bytes[i])} >> 7 << i;
    return {bits_equal_portable(bytes, '\n'),   bits_equal_portable(bytes, '\r'),
            bits_equal_portable(bytes, '\x1a'), bits_equal_portable(bytes, '\0'),
            bits_equal_portable(bytes, '\x0e'), high};
#endif
}

// The CRs of a block that no line feed follows, the byte after the block a line feed or
// not as line_feed_next says. glance's SSE2 form below finds them its own way, and must
// agree: the test ByteBits.MarkExactlyTheBytesLookedFor holds the two together.
inline std::uint64_t lone_carriage_returns(const ByteBits& bits, bool line_feed_next) {
    const std::uint64_t before_line_feed = bits.line_feed >> 1 | std::uint64_t{line_feed_next}
                                                                     << (kBlockBytes - 1);
    return bits.carriage_return & ~before_line_feed;
}

// A block at a glance: whether it holds a byte of 0x80 or above, and whether one that the
// rules of the listing file act on: a CR that no line feed follows, a Ctrl-Z, a NUL or
// 0x0E. Most blocks hold none of the latter, and need no more than this. The byte after
// the block must be there to be read: it tells whether a CR at the block's end is alone.
struct BlockGlance {
    bool beyond_ascii;
    bool ruled;
};

inline BlockGlance glance(const char* bytes) {
#if defined(__SSE2__)
    __m128i blocks[4], next[4];
    load_block(bytes, blocks);
    load_block(bytes + 1, next);
    __m128i any = _mm_setzero_si128(), ruled = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        any = _mm_or_si128(any, blocks[part]);
        // lone_carriage_returns, for sixteen bytes against the sixteen after each.
        const __m128i cr = _mm_cmpeq_epi8(blocks[part], _mm_set1_epi8('\r'));
        const __m128i line_feed_next = _mm_cmpeq_epi8(next[part], _mm_set1_epi8('\n'));
        ruled = _mm_or_si128(ruled, _mm_andnot_si128(line_feed_next, cr));
        for (char value : {'\x1a', '\0', '\x0e'})
            ruled = _mm_or_si128(ruled, _mm_cmpeq_epi8(blocks[part], _mm_set1_epi8(value)));
    }
    return {_mm_movemask_epi8(any) != 0, _mm_movemask_epi8(ruled) != 0};
#else
    const ByteBits bits = byte_bits(bytes);
    const std::uint64_t lone_cr = lone_carriage_returns(bits, bytes[kBlockBytes] == '\n');
    return {bits.high != 0, (lone_cr | bits.ctrl_z | bits.nul | bits.shift_out) != 0};
#endif
}
