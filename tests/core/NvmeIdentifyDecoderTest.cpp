/*
 * Checks the identify-controller decoder. ParseNvmeIdenity renders the controller data of the list
 * item chosen by the identity's index as JSON-like text, with the identity's serial, model and
 * firmware, and BuildPowerDescriptor renders that item's power-state table. ControllerList builds
 * zeroed items and writes chosen bytes at controller offsets. The tests compare the text with
 * golden files or find single lines, objects (through ObjectLines) and table rows in it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "DecoderTestText.h"
#include "core/NvmeIdentifyDecoder.h"

namespace {

using decodertest::Lines;
using decodertest::ObjectLines;

// A namespace list of zeroed items whose controller data is set byte by byte.
class ControllerList {
public:
    // Zeroes the raw bytes of every item so any field not set later decodes as zero.
    explicit ControllerList(std::size_t count) : items_(count) {
        std::memset(static_cast<void*>(items_.data()), 0, items_.size() * sizeof(list_item));
    }
    // Writes the values one byte each from offset on, within the chosen item's controller data,
    // and returns the list so calls chain.
    ControllerList& bytes(std::size_t offset, std::initializer_list<unsigned> values, std::size_t item = 0) {
        unsigned char* controller = reinterpret_cast<unsigned char*>(&items_[item].ctrl);
        for (unsigned value : values) controller[offset++] = static_cast<unsigned char>(value);
        return *this;
    }
    unsigned char* controller(std::size_t item = 0) { return reinterpret_cast<unsigned char*>(&items_[item].ctrl); }
    // Points into items_, so the list is usable only while this object lives and items_ is not
    // resized.
    device_list list() { return device_list{items_.data(), static_cast<uint32_t>(items_.size())}; }

private:
    std::vector<list_item> items_;
};

NvmeIdenStr Identity(std::int32_t index, const std::string& serial = "", const std::string& model = "",
                     const std::string& firmware = "") {
    NvmeIdenStr identity;
    identity.index = index;
    identity.serial = serial;
    identity.model = model;
    identity.firmware = firmware;
    return identity;
}

// The data rows of the power-state table.
std::vector<std::string> PowerRows(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "    \"Power State Descriptors Details\":\"") continue;
        // Rows start three lines after the title line and run until a line that is only a closing
        // quote.
        for (std::size_t row = i + 3; row < lines.size() && lines[row] != "\""; ++row) rows.push_back(lines[row]);
    }
    return rows;
}

TEST(NvmeIdentifyDecoderTest, ZeroControllerMatchesGoldenText) {
    ControllerList controllers(1);
    const std::string text = ParseNvmeIdenity(controllers.list(), Identity(0, "S123", "Disk Model", "FW01"));
    const std::string golden = decodertest::ReadGolden("nvme_identify_zero.txt");
    ASSERT_FALSE(golden.empty());
    // FirstDifference reports where the two texts diverge, so a failure is readable.
    EXPECT_EQ(text, golden) << decodertest::FirstDifference(text, golden);
}

// Byte n holds n mod 251, so a field read from a wrong offset or in the wrong
// byte order shows in the text.
TEST(NvmeIdentifyDecoderTest, CountingControllerMatchesGoldenText) {
    ControllerList controllers(1);
    for (std::size_t i = 0; i < sizeof(nvme_id_ctrl); ++i)
        controllers.controller()[i] = static_cast<unsigned char>(i % 251);
    const std::string text = ParseNvmeIdenity(controllers.list(), Identity(0));
    const std::string golden = decodertest::ReadGolden("nvme_identify_counting.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(text, golden) << decodertest::FirstDifference(text, golden);
}

// Fields are little-endian and printed most significant byte first: 86 80 becomes 8086h, and the
// 16-byte capacity at 280 prints as 32 hex digits.
TEST(NvmeIdentifyDecoderTest, MultiByteFieldsPrintLastByteFirst) {
    ControllerList controllers(1);
    controllers.bytes(0, {0x86, 0x80}).bytes(80, {0x00, 0x04, 0x01, 0x00}).bytes(280, {0x01});
    const std::string text = ParseNvmeIdenity(controllers.list(), Identity(0));
    EXPECT_NE(text.find("    \"PCI Vendor ID\":\"8086h\",\n"), std::string::npos);
    EXPECT_NE(text.find("    \"Version\":\"00010400h\",\n"), std::string::npos);
    EXPECT_NE(text.find("    \"Total NVM Capacity\":\"" + std::string(30, '0') + "01h\",\n"), std::string::npos);
}

struct ObjectCase {
    std::size_t offset;
    std::vector<unsigned> bytes;
    const char* key;
    std::vector<std::string> lines;  // the object's lines after its head and value line
};

// At 312 the low three bits give the RPMB units and the next three the authentication method (0x08
// gives 0 units, method 1), with bytes 2 and 3 as the total and access sizes. At 512 and 513 the
// high nibble is the maximum size and the low nibble the required one. At 260, bit 0, bits 3:1 as
// the slot count, and bit 4 are decoded.
TEST(NvmeIdentifyDecoderTest, ObjectsWithSubItemsDecodeTheirFields) {
    const std::string slot0 = "        \"bit 0\":\"1b  0 = the 1st firmware slot (slot 1) is read/write";
    const ObjectCase cases[] = {
        {312,
         {0x07, 0x00, 0x02, 0x01},
         "Replay Protected Memory Block Support",
         {"        \"Number of RPMB Units\":\"7\",", "        \"Authentication Method\":\"0: HMAC SHA-256\",",
          "        \"Total Size\":\"2\",", "        \"Access Size\":\"1\"", "    },"}},
        {312,
         {0x08},
         "Replay Protected Memory Block Support",
         {"        \"Number of RPMB Units\":\"0\",", "        \"Authentication Method\":\"1: Reserved\",",
          "        \"Total Size\":\"0\",", "        \"Access Size\":\"0\"", "    },"}},
        {512,
         {0x46},
         "Submission Queue Entry Size",
         {"        \"Maximum Size\":\"4\",", "        \"Required Size\":\"6\"", "    },"}},
        {513,
         {0x66},
         "Completion Queue Entry Size",
         {"        \"Maximum Size\":\"6\",", "        \"Required Size\":\"6\"", "    },"}},
        {260,
         {0x0F},
         "Firmware Updates",
         {slot0, "                     1 = the 1st firmware slot (slot 1) is read only\",",
          "        \"Firmware Slot\":\"7h\",",
          "        \"bit 4\":\"0b  0 = requires a reset for firmware to be activated",
          "                     1 = supports firmware activation without a reset\"", "    },"}},
    };
    for (const ObjectCase& c : cases) {
        ControllerList controllers(1);
        for (std::size_t i = 0; i < c.bytes.size(); ++i) controllers.bytes(c.offset + i, {c.bytes[i]});
        const std::vector<std::string> object = ObjectLines(ParseNvmeIdenity(controllers.list(), Identity(0)), c.key);
        // Index 0 is the head and index 1 the value line, so two lines must exist before slicing
        // past them.
        ASSERT_GE(object.size(), 2u) << c.key;
        EXPECT_EQ(std::vector<std::string>(object.begin() + 2, object.end()), c.lines) << c.key;
    }
}

TEST(NvmeIdentifyDecoderTest, SglSupportDecodesItsTwoBitFieldAndHighBits) {
    const char* const texts[] = {
        "00b = SGLs are not supported",
        "01b = SGLs are supported. There is no alignment nor granularity requirement for Data Blocks",
        "10b = SGLs are supported. There is a Dword alignment and granularity requirement for Data Blocks",
        "11b = Reserved",
    };
    // Bits 1:0 select one of the four texts, and byte 2 = 0x10 sets bit 20, so the value prints as
    // 0010000Xh.
    for (unsigned low = 0; low < 4; ++low) {
        ControllerList controllers(1);
        controllers.bytes(536, {low, 0x00, 0x10, 0x00});  // bit 20 set
        const std::vector<std::string> object =
            ObjectLines(ParseNvmeIdenity(controllers.list(), Identity(0)), "SGL Support");
        // Each single-bit entry takes two lines, the second ending with a quote, so bit 2 starts
        // at index 3, bit 16 at 5 and bit 20 at 13, before the closing line.
        ASSERT_EQ(object.size(), 16u);
        EXPECT_EQ(object[1], "        \"Value\":\"0010000" + std::to_string(low) + "h\",");
        EXPECT_EQ(object[2], std::string("        \"bit 1:0\":\"") + texts[low] + "\",");
        EXPECT_EQ(object[3].substr(0, 20), "        \"bit 2\":\"0b ");
        EXPECT_EQ(object[5].substr(0, 21), "        \"bit 16\":\"0b ");
        EXPECT_EQ(object[13].substr(0, 21), "        \"bit 20\":\"1b ");
        EXPECT_EQ(object[14].back(), '"');
        EXPECT_EQ(object[15], "    },");
    }
}

TEST(NvmeIdentifyDecoderTest, QualifiedNameIsItsBytesInMemoryOrderAndEndsTheObject) {
    ControllerList controllers(1);
    // The name field is dumped as hex in memory order, 6E716E for nqn, followed by 506 zeros for
    // the rest of its 256 bytes, and is the last line of its object.
    controllers.bytes(768, {'n', 'q', 'n'});
    const std::string text = ParseNvmeIdenity(controllers.list(), Identity(0));
    const std::string line =
        "    \"NVM Subsystem NVMe Qualified Name\":\"6E716E" + std::string(506, '0') + "\"\n}\n\n{\n";
    EXPECT_NE(text.find(line), std::string::npos);
}

TEST(NvmeIdentifyDecoderTest, PowerTableShowsAllDescriptorsInAlignedColumns) {
    ControllerList controllers(1);
    // Descriptor 5: max power 09C4h, NOPS, entry and exit latency, idle and active scales.
    const std::size_t d5 = 2048 + 5 * 32;
    // Descriptors are 32 bytes each from offset 2048. Byte 3 (0x02 here, 0x01 in descriptor 31)
    // sets one of the two flag columns after the first dword.
    controllers.bytes(d5, {0xC4, 0x09, 0x00, 0x02, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00});
    // Each dword prints as read little-endian, and some are also split: 0F0E0D0Ch into its four
    // bytes, 00401234h into 01b and 1234h, and 00825678h into 10b, 010b and 5678h.
    controllers.bytes(d5 + 12, {0x0C, 0x0D, 0x0E, 0x0F, 0x34, 0x12, 0x40, 0x00, 0x78, 0x56, 0x82});
    controllers.bytes(2048 + 31 * 32 + 3, {0x01});  // descriptor 31: MPS only
    const std::string text = BuildPowerDescriptor(controllers.list(), Identity(0));
    const std::vector<std::string> rows = PowerRows(text);
    ASSERT_EQ(rows.size(), 32u);
    // Every row, the all-zero ones included, is padded to 122 characters so the columns line up.
    for (const std::string& row : rows) EXPECT_EQ(row.size(), 122u) << row;
    EXPECT_EQ(rows[5],
              "     5 020009C4h   1b  0b 09C4h 00000010h 00000020h 0F0E0D0Ch 0Fh 0Eh 0Dh 0Ch 00401234h 01b 1234h "
              "00825678h 10b 010b 5678h");
    EXPECT_EQ(rows[31].substr(0, 25), "    31 01000000h   0b  1b");
    const std::string head = "\n{\n\"Power State Descriptors\":{\n    \"NOPS\":\"Non-Operational State\",\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The table ends the text, closing both enclosing braces.
    EXPECT_EQ(text.substr(text.size() - 6), "\"\n}\n}\n");
}

TEST(NvmeIdentifyDecoderTest, DecodesTheItemAtTheIdentitysIndex) {
    ControllerList controllers(2);
    // The items differ only in their first two bytes, so the vendor ID shows which item was
    // decoded.
    controllers.bytes(0, {0x4D, 0x14}, 0).bytes(0, {0x44, 0x14}, 1);
    const std::string text = ParseNvmeIdenity(controllers.list(), Identity(1, "SN2", "Second", "2B0Q"));
    EXPECT_NE(text.find("    \"PCI Vendor ID\":\"1444h\",\n"), std::string::npos);
    EXPECT_NE(text.find("    \"Serial Number\":\"SN2\",\n    \"Model Number\":\"Second\",\n"
                        "    \"Firmware Revision\":\"2B0Q\",\n"),
              std::string::npos);
}

// The list is read only at an index inside it; otherwise there is nothing to
// decode.
TEST(NvmeIdentifyDecoderTest, IndexOutsideTheListGivesNoText) {
    ControllerList controllers(2);
    for (std::int32_t index : {2, 3, -1}) {
        // Indices at or past the count and negative ones give empty text from both functions.
        EXPECT_EQ(ParseNvmeIdenity(controllers.list(), Identity(index)), "") << index;
        EXPECT_EQ(BuildPowerDescriptor(controllers.list(), Identity(index)), "") << index;
    }
    const device_list empty{nullptr, 0};
    EXPECT_EQ(ParseNvmeIdenity(empty, Identity(0)), "");
    // A null item pointer gives empty text even with a nonzero count.
    const device_list missing{nullptr, 3};
    EXPECT_EQ(BuildPowerDescriptor(missing, Identity(0)), "");
}

TEST(NvmeIdentifyDecoderTest, VendorAreaIsDumpedWhole) {
    ControllerList controllers(1);
    // Bytes 3072 to 4095 form the vendor area; its first and last bytes are set so both ends of
    // the dump can be checked.
    controllers.bytes(3072, {'A', 'B'}).bytes(4095, {0x7E});
    const std::string text = ParseNvmeIdenity(controllers.list(), Identity(0));
    const std::size_t dump = text.find("}\n\n{\n\"Vendor Specific\":\"\n[00000000] 41 42 00 ");
    ASSERT_NE(dump, std::string::npos);
    const std::vector<std::string> lines = Lines(text.substr(dump));
    // Closing brace, blank line, opening brace and title, then 32 rows of 32 bytes, then the
    // closing quote and brace.
    ASSERT_EQ(lines.size(), 4u + 32u + 2u);
    // The last row starts at offset 3E0h (992) and ends with the printable form of 0x7E.
    EXPECT_EQ(lines[35].substr(0, 11), "[000003E0] ");
    EXPECT_EQ(lines[35].back(), '~');
    EXPECT_EQ(lines[36], "\"");
    EXPECT_EQ(lines[37], "}");
}

}  // namespace
