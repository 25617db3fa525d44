/*
 * Tests HexFormatter dumps, which show per line an address, the byte values in groups, and a text
 * column. By default a line holds 32 bytes in four groups of 8 and is 143 characters: 10 for the
 * address, 1 space, 96 for the bytes, 4 for the group gaps and trailing gap, then 32 of text
 * starting at offset 111. Short last lines are padded to full width.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "utility/misc/HexFormatter.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<unsigned char> Counting(unsigned int length) {
    std::vector<unsigned char> bytes(length);
    for (unsigned int i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

// Splits a dump at line breaks and expects the last line to end with one.
std::vector<std::string> Lines(const std::string& dump) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (auto end = dump.find('\n'); end != std::string::npos; end = dump.find('\n', start)) {
        lines.push_back(dump.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, dump.size()) << "the last line ends with a line break";
    return lines;
}

// The 8-byte second line fills its hex part with 77 spaces to reach offset 111, and its text with
// 24 spaces.
TEST(HexFormatterTest, DefaultLayoutFullAndShortLine) {
    const auto data = Bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    const auto lines = Lines(HexFormatter::ToHexString(data.data(), static_cast<unsigned int>(data.size())));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "[00000000] 41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  51 52 53 54 55 56 57 58  "
              "59 5A 61 62 63 64 65 66  ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
    EXPECT_EQ(lines[1],
              "[00000020] 67 68 69 6A 6B 6C 6D 6E" + std::string(77, ' ') + "ghijklmn" + std::string(24, ' '));
    EXPECT_EQ(lines[0].size(), 143u);
    EXPECT_EQ(lines[1].size(), 143u);
}

// The address is the offset of the line's first byte in hex, so 512 bytes end on 0x1E0 = 480.
TEST(HexFormatterTest, LineCountsAndOffsets) {
    const struct {
        unsigned int length;
        std::size_t lines;
        std::string lastStart;
    } cases[] = {
        {1, 1, "[00000000] 00"},
        {32, 1, "[00000000] 00 01"},
        {33, 2, "[00000020] 20" + std::string(98, ' ') + " "},
        {512, 16, "[000001E0] E0 E1"},
        {4096, 128, "[00000FE0] E0 E1"},
    };
    for (const auto& c : cases) {
        const auto data = Counting(c.length);
        const auto lines = Lines(HexFormatter::ToHexString(data.data(), c.length));
        ASSERT_EQ(lines.size(), c.lines) << c.length;
        for (const auto& line : lines) EXPECT_EQ(line.size(), 143u) << c.length;
        EXPECT_EQ(lines.back().substr(0, c.lastStart.size()), c.lastStart) << c.length;
    }
}

// 11 characters of address, 2 hex digits and 98 spaces reach the text column at 111.
TEST(HexFormatterTest, OneByteLineIsPaddedToFullWidth) {
    const unsigned char a = 0x41;
    EXPECT_EQ(HexFormatter::ToHexString(&a, 1),
              "[00000000] 41" + std::string(98, ' ') + "A" + std::string(31, ' ') + "\n");
}

// Bytes 0x20 through 0x7F, 0x7F included, print as themselves; all others print as '.'.
TEST(HexFormatterTest, TextColumnShowsOnly20To7F) {
    const unsigned char data[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x41};
    const std::string dump = HexFormatter::ToHexString(data, sizeof data);
    const std::string text = dump.substr(111, 8);
    EXPECT_EQ(text, std::string(".. ~\x7F..A"));
}

TEST(HexFormatterTest, EmptyInputGivesEmptyText) {
    EXPECT_EQ(HexFormatter::ToHexString(nullptr, 0), "");
    EXPECT_EQ(HexFormatter::BuffToHexString(nullptr, 0, false), "");
    EXPECT_EQ(HexFormatter().toString(nullptr, 0), "");
}

// Each byte takes 8 binary digits and a space, so 32 bytes plus 3 group gaps fill 291 characters
// and a line is 335.
TEST(HexFormatterTest, BinaryMode) {
    HexFormatter formatter;
    formatter.setMode(HexFormatter::VALUE_MODE_BINARY);
    const unsigned char ff = 0xFF;
    const auto lines = Lines(formatter.toString(&ff, 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 10u + 1 + 291 + 1 + 32);
    EXPECT_EQ(lines[0].substr(0, 20), "[00000000] 11111111 ");
    EXPECT_EQ(lines[0].substr(20, 9), std::string(9, ' '));
    // Any value other than hex selects binary digits.
    formatter.setMode(static_cast<HexFormatter::eValueMode>(7));
    EXPECT_EQ(formatter.toString(&ff, 1).substr(11, 9), "11111111 ");
}

// Groups of 4, two a line, give 8-byte lines. The setState cases show that the third flag keeps
// the address, and that with the first flag off the hex column is gone.
TEST(HexFormatterTest, OtherLayouts) {
    const auto data = Counting(16);
    HexFormatter formatter;
    formatter.setSize(4, 2, 0);
    EXPECT_EQ(formatter.toString(data.data(), 16),
              "[00000000] 00 01 02 03  04 05 06 07  ........\n"
              "[00000008] 08 09 0A 0B  0C 0D 0E 0F  ........\n");

    const unsigned char ab[] = {0x41, 0x42};
    HexFormatter noAddress;
    noAddress.setState(true, true, false);
    const std::string line = noAddress.toString(ab, 2);
    EXPECT_EQ(line.substr(0, 7), " 41 42 ");
    EXPECT_EQ(line.substr(line.size() - 33), "AB" + std::string(30, ' ') + "\n");

    HexFormatter nothing;
    nothing.setState(false, false, false);
    EXPECT_EQ(nothing.toString(ab, 2), "\n");
    EXPECT_EQ(nothing.toString(data.data(), 16), "\n");

    HexFormatter textOnly;
    textOnly.setState(false, true, true);
    EXPECT_EQ(textOnly.toString(ab, 2), "[00000000] AB" + std::string(30, ' ') + "\n");
}

// Each line still ends with the group gap, trailing gap and one text character.
TEST(HexFormatterTest, ZeroSizesStillEnd) {
    const auto data = Counting(3);
    HexFormatter formatter;
    formatter.setSize(0, 0, 0);
    // A zero size is taken as 1: one byte a line.
    EXPECT_EQ(formatter.toString(data.data(), 3), "[00000000] 00  .\n[00000001] 01  .\n[00000002] 02  .\n");
}

// The second argument reverses the byte order; output is uppercase with no separators, two digits
// a byte.
TEST(HexFormatterTest, HexStringInBothOrders) {
    const unsigned char word[] = {0x01, 0x2A};
    EXPECT_EQ(HexFormatter::BuffToHexString(word, 2, false), "012A");
    EXPECT_EQ(HexFormatter::BuffToHexString(word, 2, true), "2A01");
    const auto page = Counting(4096);
    const std::string hex = HexFormatter::BuffToHexString(page.data(), 4096, false);
    EXPECT_EQ(hex.size(), 8192u);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    EXPECT_EQ(hex.substr(8190), "FF");
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// A zero-length save still replaces old content, and a save into a missing directory fails
// silently.
TEST(HexFormatterTest, SaveWritesExactlyTheDump) {
    twtest::TempDir dir;
    const auto data = Counting(40);
    HexFormatter::SaveHexString(dir.file("d.txt"), data.data(), 40);
    EXPECT_EQ(twtest::ReadFile(dir.file("d.txt")), HexFormatter::ToHexString(data.data(), 40));
    twtest::WriteFile(dir.file("e.txt"), "old content");
    HexFormatter().saveString(dir.file("e.txt"), data.data(), 0);
    EXPECT_EQ(twtest::ReadFile(dir.file("e.txt")), "");
    HexFormatter::SaveHexString(dir.file("no/such.txt"), data.data(), 40);  // nothing to report
}

}  // namespace
