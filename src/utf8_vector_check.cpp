// Whether a text is all well-formed UTF-8, 64 bytes at a time with AVX2 or SSSE3 (which a
// WebAssembly build with SIMD has too, as Emscripten gives it); where the processor has
// neither, a byte at a time with Utf8Check.
#include "utf8_vector_check.h"

#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
#include <tmmintrin.h>
#define BRINDLE_UTF8_SSSE3_ONLY
#endif

bool Utf8Validator::finish() {
    if (method_ == Utf8Method::portable) {
        portable_.finish();
        characters_ = portable_.good();
        return portable_.bad() == 0;
    }
    return !error_ && !incomplete_;
}

#if defined(__x86_64__) || defined(BRINDLE_UTF8_SSSE3_ONLY)

// The validation of Keiser and Lemire (2021), "Validating UTF-8 in less than one
// instruction per byte". Each byte is looked up in three tables of 16 bytes by the high and
// low halves of the byte before it and by its own high half; every bit of the three results
// stands for one kind of error, and a bit set in all three is an error of that kind. Only
// the continuation bytes of three- and four-byte characters need the bytes two and three
// back too. The same steps are written twice: 16 bytes at a time with SSSE3, 32 with AVX2.
namespace {

constexpr unsigned char kTooShort = 1 << 0;      // a lead byte not followed by a continuation
constexpr unsigned char kTooLong = 1 << 1;       // a continuation after ASCII
constexpr unsigned char kOverlong3 = 1 << 2;     // E0 80..9F
constexpr unsigned char kTooLarge = 1 << 3;      // F4 90..BF, F5 and above
constexpr unsigned char kSurrogate = 1 << 4;     // ED A0..BF
constexpr unsigned char kOverlong2 = 1 << 5;     // C0 and C1
constexpr unsigned char kTooLarge1000 = 1 << 6;  // F5 and above, 80..8F after them
constexpr unsigned char kOverlong4 = 1 << 6;     // F0 80..8F
constexpr unsigned char kTwoContinuations = 1 << 7;
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoContinuations;
constexpr unsigned char kLarge = kCarry | kTooLarge | kTooLarge1000;

// The three tables, a row for each half-byte value, 0 to F; the formatter keeps them so.
// clang-format off
// By the high half of the byte before.
alignas(16) constexpr unsigned char kByFirstHigh[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // ASCII
    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,      // 8_..B_
    kTooShort | kOverlong2,                                                           // C_
    kTooShort,                                                                        // D_
    kTooShort | kOverlong3 | kSurrogate,                                              // E_
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,                               // F_
};
// By the low half of the byte before.
alignas(16) constexpr unsigned char kByFirstLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,                                    // _0
    kCarry | kOverlong2,                                                              // _1
    kCarry, kCarry,                                                                   // _2, _3
    kCarry | kTooLarge,                                                               // _4
    kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,                   // _5.._C
    kLarge | kSurrogate,                                                              // _D
    kLarge, kLarge,                                                                   // _E, _F
};
// By the high half of the byte itself.
alignas(16) constexpr unsigned char kBySecondHigh[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,  // 8_
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,                   // 9_
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,                   // A_
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,                   // B_
    kTooShort, kTooShort, kTooShort, kTooShort,                                           // C_..F_
};
// clang-format on
// The highest byte in each of the last three places that ends its character there.
alignas(16) constexpr unsigned char kLastWhole[16] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF};

#if defined(BRINDLE_UTF8_SSSE3_ONLY)
#define SSSE3
#else
#define SSSE3 __attribute__((target("ssse3")))
#define AVX2 __attribute__((target("avx2")))
#endif

SSSE3 __m128i high_half(__m128i bytes) {
    return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}

// The errors that each byte of input, after the bytes of previous, makes, as set bits.
SSSE3 __m128i errors(__m128i input, __m128i previous) {
    const __m128i one_back = _mm_alignr_epi8(input, previous, 15);
    const __m128i special = _mm_and_si128(
        _mm_and_si128(
            _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kByFirstHigh)),
                             high_half(one_back)),
            _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kByFirstLow)),
                             _mm_and_si128(one_back, _mm_set1_epi8(0x0F)))),
        _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kBySecondHigh)),
                         high_half(input)));
    // A byte two back of E0 or above, or three back of F0 or above, wants a continuation
    // here: the high bit of these, which the tables' two-continuations bit must match.
    const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(0x60));
    const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(0x70));
    const __m128i wanted = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
    return _mm_xor_si128(wanted, special);
}

