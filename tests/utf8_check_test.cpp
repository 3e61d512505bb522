#include "utf8_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string name;
    std::string text;
    bool well_formed;
    bool beyond_ascii;
};

TEST(Utf8Check, FollowsRfc3629) {
    const Case cases[] = {
        {"nothing", "", true, false},
        {"ASCII with NUL", std::string("plain\0text\x7f", 11), true, false},
        {"two bytes", "Caf\xc3\xa9", true, true},
        {"three bytes", "\xe2\x82\xac and \xef\xbf\xbf", true, true},
        {"four bytes", "\xf0\x9f\x98\x80", true, true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true, true},
        {"lowest of each length", "\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80", true, true},
        {"Latin-1", "caf\xe9 ", false, true},
        {"lone continuation byte", "a\x80z", false, true},
        {"overlong two bytes", "\xc0\xaf", false, true},
        {"C1 overlong", "\xc1\xbf", false, true},
        {"overlong three bytes", "\xe0\x9f\xbf", false, true},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", false, true},
        {"surrogate", "\xed\xa0\x80", false, true},
        {"last before surrogates", "\xed\x9f\xbf", true, true},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false, true},
        {"F5 lead byte", "\xf5\x80\x80\x80", false, true},
        {"FF byte", "\xff", false, true},
        {"cut at the end", "ok \xe2\x82", false, true},
        {"cut by ASCII", "\xe2\x82z", false, true},
        {"broken early, ASCII after", "\x80" + std::string(64, 'a'), false, true},
    };
    for (const Case& c : cases) {
        // Every split into two pieces, so that a character cut between them still counts.
        for (std::size_t split = 0; split <= c.text.size(); ++split) {
            SCOPED_TRACE(c.name + ", split at " + std::to_string(split));
            Utf8Check check;
            check.feed(std::string_view(c.text).substr(0, split));
            check.feed(std::string_view(c.text).substr(split));
            EXPECT_EQ(check.well_formed(), c.well_formed);
            EXPECT_EQ(check.beyond_ascii(), c.beyond_ascii);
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
        EXPECT_FALSE(check.well_formed());
    }
}

}  // namespace
