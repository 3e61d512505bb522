// Whether text is well-formed UTF-8 as RFC 3629 defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF, no character cut short.
#pragma once

#include <string_view>

// Checks text handed over in pieces, which may split a character anywhere.
class Utf8Check {
public:
    void feed(std::string_view text);
    // Everything fed so far is well-formed and ends with a whole character.
    bool well_formed() const { return !broken_ && continuations_left_ == 0; }
    // Something fed so far is a byte of 0x80 or above.
    bool beyond_ascii() const { return beyond_ascii_; }

private:
    void feed_byte(unsigned char byte);

    bool broken_ = false;
    bool beyond_ascii_ = false;
    int continuations_left_ = 0;
    // The range the next continuation byte must lie in; narrower than 80..BF only for the
    // first one after E0, ED, F0 and F4, which is what rules out overlong forms,
    // surrogates and code points above U+10FFFF.
    unsigned char lowest_ = 0x80, highest_ = 0xBF;
};
