#include "utf8_check.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080;

}  // namespace

void Utf8Check::feed(std::string_view text) {
    if (broken_) return;
    const char* byte = text.data();
    const char* const end = byte + text.size();
    while (byte != end) {
        // Runs of ASCII, the bulk of most listing files, are passed eight bytes at a time.
        std::uint64_t eight;
        if (continuations_left_ == 0 && end - byte >= 8 &&
            (std::memcpy(&eight, byte, 8), (eight & kHighBits) == 0)) {
            byte += 8;
            continue;
        }
        feed_byte(static_cast<unsigned char>(*byte++));
        if (broken_) return;
    }
}

// The table of well-formed byte sequences in RFC 3629, section 4, one byte at a time.
void Utf8Check::feed_byte(unsigned char byte) {
    if (byte >= 0x80) beyond_ascii_ = true;
    if (continuations_left_ > 0) {
        if (byte < lowest_ || byte > highest_) broken_ = true;
        --continuations_left_;
        lowest_ = 0x80, highest_ = 0xBF;
        return;
    }
    if (byte < 0x80) return;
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
        broken_ = true;  // a continuation byte out of place, C0, C1, or F5 and above
    }
}
