/*
 * Checks BuildIdentifylevel2, which writes one entry per bit of a run, giving the bit's state and
 * both of its table texts. Also checks the IdentifyText helpers that format hex values, scalar
 * lines, object heads and item lines of the indented key-value text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IdentifyText.h"

namespace {

// A table whose texts name their entry, 32 bits wide.
std::vector<std::string> NumberedTable() {
    // Bit n owns entries 2n and 2n + 1, named "zero" and "one" followed by n, so the output shows
    // which entries a bit reads.
    std::vector<std::string> table;
    for (unsigned bit = 0; bit < 32; ++bit) {
        table.push_back("zero" + std::to_string(bit));
        table.push_back("one" + std::to_string(bit));
    }
    return table;
}

// Indent in front of a bit's second text on its continuation line.
const std::string kIndent(21, ' ');

TEST(IdentifyTextTest, BitRunWritesTwoLinesPerBitAndClosesTheObject) {
    const std::vector<std::string> table = NumberedTable();
    // 0x2 over bits 1 and 2: bit 1 is set ("1b") and bit 2 clear ("0b"). Both texts print either
    // way, the last entry has no comma, and true adds the closing line.
    EXPECT_EQ(BuildIdentifylevel2(0x2, 1, 2, table.data(), true), "        \"bit 1\":\"1b  zero1\n" + kIndent +
                                                                      "one1\",\n" + "        \"bit 2\":\"0b  zero2\n" +
                                                                      kIndent + "one2\"\n" + "    },\n");
    EXPECT_EQ(BuildIdentifylevel2(0x0, 3, 1, table.data(), false),
              "        \"bit 3\":\"0b  zero3\n" + kIndent + "one3\",\n");
}

// Runs above bit 15 number their entries from the first bit and read the table
// by absolute bit number, up to bit 31.
TEST(IdentifyTextTest, BitRunAddressesTheTableByAbsoluteBitNumber) {
    const std::vector<std::string> table = NumberedTable();
    // 0x00020000 has bit 17 set, and its texts come from entries 34 and 35.
    EXPECT_EQ(BuildIdentifylevel2(0x00020000, 17, 1, table.data(), false),
              "        \"bit 17\":\"1b  zero17\n" + kIndent + "one17\",\n");
    EXPECT_EQ(BuildIdentifylevel2(0x80000000u, 31, 1, table.data(), true),
              "        \"bit 31\":\"1b  zero31\n" + kIndent + "one31\"\n    },\n");
}

TEST(IdentifyTextTest, EmptyRunWritesOnlyTheClosingLine) {
    const std::vector<std::string> table = NumberedTable();
    // A count of zero writes no entries, only the closing line when asked for.
    EXPECT_EQ(BuildIdentifylevel2(0xFFFF, 4, 0, table.data(), true), "    },\n");
    EXPECT_EQ(BuildIdentifylevel2(0xFFFF, 4, 0, table.data(), false), "");
}

TEST(IdentifyTextTest, LineForms) {
    const unsigned char word[] = {0x86, 0x80};
    // HexValue writes the bytes last first, so {0x86, 0x80} gives "8086h"; a length of 0 leaves
    // only the "h".
    EXPECT_EQ(IdentifyText::HexValue(word, 2), "8086h");
    EXPECT_EQ(IdentifyText::HexValue(word, 0), "h");
    // ScalarLine ends with a comma unless its third argument is false.
    EXPECT_EQ(IdentifyText::ScalarLine("Key", "v"), "    \"Key\":\"v\",\n");
    EXPECT_EQ(IdentifyText::ScalarLine("Key", "v", false), "    \"Key\":\"v\"\n");
    EXPECT_EQ(IdentifyText::ObjectHead("Obj", "00h"), "    \"Obj\":{\n        \"Value\":\"00h\",\n");
    EXPECT_EQ(IdentifyText::ItemLine("Size", "6", false), "        \"Size\":\"6\"\n");
}

}  // namespace
