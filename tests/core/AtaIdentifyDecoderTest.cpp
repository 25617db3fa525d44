/*
 * Tests ParseIdenity, which turns a 512-byte IDENTIFY sector plus model, serial and firmware
 * strings into text. The text has a main block with one key per word or word range, holding bit
 * entries and masked field entries, followed by a dump block for two byte fields. IdentifySector
 * builds sectors word by word and Decode wraps the call with optional identity strings. Whole
 * outputs are compared with golden files through the decodertest helpers, and single entries are
 * checked by slicing lines or one object out of the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DecoderTestText.h"
#include "core/AtaIdentifyDecoder.h"

namespace {

using decodertest::Lines;
using decodertest::ObjectLines;

// An IDENTIFY sector filled word by word, little-endian as the drive sends it.
class IdentifySector {
public:
    // Zero-filled from the start, so every word not set explicitly reads as 0.
    IdentifySector() { bytes_.fill(0); }
    // The low byte goes to 2*index and the high byte to 2*index+1: word(0, 0x0040) stores 0x40
    // then 0x00. The index must stay below 256 to fit the 512 bytes, and returning *this lets
    // calls chain.
    IdentifySector& word(unsigned index, std::uint16_t value) {
        bytes_[2 * index] = static_cast<unsigned char>(value & 0xFF);
        bytes_[2 * index + 1] = static_cast<unsigned char>(value >> 8);
        return *this;
    }
    // Sets every byte, so fill(0xFF) makes every word 0xFFFF.
    IdentifySector& fill(unsigned char value) {
        bytes_.fill(value);
        return *this;
    }
    const unsigned char* data() const { return bytes_.data(); }

private:
    std::array<unsigned char, 512> bytes_;
};

// The firmware text is stored in the version member.
sIdentifyInfo Identity(const std::string& model, const std::string& serial, const std::string& firmware) {
    sIdentifyInfo info;
    info.model = model;
    info.serial = serial;
    info.version = firmware;
    return info;
}

// With no info given, all three identity strings stay at their defaults.
std::string Decode(const IdentifySector& sector, const sIdentifyInfo& info = sIdentifyInfo()) {
    return ParseIdenity(info, sector.data());
}

TEST(AtaIdentifyDecoderTest, ZeroSectorMatchesGoldenText) {
    const std::string text = Decode(IdentifySector());
    const std::string golden = decodertest::ReadGolden("ata_identify_zero.txt");
    // An empty golden text stops the test before the comparison.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(text, golden) << decodertest::FirstDifference(text, golden);
}

// All bits set: every bit entry shows 1, every field its widest value.
TEST(AtaIdentifyDecoderTest, AllOnesSectorMatchesGoldenText) {
    const std::string text = Decode(IdentifySector().fill(0xFF), Identity("Model \"Q\" 256GB", "SN-01", "FW1.0"));
    const std::string golden = decodertest::ReadGolden("ata_identify_ones.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(text, golden) << decodertest::FirstDifference(text, golden);
}

TEST(AtaIdentifyDecoderTest, MainBlockCoversEveryWordOnceInOrder) {
    unsigned next = 0, keys = 0;
    for (const std::string& line : Lines(Decode(IdentifySector()))) {
        if (line == "}") break;  // end of the main block
        unsigned first = 0, last = 0;
        // sscanf returns 2 for a range key such as "Word 60-61:", 1 for a single-word key such as
        // "Word 0:", and less than 1 for bit entries, closing lines and empty lines, which the
        // next line skips.
        const int read = std::sscanf(line.c_str(), "    \"Word %u-%u:", &first, &last);
        if (read < 1) continue;
        if (read == 1) last = first;
        // Each key must start right after the previous one ends: after "Word 60-61" the next key
        // must start at 62, so gaps, overlaps and reordering all fail here.
        EXPECT_EQ(first, next) << line;
        next = last + 1;
        ++keys;
    }
    // Reaching 256 means words 0-255 are each covered exactly once.
    EXPECT_EQ(next, 256u);
    EXPECT_EQ(keys, 122u);
}

// Line one of a bit entry holds the "0" text, line two the "1" text; the two
// digits stand in column 23 whether the bit number has one digit or two.
TEST(AtaIdentifyDecoderTest, EveryBitEntryLinesUpItsTwoTexts) {
    // Word 0 is set to 0x0040 so that at least one bit entry shows 1b.
    const std::vector<std::string> lines = Lines(Decode(IdentifySector().word(0, 0x0040)));
    unsigned entries = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // A bit entry shows its bit as 0b or 1b; field entries show hex.
        const std::size_t value = lines[i].find("\":\"") + 3;
        // A bit entry has "b" right after its one value digit followed by two spaces. A field
        // value such as "0078h" has a hex digit in that place, so fields are skipped.
        if (lines[i].rfind("        \"bit ", 0) != 0 || lines[i].compare(value + 1, 3, "b  ") != 0) continue;
        ++entries;
        // Word 53 bit 0 carries "Obsolete - " before both digits.
        const std::size_t digit = lines[i].find("Obsolete - ", 22) == 22 ? 33 : 22;
        EXPECT_EQ(lines[i].substr(digit, 4), "0 = ") << lines[i];
        // The second line is padded with 22 spaces, so its 1 sits under the 0 above it.
        EXPECT_EQ(lines[i + 1].substr(0, 22), std::string(22, ' ')) << lines[i + 1];
        EXPECT_EQ(lines[i + 1].substr(digit, 4), "1 = ") << lines[i + 1];
    }
    EXPECT_EQ(entries, 244u);
}

TEST(AtaIdentifyDecoderTest, BitEntriesShowTheBitValueAndBothTexts) {
    const std::vector<std::string> object =
        ObjectLines(Decode(IdentifySector().word(0, 0x0040)), "Word 0: General configuration");
    // Only bits 2, 6, 7 and 15 of word 0 get entries. Bit 6 reads 1b because 0x0040 sets it. The
    // last entry ends without a comma, and the object closes with "    },".
    const std::vector<std::string> expected = {
        "    \"Word 0: General configuration\":{",
        "        \"Value\":\"0040h\",",
        "        \"bit 2\":\"0b   0 = Response complete",
        "                      1 = Response incomplete\",",
        "        \"bit 6\":\"1b   0 = Removable controller and/or device",
        "                      1 = Not removable controller and/or device\",",
        "        \"bit 7\":\"0b   0 = Not removable media device",
        "                      1 = Removable media device\",",
        "        \"bit 15\":\"0b  0 = ATA device",
        "                      1 = Reserved\"",
        "    },",
    };
    EXPECT_EQ(object, expected);
}

// One field word to set, the key of its object, and the lines expected right after the key line.
struct FieldCase {
    unsigned word;
    std::uint16_t value;
    const char* key;                 // object key
    std::vector<std::string> lines;  // expected lines of the object after its head
};

// Field values are masked and shifted; their texts start in column 27; an
// object that ends with a field gets its closing line from the decoder.
TEST(AtaIdentifyDecoderTest, FieldEntriesShowMaskedValuesAligned) {
    // Worked values: 0x80FE splits into FEh (low byte) and 80h (high byte shifted down 8). 0x00F3
    // masked to bits 0-3 gives 03h. 0x8123 masked to bits 0-11 gives 0123h. In 0x0006, bits 1-3
    // shifted down one give 03h, and bit 0, which is clear, still shows as a bit entry. Each
    // value, its "h" and its padding take up the same width, so the text starts at index 26.
    const FieldCase cases[] = {
        {65,
         0x0078,
         "Word 65: Minimum Multiword DMA transfer cycle time per word",
         {"        \"Value\":\"0078h\",", "        \"bit 0-15\":\"0078h Cycle time in nanoseconds\"", "    },"}},
        {94,
         0x80FE,
         "Word 94: Current AAM value",
         {"        \"Value\":\"80FEh\",", "        \"bit 0-7\":\"FEh    Current AAM value\",",
          "        \"bit 8-15\":\"80h   Vendor's recommended AAM value\"", "    },"}},
        {168,
         0x00F3,
         "Word 168: Device Nominal Form Factor",
         {"        \"Value\":\"00F3h\",", "        \"bit 0-3\":\"03h    Device Nominal Form Factor\"", "    },"}},
        {106,
         0x00FF,
         "Word 106: Physical sector size / logical sector size",
         {"        \"Value\":\"00FFh\",", "        \"bit 0-4\":\"0Fh    2X logical sectors per physical sector\","}},
        {160,
         0x8123,
         "Word 160: CFA power mode 1",
         {"        \"Value\":\"8123h\",", "        \"bit 0-11\":\"0123h Maximum current in ma\","}},
        {77,
         0x0006,
         "Word 77: Serial ATA Additional Capabilities",
         {"        \"Value\":\"0006h\",", "        \"bit 0\":\"0b   0 = Shall be cleared to zero",
          "                      1 = Shall be cleared to zero\",",
          "        \"bit 1-3\":\"03h    Current negotiated Serial ATA signal speed\","}},
    };
    for (const FieldCase& c : cases) {
        const std::vector<std::string> object = ObjectLines(Decode(IdentifySector().word(c.word, c.value)), c.key);
        // Requiring more lines than expected keeps the slice below inside the object.
        ASSERT_GT(object.size(), c.lines.size()) << c.key;
        const std::vector<std::string> head(object.begin() + 1, object.begin() + 1 + static_cast<long>(c.lines.size()));
        EXPECT_EQ(head, c.lines) << c.key;
    }
    // Fields past a bit run: word 214 bits 8-11 and 12-15, the object's last item.
    const std::vector<std::string> nvCache =
        ObjectLines(Decode(IdentifySector().word(214, 0xA500)), "Word 214: NV Cache Capabilities");
    ASSERT_GE(nvCache.size(), 3u);
    EXPECT_EQ(nvCache[nvCache.size() - 3], "        \"bit 8-11\":\"05h   NV Cache Power Mode feature set version\",");
    EXPECT_EQ(nvCache[nvCache.size() - 2], "        \"bit 12-15\":\"0Ah  NV Cache feature set version\"");
    EXPECT_EQ(nvCache.back(), "    },");
}

TEST(AtaIdentifyDecoderTest, GroupFieldsCarryTheirLegend) {
    // 0x0402 gives 01h in bits 1-2 ((0x402 >> 1) & 3) and 02h in bits 9-10 ((0x402 >> 9) & 3).
    const std::vector<std::string> object =
        ObjectLines(Decode(IdentifySector().word(93, 0x0402)), "Word 93: Hardware reset result");
    // The 26-space indent puts each legend line in the same column as the field text above it.
    const std::string indent(26, ' ');
    const std::vector<std::string> device0 = {
        "        \"bit 1-2\":\"01h    Group bits indicate how Device 0 determined the device number",
        indent + "00 = Reserved",
        indent + "01 = A jumper was used",
        indent + "10 = The CSEL signal was used",
        indent + "11 = Some other method was used or the method is unknown\",",
    };
    ASSERT_GE(object.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(object.begin() + 4, object.begin() + 9), device0);
    bool device1 = false;
    for (const std::string& line : object) {
        // The Device 1 entry is found by scanning rather than by a fixed index, so only its
        // presence is checked.
        device1 = device1 ||
                  line == "        \"bit 9-10\":\"02h   Group bits indicate how Device 1 determined the device number";
    }
    EXPECT_TRUE(device1);
}

TEST(AtaIdentifyDecoderTest, MultiWordFieldsReadAsOneLittleEndianNumber) {
    IdentifySector sector;
    // The higher word supplies the higher digits: words 60 and 61 read as 0x12345678, and words
    // 100-103 as 0001000200030004h.
    sector.word(60, 0x5678).word(61, 0x1234);                                        // words 60-61
    sector.word(100, 0x0004).word(101, 0x0003).word(102, 0x0002).word(103, 0x0001);  // words 100-103
    sector.word(129, 0x00AB).word(159, 0xCD00);                                      // first and last vendor word
    const std::string text = Decode(sector);
    EXPECT_NE(text.find("    \"Word 60-61: Total number of user addressable sectors\":\"12345678h\",\n"),
              std::string::npos);
    EXPECT_NE(text.find("    \"Word 100-103: Total Number of User Addressable Logical Sectors (QWord)\":"
                        "\"0001000200030004h\",\n"),
              std::string::npos);
    // Words 129-159 are 31 words, or 124 hex digits. Word 159 (0xCD00) comes first and word 129
    // (0x00AB) last, with 29 zero words in between. That makes 2 + 116 + 2 = 120 zeros between
    // "CD" and "AB".
    const std::string vendor = "CD" + std::string(120, '0') + "AB";
    EXPECT_NE(text.find("    \"Word 129-159: Vendor Specific\":\"" + vendor + "h\",\n"), std::string::npos);
}

// The dump block shows the vendor words and the media serial number in sector
// order, each with offsets counted from its own first byte.
TEST(AtaIdentifyDecoderTest, DumpBlockShowsBothFieldsFromOffsetZero) {
    IdentifySector sector;
    sector.word(129, 0x4241);  // "AB"
    sector.word(176, 0x5A59);  // "YZ"
    const std::string text = Decode(sector);
    // The dump block follows the main block's "}" after a blank line. Its bytes are listed in
    // sector order, so word 0x4241 shows 41 before 42.
    const std::size_t block = text.find("}\n\n{\n\"Word 129-159: Vendor Specific\":\"\n[00000000] 41 42 00");
    ASSERT_NE(block, std::string::npos);
    // The search starts at the dump block, so the media serial field must come after the vendor
    // field, again from offset 0.
    EXPECT_NE(text.find("\"Word 176-205: Current media serial number\":\"\n[00000000] 59 5A 00", block),
              std::string::npos);
    // A row at offset 0x20 must appear, so a field is not shown as a single row.
    EXPECT_NE(text.find("\n[00000020] ", block), std::string::npos);
    // The output ends by closing the last dump string and then the block.
    EXPECT_EQ(text.compare(text.size() - 4, 4, "\"\n}\n"), 0);
}

TEST(AtaIdentifyDecoderTest, IdentityStringsAreInsertedUnchanged) {
    // The quotes in the model come through without escaping, as the check at the model line shows.
    const std::string text = Decode(IdentifySector(), Identity("Disk \"X\"", "S/N 42", "1.0 a"));
    EXPECT_NE(text.find("    \"Word 10-19: Serial number\":\"S/N 42\",\n"), std::string::npos);
    EXPECT_NE(text.find("    \"Word 23-26: Firmware revision\":\"1.0 a\",\n"), std::string::npos);
    EXPECT_NE(text.find("    \"Word 27-46: Model number\":\"Disk \"X\"\",\n"), std::string::npos);
}

// The sector is filled with 0x5A so that any byte the decoder changed would show against the saved
// copy.
TEST(AtaIdentifyDecoderTest, LeavesTheSectorUnchangedAndKeepsNoState) {
    IdentifySector sector;
    sector.fill(0x5A);
    const std::array<unsigned char, 512> before = [&] {
        std::array<unsigned char, 512> copy;
        std::copy(sector.data(), sector.data() + 512, copy.begin());
        return copy;
    }();
    const std::string first = Decode(sector);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), sector.data()));
    // Decoding a different sector in between must not affect the next result for the first sector.
    EXPECT_EQ(Decode(IdentifySector()), decodertest::ReadGolden("ata_identify_zero.txt"));
    EXPECT_EQ(Decode(sector), first);
}

}  // namespace
