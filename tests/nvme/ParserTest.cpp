/*
 * Checks the option parser: match_token matches text against a table of printf-like patterns and
 * records each conversion as a substring_t range. match_int, match_octal and match_hex then
 * convert a range to int. The copy helpers stop at the range end, and match_wildcard matches
 * shell-style patterns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nvme/parser.h"

namespace {

using namespace nvmetool;

// A substring_t is the range [from, to) and is not NUL-terminated, so it is copied by its two
// ends.
std::string Text(const substring_t& arg) { return std::string(arg.from, arg.to); }

// A row matches only if all of the text matches it. %s needs at least one character, %d also takes
// 0x-prefixed hex, and %3s takes at most three characters. The nullptr row ends the table, and its
// token -1 is returned when nothing matches.
TEST(ParserTest, TokensMatchTheWholeTextAndCaptureArguments) {
    enum { NQN = 1, CNTLID, PORT, PAIR, OCTAL, HEX, PERCENT, SHORT, FOUR, BADCONV, PLAIN, NONE = -1 };
    const struct match_token table[] = {
        {NQN, "nqn=%s"},      {CNTLID, "cntlid=%d"}, {PORT, "port=%u"},     {PAIR, "pair=%d,%x"},
        {OCTAL, "mode=%o"},   {HEX, "mask=%x"},      {PERCENT, "pct=%d%%"}, {SHORT, "id=%3s"},
        {FOUR, "f=%d%d%d%d"}, {BADCONV, "bad=%q"},   {PLAIN, "plain"},      {NONE, nullptr},
    };
    struct Case {
        const char* text;
        int token;
        std::vector<std::string> args;
    } cases[] = {
        {"nqn=abc", NQN, {"abc"}},
        {"nqn=", NONE, {}},  // %s never takes nothing
        {"cntlid=-1", CNTLID, {"-1"}},
        {"cntlid=0x1f", CNTLID, {"0x1f"}},
        {"cntlid=12z", NONE, {}},  // the rest after the number must match too
        {"cntlid=z", NONE, {}},
        {"port=010", PORT, {"010"}},
        {"pair=7,ff", PAIR, {"7", "ff"}},
        {"mode=755", OCTAL, {"755"}},
        {"mode=9", NONE, {}},
        {"mask=DEADbeef", HEX, {"DEADbeef"}},
        {"pct=50%", PERCENT, {"50"}},
        {"pct=50", NONE, {}},
        {"id=abc", SHORT, {"abc"}},
        {"id=abcd", NONE, {}},  // three taken, "d" left over
        {"id=ab", SHORT, {"ab"}},
        {"f=1", NONE, {}},  // a fourth conversion fails the row
        {"bad=1", NONE, {}},
        {"plain", PLAIN, {}},
        {"plainer", NONE, {}},
        {"plai", NONE, {}},
        {"", NONE, {}},
    };
    for (const auto& c : cases) {
        // The argument ranges start empty for each case, and are checked only for rows that
        // matched.
        substring_t args[MAX_OPT_ARGS] = {};
        EXPECT_EQ(match_token(c.text, table, args), c.token) << c.text;
        if (c.token == NONE) continue;
        for (std::size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(Text(args[i]), c.args[i]) << c.text << " " << i;
    }
}

// Failures return -34 for values outside int and -22 for text with no digits, and value stays 0.
// match_int takes its base from the prefix (0x10 → 16, 010 → 8) and stops at the first non-digit
// ("12abc" → 12).
TEST(ParserTest, NumbersConvertInTheirBaseWithinTheIntRange) {
    struct Case {
        const char* text;
        int (*convert)(const substring_t*, int*);
        int status;
        int value;
    } cases[] = {
        {"2147483647", match_int, 0, 2147483647},
        {"-2147483648", match_int, 0, -2147483647 - 1},
        {"2147483648", match_int, -34, 0},
        {"-2147483649", match_int, -34, 0},
        {"99999999999999999999", match_int, -34, 0},
        {"0x10", match_int, 0, 16},
        {"010", match_int, 0, 8},
        {"12abc", match_int, 0, 12},
        {"x", match_int, -22, 0},
        {"", match_int, -22, 0},
        {"17", match_octal, 0, 15},
        {"8", match_octal, -22, 0},
        {"ff", match_hex, 0, 255},
        {"80000000", match_hex, -34, 0},
        {"g", match_hex, -22, 0},
    };
    for (const auto& c : cases) {
        // The argument is not NUL-terminated where it ends: the digits after it must not count.
        const std::string text = std::string(c.text) + "9";
        // The range excludes the appended '9'. "2147483647" would overflow if that 9 were read.
        const substring_t arg = {text.c_str(), text.c_str() + text.size() - 1};
        int value = 0;
        EXPECT_EQ(c.convert(&arg, &value), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ParserTest, CopiesOfAnArgumentStopAtItsEnd) {
    const char* text = "nqn=abcdef,rest";
    const substring_t arg = {text + 4, text + 10};
    char small[4] = {'x', 'x', 'x', 'x'};
    // Like strlcpy, this returns the full argument length 6, copies at most size - 1 bytes and
    // adds a NUL. With size 0 it writes nothing.
    EXPECT_EQ(match_strlcpy(small, &arg, sizeof small), 6u);
    EXPECT_STREQ(small, "abc");
    char untouched = 'x';
    EXPECT_EQ(match_strlcpy(&untouched, &arg, 0), 6u);
    EXPECT_EQ(untouched, 'x');
    // The duplicate is NUL-terminated, allocated on the heap and released with free.
    char* copy = match_strdup(&arg);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abcdef");
    std::free(copy);
}

// '*' matches any run of characters, including none, and '?' matches exactly one. The pattern must
// cover the whole text: "nvme*" fails on "nvm".
TEST(ParserTest, WildcardsMatchTheWholeText) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"nvme*", "nvme0n1", true}, {"nvme*", "nvm", false}, {"*", "", true},          {"", "", true},
        {"", "a", false},           {"a?c", "abc", true},    {"a?c", "ac", false},     {"*n?", "nvme0n1", true},
        {"*a*b", "aaab", true},     {"*a*b", "aaac", false}, {"a*b*c", "abxbc", true}, {"**", "x", true},
        {"?", "", false},           {"*x", "xyx", true},     {"abc", "ab", false},
    };
    for (const auto& c : cases) EXPECT_EQ(match_wildcard(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

}  // namespace
