// The bits of a block of 64 bytes: set for exactly the bytes looked for.
#include "byte_masks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bit i set where block[i] is value, one byte at a time.
std::uint64_t bits_one_by_one(const char* block, char value) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i) bits |= std::uint64_t{block[i] == value} << i;
    return bits;
}

TEST(ByteBits, MarkExactlyTheBytesLookedFor) {
    // Bytes next to those looked for in value or in bits, which a search by word could
    // mistake.
    const char neighbours[] = {'\n',   '\x0b', '\x09', '\x0e', '\x0d', '\x1a', '\x1b',
                               '\x8a', '\x00', '\x80', '\xff', '\x7f', '\x01', 'J'};
    std::vector<std::string> blocks = {std::string(kBlockBytes, '\n'),
                                       std::string(kBlockBytes, '\x0b')};
    unsigned seed = 1;
    for (int round = 0; round < 500; ++round) {
        std::string block;
        for (std::size_t i = 0; i < kBlockBytes; ++i) {
            seed = seed * 1103515245 + 12345;
            block += neighbours[(seed >> 16) % sizeof neighbours];
        }
        blocks.push_back(block);
    }
    // Plain blocks, which a glance must tell from those with one byte that the rules act on,
    // or one beyond ASCII, wherever it lies.
    std::string crlf_lines;
    while (crlf_lines.size() < kBlockBytes) crlf_lines += "ab\r\n";
    blocks.push_back(crlf_lines);
    for (std::size_t at = 0; at < kBlockBytes; ++at) {
        for (char odd : {'\r', '\x1a', '\0', '\x0e', '\x80'}) {
            blocks.push_back(std::string(kBlockBytes, 'a'));
            blocks.back()[at] = odd;
        }
    }
    for (const std::string& block : blocks) {
        SCOPED_TRACE(testing::PrintToString(block));
        const char* bytes = block.data();
        const ByteBits bits = byte_bits(bytes);
        EXPECT_EQ(line_feed_bits(bytes), bits_one_by_one(bytes, '\n'));
        EXPECT_EQ(bits.line_feed, bits_one_by_one(bytes, '\n'));
        EXPECT_EQ(bits.carriage_return, bits_one_by_one(bytes, '\r'));
        EXPECT_EQ(bits.ctrl_z, bits_one_by_one(bytes, '\x1a'));
        EXPECT_EQ(bits.nul, bits_one_by_one(bytes, '\0'));
        EXPECT_EQ(bits.shift_out, bits_one_by_one(bytes, '\x0e'));
        std::uint64_t high = 0;
        for (std::size_t i = 0; i < kBlockBytes; ++i) {
            high |= std::uint64_t{static_cast<unsigned char>(bytes[i]) >= 0x80} << i;
        }
        EXPECT_EQ(bits.high, high);
        for (char next : {'\n', 'J'}) {
            const std::string followed = block + next;
            const BlockGlance at_a_glance = glance(followed.data());
            std::uint64_t lone_cr = 0;
            for (std::size_t i = 0; i < kBlockBytes; ++i)
                lone_cr |= std::uint64_t{followed[i] == '\r' && followed[i + 1] != '\n'} << i;
            EXPECT_EQ(lone_carriage_returns(bits, next == '\n'), lone_cr);
            EXPECT_EQ(at_a_glance.beyond_ascii, high != 0);
            EXPECT_EQ(at_a_glance.ruled, (lone_cr | bits.ctrl_z | bits.nul | bits.shift_out) != 0);
        }
        EXPECT_EQ(bits_equal_portable(bytes, '\n'), bits_one_by_one(bytes, '\n'));
        EXPECT_EQ(bits_equal_portable(bytes, '\x1a'), bits_one_by_one(bytes, '\x1a'));
    }
}

}  // namespace
