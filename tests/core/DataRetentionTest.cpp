/*
 * Checks the power-off data retention estimate: days remaining at five temperatures for a NAND
 * class and erase count, the choice of class from attribute 168 or the product text, and the
 * verbose text. Estimate runs the calculation on a fresh info record and copies its five day
 * counts into an array for direct comparison.
 */
#include <gtest/gtest.h>

#include <array>

#include "SmartSectors.h"
#include "core/DataRetention.h"

namespace {

using Days = std::array<unsigned int, 5>;

Days Estimate(eNandType type, unsigned int eraseCount) {
    sDataRetentionInfo info;
    GetPowerOffDataRetentionEstimate(type, eraseCount, info);
    return {info.days[0], info.days[1], info.days[2], info.days[3], info.days[4]};
}

TEST(DataRetention, DaysPerTemperature) {
    struct Case {
        int type;
        unsigned int eraseCount;
        Days days;
    };
    // Results are capped at 3650 days, which 0 or 1 erases reach at every temperature, while the
    // largest count drops every temperature to 0.
    const Case cases[] = {
        {1, 3000, {2920, 365, 54, 9, 2}},       {0, 100000, {2920, 365, 59, 12, 2}},
        {1, 1000, {3650, 1095, 164, 29, 6}},     // 24 years at 25 C, capped
        {1, 2400, {3650, 456, 68, 12, 2}},       // exactly 10.0 years gives 3650 too
        {1, 0, {3650, 3650, 3650, 3650, 3650}},  // a fresh drive
        {0, 0, {3650, 3650, 3650, 3650, 3650}}, {0, 1, {3650, 3650, 3650, 3650, 3650}},
        {2, 100000, {2920, 365, 59, 12, 2}},  // any class but 1 counts as 0
        {1, 4294967295u, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Estimate(static_cast<eNandType>(c.type), c.eraseCount), c.days)
            << "class " << c.type << " count " << c.eraseCount;
    }
}

TEST(DataRetention, NandTypeFromAttribute168OrTheProductText) {
    struct Case {
        bool has168;
        unsigned int endurance;
        const char* text;
        eNandType type;
    };
    const char* const rated100k = "XXXXXXPXXXXX-Z";
    // When attribute 168 exists, its raw count decides: up to 10000 is low endurance, so both 0
    // and 10000 count as low. Without the attribute, the product text's 3000 or 100000 cycle
    // rating decides.
    const Case cases[] = {
        {true, 10000, rated100k, NAND_TYPE_LOW_ENDURANCE},  // the attribute wins over the text
        {true, 10001, "", NAND_TYPE_HIGH_ENDURANCE},       {true, 0, rated100k, NAND_TYPE_LOW_ENDURANCE},
        {false, 0, "ABCDEFGH", NAND_TYPE_LOW_ENDURANCE},  // 3000 cycles
        {false, 0, rated100k, NAND_TYPE_HIGH_ENDURANCE},  // 100000 cycles
    };
    for (const Case& c : cases) {
        sSmartInfo smart;
        if (c.has168)
            smart.attributes[168] = coretest::MakeAttribute(168, "NAND_Endurance", 100, 100, 0, c.endurance, 0);
        EXPECT_EQ(GetNandType(smart, c.text), c.type) << c.endurance << " " << c.text;
    }
}

TEST(DataRetention, VerboseText) {
    // The lines name the temperatures behind days[0] to days[4]: 25, 40, 55, 70 and 85 degrees.
    sDataRetentionInfo info;
    GetPowerOffDataRetentionEstimate(NAND_TYPE_LOW_ENDURANCE, 3000, info);
    EXPECT_EQ(ToVerboseString(info),
              "Remaining days at 25 celcius 2920\n"
              "Remaining days at 40 celcius 365\n"
              "Remaining days at 55 celcius 54\n"
              "Remaining days at 70 celcius 9\n"
              "Remaining days at 85 celcius 2\n");
}

}  // namespace