SSSE3 bool any(__m128i bytes) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) != 0xFFFF;
}

// Lead bytes, C0 and above: as signed bytes, from -64 to -1.
SSSE3 int leads(__m128i input) {
    return std::popcount(
        static_cast<unsigned>(_mm_movemask_epi8(input)) &
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(input, _mm_set1_epi8(-65)))));
}

#if !defined(BRINDLE_UTF8_SSSE3_ONLY)

AVX2 __m256i broadcast(const unsigned char (&bytes)[16]) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

AVX2 __m256i high_half(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The bytes of input from n back, the last of them from previous.
template <int n>
AVX2 __m256i back(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

AVX2 __m256i errors(__m256i input, __m256i previous) {
    const __m256i one_back = back<1>(input, previous);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(broadcast(kByFirstHigh), high_half(one_back)),
                         _mm256_shuffle_epi8(broadcast(kByFirstLow),
                                             _mm256_and_si256(one_back, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(broadcast(kBySecondHigh), high_half(input)));
    const __m256i third = _mm256_subs_epu8(back<2>(input, previous), _mm256_set1_epi8(0x60));
    const __m256i fourth = _mm256_subs_epu8(back<3>(input, previous), _mm256_set1_epi8(0x70));
    const __m256i wanted =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(wanted, special);
}

AVX2 bool any(__m256i bytes) { return !_mm256_testz_si256(bytes, bytes); }

AVX2 int leads(__m256i input) {
    return std::popcount(static_cast<unsigned>(_mm256_movemask_epi8(input)) &
                         static_cast<unsigned>(_mm256_movemask_epi8(
                             _mm256_cmpgt_epi8(input, _mm256_set1_epi8(-65)))));
}

#endif  // AVX2

}  // namespace

SSSE3 void Utf8Validator::add_ssse3(const char* block) {
    __m128i previous = _mm_load_si128(reinterpret_cast<const __m128i*>(previous_ + 16));
    __m128i found = _mm_setzero_si128();
    for (int part = 0; part < 4; ++part) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        found = _mm_or_si128(found, errors(input, previous));
        characters_ += leads(input);
        previous = input;
    }
    const __m128i last_whole = _mm_load_si128(reinterpret_cast<const __m128i*>(kLastWhole));
    error_ = error_ || any(found);
    incomplete_ = any(_mm_subs_epu8(previous, last_whole));
    _mm_store_si128(reinterpret_cast<__m128i*>(previous_ + 16), previous);
}

#if defined(BRINDLE_UTF8_SSSE3_ONLY)

void Utf8Validator::add_avx2(const char* block) { add_ssse3(block); }

Utf8Method best_utf8_method() { return Utf8Method::ssse3; }

#else

AVX2 void Utf8Validator::add_avx2(const char* block) {
    __m256i previous = _mm256_load_si256(reinterpret_cast<const __m256i*>(previous_));
    __m256i found = _mm256_setzero_si256();
    for (int part = 0; part < 2; ++part) {
        const __m256i input =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * part));
        found = _mm256_or_si256(found, errors(input, previous));
        characters_ += leads(input);
        previous = input;
    }
    const __m256i last_whole =
        _mm256_inserti128_si256(_mm256_set1_epi8(char(0xFF)),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(kLastWhole)), 1);
    error_ = error_ || any(found);
    incomplete_ = any(_mm256_subs_epu8(previous, last_whole));
    _mm256_store_si256(reinterpret_cast<__m256i*>(previous_), previous);
}

Utf8Method best_utf8_method() {
    static const Utf8Method method = __builtin_cpu_supports("avx2")    ? Utf8Method::avx2
                                     : __builtin_cpu_supports("ssse3") ? Utf8Method::ssse3
                                                                       : Utf8Method::portable;
    return method;
}

#endif  // SSSE3 only

#else

void Utf8Validator::add_ssse3(const char* block) { portable_.feed({block, 64}); }

void Utf8Validator::add_avx2(const char* block) { portable_.feed({block, 64}); }

Utf8Method best_utf8_method() { return Utf8Method::portable; }

#endif
