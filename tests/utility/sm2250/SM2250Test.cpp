/*
 * Checks the SM2250 helpers that need no drive: the builders of the 512-byte command sector with
 * its channel and option bytes, and the decoding of a flash ID answer into an sFlashIdInfo
 * geometry. It also checks the split of a page index into page, CE, channel and plane under that
 * geometry, the checksum, serial number and signature of an info block, and the text forms of
 * addresses and page dumps. Expected values are written out byte by byte, so each case also
 * records the layout the code must keep.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "utility/sm2250/SM2250.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Info = SM2250::sFlashIdInfo;

// A 512-byte sector that is zero but for the listed bytes.
Bytes Sector(const std::map<int, unsigned char>& bytes) {
    // Every byte that is not listed is zero, which lets the builder tests prove that the whole
    // sector is cleared first.
    Bytes sector(512, 0);
    for (const auto& [offset, value] : bytes) sector[offset] = value;
    return sector;
}

// Sets bytes 256 to 267 to E4h, as the expected sector of a write command built with its last
// argument true contains them.
std::map<int, unsigned char> WithFill(std::map<int, unsigned char> bytes) {
    for (int i = 256; i < 268; ++i) bytes[i] = 0xE4;
    return bytes;
}

// Each builder must overwrite the full sector, put its leading bytes, parameters and sector count
// in place, and return false for a null buffer.
TEST(SM2250CommandSectorTest, EachBuilderClearsTheSectorAndFillsItsCommand) {
    struct Case {
        const char* name;
        std::function<bool(unsigned char*)> build;
        Bytes expected;
    };
    const Case cases[] = {
        {"reset processor", [](unsigned char* b) { return SM2250::FillResetCpuCommand(b); },
         Sector({{0, 0xF0}, {1, 0x2C}, {11, 0x01}})},
        {"strong-page table", [](unsigned char* b) { return SM2250::FillReadStrongPageCommand(b, 7); },
         Sector({{0, 0xF0}, {1, 0x1B}, {11, 0x07}})},
        {"flash ID", [](unsigned char* b) { return SM2250::FillReadFlashIdCommand(b, 2); },
         Sector({{0, 0xF0}, {1, 0x20}, {11, 0x02}})},
        {"erase block", [](unsigned char* b) { return SM2250::FillEraseBlockCommand(b, 0x12, 0x34); },
         Sector({{0, 0xF0}, {1, 0x0C}, {2, 0x12}, {3, 0x34}, {11, 0x01}})},
        {"read flash page",
         [](unsigned char* b) { return SM2250::FillReadFlashPageCommand(b, 1, 2, 3, 0x93, 0x1D, 17); },
         Sector({{0, 0xF0}, {1, 0x0A}, {2, 1}, {3, 2}, {4, 3}, {8, 0x93}, {10, 0x1D}, {11, 17}})},
        {"write flash page",
         [](unsigned char* b) { return SM2250::FillWriteFlashPageCommand(b, 1, 2, 3, 0x90, 0x1D, 16, false); },
         Sector({{0, 0xF1}, {1, 0x0B}, {2, 1}, {3, 2}, {4, 3}, {8, 0x90}, {10, 0x1D}, {11, 16}})},
        {"write flash page, filled",
         [](unsigned char* b) { return SM2250::FillWriteFlashPageCommand(b, 0, 0xFF, 0, 0, 0, 1, true); },
         Sector(WithFill({{0, 0xF1}, {1, 0x0B}, {3, 0xFF}, {11, 1}}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from CCh means any byte a builder forgot to clear shows up in the comparison.
        Bytes sector(512, 0xCC);
        ASSERT_TRUE(c.build(sector.data()));
        EXPECT_EQ(sector, c.expected);
        EXPECT_FALSE(c.build(nullptr));
    }
}

// The channel byte packs the channel into bits 0-2 and the CE into bits 3-5, so FillChannel(5, 3)
// = 5 | 3 << 3 = 1Dh, and 8 masks to 0. The option bytes keep bit 0 of each argument. The read
// option places them at bits 0, 1, 4 and 7, and FillWriteOption(2, 3) gives 10h because only 3 is
// odd, so its second argument maps to bit 4 and its first to bit 7.
TEST(SM2250CommandSectorTest, ChannelAndOptionBytes) {
    EXPECT_EQ(SM2250::FillChannel(5, 3), 0x1D);
    EXPECT_EQ(SM2250::FillChannel(0xFF, 0xFF), 0x3F);  // bits 6-7 stay clear
    EXPECT_EQ(SM2250::FillChannel(8, 8), 0x00);
    EXPECT_EQ(SM2250::FillReadOption(1, 1, 1, 1), 0x93);
    EXPECT_EQ(SM2250::FillReadOption(0xFE, 0xFE, 0xFE, 0xFE), 0x00);  // only bit 0 of each counts
    EXPECT_EQ(SM2250::FillReadOption(3, 0, 0, 5), 0x81);
    EXPECT_EQ(SM2250::FillReadOption(0, 1, 1, 0), 0x12);
    EXPECT_EQ(SM2250::FillWriteOption(1, 1), 0x90);
    EXPECT_EQ(SM2250::FillWriteOption(2, 3), 0x10);
}

// Builds a flash ID answer of kFlashIdBytes bytes with chosen bytes 4, 10 and 11. The block
// addresses are stored high byte first: 0102h at 560, 0A0Bh at 564 and FFFEh at 566.
Bytes FlashId(unsigned char byte4, unsigned char byte10, unsigned char byte11) {
    Bytes data(SM2250::kFlashIdBytes, 0);
    data[4] = byte4;
    data[10] = byte10;
    data[11] = byte11;
    data[560] = 0x01;
    data[561] = 0x02;
    data[562] = 0xEE;  // not one of the addresses
    data[564] = 0x0A;
    data[565] = 0x0B;
    data[566] = 0xFF;
    data[567] = 0xFE;
    return data;
}

// Byte 11 = 42h holds the sectors-per-page code in bits 0-2 (2, giving 8 sectors and 4 KB), the
// pages code in bits 3-5 (0, giving 64) and the plane bit 6, so 8 x 2 = 16 sectors per physical
// page. From byte 4 = 0Dh, interleave is 1 << (0Dh & 3) = 2 and channels are ((0Dh >> 2) & 7) + 1
// = 4. Bit 6 of byte 10 = 40h sets flash type 1.
TEST(SM2250FlashIdTest, DecodesTheGeometryOfTheWorkedExample) {
    Bytes data = FlashId(0x0D, 0x40, 0x42);
    Info info;
    // A non-zero start shows that ReadInfo overwrites the field.
    info.channels = 99;
    SM2250::ReadInfo(data.data(), info);
    EXPECT_EQ(info.sectorsPerPageCode, 2);
    EXPECT_EQ(info.sectorsPerPage, 8);
    EXPECT_EQ(info.pageSizeKB, 4);
    EXPECT_EQ(info.pagesPerBlock, 64);
    EXPECT_EQ(info.planes, 2);
    EXPECT_EQ(info.sectorsPerPhysicalPage, 16);
    EXPECT_EQ(info.interleave, 2);
    EXPECT_EQ(info.channels, 4);
    EXPECT_EQ(info.flashType, 1);
    EXPECT_EQ(info.infoBlockAddress, 0x0102);
    EXPECT_EQ(info.isp1BlockAddress, 0x0A0B);
    EXPECT_EQ(info.isp2BlockAddress, 0xFFFE);
    EXPECT_EQ(SM2250::ToString(info),
              "Total sectors per page: 8 (code 2)\n"
              "Total pages per physical block: 64\n"
              "Two plane mode: 2 (2-Plane)\n"
              "SLC/MLC Flash type: 1 (MLC)\n"
              "Total interleave: 2\n"
              "Total channels: 4\n"
              "Total sectors per one physical page: 16\n"
              "INFO block address: 258\n"
              "ISP1 block address: 2571\n"
              "ISP2 block address: 65534\n");
}

// Sectors-per-page codes 1, 2 and 4 give 4, 8 and 16 sectors (2, 4 and 8 KB), and pages codes 0, 1
// and 4 give 64, 128 and 192. The other codes in these rows leave 0. Only bits 0-6 of byte 11,
// bits 0-4 of byte 4 and bit 6 of byte 10 count.
TEST(SM2250FlashIdTest, CodeTables) {
    struct Case {
        unsigned char byte4, byte10, byte11;
        unsigned sectorsPerPage, pageSizeKB, pagesPerBlock, planes, perPhysicalPage, interleave, channels, type;
    };
    const Case cases[] = {
        {0x00, 0x00, 0x01, 4, 2, 64, 1, 4, 1, 1, 0},
        {0x1F, 0xBF, 0x0C, 16, 8, 128, 1, 16, 8, 8, 0},  // byte 10 bit 6 clear
        {0x02, 0x40, 0x53, 0, 0, 0, 2, 0, 4, 1, 1},      // code 3 has no page size; pages code 2 gives 0
        {0x00, 0x00, 0x18, 0, 0, 0, 1, 0, 1, 1, 0},      // codes 0 and 3
        {0x00, 0x00, 0x22, 8, 4, 192, 1, 8, 1, 1, 0},    // pages code 4
        {0x00, 0x00, 0xAD, 0, 0, 0, 1, 0, 1, 1, 0},      // codes 5 and 5; bit 7 ignored
        {0xE0, 0x00, 0x3F, 0, 0, 0, 1, 0, 1, 1, 0},      // codes 7 and 7; byte 4 bits 5-7 ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 11 = " << int(c.byte11));
        Bytes data = FlashId(c.byte4, c.byte10, c.byte11);
        Info info;
        SM2250::ReadInfo(data.data(), info);
        EXPECT_EQ(info.sectorsPerPage, c.sectorsPerPage);
        EXPECT_EQ(info.pageSizeKB, c.pageSizeKB);
        EXPECT_EQ(info.pagesPerBlock, c.pagesPerBlock);
        EXPECT_EQ(info.planes, c.planes);
        EXPECT_EQ(info.sectorsPerPhysicalPage, c.perPhysicalPage);
        EXPECT_EQ(info.interleave, c.interleave);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.flashType, c.type);
    }
    // With null data, ReadInfo leaves the default-built info with no channels or planes.
    Info info;
    SM2250::ReadInfo(nullptr, info);
    EXPECT_EQ(info.channels, 0);
    EXPECT_EQ(info.planes, 0);
}

// Without planes, the channel varies fastest, then the CE, then the page: index = page x 8 + ce x
// 4 + channel, so 13 = 8 + 4 + 1. An index at or past pagesPerBlock x 8 = 512 fails and leaves the
// outputs at 9.
TEST(SM2250PageAddressTest, SplitsAnIndexIntoPageCeAndChannel) {
    Info info;
    info.interleave = 2;
    info.channels = 4;
    info.pagesPerBlock = 64;
    info.planes = 2;
    struct Case {
        std::uint32_t index;
        bool ok;
        int page, ce, channel;
    };
    const Case cases[] = {
        {0, true, 0, 0, 0},    {13, true, 1, 1, 1},   {7, true, 0, 1, 3},
        {511, true, 63, 1, 3}, {512, false, 9, 9, 9}, {0x10000, false, 9, 9, 9},
    };
    for (const Case& c : cases) {
        std::uint8_t ce = 9, channel = 9, page = 9;
        EXPECT_EQ(SM2250::ReadPageAddress(info, c.index, ce, channel, page), c.ok) << c.index;
        EXPECT_EQ((std::vector<int>{page, ce, channel}), (std::vector<int>{c.page, c.ce, c.channel})) << c.index;
    }

    // With a plane output, the plane varies fastest: index = page x 16 + ce x 8 + channel x 2 +
    // plane, so 13 = 8 + 2 x 2 + 1, and the limit becomes 64 x 16 = 1024.
    struct PlaneCase {
        std::uint32_t index;
        bool ok;
        int page, ce, channel, plane;
    };
    const PlaneCase planeCases[] = {
        {13, true, 0, 1, 2, 1},
        {16, true, 1, 0, 0, 0},
        {1023, true, 63, 1, 3, 1},
        {1024, false, 9, 9, 9, 9},
    };
    for (const PlaneCase& c : planeCases) {
        std::uint8_t ce = 9, channel = 9, page = 9, plane = 9;
        EXPECT_EQ(SM2250::ReadPageAddress(info, c.index, ce, channel, page, plane), c.ok) << c.index;
        EXPECT_EQ((std::vector<int>{page, ce, channel, plane}), (std::vector<int>{c.page, c.ce, c.channel, c.plane}))
            << c.index;
    }

    Info empty;  // an undecoded geometry takes no index (and divides by nothing)
    std::uint8_t ce = 9, channel = 9, page = 9, plane = 9;
    EXPECT_FALSE(SM2250::ReadPageAddress(empty, 0, ce, channel, page));
    EXPECT_FALSE(SM2250::ReadPageAddress(empty, 0, ce, channel, page, plane));
}

// UpdateChecksum sums the bytes from offset 1024 to the end and stores the total high byte first
// at 1020-1023. A 1024-byte block sums nothing and stores 0, leaving byte 1019 untouched. A block
// under 1024 bytes or a null block fails without writing.
TEST(SM2250InfoBlockTest, ChecksumOverTheBytesFromOffset1024) {
    Bytes block(1024, 0x11);
    ASSERT_TRUE(SM2250::UpdateChecksum(block.data(), 1024));
    EXPECT_EQ(Bytes(block.begin() + 1020, block.end()), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(block[1019], 0x11);

    Bytes big(1024 + 70000, 0xFF);
    ASSERT_TRUE(SM2250::UpdateChecksum(big.data(), static_cast<std::uint32_t>(big.size())));
    // 70000 x 255 = 17,850,000 = 0110 5E90h, high byte first
    EXPECT_EQ(Bytes(big.begin() + 1020, big.begin() + 1024), (Bytes{0x01, 0x10, 0x5E, 0x90}));
    EXPECT_EQ(SM2250::CalculateChecksum(big.data() + 1024, 70000), 17850000u);

    Bytes shortBlock(1023, 0x22);
    EXPECT_FALSE(SM2250::UpdateChecksum(shortBlock.data(), 1023));
    EXPECT_EQ(shortBlock, Bytes(1023, 0x22));
    EXPECT_FALSE(SM2250::UpdateChecksum(nullptr, 4096));
    EXPECT_EQ(SM2250::CalculateChecksum(big.data(), 0), 0u);
}

// The serial goes, zero-padded to 20 bytes, at offset 268 and at 17684, the last 20 bytes of a
// 17704-byte block. A block one byte shorter, a serial over 20 characters or a null argument fails
// and leaves the block unchanged. A 20-character serial fills all 20 bytes, and the byte-array
// overload copies 20 raw bytes, zeros included.
TEST(SM2250InfoBlockTest, SerialNumberGoesToBothCopies) {
    const std::uint32_t size = 17704;
    Bytes block(size, 0x77);
    ASSERT_TRUE(SM2250::UpdateSerialNumber(block.data(), size, "ABC"));
    Bytes expected = {0x41, 0x42, 0x43};
    expected.resize(20, 0);
    EXPECT_EQ(Bytes(block.begin() + 268, block.begin() + 288), expected);
    EXPECT_EQ(Bytes(block.begin() + 17684, block.end()), expected);
    EXPECT_EQ(block[267], 0x77);
    EXPECT_EQ(block[288], 0x77);
    EXPECT_EQ(block[17683], 0x77);

    Bytes before = block;
    EXPECT_FALSE(SM2250::UpdateSerialNumber(block.data(), size, "ABCDEFGHIJKLMNOPQRSTU"));  // 21 characters
    EXPECT_FALSE(SM2250::UpdateSerialNumber(block.data(), size - 1, "XYZ"));
    EXPECT_FALSE(SM2250::UpdateSerialNumber(block.data(), size, static_cast<const char*>(nullptr)));
    EXPECT_FALSE(SM2250::UpdateSerialNumber(nullptr, size, "XYZ"));
    EXPECT_EQ(block, before);

    ASSERT_TRUE(SM2250::UpdateSerialNumber(block.data(), size, "ABCDEFGHIJKLMNOPQRST"));  // 20: no terminator
    EXPECT_EQ(block[288], 0x77);
    const unsigned char raw[20] = {0xFF, 0, 0xFE};
    ASSERT_TRUE(SM2250::UpdateSerialNumber(block.data(), size, raw));
    EXPECT_EQ(Bytes(block.begin() + 17684, block.end()), Bytes(raw, raw + 20));
}

// The cases show a prefix match of the signature text against the block. "SMI" matches "SMIINFO",
// an empty signature with length 0 matches, and a length of 6, shorter than "SMIINFO", fails.
TEST(SM2250InfoBlockTest, SignatureTest) {
    const Bytes block = {'S', 'M', 'I', 'I', 'N', 'F', 'O', 0};
    struct Case {
        const char* signature;
        std::uint32_t length;
        bool expected;
    };
    const Case cases[] = {
        {"SMIINFO", 8, true},  {"SMI", 8, true},      {"", 0, true},
        {"SMIINFO", 6, false}, {"SMIINFX", 8, false}, {nullptr, 8, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SM2250::VerifyInfoBlock(block.data(), c.length, c.signature), c.expected)
            << (c.signature ? c.signature : "null") << " " << c.length;
    }
    EXPECT_FALSE(SM2250::VerifyInfoBlock(nullptr, 8, "SMI"));
}

// The block is printed from the first two arguments taken high byte first, so 1 and 2 give 258.
// The four- and five-argument forms unpack a channel byte (1Dh gives CE or E 3 and CN or N 5, and
// FFh keeps only 7 and 7). The six-argument form prints its E, N and L values as given.
TEST(SM2250TextTest, AddressForms) {
    EXPECT_EQ(SM2250::ToString(1, 2, 3, SM2250::FillChannel(5, 3)), "(B258/P3/CE3/CN5)");
    EXPECT_EQ(SM2250::ToString(0, 0, 0, 0xFF), "(B0/P0/CE7/CN7)");
    EXPECT_EQ(SM2250::ToString(0xFF, 0xFF, 255, 1, 2, 3), "(B65535/P255/E1/N2/L3)");
    EXPECT_EQ(SM2250::ToString(1, 2, 3, 0x1D, 17), "(B258/P3/E3/N5/L17)");
}

// ToString(page, pageSize, spareSize, address) dumps the first 4 bytes as the data section and the
// next 2 as the spare section, each with an offset header and followed by a blank line, then ends
// with a summary line.
TEST(SM2250TextTest, PageDump) {
    const unsigned char page[] = {0x00, 0x11, 0xAB, 0xFF, 0x5A, 0xA5};
    std::string text = SM2250::ToString(page, 4, 2, "(B1/P2/CE0/CN1)");
    std::vector<std::string> lines;
    // Splitting stops at the last newline, so any text after it would be lost; this is why the
    // final character is checked separately.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 7u) << text;
    EXPECT_EQ(lines[0], "Data section: ");
    EXPECT_EQ(lines[1].substr(0, 23), "[00000000] 00 11 AB FF ");
    EXPECT_EQ(lines[1].find("5A"), std::string::npos);  // the spare bytes are not page data
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Spare section: ");
    EXPECT_EQ(lines[4].substr(0, 18), "[00000000] 5A A5  ");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "PageAddress (B1/P2/CE0/CN1) PageSize 4(bytes) SpareSize 2(bytes)");
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
