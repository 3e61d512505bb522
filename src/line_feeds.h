// Finding line feeds sixty-four bytes at a time. Lines in a listing file are short, and a
// search of its own for each one costs more than the line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline constexpr std::size_t kLineFeedBlock = 64;

// Bit i is set when bytes[i] is a line feed, for the kLineFeedBlock bytes from bytes on;
// eight at a time, on any processor.
inline std::uint64_t line_feed_bits_portable(const char* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kLowSeven = 0x7f7f7f7f7f7f7f7f;
    std::uint64_t bits = 0;
    for (std::size_t word = 0; word < kLineFeedBlock / 8; ++word) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + 8 * word, sizeof eight);
        if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
        std::uint64_t zero_at_line_feed = eight ^ ('\n' * kOnes);
        // The high bit of each byte that is not zero, without a carry into the next byte.
        std::uint64_t nonzero = ((zero_at_line_feed & kLowSeven) + kLowSeven) | zero_at_line_feed;
        std::uint64_t line_feed_ones = (~nonzero & ~kLowSeven) >> 7;
        // Gathers the lowest bit of every byte into the top byte, the first byte lowest.
        bits |= (line_feed_ones * 0x0102040810204080 >> 56) << (8 * word);
    }
    return bits;
}

// The same, sixteen bytes at a time where the processor has the instructions for it.
inline std::uint64_t line_feed_bits(const char* bytes) {
#if defined(__SSE2__)
    const __m128i line_feeds = _mm_set1_epi8('\n');
    std::uint64_t bits = 0;
    for (std::size_t part = 0; part < kLineFeedBlock / 16; ++part) {
        __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        auto matches =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, line_feeds)));
        bits |= std::uint64_t{matches} << (16 * part);
    }
    return bits;
#else
    return line_feed_bits_portable(bytes);
#endif
}
