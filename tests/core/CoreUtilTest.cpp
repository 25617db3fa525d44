/*
 * Tests the static lookup tables and byte-order helpers. Attribute names come from per-vendor
 * tables chosen by vendor code, while notes, combined text and the ordered lists read the default
 * table. Identify labels, NAND endurance, data-key names and series counts are checked case by
 * case. The byte-order cases prefill the target with 0xEE, so any byte written outside the
 * expected words shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreUtil.h"

namespace {

// Casts a plain int to a vendor code so cases can list codes as numbers, including codes 1, 3 and
// 7 that have no table of their own.
eVendorCode Code(int v) { return static_cast<eVendorCode>(v); }

TEST(CoreUtilDictionary, NamesComeFromTheVendorGroupsTable) {
    struct Case {
        int id;
        int code;
        const char* expected;  // null: not in that table
    };
    // Resolution takes one step. The code picks a table, and codes without one pick the default.
    // An ID missing from the chosen table is not found even if another table has it, as 173 and 1
    // show.
    const Case cases[] = {
        // Vendor codes without a table of their own read the default table.
        {9, 0, "Power_On_Hours"},
        {9, 1, "Power_On_Hours"},
        {9, 3, "Power_On_Hours"},
        {9, 7, "Power_On_Hours"},
        {9, 2, "Power_On_Hours_Count"},
        {9, 4, "Power_On_Hours"},
        // Disabled default rows are not loaded; the other tables have 5.
        {5, 0, nullptr},
        {163, 0, nullptr},
        {164, 1, nullptr},
        {166, 0, nullptr},
        {198, 0, nullptr},
        {5, 2, "Reallocated_Block_Count"},
        {5, 4, "Reallocated_Block_Count"},
        {198, 4, "RAID_Recovery_Count"},
        // No fall-back to the default table.
        {173, 0, nullptr},
        {1, 2, nullptr},
        {1, 4, "Reported_UECC_Count"},
        {1, 0, "Raw_Read_Error_Rate"},
        // Names kept letter for letter.
        {173, 2, "Nomalized_Media_Wear_Out"},
        {184, 2, "ETE_Error_Detection_count"},
        {248, 4, "Reserved_Attribute*"},
        {169, 0, "Remaining_Life_Left"},
        {248, 0, "Remaining_Life_Left"},
        {168, 4, "SATA_PHY_Error_Count"},
        {168, 0, "NAND_Endurance"},
        {252, 0, "Read_Fail_Count"},
        {249, 2, "NAND_Writes"},
        {0, 0, nullptr},
        {255, 4, nullptr},
    };
    for (const Case& c : cases) {
        // The name starts as a marker string so a failed lookup can be seen to leave it untouched
        // rather than cleared.
        std::string name = "untouched";
        const bool found = CoreUtil::LookupAttributeName(static_cast<std::uint8_t>(c.id), name, Code(c.code));
        EXPECT_EQ(found, c.expected != nullptr) << "id " << c.id << " code " << c.code;
        EXPECT_EQ(name, c.expected != nullptr ? c.expected : "untouched") << "id " << c.id << " code " << c.code;
    }
}

TEST(CoreUtilDictionary, TableSizesPerVendorGroup) {
    struct Case {
        int code;
        int entries;
    };
    // Counting hits over all 256 IDs gives each table's size: 32 default rows, 20 for code 2 and
    // 30 for code 4.
    for (const Case& c : {Case{0, 32}, Case{2, 20}, Case{4, 30}}) {
        int count = 0;
        for (int id = 0; id < 256; ++id) {
            std::string name;
            if (CoreUtil::LookupAttributeName(static_cast<std::uint8_t>(id), name, Code(c.code))) ++count;
        }
        EXPECT_EQ(count, c.entries) << "code " << c.code;
    }
}

TEST(CoreUtilDictionary, NotesAndTextReadTheDefaultTable) {
    struct Case {
        int id;
        bool found;
        const char* note;
    };
    // LookupAttributeNote takes no vendor code. IDs 5 and 173 miss because the default table lacks
    // them, and the note is left untouched.
    const Case cases[] = {
        {1, true, "Reset at Power On"}, {165, true, ""},         {169, true, ""},
        {248, true, "Life Cumulative"}, {5, false, "untouched"}, {173, false, "untouched"},
    };
    for (const Case& c : cases) {
        std::string note = "untouched";
        EXPECT_EQ(CoreUtil::LookupAttributeNote(static_cast<std::uint8_t>(c.id), note), c.found) << c.id;
        EXPECT_EQ(note, c.note) << c.id;
    }

    // LookupAttributeText fills name and note together from the default table; on a miss neither
    // argument is written.
    std::string name = "n", note = "x";
    EXPECT_TRUE(CoreUtil::LookupAttributeText(12, name, note));
    EXPECT_EQ(name, "Power_Cycle_Count");
    EXPECT_EQ(note, "Life Cumulative");
    name = "n";
    note = "x";
    EXPECT_FALSE(CoreUtil::LookupAttributeText(175, name, note));  // only in the second table
    EXPECT_EQ(name, "n");
    EXPECT_EQ(note, "x");
}

// Every default-table entry carries one of the three notes; a note swapped
// while copying the table would change how the history treats the counter.
TEST(CoreUtilDictionary, EveryDefaultEntryHasItsNote) {
    struct Case {
        const char* note;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"Reset at Power On", {1, 160}},
        {"", {165, 167, 169, 194, 195, 196, 197}},
        {"Life Cumulative", {9,   12,  161, 162, 168, 181, 182, 183, 187, 188, 189, 192,
                             199, 200, 201, 202, 241, 242, 248, 249, 250, 251, 252}},
    };
    // The three groups cover 32 IDs, the full default table size, so no default entry can go
    // unchecked.
    std::size_t total = 0;
    for (const Case& c : cases) {
        for (int id : c.ids) {
            std::string note = "untouched";
            EXPECT_TRUE(CoreUtil::LookupAttributeNote(static_cast<std::uint8_t>(id), note)) << id;
            EXPECT_EQ(note, c.note) << id;
        }
        total += c.ids.size();
    }
    EXPECT_EQ(total, 32u);
}

TEST(CoreUtilDictionary, ListsHoldTheDefaultTableInIdOrder) {
    // The list is replaced, not appended to. The stale entry disappears and exactly the 32 default
    // names remain, with 169 and 248 both named Remaining_Life_Left.
    std::vector<std::string> names = {"stale"};
    CoreUtil::LookupAttributeList(names);
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names.front(), "Raw_Read_Error_Rate");
    EXPECT_EQ(names.back(), "Read_Fail_Count");
    int remaining = 0;
    for (const auto& n : names) remaining += n == "Remaining_Life_Left" ? 1 : 0;
    EXPECT_EQ(remaining, 2);

    // The pair overload returns the same names in the same order, with IDs strictly rising from 1
    // to 252.
    std::vector<std::pair<std::uint8_t, std::string>> list = {{7, "stale"}};
    CoreUtil::LookupAttributeList(list);
    ASSERT_EQ(list.size(), 32u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].second, names[i]);
        if (i > 0) {
            EXPECT_LT(list[i - 1].first, list[i].first);
        }
    }
    EXPECT_EQ(list.front().first, 1);
    EXPECT_EQ(list.back().first, 252);
}

TEST(CoreUtilDictionary, IdentifyLabelsMatchExactly) {
    struct Case {
        const char* text;
        bool found;
        eIdentifyKey key;
    };
    // Matching is exact and case-sensitive. On any miss the key keeps the value the caller set,
    // here IDENTIFY_KEY_CAPACITY.
    const Case cases[] = {
        {"Device Model", true, IDENTIFY_KEY_MODEL},
        {"Serial Number", true, IDENTIFY_KEY_SERIAL},
        {"Firmware Version", true, IDENTIFY_KEY_FIRMWARE},
        {"User Capacity", true, IDENTIFY_KEY_CAPACITY},
        {"serial number", false, IDENTIFY_KEY_CAPACITY},
        {"Serial Number ", false, IDENTIFY_KEY_CAPACITY},
        {"", false, IDENTIFY_KEY_CAPACITY},
    };
    for (const Case& c : cases) {
        eIdentifyKey key = IDENTIFY_KEY_CAPACITY;
        EXPECT_EQ(CoreUtil::LookupIdentifyKey(c.text, key), c.found) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
}

TEST(CoreUtilDictionary, NandEnduranceFromProductText) {
    struct Case {
        const char* text;
        double expected;
    };
    // The cases trace one rule: find the last dash, and if it sits at index 6 or later and the
    // character six places before it is an uppercase P, the rating is 100000 cycles, otherwise
    // 3000. In PXXXXX-XXXXXX-Z the last dash is at 13 and index 7 holds X, giving 3000.
    const Case cases[] = {
        {"", 3000.0},
        {"ABCDEFGHIJ", 3000.0},        // no dash
        {"ABCD-EFGH", 3000.0},         // last dash at 4, before position 6
        {"PBCDEF-X", 100000.0},        // last dash at 6, "P" at 0
        {"pBCDEF-X", 3000.0},          // lowercase does not count
        {"ABCDEFGH", 3000.0},          // eight characters, no dash
        {"ABCDEF-H", 3000.0},          // dash at 6, "A" at 0
        {"XXXXXXPXXXXX-Z", 100000.0},  // dash at 12, "P" at 6
        {"PXXXXX-XXXXXX-Z", 3000.0},   // only the last dash counts
        {"XXXXXXPXXXXX-XXXXXXPXXXXX-", 100000.0},
    };
    for (const Case& c : cases) EXPECT_EQ(CoreUtil::LookupNandEndurance(c.text), c.expected) << c.text;
}

TEST(CoreUtilDictionary, AttributeIdsAreAllAccepted) {
    // Every ID from 0 to 255 validates, including 0, which the default table does not name.
    for (int id = 0; id < 256; ++id) EXPECT_TRUE(CoreUtil::ValidateAttributeID(static_cast<std::uint8_t>(id)));
}

TEST(DataKeyUtil, NamesAndDataSetCounts) {
    const char* const names[] = {"None",
                                 "SlotTime",
                                 "Duration (minute)",
                                 "LBA Read (GB)",
                                 "LBA Written (GB)",
                                 "Write Workload (GB)",
                                 "Read/Write Workload (GB)",
                                 "Different Erase Count",
                                 "Average Erase Count",
                                 "Maximum Erase Count",
                                 "WearLeveling Efficiency",
                                 "Raw Capacity",
                                 "Temperature(celcius)",
                                 "Write Amplification",
                                 "Remaining Life (%)",
                                 "Remaining Spare (%)",
                                 "Hardware ECC Recovered",
                                 "UDMA CRC Error Count",
                                 "Program Fail Count",
                                 "Erase Fail Count"};
    // Keys 0 to 19 each have a name; only key 6 (read/write workload) and key 10 (wear-leveling
    // efficiency) carry two data series.
    for (int k = 0; k < 20; ++k) {
        const eDataKey key = static_cast<eDataKey>(k);
        std::string name;
        ASSERT_TRUE(DataKeyUtil::LookupDataName(key, name)) << k;
        EXPECT_EQ(name, names[k]);
        EXPECT_EQ(DataKeyUtil::GetDataSetCount(key), k == 6 || k == 10 ? 2 : 1) << k;
    }
    // Out-of-range keys, whether negative or past 19, return false, leave the name as passed and
    // report zero series.
    for (int k : {20, -1, 1000}) {
        std::string name = "untouched";
        EXPECT_FALSE(DataKeyUtil::LookupDataName(static_cast<eDataKey>(k), name));
        EXPECT_EQ(name, "untouched");
        EXPECT_EQ(DataKeyUtil::GetDataSetCount(static_cast<eDataKey>(k)), 0) << k;
    }
}

TEST(DataKeyUtil, SubSeriesNamesReplaceTheList) {
    // The vector overload overwrites any earlier contents with the sub-series names. A
    // single-series key still returns true but yields an empty list.
    std::vector<std::string> names = {"stale"};
    EXPECT_TRUE(DataKeyUtil::LookupDataName(DATA_KEY_WEAR_LEVELING_EFFICIENCY, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Max Erase Count", "Average Erase Count"}));
    EXPECT_TRUE(DataKeyUtil::LookupDataName(DATA_KEY_READ_WRITE_WORKLOAD, names));
    EXPECT_EQ(names, (std::vector<std::string>{"LBA Read (GB)", "LBA Written (GB)"}));
    EXPECT_TRUE(DataKeyUtil::LookupDataName(DATA_KEY_LBA_READ, names));
    EXPECT_TRUE(names.empty());
}

// Byte-order helpers: each writes exactly its words and nothing past them.
TEST(CoreUtilByteOrder, HelpersMoveTheRightBytes) {
    using Bytes = std::vector<unsigned char>;
    struct Case {
        const char* what;
        void (*run)(unsigned char* target, const unsigned char* source);
        Bytes source;
        Bytes expected;  // target, which starts as all 0xEE
    };
    // The swapping CopyWord exchanges the two bytes of each word, while CopySwapWord leaves these
    // bytes in source order. SwapCopy_0123_2301 and CopySwapDWord both exchange the two 16-bit
    // halves of a 4-byte group. CopyWordArray writes word index 1 (bytes 2 and 3) with the source
    // bytes swapped, and the value form of CopyWord stores 0x1234 there low byte first.
    const Case cases[] = {
        {"CopyWord swap",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::CopyWord(t, s, 2, true); },
         {0x42, 0x41, 0x44, 0x43, 0x99},
         {0x41, 0x42, 0x43, 0x44, 0xEE}},
        {"CopyWord plain",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::CopyWord(t, s, 2, false); },
         {0x42, 0x41, 0x44, 0x43, 0x99},
         {0x42, 0x41, 0x44, 0x43, 0xEE}},
        {"CopySwapWord",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::CopySwapWord(t, s, 2); },
         {0x42, 0x41, 0x44, 0x43, 0x99},
         {0x42, 0x41, 0x44, 0x43, 0xEE}},
        {"SwapCopy_0123_2301",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::SwapCopy_0123_2301(t, s, 1); },
         {1, 2, 3, 4, 5},
         {3, 4, 1, 2, 0xEE}},
        {"CopySwapDWord",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::CopySwapDWord(t, s, 1); },
         {1, 2, 3, 4, 5},
         {3, 4, 1, 2, 0xEE}},
        {"CopyWordArray",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::CopyWordArray(t, 1, s, 1); },
         {0x41, 0x42, 0x99},
         {0xEE, 0xEE, 0x42, 0x41, 0xEE}},
        {"CopyWord value",
         [](unsigned char* t, const unsigned char*) { CoreUtil::CopyWord(t, 1, 0x1234); },
         {},
         {0xEE, 0xEE, 0x34, 0x12, 0xEE}},
        {"count 0",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::CopyWord(t, s, 0, true); },
         {1, 2, 3, 4, 5},
         {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"count -1",
         [](unsigned char* t, const unsigned char* s) { CoreUtil::SwapCopy_0123_2301(t, s, -1); },
         {1, 2, 3, 4, 5},
         {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        // Each target is as long as its expected bytes and starts as 0xEE, so a trailing 0xEE
        // proves nothing past the counted words was touched; counts of 0 and -1 write nothing.
        Bytes target(c.expected.size(), 0xEE);
        c.run(target.data(), c.source.data());
        EXPECT_EQ(target, c.expected) << c.what;
    }
}

TEST(CoreUtilByteOrder, InPlaceSwaps) {
    // SwapWord exchanges the bytes inside each word and SwapDWord the two words inside a 4-byte
    // group, both in place. A count of 0 or -1 leaves the buffer as it was.
    unsigned char words[] = {1, 2, 3, 4, 5};
    CoreUtil::SwapWord(words, 2);
    EXPECT_EQ(std::vector<unsigned char>(words, words + 5), (std::vector<unsigned char>{2, 1, 4, 3, 5}));
    unsigned char dwords[] = {1, 2, 3, 4, 5};
    CoreUtil::SwapDWord(dwords, 1);
    EXPECT_EQ(std::vector<unsigned char>(dwords, dwords + 5), (std::vector<unsigned char>{3, 4, 1, 2, 5}));
    CoreUtil::SwapWord(dwords, 0);
    CoreUtil::SwapDWord(dwords, -1);
    EXPECT_EQ(std::vector<unsigned char>(dwords, dwords + 5), (std::vector<unsigned char>{3, 4, 1, 2, 5}));
}

}  // namespace
