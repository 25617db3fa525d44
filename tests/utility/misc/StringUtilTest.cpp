/*
 * Checks the StringUtil helpers against tables of inputs and expected outputs: trimming, splitting
 * on a character or a string, joining part of a list, case and punctuation rewriting, number and
 * affix tests, counters, number formatting and the shared separator data. Most tests loop over an
 * array of case structs, so a new case is one more row, and the streamed text names the failing
 * input. Lists that receive split pieces start out holding "stale", so each expectation also
 * proves that the call replaces the list rather than appending to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/misc/StringUtil.h"

namespace {

using List = std::vector<std::string>;

// One input with its expected result after RightTrim, LeftTrim and Trim. The whitespace set is
// space, tab, newline, vertical tab, form feed and carriage return, which is why the \v\f row
// trims.
struct TrimCase {
    std::string text, right, left, both;
};

TEST(StringUtilTest, TrimsExactlyTheSixWhitespaceCharacters) {
    const TrimCase cases[] = {
        {"  a b \t\r\n", "  a b", "a b \t\r\n", "a b"},
        {"\t \n", "", "", ""},
        {"", "", "", ""},
        {"\v\fx\v\f", "\v\fx", "x\v\f", "x"},
        // A0h and the other high bytes are never whitespace, nor are other control bytes.
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
        {"\x85 x \x85", "\x85 x \x85", "\x85 x \x85", "\x85 x \x85"},
        {std::string("\0x\0", 3), std::string("\0x\0", 3), std::string("\0x\0", 3), std::string("\0x\0", 3)},
        {"\x1Cx\x1F", "\x1Cx\x1F", "\x1Cx\x1F", "\x1Cx\x1F"},
    };
    // Each function gets its own copy because all three trim in place.
    for (const auto& c : cases) {
        std::string right = c.text, left = c.text, both = c.text;
        // RightTrim must hand back a reference to the string it was given, not a new string, and
        // comparing addresses checks that.
        EXPECT_EQ(&StringUtil::RightTrim(right), &right);
        EXPECT_EQ(right, c.right) << c.text;
        EXPECT_EQ(StringUtil::LeftTrim(left), c.left) << c.text;
        EXPECT_EQ(StringUtil::Trim(both), c.both) << c.text;
    }
}

// The list overload trims every element in place, keeps an element that becomes empty, and accepts
// an empty list.
TEST(StringUtilTest, TrimsEveryElementOfAList) {
    List items = {" a ", "\tb", "c\n", ""};
    StringUtil::Trim(items);
    EXPECT_EQ(items, (List{"a", "b", "c", ""}));
    List none;
    StringUtil::Trim(none);
    EXPECT_TRUE(none.empty());
}

// split is the expected Split result and hardSplit the expected HardSplit result for the same text
// and separator.
struct SplitCase {
    std::string text;
    char separator;
    List split, hardSplit;
};

// The cases show two rules. Split keeps every empty piece except the one after a final separator,
// so "," gives one empty piece and "" gives none. HardSplit drops pieces that are empty as cut,
// then trims the rest, so the " " between two ';' becomes a kept empty string.
TEST(StringUtilTest, CharacterSplits) {
    const SplitCase cases[] = {
        {",a,,b,", ',', {"", "a", "", "b"}, {"a", "b"}},
        {"", ',', {}, {}},
        {",", ',', {""}, {}},
        {" a ; ;b;;", ';', {" a ", " ", "b", ""}, {"a", "", "b"}},
        {"KEY = VALUE", '=', {"KEY ", " VALUE"}, {"KEY", "VALUE"}},
        {"KEY=", '=', {"KEY"}, {"KEY"}},
        {"=VALUE", '=', {"", "VALUE"}, {"VALUE"}},
        {"no separator", ';', {"no separator"}, {"no separator"}},
    };
    for (const auto& c : cases) {
        // The stale entry makes a call that appended instead of replacing fail the comparison.
        List pieces = {"stale"};
        StringUtil::Split(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.split) << c.text;
        pieces = {"stale"};
        StringUtil::HardSplit(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.hardSplit) << c.text;
    }
}

// Unlike the character form, the string-separator HardSplit neither trims nor drops. "" yields one
// empty piece, and each leading, trailing or adjacent separator leaves an empty piece. "----"
// counts as two "--" separators with an empty piece between them.
TEST(StringUtilTest, StringSeparatorSplitKeepsEveryPiece) {
    const struct {
        std::string text, separator;
        List pieces;
    } cases[] = {
        {"", "/", {""}},
        {"/a/", "/", {"", "a", ""}},
        {"a//b", "/", {"a", "", "b"}},
        {"a--b----c", "--", {"a", "b", "", "c"}},
        {" a / b ", "/", {" a ", " b "}},
        {"abc", "abcd", {"abc"}},
        // An empty separator must end: the text comes back whole.
        {"abc", "", {"abc"}},
        {"", "", {""}},
    };
    for (const auto& c : cases) {
        List pieces = {"stale"};
        StringUtil::HardSplit(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text << " at " << c.separator;
    }
}

// Concat(list, separator, start, count) joins count items from start. Count 0 means to the end, a
// count past the end stops at the last item, and a start at or past the size gives an empty
// string.
TEST(StringUtilTest, ConcatJoinsARange) {
    const List abc = {"a", "b", "c"};
    EXPECT_EQ(StringUtil::Concat(abc, ", "), "a, b, c");
    EXPECT_EQ(StringUtil::Concat(abc, ", ", 1, 0), "b, c");
    EXPECT_EQ(StringUtil::Concat(abc, ", ", 1, 1), "b");
    EXPECT_EQ(StringUtil::Concat(abc, ", ", 1, 10), "b, c");
    EXPECT_EQ(StringUtil::Concat(abc, ", ", 3, 0), "");
    EXPECT_EQ(StringUtil::Concat(abc, ", ", 7, 1), "");
    // start + count wraps in 32 bits: the end is then below the start.
    EXPECT_EQ(StringUtil::Concat(abc, ", ", 1, 0xFFFFFFFFu), "");
    EXPECT_EQ(StringUtil::Concat(List{}, ", "), "");
}

// Each row gives one text and its five rewrites. NormalizePuncs turns [ ] { } into ( ) and turns _
// and : into -. ToSimpleForm00 keeps only lowercased letters, yet a digits-only text such as
// "2024" comes back whole. ToCapitalString normalizes, capitalizes each blank-separated word and
// lowers the rest, and drops runs of blanks, so "HELLO_WORLD  [beta]" becomes "Hello-world
// (beta)".
TEST(StringUtilTest, CaseAndPunctuationForms) {
    const struct {
        std::string text, upper, lower, normalized, simple, capital;
    } cases[] = {
        {"[a]{b}_c:d", "[A]{B}_C:D", "[a]{b}_c:d", "(a)(b)-c-d", "abcd", "(a)(b)-c-d"},
        {"HELLO_WORLD  [beta]: x", "HELLO_WORLD  [BETA]: X", "hello_world  [beta]: x", "HELLO-WORLD  (beta)- x",
         "helloworldbetax", "Hello-world (beta)- X"},
        {"Drive #2: OK", "DRIVE #2: OK", "drive #2: ok", "Drive #2- OK", "driveok", "Drive #2- Ok"},
        {"2024", "2024", "2024", "2024", "2024", "2024"},
        {"", "", "", "", "", ""},
        // Only ASCII letters change case.
        {"\xC4x\xE4", "\xC4X\xE4", "\xC4x\xE4", "\xC4x\xE4", "x", "\xC4x\xE4"},
        // A tab-only word leaves an empty word: two blanks in a row.
        {"a \t b", "A \t B", "a \t b", "a \t b", "ab", "A  B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtil::ToUppercase(c.text), c.upper) << c.text;
        EXPECT_EQ(StringUtil::ToLowercase(c.text), c.lower) << c.text;
        EXPECT_EQ(StringUtil::NormalizePuncs(c.text), c.normalized) << c.text;
        EXPECT_EQ(StringUtil::ToSimpleForm00(c.text), c.simple) << c.text;
        EXPECT_EQ(StringUtil::ToCapitalString(c.text), c.capital) << c.text;
    }
}

// Every character of the second argument is removed wherever it occurs, and an empty set leaves
// the text untouched.
TEST(StringUtilTest, RemoveCharsRemovesEachListedCharacter) {
    std::string text = "a-b_c-d";
    StringUtil::RemoveChars(text, "-_");
    EXPECT_EQ(text, "abcd");
    text = "a-b";
    StringUtil::RemoveChars(text, "");
    EXPECT_EQ(text, "a-b");
}

// IsDecimal wants one or more digits with no sign or blank, and leading zeros are allowed.
// IsHexNumber wants 0x or 0X followed by at least one hex digit. A NUL byte ends the text these
// checks look at, so "01\0" "2" counts as binary and "0x1\0zz" as hex.
TEST(StringUtilTest, NumberTests) {
    const struct {
        std::string text;
        bool decimal, binary, hex;
    } cases[] = {
        {"", false, true, false},
        {"+1", false, false, false},
        {" 1", false, false, false},
        {"007", true, false, false},
        {"0102", true, false, false},
        {"0110", true, true, false},
        {"0x", false, false, false},
        {"1x2", false, false, false},
        {"0XaF", false, false, true},
        {"0x1g", false, false, false},
        {"0x12", false, false, true},
        {"\xB0", false, false, false},
        {std::string("01\0"
                     "2",
                     4),
         false, true, false},
        {std::string("0x1\0zz", 6), false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtil::IsDecimal(c.text), c.decimal) << c.text;
        EXPECT_EQ(StringUtil::IsBinNumber(c.text), c.binary) << c.text;
        EXPECT_EQ(StringUtil::IsHexNumber(c.text), c.hex) << c.text;
    }
}

// The bool argument says whether whitespace before the prefix or after the suffix is skipped. A0h
// is not skipped, a suffix followed by more text does not match, and an empty affix matches any
// text.
TEST(StringUtilTest, PrefixAndSuffixTests) {
    const struct {
        std::string text, affix;
        bool startStrict, startSpace, endStrict, endSpace;
    } cases[] = {
        {"/dev/nvme0", "/dev/nvme", true, true, false, false},
        {"  /dev/nvme0", "/dev/nvme", false, true, false, false},
        {"x/dev/nvme0", "/dev/nvme", false, false, false, false},
        {"\xA0/dev/nvme0", "/dev/nvme", false, false, false, false},
        {"name.txt  ", ".txt", false, false, false, true},
        {"a.txt.bak", ".txt", false, false, false, false},
        {"name.txt", ".txt", false, false, true, true},
        {"abc", "", true, true, true, true},
        {"", "x", false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtil::StartWith(c.text, c.affix, false), c.startStrict) << c.text;
        EXPECT_EQ(StringUtil::StartWith(c.text, c.affix, true), c.startSpace) << c.text;
        EXPECT_EQ(StringUtil::EndWith(c.text, c.affix, false), c.endStrict) << c.text;
        EXPECT_EQ(StringUtil::EndWith(c.text, c.affix, true), c.endSpace) << c.text;
    }
}

// These test the first or last character against the set, skipping whitespace when the flag is
// true. An empty text or a leading NUL byte matches nothing, and A0h after ';' is not skipped.
TEST(StringUtilTest, CharsetTests) {
    EXPECT_TRUE(StringUtil::StartWithCharset("  #x", "#;", true));
    EXPECT_FALSE(StringUtil::StartWithCharset("  #x", "#;", false));
    EXPECT_FALSE(StringUtil::StartWithCharset("", "#", false));
    EXPECT_FALSE(StringUtil::StartWithCharset(" \t", " ", true));
    EXPECT_FALSE(StringUtil::StartWithCharset(std::string("\0#", 2), "#", false));
    EXPECT_TRUE(StringUtil::EndWithCharset("abc;  ", ";", true));
    EXPECT_FALSE(StringUtil::EndWithCharset("abc;  ", ";", false));
    EXPECT_TRUE(StringUtil::EndWithCharset("   ", " ", true));
    EXPECT_FALSE(StringUtil::EndWithCharset("", " ", true));
    EXPECT_FALSE(StringUtil::EndWithCharset(";\xA0", ";", true));
}

// GetDigitCount counts 0-9, and GetCharCount counts only ASCII letters: "a1B2_" has 2, and the
// high bytes C4h and E4h count as none.
TEST(StringUtilTest, Counters) {
    EXPECT_EQ(StringUtil::GetDigitCount("a1b22"), 3u);
    EXPECT_EQ(StringUtil::GetCharCount("a1B2_"), 2u);
    EXPECT_EQ(StringUtil::GetCharCount("\xC4\xE4"), 0u);
}

// ToHexString(width, value) writes lowercase hex zero-padded to at least width digits and never
// cuts, so width 2 for 4660 still gives "1234". ToDecString zero-pads integers but space-pads
// doubles. Doubles keep six significant digits and switch to exponent form for 1234567 and for
// 0.00001.
TEST(StringUtilTest, NumberTexts) {
    EXPECT_EQ(StringUtil::ToHexString(4, 255), "00ff");
    EXPECT_EQ(StringUtil::ToHexString(2, 4660), "1234");
    EXPECT_EQ(StringUtil::ToHexString(0, 0), "0");
    EXPECT_EQ(StringUtil::ToHexString(0, 0xFFFFFFFFu), "ffffffff");
    EXPECT_EQ(StringUtil::ToDecString(5, 42u), "00042");
    EXPECT_EQ(StringUtil::ToDecString(0, 4294967295u), "4294967295");
    EXPECT_EQ(StringUtil::ToDecString(6, 2.5), "   2.5");
    EXPECT_EQ(StringUtil::ToDecString(0, 1234567.0), "1.23457e+06");
    EXPECT_EQ(StringUtil::ToDecString(0, 100.0), "100");
    EXPECT_EQ(StringUtil::ToDecString(0, 0.0001), "0.0001");
    EXPECT_EQ(StringUtil::ToDecString(0, 0.00001), "1e-05");
}

// s_Data must be usable before any init call. SystemInit_StringUtil refills separators with slash
// and backslash after they are cleared.
TEST(StringUtilTest, SeparatorDataIsReadyFromTheStart) {
    EXPECT_TRUE(StringUtil::s_Data.ready);
    EXPECT_EQ(StringUtil::s_Data.separators, "/\\");
    StringUtil::s_Data.separators.clear();
    SystemInit_StringUtil();
    EXPECT_EQ(StringUtil::s_Data.separators, "/\\");
}

}  // namespace
