/*
 * Exercises SmartUtil's SATA SMART parsing, vendor corrections, NVMe log conversion and sector
 * building. Most tests fill a data sector and a threshold sector through coretest::SmartSectors,
 * run ParseSmartData, and compare the resulting attribute map by ID, numbers and name. Passing
 * correct=true lets the parser apply a vendor remap or rebuild after the slots are read; false
 * leaves the parsed slots as they are. The build tests write sectors from a map and read them back
 * through the parser, so building and parsing must agree on 12-byte slots starting at byte 2.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "SmartSectors.h"
#include "core/SmartUtil.h"

namespace {

using coretest::Slot;
using coretest::SmartSectors;

// Collects only the keys, so tests can compare which attributes exist apart from their contents.
std::set<int> Ids(const sSmartInfo& smart) {
    std::set<int> ids;
    for (const auto& e : smart.attributes) ids.insert(e.first);
    return ids;
}

// ASSERT_NE returns from this helper alone when the ID is missing, so the calling test still runs
// its other checks. Each message names the ID.
void ExpectNumbers(const sSmartInfo& smart, int id, int value, int worst, int threshold, std::uint32_t rawLow,
                   std::uint32_t rawHigh) {
    auto it = smart.attributes.find(static_cast<std::uint8_t>(id));
    ASSERT_NE(it, smart.attributes.end()) << "attribute " << id;
    const sAttribute& a = it->second;
    EXPECT_EQ(a.ID, id);
    EXPECT_EQ(a.value, value) << "attribute " << id;
    EXPECT_EQ(a.worst, worst) << "attribute " << id;
    EXPECT_EQ(a.threshold, threshold) << "attribute " << id;
    EXPECT_EQ(a.rawLow, rawLow) << "attribute " << id;
    EXPECT_EQ(a.rawHigh, rawHigh) << "attribute " << id;
}

// Parses into a fresh sSmartInfo so that no earlier result mixes into the comparison.
sSmartInfo Parse(const SmartSectors& s, eVendorCode code, bool correct) {
    sSmartInfo smart;
    SmartUtil::ParseSmartData(s.pair(code), smart, correct);
    return smart;
}

TEST(SmartParse, SlotsBecomeNamedAttributesWithThresholds) {
    SmartSectors s;
    // Raw 0x112233445566 splits into rawLow 0x33445566 (bytes 0-3) and rawHigh 0x1122 (bytes 4-5),
    // as checked below.
    s.add({9, 100, 99, 0x0000112233445566ull, 0});
    s.add({12, 98, 97, 56, 0});
    s.add({1, 200, 180, 0, 6});
    s.add({250, 100, 100, 1, 0});  // no dictionary row
    const sSmartInfo smart = Parse(s, VENDOR_CODE_DEFAULT, true);

    EXPECT_EQ(Ids(smart), (std::set<int>{1, 9, 12, 250}));
    ExpectNumbers(smart, 9, 100, 99, 0, 0x33445566u, 0x1122u);
    ExpectNumbers(smart, 12, 98, 97, 0, 56, 0);
    ExpectNumbers(smart, 1, 200, 180, 6, 0, 0);
    EXPECT_EQ(smart.attributes.at(9).name, "Power_On_Hours");
    EXPECT_EQ(smart.attributes.at(1).name, "Raw_Read_Error_Rate");
    EXPECT_EQ(smart.attributes.at(250).name, "Total_Written_To_NAND");
    // A freshly parsed attribute carries an empty note.
    for (const auto& e : smart.attributes) EXPECT_EQ(e.second.note, "") << e.first;

    // Vendor group 2 names from its own table; an ID outside it keeps the default name.
    const sSmartInfo second = Parse(s, VENDOR_CODE_TOSHIBA, false);
    // Under this vendor code ID 1 gets "Reserved_Attribute" instead of the default table's
    // "Raw_Read_Error_Rate" checked above; correct=false here, so naming alone causes the
    // difference.
    EXPECT_EQ(second.attributes.at(9).name, "Power_On_Hours_Count");
    EXPECT_EQ(second.attributes.at(1).name, "Reserved_Attribute");
}

TEST(SmartParse, SlotOrderDuplicatesAndStrayThresholds) {
    SmartSectors s;
    s.add({12, 90, 90, 5, 1});
    s.add({9, 100, 100, 7, 2});
    s.add({12, 91, 92, 6, 3});  // a later slot of the same ID wins, threshold too
    // A threshold slot without a data slot adds nothing.
    unsigned char* t = s.threshold + 2 + 12 * 10;
    // Data slot 10 stays zero because only three slots were added, so ID 199 must not appear even
    // though it has a threshold.
    t[0] = 199;
    t[1] = 50;
    const sSmartInfo smart = Parse(s, VENDOR_CODE_DEFAULT, false);
    EXPECT_EQ(Ids(smart), (std::set<int>{9, 12}));
    // ID 12 shows the third slot's value 91, worst 92, raw 6 and threshold 3, so the later slot
    // replaced the first one whole.
    ExpectNumbers(smart, 12, 91, 92, 3, 6, 0);
    ExpectNumbers(smart, 9, 100, 100, 2, 7, 0);
}

TEST(SmartParse, NothingToParse) {
    sSmartInfo before;
    before.attributes[9] = coretest::MakeAttribute(9, "Power_On_Hours", 1, 1, 0, 77, 0);

    SmartSectors empty;
    // Clearing also removes the revision word that the constructor set, leaving the whole data
    // sector zero.
    std::memset(empty.data, 0, sizeof empty.data);  // all 30 slots ID 0
    sSmartInfo smart = before;
    // Parsing merges into the given map: with no slot to read, the earlier attribute 9 stays as it
    // was.
    SmartUtil::ParseSmartData(empty.pair(VENDOR_CODE_DEFAULT), smart, true);
    EXPECT_EQ(Ids(smart), (std::set<int>{9}));

    smart = before;
    // A pair whose sectors are both null also leaves the map untouched.
    SmartUtil::ParseSmartData(sSmartData(nullptr, nullptr, VENDOR_CODE_REALTEK), smart, false);
    EXPECT_EQ(Ids(smart), (std::set<int>{9}));

    // A null threshold sector gives every attribute threshold 0.
    SmartSectors s;
    s.add({12, 90, 90, 5, 7});
    smart = sSmartInfo();
    // The slot's threshold 7 sits in s.threshold, which is not passed, so 0 is expected.
    SmartUtil::ParseSmartData(sSmartData(s.data, nullptr, VENDOR_CODE_DEFAULT), smart, true);
    ExpectNumbers(smart, 12, 90, 90, 0, 5, 0);

    sAttribute attr;
    SmartUtil::ThresholdMap none;
    // ParseSmartAttribute returns false both for a null slot and for a slot whose ID is 0.
    EXPECT_FALSE(SmartUtil::ParseSmartAttribute(nullptr, none, attr, VENDOR_CODE_DEFAULT));
    const unsigned char emptySlot[12] = {};
    EXPECT_FALSE(SmartUtil::ParseSmartAttribute(emptySlot, none, attr, VENDOR_CODE_DEFAULT));
    // The rejected calls still write attr: its name afterwards is "Reserved_Attribute".
    EXPECT_EQ(attr.name, "Reserved_Attribute");
}

TEST(SmartParse, AttributesOfEarlierCapturesStay) {
    SmartSectors s;
    s.add({12, 90, 90, 5, 0});
    sSmartInfo smart;
    smart.attributes[9] = coretest::MakeAttribute(9, "Power_On_Hours", 1, 1, 0, 77, 0);
    smart.attributes[12] = coretest::MakeAttribute(12, "old", 1, 1, 0, 1, 0);
    smart.attributes[12].note = "old note";
    // Only IDs present in the sectors are replaced; ID 9 from the earlier capture survives.
    SmartUtil::ParseSmartData(s.pair(VENDOR_CODE_DEFAULT), smart, false);
    ExpectNumbers(smart, 9, 1, 1, 0, 77, 0);
    ExpectNumbers(smart, 12, 90, 90, 0, 5, 0);
    EXPECT_EQ(smart.attributes.at(12).note, "");  // overwritten whole
    // The name comes from the dictionary for ID 12, not from the old entry.
    EXPECT_EQ(smart.attributes.at(12).name, "Power_Cycle_Count");
}

TEST(SmartParse, TemperatureKeepsItsSignedLowByte) {
    struct Case {
        std::uint64_t raw;
        std::uint32_t rawLow;
        std::uint32_t rawHigh;
    };
    // For ID 194, rawLow becomes raw byte 0 sign-extended to 32 bits and bytes 1-3 are dropped,
    // while rawHigh keeps bytes 4-5. So 0xF6 gives 0xFFFFFFF6, 0x7F stays 127, 0x80 gives
    // 0xFFFFFF80, and the FF bytes of the last case vanish.
    const Case cases[] = {
        {0x003C0014002Aull, 42, 60},                                               // bytes 2A 00 14 00 3C 00
        {0x0000000000F6ull, 0xFFFFFFF6u, 0},                                       // -10
        {0x00000000007Full, 127, 0},         {0x000000000080ull, 0xFFFFFF80u, 0},  // -128
        {0x0000FFFFFF00ull, 0, 0},
    };
    for (const Case& c : cases) {
        SmartSectors s;
        s.add({194, 100, 100, c.raw, 0});
        s.add({190, 100, 100, c.raw, 0});  // other IDs keep every raw byte
        // correct=false keeps corrections out, so only the parse rule for 194 is under test.
        const sSmartInfo smart = Parse(s, VENDOR_CODE_SM2259, false);
        ExpectNumbers(smart, 194, 100, 100, 0, c.rawLow, c.rawHigh);
        // ID 190 keeps bytes 0-3 in rawLow and bytes 4-5 in rawHigh, taken straight from c.raw.
        ExpectNumbers(smart, 190, 100, 100, 0, static_cast<std::uint32_t>(c.raw),
                      static_cast<std::uint32_t>(c.raw >> 32));
    }
}

// A bridge drive of vendor code 1 as it reports: its own IDs, moved to the
// IDs the rest of the tool reads.
TEST(SmartCorrection, RealtekRemapsAndDropsTheRest) {
    // Each remapped source comes with a comment naming its target; slots without one keep their ID
    // unless dropped.
    SmartSectors s;
    s.add({1, 100, 100, 0, 50});
    s.add({9, 100, 100, 1234, 0});
    s.add({12, 100, 100, 56, 0});
    s.add({163, 100, 100, 3000, 0});  // -> 168
    s.add({164, 100, 100, 150, 0});   // -> 167
    s.add({194, 100, 100, 0x1E001E0028ull, 0});
    s.add({200, 100, 100, 9, 0});    // not in the remap: dropped
    s.add({207, 100, 100, 170, 0});  // -> 165
    s.add({231, 95, 95, 95, 10});    // -> 248
    s.add({232, 100, 100, 100, 0});  // -> 249
    s.add({241, 100, 100, 0x1000, 0});
    s.add({249, 100, 100, 77, 0});  // -> 250
    const sSmartInfo smart = Parse(s, VENDOR_CODE_REALTEK, true);

    // ID 249 both receives 232 and moves out to 250, and the result holds both, so neither move
    // overwrites the other.
    EXPECT_EQ(Ids(smart), (std::set<int>{1, 9, 12, 165, 167, 168, 194, 241, 248, 249, 250}));
    ExpectNumbers(smart, 168, 100, 100, 0, 3000, 0);
    ExpectNumbers(smart, 248, 95, 95, 10, 95, 0);
    // Raw 0x1E001E0028 goes through the 194 parse rule: byte 0 gives rawLow 0x28 = 40, bytes 1-3
    // are dropped and bytes 4-5 give rawHigh 0x1E.
    ExpectNumbers(smart, 194, 100, 100, 0, 40, 0x1E);
    // Moved attributes are renamed from the default table by their new ID.
    EXPECT_EQ(smart.attributes.at(168).name, "NAND_Endurance");
    EXPECT_EQ(smart.attributes.at(167).name, "Average_Erase_Count");
    EXPECT_EQ(smart.attributes.at(250).name, "Total_Written_To_NAND");

    // Without correction the drive's own IDs stay.
    EXPECT_TRUE(Ids(Parse(s, VENDOR_CODE_REALTEK, false)).count(200));

    sSmartInfo empty;
    // An empty set is still reported as success and stays empty.
    EXPECT_TRUE(SmartUtil::CorrectSmartInfo_Realtek(empty));
    EXPECT_TRUE(empty.attributes.empty());
}

TEST(SmartCorrection, RealtekTargetWithoutNameKeepsTheOldName) {
    sSmartInfo smart;
    smart.attributes[5] = coretest::MakeAttribute(5, "kept", 1, 2, 3, 4, 5);
    smart.attributes[163] = coretest::MakeAttribute(163, "old", 1, 2, 3, 4, 5);
    SmartUtil::CorrectSmartInfo_Realtek(smart);
    EXPECT_EQ(smart.attributes.at(5).name, "kept");  // 5 has no default-table row
    // A target that has a default-table row takes the new name.
    EXPECT_EQ(smart.attributes.at(168).name, "NAND_Endurance");
}

// A USB stick with the Hyperstone controller: revision 0x0010, 4 at bytes
// 386-387 and the erase count at bytes 398-401.
SmartSectors HyperstoneSectors() {
    // The word at 0, the word at 386 and the dword at 398 are set before any slot, since add only
    // writes slot bytes from offset 2.
    SmartSectors s;
    s.setWord(0, 0x0010);
    s.setWord(386, 4);
    s.setDword(398, 0x00012345);
    // 242 and 241 carry value and worst 100, which the rebuild trigger also checks, as the
    // near-miss cases below show.
    s.add({242, 100, 100, 0x0000000A00000005ull, 1});
    s.add({241, 100, 100, 0x0000000B00000006ull, 2});
    s.add({229, 88, 87, 7, 3});
    s.add({196, 99, 98, 8, 4});
    s.add({199, 97, 96, 0x0000000C00000009ull, 5});
    s.add({204, 95, 94, 10, 6});
    s.add({12, 93, 92, 11, 7});
    s.add({203, 91, 90, 12, 8});
    s.add({9, 100, 100, 500, 0});  // not carried over
    return s;
}

TEST(SmartCorrection, HyperstoneRebuild) {
    // Both vendor codes give the same rebuild.
    for (eVendorCode code : {VENDOR_CODE_DEFAULT, VENDOR_CODE_TOSHIBA}) {
        const sSmartInfo smart = Parse(HyperstoneSectors(), code, true);
        // The map is rebuilt, not patched: 229, 204, 203 and 9 disappear, and their numbers come
        // back under new IDs or not at all.
        EXPECT_EQ(Ids(smart), (std::set<int>{12, 165, 167, 194, 195, 196, 199, 241, 242, 248, 249})) << code;
        // 242 and 241 keep their raw values and their thresholds 1 and 2; every other rebuilt row
        // gets threshold 100.
        ExpectNumbers(smart, 242, 100, 100, 1, 5, 10);
        ExpectNumbers(smart, 241, 100, 100, 2, 6, 11);
        // 167 takes the dword at bytes 398-401 as rawLow. 165 and 194 are filled rows with value,
        // worst and threshold 100 and a zero raw.
        ExpectNumbers(smart, 167, 100, 100, 100, 0x12345, 0);
        ExpectNumbers(smart, 165, 100, 100, 100, 0, 0);
        ExpectNumbers(smart, 194, 100, 100, 100, 0, 0);
        // 248 takes 229's value 88 as its raw, 229's worst 87, and value 100. 249 takes the old
        // 196's value 99 as both value and raw, and its worst 98.
        ExpectNumbers(smart, 248, 100, 87, 100, 88, 0);
        ExpectNumbers(smart, 249, 99, 98, 100, 99, 0);
        // 199, 204 → 195, 12 and 203 → 196 keep value, worst and raw with threshold forced to 100.
        // ID 196 is thus reused for 203's numbers after the old 196 moved to 249.
        ExpectNumbers(smart, 199, 97, 96, 100, 9, 12);
        ExpectNumbers(smart, 195, 95, 94, 100, 10, 0);
        ExpectNumbers(smart, 12, 93, 92, 100, 11, 0);
        ExpectNumbers(smart, 196, 91, 90, 100, 12, 0);
        // Every rebuilt attribute is named from the default table.
        EXPECT_EQ(smart.attributes.at(242).name, "Total_LBAs_Read");
        EXPECT_EQ(smart.attributes.at(195).name, "Hardware_ECC_Recovered");
        EXPECT_EQ(smart.attributes.at(248).name, "Remaining_Life_Left");
    }
}

// With none of 229, 196, 199, 204, 12 or 203 present, the optional rows are left out. 167 still
// appears although the erase-count dword is zero.
TEST(SmartCorrection, HyperstoneOptionalRowsNeedTheirSource) {
    SmartSectors s;
    s.setWord(0, 0x0010);
    s.setWord(386, 4);
    s.add({242, 100, 100, 1, 0});
    s.add({241, 100, 100, 2, 0});
    const sSmartInfo smart = Parse(s, VENDOR_CODE_DEFAULT, true);
    EXPECT_EQ(Ids(smart), (std::set<int>{165, 167, 194, 241, 242}));
}

TEST(SmartCorrection, HyperstoneNearMissesChangeNothing) {
    struct Case {
        const char* what;
        void (*spoil)(SmartSectors& s);
        eVendorCode code;
        bool correct;
    };
    // Each case breaks one trigger condition. The revision word must be exactly 0x0010 and the
    // word at 386 exactly 4, whole words included, as 0x1000 and 0x0104 show. 242 and 241 must be
    // present with value and worst 100, and the vendor code and correct flag must allow the
    // rebuild.
    const Case cases[] = {
        {"revision 0x0011", [](SmartSectors& s) { s.setWord(0, 0x0011); }, VENDOR_CODE_DEFAULT, true},
        {"revision in the high byte", [](SmartSectors& s) { s.setWord(0, 0x1000); }, VENDOR_CODE_DEFAULT, true},
        {"mark 5", [](SmartSectors& s) { s.setWord(386, 5); }, VENDOR_CODE_DEFAULT, true},
        {"mark 0x0104", [](SmartSectors& s) { s.setWord(386, 0x0104); }, VENDOR_CODE_DEFAULT, true},
        {"242 worst 99",
         [](SmartSectors& s) {
             s.putSlot(0, {242, 100, 99, 5, 1});
         },
         VENDOR_CODE_DEFAULT, true},
        {"241 value 99",
         [](SmartSectors& s) {
             s.putSlot(1, {241, 99, 100, 6, 2});
         },
         VENDOR_CODE_DEFAULT, true},
        {"241 missing",
         [](SmartSectors& s) {
             s.putSlot(1, {240, 100, 100, 6, 2});
         },
         VENDOR_CODE_DEFAULT, true},
        {"vendor code 4", [](SmartSectors&) {}, VENDOR_CODE_SM2259, true},
        {"no correction", [](SmartSectors&) {}, VENDOR_CODE_DEFAULT, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a matching pair, so only the broken condition differs.
        SmartSectors s = HyperstoneSectors();
        c.spoil(s);
        const sSmartInfo corrected = Parse(s, c.code, c.correct);
        const sSmartInfo plain = Parse(s, c.code, false);
        // A failed trigger leaves the corrected parse equal to the plain one, and 229, which the
        // rebuild removes, is still present.
        EXPECT_EQ(Ids(corrected), Ids(plain)) << c.what;
        EXPECT_TRUE(corrected.attributes.count(229)) << c.what;
    }

    // A missing threshold sector fails the trigger as well.
    SmartSectors s = HyperstoneSectors();
    sSmartInfo smart = Parse(s, VENDOR_CODE_DEFAULT, false);
    const std::set<int> before = Ids(smart);
    // Called directly, the correction needs both sectors: with either one null it returns false
    // and changes no ID.
    EXPECT_FALSE(SmartUtil::CorrectSmartInfo_HyperstoneUSB(s.data, nullptr, smart));
    EXPECT_FALSE(SmartUtil::CorrectSmartInfo_HyperstoneUSB(nullptr, s.threshold, smart));
    EXPECT_EQ(Ids(smart), before);
    // With both sectors given, the same plain map is rebuilt and true is returned.
    EXPECT_TRUE(SmartUtil::CorrectSmartInfo_HyperstoneUSB(s.data, s.threshold, smart));
}

// A 512-byte NVMe SMART / Health log page with the fields the converter reads.
std::vector<unsigned char> NvmeSmartPage(std::uint16_t kelvin) {
    std::vector<unsigned char> page(512, 0);
    // Bytes 1-2 hold the composite temperature in kelvin, little-endian, as the NVMe SMART /
    // Health log defines.
    page[1] = static_cast<unsigned char>(kelvin);
    page[2] = static_cast<unsigned char>(kelvin >> 8);
    page[3] = 97;  // available spare
    // The log's counters are 128 bits wide. Only the low 8 bytes are filled, and the 0xFF in the
    // next byte shows whether the converter reads past them.
    auto put64 = [&page](std::size_t at, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) page[at + i] = static_cast<unsigned char>(v >> (8 * i));
        page[at + 8] = 0xFF;  // upper 64 bits are not carried
    };
    put64(32, 0x0000000100000002ull);   // data units read
    put64(48, 0x0000000300000004ull);   // data units written
    put64(112, 55);                     // power cycles
    put64(128, 0x0000000500000006ull);  // power-on hours
    put64(160, 7);                      // media errors
    return page;
}

TEST(SmartNvme, SmartPageBecomesEightPseudoAttributes) {
    sSmartInfo smart;
    smart.attributes[1] = sAttribute();  // replaced, not merged
    SmartUtil::ParseNvmeSmartInfo(NvmeSmartPage(313).data(), smart);
    // Eight IDs result and 1 is gone, so the map is cleared before it is filled.
    EXPECT_EQ(Ids(smart), (std::set<int>{9, 12, 194, 195, 199, 241, 242, 249}));
    // 313 K − 273 = 40 lands in rawLow of 194.
    ExpectNumbers(smart, 194, 100, 100, 100, 40, 0);
    // Available spare 97 becomes the raw value of 249.
    ExpectNumbers(smart, 249, 100, 100, 100, 97, 0);
    // Data units read fill 242 and data units written fill 241, split into rawLow and rawHigh.
    ExpectNumbers(smart, 242, 100, 100, 100, 2, 1);
    ExpectNumbers(smart, 241, 100, 100, 100, 4, 3);
    // Media errors appear in both 195 and 199.
    ExpectNumbers(smart, 195, 100, 100, 100, 7, 0);
    ExpectNumbers(smart, 199, 100, 100, 100, 7, 0);
    // Power-on hours go to 9 and power cycles to 12.
    ExpectNumbers(smart, 9, 100, 100, 100, 6, 5);
    ExpectNumbers(smart, 12, 100, 100, 100, 55, 0);
    EXPECT_EQ(smart.attributes.at(242).name, "Total_LBAs_Read");

    SmartUtil::ParseNvmeSmartInfo(NvmeSmartPage(0).data(), smart);
    // 0 K gives 0 − 273, kept as the unsigned wrap of −273 rather than clamped.
    EXPECT_EQ(smart.attributes.at(194).rawLow, static_cast<std::uint32_t>(-273));
}

TEST(SmartNvme, IdentifyStringsStopAtTheFirstZero) {
    std::vector<unsigned char> page(4096, 0);
    // A 20-byte field full of characters is copied whole, trailing spaces included.
    std::memcpy(&page[4], "SERIAL-0001         ", 20);  // full field, no zero
    std::memcpy(&page[24], "NVMe Model  ", 12);         // rest zero
    // The firmware field ends at its first zero, so 'X' is not read; bytes from 72 on belong to no
    // field.
    std::memcpy(&page[64], "FW\0X", 4);
    std::memcpy(&page[72], "junk", 4);  // past the firmware field
    sIdentifyInfo info;
    info.name = "/dev/nvme0n1";
    info.userCap = 3.5;
    SmartUtil::ParseNvmeIdentifyInfo(page.data(), info);
    EXPECT_EQ(info.serial, "SERIAL-0001         ");
    EXPECT_EQ(info.model, "NVMe Model  ");
    EXPECT_EQ(info.version, "FW");
    // Fields the page does not carry, such as name and userCap, keep their earlier values.
    EXPECT_EQ(info.name, "/dev/nvme0n1");
    EXPECT_EQ(info.userCap, 3.5);
}

TEST(SmartBuild, SectorsReadBackThroughTheParser) {
    sSmartInfo smart;
    for (int id = 1; id <= 40; ++id) {  // more than the 30 slots
        // Value, threshold and raw differ for each ID, so a mismatch points to its slot.
        smart.attributes[static_cast<std::uint8_t>(id)] = coretest::MakeAttribute(
            static_cast<std::uint8_t>(id), "x", static_cast<std::uint8_t>(id), 5, static_cast<std::uint8_t>(id + 1),
            0x01020304u * static_cast<unsigned>(id), 0x00AB0000u + static_cast<unsigned>(id));
    }
    // One guard byte past each sector catches a write beyond 512 bytes.
    std::vector<unsigned char> data(kRawSectorSize + 1, 0xEE), threshold(kRawSectorSize + 1, 0xEE);
    SmartUtil::BuildSmartSector(data.data(), &smart);
    SmartUtil::BuildThresholdSector(threshold.data(), &smart);
    EXPECT_EQ(data[kRawSectorSize], 0xEE);
    EXPECT_EQ(threshold[kRawSectorSize], 0xEE);
    EXPECT_EQ(data[0], 0);    // no revision
    // 2 + 12 × 30 = 362 is the first byte after the last slot, so at most 30 attributes fit.
    EXPECT_EQ(data[362], 0);  // nothing after the 30th slot

    sSmartInfo back;
    // correct=false, and no ID from 1 to 30 is 194, so the slots come back unaltered.
    SmartUtil::ParseSmartData(sSmartData(data.data(), threshold.data(), VENDOR_CODE_SM2259), back, false);
    // Of the 40 attributes, only the first 30 in ID order are written, so the IDs 1-30 come back.
    ASSERT_EQ(back.attributes.size(), 30u);
    for (const auto& e : back.attributes) {
        const sAttribute& original = smart.attributes.at(e.first);
        EXPECT_EQ(e.second.value, original.value);
        EXPECT_EQ(e.second.worst, 100);  // always 100
        EXPECT_EQ(e.second.threshold, original.threshold);
        EXPECT_EQ(e.second.rawLow, original.rawLow);
        // A slot holds 6 raw bytes, so rawHigh keeps only its low 16 bits: 0x00AB0000 + id comes
        // back as id.
        EXPECT_EQ(e.second.rawHigh, original.rawHigh & 0xFFFFu);
    }
    EXPECT_EQ(back.attributes.rbegin()->first, 30);
}

TEST(SmartBuild, IdentifySectorHoldsAtaStrings) {
    sIdentifyInfo info;
    info.model = "ABCD";                         // shorter than its 40 characters
    info.serial = "0123456789ABCDEFGHIJKLMNOP";  // longer than its 20
    info.version = "V1.0";
    info.sectorsLow = 0x12345678;
    info.sectorsHigh = 1;
    std::vector<unsigned char> sector(kRawSectorSize + 1, 0xEE);
    SmartUtil::BuildIdentifySector(sector.data(), &info);
    EXPECT_EQ(sector[kRawSectorSize], 0xEE);

    // ATA strings store two characters per 16-bit word with the bytes of each pair swapped, so
    // reading sector bytes in order shows each pair reversed.
    auto text = [&sector](int word, int words) { return std::string(&sector[2 * word], &sector[2 * (word + words)]); };
    // The model fills words 27-46 and is padded with spaces to 40 characters: "ABCD" becomes
    // "BADC" and 36 spaces.
    EXPECT_EQ(text(27, 20), "BADC" + std::string(36, ' '));
    // The serial is cut to 20 characters in words 10-19.
    EXPECT_EQ(text(10, 10), "1032547698BADCFEHGJI");
    // The firmware version fills words 23-26, 8 characters, padded with spaces.
    EXPECT_EQ(text(23, 4), "1V0.    ");
    // sectorsLow goes little-endian into words 60-61 at bytes 120-123.
    EXPECT_EQ(sector[120], 0x78);
    EXPECT_EQ(sector[121], 0x56);
    EXPECT_EQ(sector[122], 0x34);
    EXPECT_EQ(sector[123], 0x12);
    // Every listed word must stay zero, including words 100-103, although sectorsHigh is 1.
    for (int word : {0, 9, 20, 22, 47, 59, 62, 100, 101, 102, 103, 255}) {
        EXPECT_EQ(sector[2 * word] | sector[2 * word + 1], 0) << "word " << word;
    }
}

}  // namespace
