/*
 * Checks how slots and life estimates become plotted values and text. sSlotInfo::getData picks the
 * value or pair for a data key, and the device and sLifeInfo getters collect those over all slots.
 * ToString and SaveLifeInfo render slot rows, the life summary and a saved file. Fixture slots
 * come from DistinctSlot, whose fields all differ, and from ThreeSlotDevice, which walks four
 * daily captures with UpdateLifeInfo and UpdateDiffInfo.
 */
#include <gtest/gtest.h>

#include "HistoryFixtures.h"
#include "ProcessRunner.h"
#include "core/LifeEstimator.h"
#include "core/LifeSeries.h"

namespace {

using historytest::Complete;

// Every field has its own value so a key reading the wrong field shows up; the time is past 2^31
// to exercise the signed conversion in series.
sSlotInfo DistinctSlot() {
    sSlotInfo slot;
    slot.time = 0x80000005LL;
    slot.duration = 119;
    slot.lbaRead = 6400;
    slot.lbaWritten = 3200;
    slot.eraseDelta = 7;
    slot.averageErase = 8;
    slot.maximumErase = 9;
    slot.rawCapacity = 11;
    slot.temperature = 12;
    slot.writeAmplification = 13;
    slot.remainingLife = 14;
    slot.remainingSpare = 15;
    slot.eccRecovered = 16;
    slot.crcErrors = 17;
    slot.programFails = 18;
    slot.eraseFails = 19;
    slot.flags = 0x07;
    return slot;
}

// Without an index getData fills the first set, with index 1 the second set, which is zero for
// single-valued keys; index 2 returns true and leaves the point untouched. LBA counts are divided
// by 32 (6400 to 200) and duration is in whole minutes (119 s to 1). The workload key pairs
// written data with write amplification, and wear leveling puts the maximum erase count in set 0
// and the average in set 1.
TEST(LifeSeriesTest, SlotValuePerKey) {
    const sSlotInfo slot = DistinctSlot();
    struct Case {
        eDataKey key;
        tSlotPoint set0, set1;
    } cases[] = {
        {DATA_KEY_NONE, {0, 0}, {0, 0}},
        {DATA_KEY_SLOT_TIME, {0x80000005u, 0}, {0, 0}},
        {DATA_KEY_DURATION, {1, 0}, {0, 0}},  // whole minutes
        {DATA_KEY_LBA_READ, {200, 0}, {0, 0}},
        {DATA_KEY_LBA_WRITTEN, {100, 0}, {0, 0}},
        {DATA_KEY_WRITE_WORKLOAD, {100, 13}, {0, 0}},
        {DATA_KEY_READ_WRITE_WORKLOAD, {200, 0}, {100, 0}},
        {DATA_KEY_DIFFERENT_ERASE_COUNT, {7, 0}, {0, 0}},
        {DATA_KEY_AVERAGE_ERASE_COUNT, {8, 0}, {0, 0}},
        {DATA_KEY_MAXIMUM_ERASE_COUNT, {9, 0}, {0, 0}},
        {DATA_KEY_WEAR_LEVELING_EFFICIENCY, {9, 0}, {8, 0}},
        {DATA_KEY_RAW_CAPACITY, {11, 0}, {0, 0}},
        {DATA_KEY_TEMPERATURE, {12, 0}, {0, 0}},
        {DATA_KEY_WRITE_AMPLIFICATION, {13, 0}, {0, 0}},
        {DATA_KEY_REMAINING_LIFE, {14, 0}, {0, 0}},
        {DATA_KEY_REMAINING_SPARE, {15, 0}, {0, 0}},
        {DATA_KEY_HARDWARE_ECC_RECOVERED, {16, 0}, {0, 0}},
        {DATA_KEY_UDMA_CRC_ERROR_COUNT, {17, 0}, {0, 0}},
        {DATA_KEY_PROGRAM_FAIL_COUNT, {18, 0}, {0, 0}},
        {DATA_KEY_ERASE_FAIL_COUNT, {19, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        tSlotPoint point(77, 77);
        EXPECT_TRUE(slot.getData(c.key, point));
        EXPECT_EQ(point, c.set0) << c.key;
        point = tSlotPoint(77, 77);
        EXPECT_TRUE(slot.getData(c.key, 1u, point));
        EXPECT_EQ(point, c.set1) << c.key;
        point = tSlotPoint(77, 77);
        EXPECT_TRUE(slot.getData(c.key, 2u, point));
        EXPECT_EQ(point, tSlotPoint(77, 77)) << c.key;
    }
}

TEST(LifeSeriesTest, SlotValueEdges) {
    sSlotInfo slot;
    tSlotPoint point;
    // Division truncates: 31 units give 0 and 120 s gives 2 minutes.
    slot.lbaWritten = 31;
    ASSERT_TRUE(slot.getData(DATA_KEY_LBA_WRITTEN, point));
    EXPECT_EQ(point.first, 0u);
    slot.duration = 120;
    ASSERT_TRUE(slot.getData(DATA_KEY_DURATION, point));
    EXPECT_EQ(point.first, 2u);

    // For unknown keys, 20 and negative ones included, getData returns false for sets 0 and 1 and
    // true for index 2, never touching the point.
    for (int key : {20, 1000, -1}) {
        point = tSlotPoint(5, 6);
        EXPECT_FALSE(slot.getData(static_cast<eDataKey>(key), point));
        EXPECT_FALSE(slot.getData(static_cast<eDataKey>(key), 1u, point));
        EXPECT_TRUE(slot.getData(static_cast<eDataKey>(key), 2u, point));
        EXPECT_EQ(point, tSlotPoint(5, 6)) << key;
    }
}

// Step n has written 3200 x n^2 units, so the slots write 3200, 9600 and 16000 units (100, 300,
// 500 after division by 32) and each reads 64 units (2); the erase average rises by one a day and
// 248 falls from 99.
sDeviceInfo ThreeSlotDevice() {
    sDeviceInfo device;
    device.key = "SN0001";
    for (std::uint32_t step = 0; step < 4; ++step) {
        device.drives.insert(Complete(100 + step * 86400, {64 * step, 3200 * step * step, 10 + step, 20 + step, 30},
                                      {{248, 99 - step}}));
    }
    UpdateLifeInfo(device);
    UpdateDiffInfo(device);
    return device;
}

TEST(LifeSeriesTest, SeriesPerKey) {
    const sDeviceInfo device = ThreeSlotDevice();
    ASSERT_EQ(device.lifeInfo.slots.size(), 3u);

    tDataSeriesList sets;
    // A two-set key yields two series with one point per slot.
    device.getSlotData(DATA_KEY_READ_WRITE_WORKLOAD, sets);
    EXPECT_EQ(sets, (tDataSeriesList{{{2, 0}, {2, 0}, {2, 0}}, {{100, 0}, {300, 0}, {500, 0}}}));
    // Wear leveling uses absolute erase counts, so diff slots show the same maxima and averages.
    device.getDiffData(DATA_KEY_WEAR_LEVELING_EFFICIENCY, sets);
    EXPECT_EQ(sets, (tDataSeriesList{{{21, 0}, {22, 0}, {23, 0}}, {{11, 0}, {12, 0}, {13, 0}}}));
    // Second coordinates are write amplification in hundredths: 256 x 1024 x 100 over 3200, 9600
    // and 16000 units times 32 gives 256, 85 and 51.
    device.getSlotData(DATA_KEY_WRITE_WORKLOAD, sets);
    EXPECT_EQ(sets, (tDataSeriesList{{{100, 256}, {300, 85}, {500, 51}}}));
    // An unknown key leaves the list with no series.
    device.getSlotData(static_cast<eDataKey>(20), sets);
    EXPECT_TRUE(sets.empty());

    tDataSeries series = {{9, 9}};
    // The single-series form replaces what the series held before, here {9, 9}.
    device.getSlotData(DATA_KEY_REMAINING_LIFE, series);
    EXPECT_EQ(series, (tDataSeries{{98, 0}, {97, 0}, {96, 0}}));
    device.getDiffData(DATA_KEY_REMAINING_LIFE, series);
    EXPECT_EQ(series, (tDataSeries{{98, 0}, {97, 0}, {96, 0}}));
    // With an unknown key this form still gives one zero point per slot.
    device.getSlotData(static_cast<eDataKey>(20), series);
    EXPECT_EQ(series, (tDataSeries{{0, 0}, {0, 0}, {0, 0}}));

    // Values are signed 32-bit numbers in a series.
    sLifeInfo late;
    late.slots.push_back(DistinctSlot());
    // 0x80000005 read as a signed 32-bit value is -2147483643.
    late.getData(DATA_KEY_SLOT_TIME, series);
    EXPECT_EQ(series, (tDataSeries{{-2147483643.0, 0}}));

    const sDeviceInfo empty;
    empty.getSlotData(DATA_KEY_LBA_READ, series);
    EXPECT_TRUE(series.empty());
    // Even with no slots, the list has one empty series per set of the key.
    empty.getDiffData(DATA_KEY_READ_WRITE_WORKLOAD, sets);
    EXPECT_EQ(sets, (tDataSeriesList{{}, {}}));
}

TEST(LifeSeriesTest, EstimateText) {
    sSlotLifeInfo life;
    life.tbw = 263.67;
    life.writeRate = 4.16;
    life.remainingDays = 2700;
    life.remainingLife = 90;
    EXPECT_EQ(life.toString(),
              "Data Write: 4.16 GB/hour\n"
              "Remaining Life: 90 %\n"
              "Estimate Remaining TBW: 263.67 TB\n"
              "Estimate Remaining Time: 7 years 4 months\n");
    life.remainingDays = 1e12;  // beyond the day count's range: saturated
    // 2147483647 days at 365 a year is 5883516 years.
    EXPECT_NE(life.toString().find("Estimate Remaining Time: 5883516 years"), std::string::npos);
}

TEST(LifeSeriesTest, SlotRows) {
    const std::string header = "Time;Duration;RawCap(G);LBA(32M);AveEr;MaxEr;Temp(C);Life(%);Spare(%);WriteAmp;\n";
    sSlotInfo slot;
    slot.time = 86400;
    slot.duration = 86400;
    slot.rawCapacity = 256;
    slot.lbaWritten = 3200;
    slot.averageErase = 100;
    slot.maximumErase = 150;
    slot.temperature = 40;
    slot.remainingLife = 90;
    slot.remainingSpare = 100;
    slot.writeAmplification = 256;
    struct Case {
        std::uint32_t flags;
        bool withHeader;
        std::string text;
    } cases[] = {
        {0x07, true, header + "86400;00086400;000000256;00003200;00100;00150;0000040;0000090;00000100;00002.56;"},
        {0x03, false, "86400;00086400;000000256;00003200;00100;00150;0000040;0000090;;00002.56;"},
        {0x01, false, "86400;00086400;000000256;00003200;00100;00150;0000040;;;00002.56;"},
        {0x00, true, header},
        {0x00, false, ""},
    };
    // Flag 0x01 prints the row, 0x02 adds remaining life and 0x04 adds spare; without 0x01 only
    // the header, when asked for, is printed. Write amplification 256 in hundredths prints as
    // 2.56.
    for (const Case& c : cases) {
        slot.flags = c.flags;
        EXPECT_EQ(ToString(slot, c.withHeader), c.text) << c.flags;
    }
    slot.flags = 0x01;
    slot.time = 0x100000005LL;  // low 32 bits
    slot.writeAmplification = 12345678;
    // A write amplification too wide for its eight characters prints rounded to a whole number,
    // 123456.78 as 00123457, and the time prints only its low 32 bits.
    EXPECT_EQ(ToString(slot, false), "0005;00086400;000000256;00003200;00100;00150;0000040;;;00123457;");
}

TEST(LifeSeriesTest, LifeText) {
    // With no slots only the zero totals are printed.
    EXPECT_EQ(ToString(sLifeInfo()), "TBW: 0\nEstimateEOL: 0\n");

    // The newest slot: 500 GiB a day, 2880 cycles left at 500 GiB a cycle.
    const sDeviceInfo device = ThreeSlotDevice();
    const auto& slots = device.lifeInfo.slots;
    // 500 GiB a cycle for 2880 cycles is 1440000 GiB, 1406.25 TB, and at one cycle a day 2880
    // days. The rows follow, with the header on the first only.
    EXPECT_EQ(ToString(device.lifeInfo), "TBW: 1406.25\nEstimateEOL: 2880\n" + ToString(slots[0], true) + "\n" +
                                             ToString(slots[1], false) + "\n" + ToString(slots[2], false) + "\n");
}

TEST(LifeSeriesTest, SaveLifeInfo) {
    twtest::TempDir dir;
    const std::string path = dir.file("life.txt");
    sDeviceInfo device;
    device.key = "KEY-1";
    // The file holds a Device line with the key, then the life text.
    ASSERT_TRUE(SaveLifeInfo(device, path));
    EXPECT_EQ(twtest::ReadFile(path), "Device: KEY-1\nTBW: 0\nEstimateEOL: 0\n");
    // A failed write (/dev/full) and a failed open (missing directory) both return false.
    EXPECT_FALSE(SaveLifeInfo(device, "/dev/full"));
    EXPECT_FALSE(SaveLifeInfo(device, dir.file("missing/life.txt")));
}

}  // namespace
