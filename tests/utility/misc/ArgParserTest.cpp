/*
 * Tests ArgParser, which groups argv words into keys (words starting with '-') and the values that
 * follow each key up to the next key. Parse builds an argv from strings and starts parsing at the
 * given index. toString prints every input word, then the keys in sorted order with their values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestArgv.h"
#include "utility/misc/ArgParser.h"

namespace {

using twtest::Argv;

ArgParser Parse(std::vector<std::string> words, int start) {
    Argv args(std::move(words));
    ArgParser parser;
    parser.setArg(args.argc(), args.argv(), start);
    return parser;
}

TEST(ArgParserTest, KeysTakeTheValuesUpToTheNextKey) {
    ArgParser parser = Parse({"prog", "-d", "/dev/sda"}, 1);
    // Index 0 is skipped by start 1 but is still listed after "Input:".
    EXPECT_EQ(parser.toString(), "Input: prog -d /dev/sda \nKey: -d\nVal: /dev/sda \n");
    std::string one = "x", two = "y";
    EXPECT_TRUE(parser.readString("-d", one));
    EXPECT_EQ(one, "/dev/sda");
    one = "x";
    // readString needs exactly as many values as outputs; on a mismatch no output is touched.
    EXPECT_FALSE(parser.readString("-d", one, two));
    EXPECT_EQ(one, "x");
    EXPECT_EQ(two, "y");
}

TEST(ArgParserTest, FirstOccurrenceWinsAndStrayWordsAreDropped) {
    // "x" comes before any key and is dropped, while "-5" counts as a key and takes the empty word
    // as its value. The second "-a" is ignored because the first occurrence wins. Keys sort by
    // byte value, so "--long" comes before "-5" and "-a".
    ArgParser parser = Parse({"x", "-a", "1", "-b", "-a", "2", "-5", "", "--long", "p", "q", "r"}, 0);
    EXPECT_EQ(parser.toString(),
              "Input: x -a 1 -b -a 2 -5  --long p q r \n"
              "Key: --long\nVal: p q r \n"
              "Key: -5\nVal:  \n"
              "Key: -a\nVal: 1 \n"
              "Key: -b\nVal: \n");
    std::vector<std::string> values = {"kept"};
    // searchKey appends the key's values to the vector and returns true even when the key has
    // none.
    EXPECT_TRUE(parser.searchKey("-b", values));
    EXPECT_EQ(values, std::vector<std::string>{"kept"});
    EXPECT_TRUE(parser.searchKey("-a", values));
    EXPECT_EQ(values, (std::vector<std::string>{"kept", "1"}));
    EXPECT_FALSE(parser.searchKey("-c", values));
    EXPECT_EQ(values.size(), 2u);
    int n = 7;
    // readInt fails for a key that has no value.
    EXPECT_FALSE(parser.readInt("-b", n));
    EXPECT_EQ(n, 7);
}

TEST(ArgParserTest, TypedReadersNeedTheExactValueCount) {
    // "-9" is read as a key, so "-two" holds only "abc".
    ArgParser parser = Parse({"-one", "12abc", "-two", "abc", "-9", "-three", "1", " 2", "+3"}, 0);
    int a = 0, b = 0, c = 0;
    // Numbers are read by leading-digit conversion: "12abc" gives 12, "abc" gives 0, " 2" gives 2
    // and "+3" gives 3. readString keeps " 2" exactly as written.
    EXPECT_TRUE(parser.readInt("-one", a));
    EXPECT_EQ(a, 12);
    EXPECT_TRUE(parser.readInt("-two", a));  // the value is no number: 0, still true
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(parser.readInt("-three", a, b));
    EXPECT_TRUE(parser.readInt("-three", a, b, c));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    std::string s1, s2, s3;
    EXPECT_TRUE(parser.readString("-three", s1, s2, s3));
    EXPECT_EQ(s2, " 2");
    EXPECT_FALSE(parser.readString("-one", s1, s2));
    EXPECT_FALSE(parser.readInt("-missing", a));
}

TEST(ArgParserTest, RepeatedSetArgKeepsEarlierKeys) {
    Argv first({"-a", "1"});
    Argv second({"-b", "2", "-a", "9"});
    ArgParser parser;
    EXPECT_EQ(parser.toString(), "Input: \n");
    parser.setArg(first.argc(), first.argv(), 0);
    // After reset and a second setArg, Input shows only the second argv. Yet "-a" keeps the 1 from
    // the first call, because an existing key is not replaced by the later "-a 9".
    parser.reset();
    parser.setArg(second.argc(), second.argv(), 0);
    EXPECT_EQ(parser.toString(), "Input: -b 2 -a 9 \nKey: -a\nVal: 1 \nKey: -b\nVal: 2 \n");
    parser.setArg(second.argc(), second.argv(), 4);  // nothing left to parse
    EXPECT_EQ(parser.toString(), "Input: -b 2 -a 9 \nKey: -a\nVal: 1 \nKey: -b\nVal: 2 \n");
}

}  // namespace
