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
