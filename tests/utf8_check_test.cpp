#include "utf8_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string name;
    std::string text;
    std::uint64_t good;       // well-formed characters beyond ASCII
    std::uint64_t bad;        // bytes of nothing well-formed
    std::uint64_t first_bad;  // where the first of those stands
};

TEST(Utf8Check, CountsCharactersAndBytesByRfc3629) {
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
            check.feed(std::string_view(c.text).substr(0, split));
            check.feed(std::string_view(c.text).substr(split));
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
        text[at] = '\xbf';
        Utf8Check check;
        check.feed(text);
        check.finish();
        EXPECT_EQ(check.bad(), 1u);
        EXPECT_EQ(check.first_bad(), at);
    }
}

}  // namespace
