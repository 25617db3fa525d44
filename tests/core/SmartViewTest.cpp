/*
 * Checks the text views built from sSmartInfo: the fixed-width table of ToVerboseString and the
 * JSON-like detail view of parseDetailSataSmart with its per-attribute helpers. Only one vendor
 * code has a detail table; the others get a single error line. Detail rendering picks a style from
 * the position getDetailSataPos returns, then prints raw numbers with units or splits them into
 * sub-fields. A map key that disagrees with its attribute's ID ends the process through a failed
 * check in either view.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "SmartSectors.h"
#include "core/SmartUtil.h"
#include "core/SmartView.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

using coretest::MakeAttribute;

// The header sets the column widths that the golden rows below must match.
const char* const kTableHeader = " ID                      Attribute   High Raw    Low Raw Value Worst Threshold \n";

sSmartInfo SmartOf(std::initializer_list<sAttribute> attrs) {
    sSmartInfo smart;
    for (const sAttribute& a : attrs) smart.attributes[a.ID] = a;
    return smart;
}

TEST(SmartTable, GoldenRows) {
    // An empty set prints only the header.
    EXPECT_EQ(ToVerboseString(sSmartInfo()), kTableHeader);

    // The parsed temperature is a sign-extended byte, so -10 C shows as 4294967286.
    const sSmartInfo smart = SmartOf({
        MakeAttribute(194, "Temperature_Celsius", 100, 100, 0, 0xFFFFFFF6u, 0),
        MakeAttribute(9, "Power_On_Hours_Count", 100, 100, 0, 1234, 0),
        MakeAttribute(250, "A_Name_Longer_Than_Thirty_Chars_", 255, 254, 253, 4294967295u, 65535),
    });
    // Rows come in ID order, and a name longer than its column widens that row rather than being
    // cut.
    EXPECT_EQ(ToVerboseString(smart),
              std::string(kTableHeader) +
                  "  9           Power_On_Hours_Count          0       1234   100   100         0 \n"
                  "194            Temperature_Celsius          0 4294967286   100   100         0 \n"
                  "250 A_Name_Longer_Than_Thirty_Chars_      65535 4294967295   255   254       253 \n");
}

// The report goes to standard output; the death statement sends it to
// standard error so that its expression, path and line can be matched.
TEST(SmartViews, KeyMismatchIsAFailedCheck) {
    sSmartInfo smart;
    // Key 9 holds an attribute whose ID is 12, which breaks the rule that each key equals its
    // attribute's ID.
    smart.attributes[9] = MakeAttribute(12, "x", 0, 0, 0, 0, 0);
    // A regular expression for the check's report; the line value differs per view and is filled
    // in for each case.
    const char* const report =
        "\\[assert\\] expr\\(iter->first == attr\\.ID\\)\n"
        "         file\\(\\./core/CoreData\\)\n"
        "         line\\(%d\\)\n";
    struct Case {
        std::string (*view)(const sSmartInfo&);
        int line;
    };
    const Case cases[] = {
        {[](const sSmartInfo& s) { return ToVerboseString(s); }, 1622},
        {[](const sSmartInfo& s) { return parseDetailSataSmart(s, VENDOR_CODE_TOSHIBA); }, 3892},
    };
    for (const Case& c : cases) {
        char pattern[256];
        std::snprintf(pattern, sizeof pattern, report, c.line);
        // EXPECT_EXIT runs the view in a child process, which must exit with
        // kFailedCheckExitStatus and print a report matching the pattern.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                c.view(smart);
            },
            testing::ExitedWithCode(kFailedCheckExitStatus), pattern)
            << c.line;
    }
}

TEST(SmartDetail, GoldenViewOfEveryStyle) {
    const sSmartInfo smart = SmartOf({
        MakeAttribute(9, "Power_On_Hours_Count", 100, 100, 0, 1234, 0),
        MakeAttribute(175, "SSD_Failure_Mode_status", 100, 99, 10, 0x00010000u, 7),
        MakeAttribute(190, "AirFlow_Temperature", 60, 50, 0, (30u << 16) | 40u, 50),
        MakeAttribute(234, "Thermal_Throttle_Status", 100, 100, 0, 0x03020105u, 0x0004),
    });
    // 234's rawLow 0x03020105 gives 5 % from byte 0, and bytes 01 02 03 plus byte 04 from rawHigh
    // give 0x04030201 = 67305985. 190 takes current 40 and minimum 30 from rawLow's halves and
    // maximum 50 from rawHigh. 175 takes mode 1 from bits 16-31 and 7 tests from rawHigh.
    EXPECT_EQ(parseDetailSataSmart(smart, VENDOR_CODE_TOSHIBA), R"({
    "Power_On_Hours_Count":{
        "Worst":"100",
        "Threshold":"0",
        "Value":"1234 hours"
    },
    "SSD_Failure_Mode_status":{
        "Worst":"99",
        "Threshold":"10",
        "Value":{
            "Detection of failure mode":"1 : 9PLP Fail",
            "Lifetime number of test":"7"
    }
    },
    "AirFlow_Temperature":{
        "Worst":"50",
        "Threshold":"0",
        "Value":{
            "Current temperature":"40 C",
            "Minimum temperature":"30 C",
            "Maximum temperature":"50 C"
        }
    },
    "Thermal_Throttle_Status":{
        "Worst":"100",
        "Threshold":"0",
        "Value":{
            "Throttling status":"5 %",
            "Number of times throttling activated":"67305985 times"
        }
    }
}
)");
}

TEST(SmartDetail, OtherVendorGroupsAndEmptySets) {
    const sSmartInfo one = SmartOf({MakeAttribute(9, "Power_On_Hours", 100, 100, 0, 1, 0)});
    for (eVendorCode code : {VENDOR_CODE_DEFAULT, VENDOR_CODE_REALTEK, VENDOR_CODE_SM2259}) {
        // Vendor codes without a detail table get one error line, and the per-attribute helper
        // returns an empty string.
        EXPECT_EQ(parseDetailSataSmart(one, code),
                  "[ERROR] This drive has not supported detail smart infomation yet\n");
        EXPECT_EQ(mapDetailSataSmart(one.attributes.at(9), code, true), "");
    }
    // An empty set gives just the braces.
    EXPECT_EQ(parseDetailSataSmart(sSmartInfo(), VENDOR_CODE_TOSHIBA), "{\n}\n");
    const std::string single = parseDetailSataSmart(one, VENDOR_CODE_TOSHIBA);
    // The last block ends without the comma the other blocks carry.
    EXPECT_EQ(single.substr(single.size() - 8), "    }\n}\n");
}

TEST(SmartDetail, PlainValuesAndUnits) {
    struct Case {
        int id;
        std::uint32_t rawLow;
        std::uint32_t rawHigh;
        const char* value;
    };
    // rawHigh 1 prints as 4294967296, so the shown number is rawHigh × 2^32 + rawLow; 249's
    // all-ones raw prints as 2^64 − 1.
    const Case cases[] = {
        {241, 0, 1, "4294967296 (x65536 sectors written)"},
        {242, 5, 0, "5 (x65536 sectors read)"},
        {249, 0xFFFFFFFFu, 0xFFFFFFFFu, "18446744073709551615 GiB"},
        {12, 3, 0, "3 cycles"},
        {179, 4, 0, "4 %"},
        {183, 2, 0, "2 times"},
        {5, 1, 0, "1"},
        {1, 9, 0, "9"},  // not in the list: plain, no unit
        {250, 8, 0, "8"},
    };
    for (const Case& c : cases) {
        const sAttribute attr = MakeAttribute(static_cast<std::uint8_t>(c.id), "N", 100, 100, 0, c.rawLow, c.rawHigh);
        // With false as third argument the block ends in a comma.
        const std::string block = mapDetailSataSmart(attr, VENDOR_CODE_TOSHIBA, false);
        EXPECT_EQ(block, std::string("    \"N\":{\n        \"Worst\":\"100\",\n        \"Threshold\":\"0\",\n"
                                     "        \"Value\":\"") +
                             c.value + "\"\n    },\n")
            << c.id;
    }
}

TEST(SmartDetail, SubFieldsComeFromTheRightBits) {
    // Failure mode: bits 16-31 of rawLow; tests: bits 0-15 of rawHigh. A
    // number without a text is shown alone.
    const sAttribute failure = MakeAttribute(175, "F", 0, 0, 0, 0x0007FFFFu, 0xFFFF0003u);
    const std::string failureBlock = toToshibaDetailString(failure, 4, true);
    EXPECT_NE(failureBlock.find("\"Detection of failure mode\":\"7\","), std::string::npos) << failureBlock;
    EXPECT_NE(failureBlock.find("\"Lifetime number of test\":\"3\""), std::string::npos) << failureBlock;
    // Modes 0, 2 and 3 each print their number with its text.
    for (unsigned mode : {0u, 2u, 3u}) {
        const char* texts[] = {"0 : Good", "", "2 : No Free block", "3 : Exeption fail"};
        const std::string block = toToshibaDetailString(MakeAttribute(175, "F", 0, 0, 0, mode << 16, 0), 4, true);
        EXPECT_NE(block.find(texts[mode]), std::string::npos) << block;
    }

    // Temperatures: only 16 bits each.
    const std::string temps =
        toToshibaDetailString(MakeAttribute(194, "T", 0, 0, 0, 0xFFFF0001u, 0x00120002u), 13, true);
    // rawLow 0xFFFF0001 gives current 1 from the low half and minimum 65535 from the high half;
    // rawHigh 0x00120002 gives maximum 2, with 0x0012 ignored.
    EXPECT_NE(temps.find("\"Current temperature\":\"1 C\","), std::string::npos) << temps;
    EXPECT_NE(temps.find("\"Minimum temperature\":\"65535 C\","), std::string::npos) << temps;
    EXPECT_NE(temps.find("\"Maximum temperature\":\"2 C\""), std::string::npos) << temps;

    // Throttling count: raw bytes 1 to 4; byte 5 is not part of it.
    const std::string throttle =
        toToshibaDetailString(MakeAttribute(234, "H", 0, 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu), 16, true);
    // Byte 0 of 0xFFFFFF00 gives 0 %, and FF bytes 1-3 plus FF byte 4 from rawHigh make
    // 4294967295; bytes 5 onward are ignored.
    EXPECT_NE(throttle.find("\"Throttling status\":\"0 %\","), std::string::npos) << throttle;
    EXPECT_NE(throttle.find("\"Number of times throttling activated\":\"4294967295 times\""), std::string::npos)
        << throttle;

    // A position past the list renders like position 0.
    EXPECT_EQ(toToshibaDetailString(failure, 200, true), toToshibaDetailString(failure, 0, true));
}

// The parser keeps only the signed low byte of 194 (stored logs rely on it),
// so the detail view of a parsed capture loses the minimum temperature of raw
// bytes 2-3 and shows a sub-zero reading as its sign-extended low 16 bits.
TEST(SmartDetail, ParsedTemperatureKeepsCurrentAndMaximumOnly) {
    struct Case {
        std::uint64_t raw;
        const char* current;
        const char* minimum;
        const char* maximum;
    };
    // Bytes 28 00 14 00 3C 00 parse to rawLow 40 and rawHigh 60, so the minimum from rawLow's
    // upper half is 0. Byte F6 parses to 0xFFFFFFF6, so current shows 0xFFF6 = 65526 and minimum
    // 0xFFFF = 65535.
    const Case cases[] = {
        {0x003C00140028ull, "40 C", "0 C", "60 C"},         // 40 now, 20 min, 60 max
        {0x001E000A00F6ull, "65526 C", "65535 C", "30 C"},  // -10 now
    };
    for (const Case& c : cases) {
        coretest::SmartSectors s;
        s.add({194, 100, 100, c.raw, 0});
        sSmartInfo smart;
        SmartUtil::ParseSmartData(s.pair(VENDOR_CODE_TOSHIBA), smart, false);
        const std::string view = parseDetailSataSmart(smart, VENDOR_CODE_TOSHIBA);
        EXPECT_NE(view.find(std::string("\"Current temperature\":\"") + c.current + "\","), std::string::npos) << view;
        EXPECT_NE(view.find(std::string("\"Minimum temperature\":\"") + c.minimum + "\","), std::string::npos) << view;
        EXPECT_NE(view.find(std::string("\"Maximum temperature\":\"") + c.maximum + "\""), std::string::npos) << view;
    }
}

TEST(SmartDetail, Positions) {
    struct Case {
        int id;
        eVendorCode code;
        int position;
    };
    const Case cases[] = {
        {249, VENDOR_CODE_TOSHIBA, 19}, {249, VENDOR_CODE_DEFAULT, 0}, {5, VENDOR_CODE_TOSHIBA, 0},
        {9, VENDOR_CODE_TOSHIBA, 1},    {175, VENDOR_CODE_TOSHIBA, 4}, {234, VENDOR_CODE_TOSHIBA, 16},
        {1, VENDOR_CODE_TOSHIBA, 0},    {9, VENDOR_CODE_SM2259, 0},
    };
    for (const Case& c : cases) {
        // A position is 0 when the ID has no entry or the vendor code has no table, and position 0
        // renders a plain value. 249 is 19 only under the code with a detail table.
        EXPECT_EQ(getDetailSataPos(static_cast<std::uint8_t>(c.id), c.code), c.position) << c.id << " " << c.code;
    }
}

}  // namespace
