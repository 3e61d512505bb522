// The UTF-8 check: its counts by RFC 3629, and the fast check agreeing with the count of
// each byte.
#include "utf8_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "utf8_vector_check.h"

namespace {

// One row of the table: a text and what the check must report for it. The counts belong to the
// text as a whole, so they must hold however it is fed.
struct Case {
    std::string name;
    std::string text;
    std::uint64_t good;       // well-formed characters beyond ASCII
    // Counts bytes, not faulty sequences: the surrogate "\xed\xa0\x80" gives 3, while good counts
    // a whole three-byte character as 1.
    std::uint64_t bad;        // bytes of nothing well-formed
    // A zero-based offset into the whole text, not into the piece being fed. It is compared only
    // where bad is above zero, so the 0 in a well-formed row is a filler.
    std::uint64_t first_bad;  // where the first of those stands
};

TEST(Utf8Check, CountsCharactersAndBytesByRfc3629) {
    // The row with a NUL gives its length, 11, because a string built from the bare literal would
    // end after "plain".
    const Case cases[] = {
        {"nothing", "", 0, 0, 0},
        {"ASCII with NUL", std::string("plain\0text\x7f", 11), 0, 0, 0},
        {"two bytes", "Caf\xc3\xa9", 1, 0, 0},
        {"three bytes", "\xe2\x82\xac and \xef\xbf\xbf", 2, 0, 0},
        {"four bytes", "\xf0\x9f\x98\x80", 1, 0, 0},
        {"highest code point", "\xf4\x8f\xbf\xbf", 1, 0, 0},
        {"lowest of each length", "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80", 3, 0, 0},
        {"last before surrogates", "\xed\x9f\xbf", 1, 0, 0},
        {"Latin-1", "caf\xe9 ", 0, 1, 3},
        {"lone continuation byte", "a\x80z", 0, 1, 1},
        {"overlong two bytes", "\xc0\xaf", 0, 2, 0},
        {"C1 overlong", "\xc1\xbf", 0, 2, 0},
        {"overlong three bytes", "\xe0\x9f\xbf", 0, 3, 0},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", 0, 4, 0},
        {"surrogate", "\xed\xa0\x80", 0, 3, 0},
        {"above U+10FFFF", "\xf4\x90\x80\x80", 0, 4, 0},
        {"F5 lead byte", "\xf5\x80\x80\x80", 0, 4, 0},
        {"FF byte", "\xff", 0, 1, 0},
        {"cut at the end", "ok \xe2\x82", 0, 2, 3},
        {"cut by ASCII", "\xe2\x82z", 0, 2, 0},
        {"cut by the lead of a character", "\xe2\x82\xc3\xa9", 1, 2, 0},
        {"one stray byte among characters", "\xc3\xa9 \xe9 \xc3\xa9\xe2\x82\xac", 3, 1, 3},
        {"bad early, ASCII after", "\x80" + std::string(64, 'a'), 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Every split into two pieces, so that a character cut between them still counts.
        for (std::size_t split = 0; split <= c.text.size(); ++split) {
            SCOPED_TRACE(c.name + ", split at " + std::to_string(split));
            Utf8Check check;
            // Splits at 0 and at the full size make one piece empty. "Caf\xc3\xa9" split at 4
            // leaves the lead byte in the first piece and its continuation in the second, so the
            // check must carry the open character from one feed to the next.
            check.feed(std::string_view(c.text).substr(0, split));
            check.feed(std::string_view(c.text).substr(split));
            // Must come before the counts are read: in "ok \xe2\x82" only the end of the input
            // shows that the last two bytes complete no character.
            check.finish();
            EXPECT_EQ(check.good(), c.good);
            EXPECT_EQ(check.bad(), c.bad);
            if (c.bad > 0) {
                EXPECT_EQ(check.first_bad(), c.first_bad);
            }
        }
    }
}

TEST(Utf8Check, FindsOneBadByteInALongRunOfAscii) {
    for (std::size_t at = 0; at < 40; ++at) {
        SCOPED_TRACE(at);
        std::string text(40, 'a');
        // A continuation byte with no lead before it, so it is bad alone and the ASCII around it
        // stays good.
        text[at] = '\xbf';
        Utf8Check check;
        check.feed(text);
        check.finish();
        EXPECT_EQ(check.bad(), 1u);
        EXPECT_EQ(check.first_bad(), at);
    }
}

// Validates text as the loading does: in blocks of 64 bytes, the last filled up with zeros.
std::pair<bool, std::uint64_t> validated(const std::string& text, Utf8Method method) {
    Utf8Validator validator(method);
    for (std::size_t at = 0; at < text.size(); at += 64) {
        // The zeros left after the text are ASCII: they add nothing to the count and cannot
        // complete a character cut at the end. A text of exactly 64 bytes gets none, so there
        // finish() has to notice the cut.
        char block[64] = {};
        text.copy(block, 64, at);
        // The flag says whether the block holds a byte beyond ASCII. Without the cast, a signed
        // char would never compare as 0x80 or more.
        validator.add(block, std::any_of(block, block + 64, [](char c) {
                          return static_cast<unsigned char>(c) >= 0x80;
                      }));
    }
    const bool well_formed = validator.finish();
    return {well_formed, validator.characters()};
}

TEST(Utf8Validator, AgreesWithTheCheckOfEachByte) {
    // Characters of every length, the errors of every kind, and characters cut short,
    // strung together at random and moved through every place of a block.
    const std::string pieces[] = {"a",
                                  "\n",
                                  "\xc3\xa9",
                                  "\xdf\xbf",
                                  "\xe2\x82\xac",
                                  "\xe0\xa0\x80",
                                  "\xed\x9f\xbf",
                                  "\xf0\x9f\x98\x80",
                                  "\xf4\x8f\xbf\xbf",
                                  "\xc0\xaf",
                                  "\xc1\xbf",
                                  "\xe0\x9f\xbf",
                                  "\xed\xa0\x80",
                                  "\xf0\x8f\xbf\xbf",
                                  "\xf4\x90\x80\x80",
                                  "\xf5\x80\x80\x80",
                                  "\x80",
                                  "\xbf",
                                  "\xff",
                                  "\xe2\x82",
                                  "\xf0\x9f",
                                  "\xc3"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(2021);
    std::vector<Utf8Method> methods = {Utf8Method::portable};
    // Only methods this machine can run are tried; where avx2 is best, all three are.
    if (best_utf8_method() != Utf8Method::portable) methods.push_back(Utf8Method::ssse3);
    if (best_utf8_method() == Utf8Method::avx2) methods.push_back(Utf8Method::avx2);
    for (int round = 0; round < 3000; ++round) {
        // A run of 0 to 63 letters shifts what follows to any offset in a 64-byte block.
        std::string text(random() % 64, 'a');
        const bool valid_only = round % 3 == 0;
        // The first nine pieces are whole characters, so their place in the array matters. Other
        // rounds may still come out well-formed, as "\xc3" followed by "\x80" does, so the
        // expected result comes from Utf8Check and not from the pieces drawn.
        for (std::size_t n = random() % 40; n > 0; --n) {
            text += pieces[random() % (valid_only ? 9 : std::size(pieces))];
        }
        Utf8Check check;
        check.feed(text);
        check.finish();
        for (Utf8Method method : methods) {
            SCOPED_TRACE(testing::PrintToString(text) + ", method " +
                         std::to_string(static_cast<int>(method)));
            const auto [well_formed, characters] = validated(text, method);
            ASSERT_EQ(well_formed, check.bad() == 0);
            // The character counts are compared only for well-formed text; for the rest, the
            // verdict alone must agree.
            if (well_formed) {
                EXPECT_EQ(characters, check.good());
            }
        }
    }
}

}  // namespace
