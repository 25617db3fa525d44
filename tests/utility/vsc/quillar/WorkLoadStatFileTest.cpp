/*
 * Tests that BuildWorkLoadStatFile lays out a little-endian byte image (extra values, a table of
 * twelve limits, an item count, then 16-byte items) and that WriteWorkLoadStatFile replaces an
 * existing file and reports open and write failures separately.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ProcessRunner.h"
#include "utility/vsc/quillar/WorkLoadStatFile.h"

namespace {

TEST(WorkLoadStatFileTest, LayoutOfTheFile) {
    sWorkLoadLogTableInfo info{};
    info.extraValues[0] = 0x0807060504030201ULL;
    info.extraValues[3] = 4;
    std::list<sWorkLoadLogItem> items;
    for (uint32_t i = 0; i < 10; ++i) items.push_back({i + 1, 0x1000000000ULL + i, 0xABCD0000 + i});
    const std::vector<uint8_t> bytes = BuildWorkLoadStatFile(info, items);
    // A 136-byte header (32 bytes of extra values, a 4-byte limit count, twelve doubles, a 4-byte
    // item count) plus ten 16-byte items gives 296.
    ASSERT_EQ(bytes.size(), 296u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // extraValues[3] is the fourth 8-byte slot, so its low byte sits at offset 24.
    EXPECT_EQ(bytes[24], 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 36), (std::vector<uint8_t>{12, 0, 0, 0}));
    const double limits[] = {1, 1.5, 2, 2.5, 3, 3.5, 4, 8, 16, 32, 64, 128};
    for (int i = 0; i < 12; ++i) {
        double value = 0;
        // memcpy reads each double safely at the unaligned offsets 36, 44, through 124.
        std::memcpy(&value, bytes.data() + 36 + 8 * i, 8);
        EXPECT_EQ(value, limits[i]);
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 132, bytes.begin() + 136), (std::vector<uint8_t>{10, 0, 0, 0}));
    // The tenth item: kind, value64, value32, packed.
    const std::vector<uint8_t> last = {10, 0, 0, 0, 9, 0, 0, 0, 0x10, 0, 0, 0, 9, 0, 0xCD, 0xAB};
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 16, bytes.end()), last);
    EXPECT_EQ(BuildWorkLoadStatFile(info, {}).size(), 136u);
}

TEST(WorkLoadStatFileTest, WriteReplacesTheFileAndReportsFailures) {
    twtest::TempDir dir;
    const std::string path = dir.file("WS_Debug_X.bin");
    twtest::WriteFile(path, std::string(1000, 'x'));
    sWorkLoadLogTableInfo info{};
    EXPECT_EQ(WriteWorkLoadStatFile(path, info, {{1, 2, 3}}), eWorkLoadFileResult::Written);
    // The 1000-byte file is truncated to 136 header bytes plus one 16-byte item.
    EXPECT_EQ(twtest::ReadFile(path).size(), 152u);
    EXPECT_EQ(WriteWorkLoadStatFile(dir.file("missing/WS.bin"), info, {}), eWorkLoadFileResult::OpenFailed);
    // A device that takes no data: the write or the close fails.
    EXPECT_EQ(WriteWorkLoadStatFile("/dev/full", info, {}), eWorkLoadFileResult::WriteFailed);
}

}  // namespace
