// Whether a text is all well-formed UTF-8, 64 bytes at a time with the processor's vector
// instructions where it has them, else with Utf8Check.
#pragma once

#include <cstdint>

#include "utf8_check.h"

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

    // The next 64 bytes of the text, and whether any of them is 0x80 or above.
    void add(const char* block, bool beyond_ascii) {
        if (method_ == Utf8Method::portable) return portable_.feed({block, 64});
        if (!beyond_ascii && !incomplete_) return;  // ASCII after whole characters is well-formed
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
