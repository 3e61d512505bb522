// How much of a text is well-formed UTF-8, a byte at a time, by the table of RFC 3629.
#include "utf8_check.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080;

}  // namespace

void Utf8Check::feed(std::string_view text) {
    const char* byte = text.data();
    const char* const end = byte + text.size();
    while (byte != end) {
        // Runs of ASCII are passed eight bytes at a time.
        std::uint64_t eight;
        if (continuations_left_ == 0 && end - byte >= 8 &&
            (std::memcpy(&eight, byte, 8), (eight & kHighBits) == 0)) {
            byte += 8;
            fed_ += 8;
            continue;
        }
        feed_byte(static_cast<unsigned char>(*byte++));
        ++fed_;
    }
}

void Utf8Check::finish() {
    if (continuations_left_ > 0) count_bad(lead_at_, taken_);
    continuations_left_ = taken_ = 0;
    lowest_ = 0x80, highest_ = 0xBF;
}

// The table of well-formed byte sequences in RFC 3629, section 4, one byte at a time.
void Utf8Check::feed_byte(unsigned char byte) {
    if (continuations_left_ > 0) {
        const bool fits = byte >= lowest_ && byte <= highest_;
        lowest_ = 0x80, highest_ = 0xBF;
        if (fits) {
            ++taken_;
            if (--continuations_left_ == 0) ++good_;
            return;
        }
        // The lead byte and the continuation bytes after it are each bad: walked one by
        // one, none of them begins a character. This byte may.
        count_bad(lead_at_, taken_);
        continuations_left_ = 0;
    }
    if (byte < 0x80) return;
    lead_at_ = fed_;
    taken_ = 1;
    if (byte >= 0xC2 && byte <= 0xDF) {
        continuations_left_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        continuations_left_ = 2;
        if (byte == 0xE0) lowest_ = 0xA0;
        if (byte == 0xED) highest_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        continuations_left_ = 3;
        if (byte == 0xF0) lowest_ = 0x90;
        if (byte == 0xF4) highest_ = 0x8F;
    } else {
        count_bad(fed_, 1);  // a continuation byte out of place, C0, C1, or F5 and above
    }
}

void Utf8Check::count_bad(std::uint64_t at, std::uint64_t bytes) {
    if (bad_ == 0) first_bad_ = at;
    bad_ += bytes;
}
