/*
 * Checks how HeaderList lays out columns, each a text with a width, into a header line, and how it
 * reads columns back by zero-based index.
 */
#include <gtest/gtest.h>

#include "utility/misc/HeaderList.h"

namespace {

HeaderList Make(std::initializer_list<std::pair<std::string, int>> columns) {
    HeaderList list;
    for (const auto& column : columns) list.AddHeader(column);
    return list;
}

// Each text is right-aligned in its width and followed by the separator; a text longer than its
// width is written whole, and a width of zero or below adds no padding.
TEST(HeaderListTest, HeaderLines) {
    const struct {
        HeaderList list;
        const char* separator;
        std::string line;
    } cases[] = {
        {Make({{"ID", 4}, {"Attribute", 12}}), " ", "  ID    Attribute "},
        {Make({}), " ", ""},
        {Make({{"Threshold", 4}, {"X", 2}}), " ", "Threshold  X "},  // too long: whole, shifts the rest
        {Make({{"neg", -3}, {"zero", 0}}), "|", "neg|zero|"},
        {Make({{"Time", 0}, {"Life(%)", 0}}), ";", "Time;Life(%);"},
        {Make({{"a", 3}}), "", "  a"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.list.ToString(c.separator), c.line);
}

// Duplicates are kept, and an index past the end gives width 0 and empty text.
TEST(HeaderListTest, ColumnsReadBack) {
    const HeaderList list = Make({{"ID", 4}, {"ID", 4}, {"Value", -1}});
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Text(1), "ID");
    EXPECT_EQ(list.Length(2), -1);
    EXPECT_EQ(list.Length(3), 0);
    EXPECT_EQ(list.Text(3), "");
    EXPECT_EQ(list.ToStdStringList(), (std::vector<std::string>{"ID", "ID", "Value"}));
    EXPECT_EQ(list.ToSizeList(), (std::vector<int>{4, 4, -1}));

    const HeaderList empty;
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(empty.Length(0), 0);
    EXPECT_EQ(empty.Text(0), "");
    EXPECT_TRUE(empty.ToStdStringList().empty());
    EXPECT_TRUE(empty.ToSizeList().empty());
}

}  // namespace
