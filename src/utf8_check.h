// How much of a text is well-formed UTF-8 as RFC 3629 defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF, no character cut short.
#pragma once

#include <cstdint>
#include <string_view>

// Walks text handed over in pieces, which may split a character anywhere: an ASCII byte is
// passed, a well-formed character of two to four bytes counts as good, and every other
// byte counts as bad on its own, the walk going on with the byte after it. A byte at a time:
// for text that Utf8Validator found not to be all well-formed.
class Utf8Check {
public:
    void feed(std::string_view text);
    // Ends the text: the bytes of a character cut short by its end are bad.
    void finish();

    // Characters beyond ASCII that are well-formed.
    std::uint64_t good() const { return good_; }
    // Bytes that are not part of an ASCII byte or a well-formed character.
    std::uint64_t bad() const { return bad_; }
    // Where the first bad byte stands, counted in bytes from the start; only when bad().
    std::uint64_t first_bad() const { return first_bad_; }

private:
    void feed_byte(unsigned char byte);
    void count_bad(std::uint64_t at, std::uint64_t bytes);

    std::uint64_t good_ = 0, bad_ = 0, first_bad_ = 0;
    std::uint64_t fed_ = 0;       // the bytes fed so far
    std::uint64_t lead_at_ = 0;   // where the character being read began
    int taken_ = 0;               // its bytes so far, lead byte included
    int continuations_left_ = 0;  // those still to come
    // The range the next continuation byte must lie in; narrower than 80..BF only for the
    // first one after E0, ED, F0 and F4, which is what rules out overlong forms,
    // surrogates and code points above U+10FFFF.
    unsigned char lowest_ = 0x80, highest_ = 0xBF;
};

// How a Utf8Validator looks at its blocks: by the lookup tables of Keiser and Lemire (2021)
// where the processor has the instructions, else a byte at a time with Utf8Check.
enum class Utf8Method {
    avx2,   // 32 bytes at a time
    ssse3,  // 16 bytes at a time
    portable,
};

// The fastest method that this processor has the instructions for.
Utf8Method best_utf8_method();

// Whether text, handed over 64 bytes at a time, is all well-formed UTF-8, and how many
// characters beyond ASCII it holds: fast where it is, which is what most text is.
class Utf8Validator {
public:
    explicit Utf8Validator(Utf8Method method = best_utf8_method()) : method_(method) {}

    // The next 64 bytes of the text; high has a bit set for each of them of 0x80 or above.
    void add(const char* block, std::uint64_t high) {
        if (method_ == Utf8Method::portable) return portable_.feed({block, 64});
        if (high == 0 && !incomplete_) return;  // ASCII after whole characters is well-formed
        method_ == Utf8Method::avx2 ? add_avx2(block) : add_ssse3(block);
    }
    // Ends the text; true when all of it was well-formed, the end included.
    bool finish();
    // The well-formed characters beyond ASCII; counted right only where finish() is true.
    std::uint64_t characters() const { return characters_; }

private:
    void add_ssse3(const char* block);
    void add_avx2(const char* block);

    Utf8Method method_;
    bool error_ = false;
    bool incomplete_ = false;  // the last block looked at ends inside a character
    std::uint64_t characters_ = 0;
    // The last bytes looked at; only the SIMD paths look back.
    [[maybe_unused]] alignas(32) unsigned char previous_[32] = {};
    Utf8Check portable_;
};
