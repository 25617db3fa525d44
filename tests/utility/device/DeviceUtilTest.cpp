/*
 * Exercises DeviceUtil's decoding of raw 512-byte IDENTIFY, INQUIRY and SMART data sectors into
 * info structs, vendor codes and security states, and also its security command gating and hex
 * dump. Each test starts from a zeroed sector and writes only the words under test, through
 * SetWord or the sim helpers. Any field left at zero is therefore expected to parse as absent,
 * empty or default. Table-driven tests stream their input words into the failure message so that a
 * failing row can be identified.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SatDrive.h"
#include "utility/device/DeviceUtil.h"

namespace {

using Sector = std::vector<std::uint8_t>;

// Stores a 16-bit word little-endian at byte 2*word. For example, word 83 = 0x0400 puts 0x00 in
// byte 166 and 0x04 in byte 167. This is the layout the parser reads for numeric words, whereas
// text fields keep their first character in the high byte of each word.
void SetWord(Sector& s, int word, std::uint16_t value) {
    s[2 * word] = static_cast<std::uint8_t>(value);
    s[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Every test starts from 512 zero bytes, so any word it does not set reads as zero.
Sector Blank() { return Sector(512, 0); }

TEST(ParseIdentifyTest, StringsInReadingOrderTrimmed) {
    Sector s = Blank();
    // Model, serial and firmware sit at words 27, 10 and 23, with 20, 10 and 4 words of text. The
    // parser drops the leading blanks and the blank padding.
    sim::PutAtaString(s, 27, 20, "  SIM SSD MODEL");  // blank padded to 40
    sim::PutAtaString(s, 10, 10, "SERIAL123");
    sim::PutAtaString(s, 23, 4, "FW01");
    sIdentifyInfo info;
    DeviceUtil::ParseIdentifyInfo(s.data(), "/dev/sdz", info);
    EXPECT_EQ(info.name, "/dev/sdz");
    EXPECT_EQ(info.model, "SIM SSD MODEL");
    EXPECT_EQ(info.serial, "SERIAL123");
    EXPECT_EQ(info.version, "FW01");

    s[2 * 27 + 1] = 0;  // a zero in the high byte of the first model word ends the text
    sim::PutAtaString(s, 10, 10, "");
    // The same info object is parsed a second time, so its fields are overwritten rather than kept
    // from the first parse.
    DeviceUtil::ParseIdentifyInfo(s.data(), "/dev/sdz", info);
    EXPECT_EQ(info.model, "");
    EXPECT_EQ(info.serial, "");
}

// Total sectors come from words 100-103 when word 83 bit 10 (0x0400) is set, and from words 60-61
// otherwise. userCap is that count divided by 2097152 (2^21).
TEST(ParseIdentifyTest, SectorCountAndCapacity) {
    struct Case {
        std::uint16_t word83;
        std::uint16_t w60, w61, w100, w101, w102, w103;
        std::uint32_t low, high;
        double cap;
    };
    // Row one: words 100-101 give 0x00020000 = 131072 sectors, and 131072 / 2^21 = 0.0625. Row
    // two: word 102 = 1 sets the high half, giving 2^32 / 2^21 = 2048. Row three: word 83 is
    // clear, so words 60-61 give 0x15000 and the 7s in words 102-103 are ignored. Row four: 0x4401
    // still has bit 10 set, so words 60-61 are ignored.
    const Case cases[] = {
        {0x0400, 0, 0, 0x0000, 0x0002, 0, 0, 131072, 0, 0.0625},
        {0x0400, 0, 0, 0, 0, 1, 0, 0, 1, 2048.0},  // 2^32 sectors
        {0x0000, 0x5000, 0x0001, 0, 0, 7, 7, 0x15000, 0, 0x15000 / 2097152.0},
        {0x4401, 0xFFFF, 0x0FFF, 0x1CB0, 0x3B9E, 0, 0, 0x3B9E1CB0, 0, 0x3B9E1CB0 / 2097152.0},
    };
    for (const Case& c : cases) {
        Sector s = Blank();
        SetWord(s, 83, c.word83);
        SetWord(s, 60, c.w60);
        SetWord(s, 61, c.w61);
        SetWord(s, 100, c.w100);
        SetWord(s, 101, c.w101);
        SetWord(s, 102, c.w102);
        SetWord(s, 103, c.w103);
        sIdentifyInfo info;
        DeviceUtil::ParseIdentifyInfo(s.data(), "", info);
        EXPECT_EQ(info.sectorsLow, c.low);
        EXPECT_EQ(info.sectorsHigh, c.high);
        EXPECT_DOUBLE_EQ(info.userCap, c.cap);
    }
}

// Supported flags come from word 82 bits 0-4 (SMART, security, removable, power management,
// packet), and enabled flags come from the same bits of word 85. Here 0x001F marks all five as
// supported, while 0x0015 enables only bits 0, 2 and 4, leaving security and power management
// disabled.
TEST(ParseIdentifyTest, FeatureFlags) {
    Sector s = Blank();
    SetWord(s, 82, 0x001F);
    SetWord(s, 85, 0x0015);  // SMART, removable, packet enabled
    // 0x011C sets locked (bit 2), frozen (bit 3), count expired (bit 4) and level maximum (bit 8).
    // Bit 0 of this word is clear, yet securitySupported still reads 1, so that flag is taken from
    // word 82.
    SetWord(s, 128, 0x011C);
    // Words 89 and 90 are copied unchanged into the two erase times.
    SetWord(s, 89, 30);
    SetWord(s, 90, 60);
    // With word 83 bit 0 also set, downloadMicrocode follows word 86 bit 0, and clearing word 86
    // below drops it. downloadMode3 follows word 120 bit 4, so setting bit 4 in word 119 alone
    // leaves it at 0.
    SetWord(s, 83, 0x0001);
    SetWord(s, 86, 0x0001);
    SetWord(s, 119, 0x0010);
    SetWord(s, 120, 0x0000);
    // Words 234 and 235 give the minimum and maximum download block counts.
    SetWord(s, 234, 1);
    SetWord(s, 235, 0x80);
    sIdentifyInfo info;
    DeviceUtil::ParseIdentifyInfo(s.data(), "", info);
    const sIdentifySectorInfo& f = info.sectorInfo;
    EXPECT_EQ(f.smartSupported, 1);
    EXPECT_EQ(f.smartEnabled, 1);
    EXPECT_EQ(f.securitySupported, 1);
    EXPECT_EQ(f.securityEnabled, 0);
    EXPECT_EQ(f.securityLocked, 1);
    EXPECT_EQ(f.securityFrozen, 1);
    EXPECT_EQ(f.securityCountExpired, 1);
    EXPECT_EQ(f.securityLevelMax, 1);
    EXPECT_EQ(f.eraseTime, 30);
    EXPECT_EQ(f.enhancedEraseTime, 60);
    EXPECT_EQ(f.removableSupported, 1);
    EXPECT_EQ(f.removableEnabled, 1);
    EXPECT_EQ(f.pmSupported, 1);
    EXPECT_EQ(f.pmEnabled, 0);
    EXPECT_EQ(f.packetSupported, 1);
    EXPECT_EQ(f.packetEnabled, 1);
    EXPECT_EQ(f.downloadMicrocode, 1);
    EXPECT_EQ(f.downloadMode3, 0);  // word 120 bit 4 clear
    EXPECT_EQ(f.downloadMinBlocks, 1);
    EXPECT_EQ(f.downloadMaxBlocks, 0x80);

    SetWord(s, 86, 0);
    SetWord(s, 120, 0x0010);
    DeviceUtil::ParseIdentifyInfo(s.data(), "", info);
    EXPECT_EQ(info.sectorInfo.downloadMicrocode, 0);
    EXPECT_EQ(info.sectorInfo.downloadMode3, 1);
}

// INQUIRY text is read at fixed ranges starting at byte 8: 8 vendor bytes, 16 product bytes, 4
// revision bytes, then the serial from byte 36. Bytes are taken in order without swapping, and
// blank padding is trimmed.
TEST(ParseInquiryTest, FieldsAsTheyStandTrimmed) {
    Sector data = Blank();
    const std::string text = "ATA     SIM SSD MODEL   V1.0SN12345 ";
    std::copy(text.begin(), text.end(), data.begin() + 8);
    sInquiryInfo info;
    DeviceUtil::ParseInquiryInfo(data.data(), info);
    EXPECT_EQ(info.vendor, "ATA");
    EXPECT_EQ(info.product, "SIM SSD MODEL");
    EXPECT_EQ(info.revision, "V1.0");
    EXPECT_EQ(info.serial, "SN12345");
}

// The vendor code is recognised from words 108-111. Group 1 needs words 109-111 exactly as in the
// first row, whatever word 108 holds. Group 2 needs word 108 = 0x58CE and 38h in the high byte of
// word 109 (byte 219), ignoring byte 218 and words 110-111. Every other row, including all zeros,
// gives the default.
TEST(VendorCodeTest, FromIdentifyWorldWideName) {
    struct Case {
        std::uint16_t w108, w109, w110, w111;
        eVendorCode expected;
    };
    const Case cases[] = {
        {0x5000, 0x0751, 0x0910, 0x4E10, VENDOR_CODE_REALTEK},
        {0x58CE, 0x0751, 0x0910, 0x4E10, VENDOR_CODE_REALTEK},  // group 1 whatever word 108 holds
        {0x58CE, 0x38AB, 0x0000, 0x0000, VENDOR_CODE_TOSHIBA},  // byte 218 free
        {0x58CE, 0x3800, 0x1234, 0x5678, VENDOR_CODE_TOSHIBA},
        {0x58CE, 0xAB38, 0x0000, 0x0000, VENDOR_CODE_DEFAULT},  // 38h in the low byte
        {0x58CF, 0x3800, 0x0000, 0x0000, VENDOR_CODE_DEFAULT},
        {0x5000, 0x0751, 0x0910, 0x4E11, VENDOR_CODE_DEFAULT},
        {0, 0, 0, 0, VENDOR_CODE_DEFAULT},
    };
    for (const Case& c : cases) {
        Sector s = Blank();
        SetWord(s, 108, c.w108);
        SetWord(s, 109, c.w109);
        SetWord(s, 110, c.w110);
        SetWord(s, 111, c.w111);
        EXPECT_EQ(DeviceUtil::GetVendorCode(s.data()), c.expected) << std::hex << c.w108 << " " << c.w109;
    }
    // The simulated drives named for each group must produce identify sectors that fall into the
    // same two groups.
    EXPECT_EQ(DeviceUtil::GetVendorCode(sim::BuildIdentifySector(sim::SataModelNamed("wwn-group1")).data()),
              VENDOR_CODE_REALTEK);
    EXPECT_EQ(DeviceUtil::GetVendorCode(sim::BuildIdentifySector(sim::SataModelNamed("wwn-group2")).data()),
              VENDOR_CODE_TOSHIBA);
}

// A SMART data sector is matched by its attribute slots. The named model's full attribute set
// matches, while the near-miss set and the generic set give the default.
TEST(VendorCodeTest, FromSmartSlotSet) {
    auto sectorOf = [](const std::string& model) {
        return sim::BuildSmartDataSector(sim::SataModelNamed(model).smart);
    };
    EXPECT_EQ(DeviceUtil::GetVendorCodeBySmart(sectorOf("sm2259").data()), VENDOR_CODE_SM2259);
    EXPECT_EQ(DeviceUtil::GetVendorCodeBySmart(sectorOf("sm2259-near-miss").data()), VENDOR_CODE_DEFAULT);
    EXPECT_EQ(DeviceUtil::GetVendorCodeBySmart(sectorOf("generic").data()), VENDOR_CODE_DEFAULT);

    std::vector<sim::SmartAttribute> slots = sim::SataModelNamed("sm2259").smart;
    slots.pop_back();  // 29 attributes and one empty slot
    // With one slot left empty, the match fails.
    EXPECT_EQ(DeviceUtil::GetVendorCodeBySmart(sim::BuildSmartDataSector(slots).data()), VENDOR_CODE_DEFAULT);
    std::reverse(slots.begin(), slots.end());
    slots.push_back(slots.front());  // order and repeats do not matter
    // After reversing the set and filling the thirtieth slot with a repeated attribute, it matches
    // again. So the dropped attribute ID itself is not required.
    EXPECT_EQ(DeviceUtil::GetVendorCodeBySmart(sim::BuildSmartDataSector(slots).data()), VENDOR_CODE_SM2259);
}

// The two tested IDs map to specific codes, and an unlisted ID such as 0x144D gives the default.
TEST(VendorCodeTest, FromPciVendorId) {
    EXPECT_EQ(DeviceUtil::GetVendorFromPciVendorId(0x10EC), VENDOR_CODE_REALTEK);
    EXPECT_EQ(DeviceUtil::GetVendorFromPciVendorId(0x1179), VENDOR_CODE_TOSHIBA);
    EXPECT_EQ(DeviceUtil::GetVendorFromPciVendorId(0x144D), VENDOR_CODE_DEFAULT);
}

// The state combines word 82 bit 1 (supported), word 85 bit 1 (enabled) and word 128 bits 0, 1, 2,
// 3 and 8 (supported, enabled, locked, frozen, level maximum). The result is INVALID when word 128
// disagrees with words 82 or 85, when locked or level maximum appears while security is disabled,
// or when locked and frozen are set together.
TEST(SecurityStateTest, FromSectorAndFromFlags) {
    struct Case {
        std::uint16_t w82, w85, w128;
        eSecurityState expected;
    };
    // For example, 0x0009 is supported plus frozen with security disabled, which gives SEC2. With
    // word 85 bit 1 set, 0x000B is supported, enabled and frozen, which gives SEC6.
    const Case cases[] = {
        {0x0000, 0x0000, 0x0000, SECURITY_STATE_NOT_SUPPORTED},
        {0x0002, 0x0000, 0x0001, SECURITY_STATE_SEC1},
        {0x0002, 0x0000, 0x0000, SECURITY_STATE_INVALID},  // word 128 disagrees on support
        {0x0002, 0x0000, 0x0009, SECURITY_STATE_SEC2},
        {0x0002, 0x0000, 0x0101, SECURITY_STATE_INVALID},  // level maximum while disabled
        {0x0002, 0x0000, 0x0005, SECURITY_STATE_INVALID},  // locked while disabled
        {0x0002, 0x0002, 0x0007, SECURITY_STATE_SEC4},
        {0x0002, 0x0002, 0x000F, SECURITY_STATE_INVALID},
        {0x0002, 0x0002, 0x0003, SECURITY_STATE_SEC5},
        {0x0002, 0x0002, 0x000B, SECURITY_STATE_SEC6},
        {0x0002, 0x0002, 0x0001, SECURITY_STATE_INVALID},  // word 128 disagrees on enabled
    };
    for (const Case& c : cases) {
        Sector s = Blank();
        SetWord(s, 82, c.w82);
        SetWord(s, 85, c.w85);
        SetWord(s, 128, c.w128);
        EXPECT_EQ(DeviceUtil::ReadSecurrityState(s.data()), c.expected)
            << std::hex << c.w82 << " " << c.w85 << " " << c.w128;
    }
    // A null sector pointer yields INVALID rather than being read.
    EXPECT_EQ(DeviceUtil::ReadSecurrityState(static_cast<const unsigned char*>(nullptr)), SECURITY_STATE_INVALID);

    // The flags overload starts from a default-constructed struct, which reads as not supported.
    // It has no separate word 128 to cross-check, so setting enabled plus frozen alone gives SEC6.
    sIdentifySectorInfo flags;
    EXPECT_EQ(DeviceUtil::ReadSecurrityState(flags), SECURITY_STATE_NOT_SUPPORTED);
    flags.securitySupported = 1;
    EXPECT_EQ(DeviceUtil::ReadSecurrityState(flags), SECURITY_STATE_SEC1);
    flags.securityEnabled = 1;
    flags.securityFrozen = 1;
    EXPECT_EQ(DeviceUtil::ReadSecurrityState(flags), SECURITY_STATE_SEC6);
}

// In SEC5 (enabled, not locked, not frozen) all six security commands pass and the message is left
// alone. A refusal writes its reason into the message, while a command outside the security set is
// refused without touching it.
TEST(SecurityStateTest, CommandsAllowedByState) {
    const eATACommandCode codes[] = {ORG_ATA_ERASE_PREPARE, ORG_ATA_UNLOCK,       ORG_ATA_ERASE_UNIT,
                                     ORG_ATA_FREEZE_LOCK,   ORG_ATA_SET_PASSWORD, ORG_ATA_DISABLE_PASSWORD};
    for (eATACommandCode code : codes) {
        std::string message = "kept";
        EXPECT_TRUE(DeviceUtil::TestSecurityState(SECURITY_STATE_SEC5, code, message));
        EXPECT_EQ(message, "kept");
    }
    struct Case {
        eSecurityState state;
        eATACommandCode code;
        bool allowed;
        const char* message;
    };
    // Locked (SEC4) refuses freeze lock but still allows unlock. The frozen states SEC2 and SEC6
    // refuse password and erase commands, though SEC2 still allows freeze lock.
    const Case cases[] = {
        {SECURITY_STATE_SEC4, ORG_ATA_FREEZE_LOCK, false, "Drive is locked. Unlock drive first and try again"},
        {SECURITY_STATE_SEC4, ORG_ATA_UNLOCK, true, "kept"},
        {SECURITY_STATE_SEC2, ORG_ATA_SET_PASSWORD, false, "Drive is frozen. Unfrozen drive first and try again"},
        {SECURITY_STATE_SEC6, ORG_ATA_ERASE_UNIT, false, "Drive is frozen. Unfrozen drive first and try again"},
        {SECURITY_STATE_SEC2, ORG_ATA_FREEZE_LOCK, true, "kept"},
        {SECURITY_STATE_INVALID, ORG_ATA_UNLOCK, false, "Invalid Security state"},
        {SECURITY_STATE_NOT_SUPPORTED, ORG_ATA_UNLOCK, false, "Security Feature not supported."},
        {SECURITY_STATE_SEC1, ORG_ATA_IDENTIFY_DEVICE, false, "kept"},
        {SECURITY_STATE_SEC6, ORG_ATA_SET_PASSWORD, false, "Drive is frozen. Unfrozen drive first and try again"},
    };
    for (const Case& c : cases) {
        std::string message = "kept";
        EXPECT_EQ(DeviceUtil::TestSecurityState(c.state, c.code, message), c.allowed) << std::hex << c.code;
        EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(DeviceUtil::TestPasswordState(ORG_ATA_DISABLE_PASSWORD));
    EXPECT_TRUE(DeviceUtil::TestPasswordState(ORG_ATA_SET_PASSWORD));
    EXPECT_FALSE(DeviceUtil::TestPasswordState(ORG_ATA_FREEZE_LOCK));
    EXPECT_FALSE(DeviceUtil::TestPasswordState(ORG_ATA_ERASE_PREPARE));
}

// ToAsciiString writes one line per 16 bytes, 32 lines for 512 bytes. Each line has a four-digit
// hex line index (001F on the last), each byte as two hex digits and a space, then " | ", then the
// bytes as text.
TEST(AsciiDumpTest, LinesOfSixteenBytes) {
    Sector s = Blank();
    for (int i = 0; i < 16; ++i) s[i] = static_cast<std::uint8_t>(0x41 + i);
    // In the text column, 7Fh and zero bytes print as '.', while 20h stays a space.
    s[16] = 0x7F;
    s[17] = 0x20;
    std::string text = DeviceUtil::ToAsciiString(s.data());
    std::string zeros;
    for (int i = 0; i < 16; ++i) zeros += "00 ";
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "0000 | 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  | ABCDEFGHIJKLMNOP");
    EXPECT_NE(text.find("0001 | 7F 20 00"), std::string::npos);
    EXPECT_NE(text.find(" | . ..............\n"), std::string::npos);
    const std::string last = "001F | " + zeros + " | ................\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
}

}  // namespace
