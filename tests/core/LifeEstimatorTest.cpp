/*
 * Checks the life estimator: per-slot estimates from write, erase and endurance counters, the
 * write-amplification and raw-capacity helpers, and the walk that UpdateLifeInfo and
 * UpdateDiffInfo make over a device's captures. Captures come from the fixture helpers Complete
 * and Capture and are gathered into an sDeviceInfo by DeviceOf. The walk marks each capture with
 * an error word, which ErrorsOf reads back in the drives' order. Slots built by the walk are then
 * aggregated over index ranges with calcSlotInfo and calcLifeInfo, and a death test checks that a
 * bad range ends the process through the consistency check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "HistoryFixtures.h"
#include "core/LifeEstimator.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

using historytest::Complete;
using historytest::sCounters;

// The five counter values of a complete capture; the ValidationBits cases pair them with
// attributes 242, 241, 167, 165 and 194, in that order.
const sCounters kBase = {1000, 6400, 100, 150, 40};

// The default key is one whose rated endurance comes out as 3000 cycles in these tests; drives is
// filled by insert, and the error words ErrorsOf returns follow its order.
sDeviceInfo DeviceOf(const std::vector<sDriveInfo>& drives, const std::string& key = "SN0001") {
    sDeviceInfo device;
    device.key = key;
    for (const sDriveInfo& drive : drives) device.drives.insert(drive);
    return device;
}

std::vector<std::uint32_t> ErrorsOf(const sDeviceInfo& device) {
    std::vector<std::uint32_t> errors;
    for (const sDriveInfo& drive : device.drives) errors.push_back(drive.error);
    return errors;
}

// Builds a slot holding only the inputs updateLifeInfo reads, so each case can be traced without a
// capture walk.
sSlotInfo LifeSlot(std::uint32_t lbaWritten, std::uint32_t eraseDelta, std::uint32_t rawCapacity,
                   std::uint32_t endurance, std::uint32_t remainingLife, std::uint32_t duration) {
    sSlotInfo slot;
    slot.lbaWritten = lbaWritten;
    slot.eraseDelta = eraseDelta;
    slot.rawCapacity = rawCapacity;
    slot.endurance = endurance;
    slot.remainingLife = remainingLife;
    slot.duration = duration;
    return slot;
}

TEST(LifeEstimatorTest, SlotEstimates) {
    // INT32_MAX held in hundredths, 2147483647 / 100; the same cap gives the 21474836 TBW of the
    // beyond-the-day-range case.
    constexpr double kMaxRate = 21474836.47;  // the saturated rate
    // Day counts saturate at the largest signed 32-bit value.
    constexpr double kMaxDays = std::numeric_limits<std::int32_t>::max();
    // Writes are in 32 MiB units, capacity in GiB, results in hundredths. First case: 3200 units
    // is 100 GiB per erase cycle, and 90% of 3000 cycles leaves 2700 cycles, so 270000 GiB (263.67
    // TB) remain. At 100 GiB per 24 hours that is 4.16 GB/hour after truncation, lasting 2700 days
    // at one cycle a day.
    struct Case {
        const char* what;
        sSlotInfo slot;
        double tbw, writeRate, remainingDays;
    } cases[] = {
        // 100 GiB a day against one erase cycle of a 256 GiB drive.
        {"a day of writes", LifeSlot(3200, 1, 256, 3000, 90, 86400), 263.67, 4.16, 2700},
        // Nothing written: remaining is raw capacity x cycles, one 32 MiB unit a day.
        {"no writes", LifeSlot(0, 1, 256, 3000, 90, 86400), 675, 0, 22118400},
        {"no erase increase", LifeSlot(3200, 0, 256, 3000, 90, 86400), 675, 4.16, 6912},
        {"life used up", LifeSlot(3200, 1, 256, 3000, 0, 86400), 0, 4.16, 0},
        // Beyond the integer range: the estimate saturates instead of wrapping.
        {"idle high-endurance drive", LifeSlot(0, 0, 2048, 100000, 100, 1), 200000, 0, 75851},
        {"beyond the day range", LifeSlot(0, 0, 0x80000000u, 100000, 100, 1), 21474836, 0, kMaxDays},
        {"zero duration", LifeSlot(3200, 1, 256, 3000, 90, 0), 263.67, kMaxRate, 0},
        {"zero duration, no writes", LifeSlot(0, 0, 256, 3000, 90, 0), 675, 0, 0},
    };
    // With no writes or no erase increase, one unit is assumed per slot duration. 256 x 3000 x 90%
    // GiB is 22118400 units, so at 86400 s that many days. With 3200 units written and no erase it
    // is 22118400 / 3200 = 6912 days. The idle 2048 GiB drive has 2048 x 100000 x 32 units at one
    // per second, 75851 days.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.slot.updateLifeInfo();
        EXPECT_DOUBLE_EQ(c.slot.life.tbw, c.tbw);
        EXPECT_DOUBLE_EQ(c.slot.life.writeRate, c.writeRate);
        EXPECT_DOUBLE_EQ(c.slot.life.remainingDays, c.remainingDays);
        // The estimate carries remainingLife over from the slot unchanged.
        EXPECT_DOUBLE_EQ(c.slot.life.remainingLife, c.slot.remainingLife);
    }
}

// WriteAmplificationOf gives rawCapacity x 1024 x eraseDelta x 100 / (lbaWritten x 32) in
// hundredths: 256 x 1024 x 3 x 100 / 3200 = 24576. A zero eraseDelta or lbaWritten gives 0. 2^27 x
// 32 wraps the 32-bit divisor to zero and also gives 0, and a quotient past 32 bits is held at
// 0xFFFFFFFF.
TEST(LifeEstimatorTest, WriteAmplification) {
    struct Case {
        std::uint32_t rawCapacity, eraseDelta, lbaWritten, expected;
    } cases[] = {
        {256, 1, 3200, 256},  // 2.56
        {256, 0, 3200, 0},
        {256, 1, 0, 0},
        {256, 3, 100, 24576},
        {256, 1, 0x08000000u, 0},                    // the divisor wraps to 0
        {0x80000000u, 0x00100000u, 1, 0xFFFFFFFFu},  // saturates
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteAmplificationOf(c.rawCapacity, c.eraseDelta, c.lbaWritten), c.expected)
            << c.rawCapacity << " " << c.eraseDelta << " " << c.lbaWritten;
    }
}

// RawCapacityOf rounds up to the next power of two, with 1 as the floor and 2^31 as the ceiling;
// zero, negative and NaN input give 1, and an exact power such as 1024 stays as it is.
TEST(LifeEstimatorTest, RawCapacityIsAPowerOfTwo) {
    struct Case {
        double userCap;
        std::uint32_t expected;
    } cases[] = {
        {0.0, 1},
        {0.3, 1},
        {1.0, 1},
        {1.5, 2},
        {238.47, 256},
        {1024.0, 1024},
        {1024.5, 2048},
        {1073741824.0, 1073741824u},
        {1e300, 0x80000000u},
        {-5.0, 1},
        {std::nan(""), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(RawCapacityOf(c.userCap), c.expected) << c.userCap;
}

// Two captures a day apart make one slot. It holds the differences (64 read, 3200 written, one
// erase) and takes average and maximum erase, temperature and remaining life (248) from the later
// capture. Its estimates equal the first SlotEstimates case, and with a single slot the summary
// equals them too.
TEST(LifeEstimatorTest, LifeSlotFromTwoCaptures) {
    sDeviceInfo device = DeviceOf({
        Complete(1000, kBase, {{248, 95}}),
        Complete(1000 + 86400, {1000 + 64, 6400 + 3200, 101, 160, 45}, {{248, 90}}),
    });
    UpdateLifeInfo(device);
    ASSERT_EQ(device.lifeInfo.slots.size(), 1u);
    const sSlotInfo& slot = device.lifeInfo.slots[0];
    EXPECT_EQ(slot.time, 1000 + 86400);
    EXPECT_EQ(slot.duration, 86400u);
    EXPECT_EQ(slot.lbaRead, 64u);
    EXPECT_EQ(slot.lbaWritten, 3200u);
    EXPECT_EQ(slot.eraseDelta, 1u);
    EXPECT_EQ(slot.averageErase, 101u);
    EXPECT_EQ(slot.maximumErase, 160u);
    EXPECT_EQ(slot.temperature, 45u);
    EXPECT_EQ(slot.rawCapacity, 256u);
    EXPECT_EQ(slot.remainingLife, 90u);
    EXPECT_EQ(slot.endurance, 3000u);  // no 168: rated endurance of the key
    EXPECT_EQ(slot.flags, 0x03u);
    EXPECT_EQ(slot.writeAmplification, 256u);
    // Wear leveling is the later capture's average erase count over its maximum.
    EXPECT_DOUBLE_EQ(slot.wearLeveling, 101.0 / 160.0);
    EXPECT_DOUBLE_EQ(slot.life.tbw, 263.67);
    EXPECT_DOUBLE_EQ(slot.life.writeRate, 4.16);
    EXPECT_DOUBLE_EQ(slot.life.remainingDays, 2700);
    EXPECT_DOUBLE_EQ(device.lifeInfo.summary.tbw, 263.67);
    EXPECT_DOUBLE_EQ(device.lifeInfo.summary.remainingDays, 2700);
    // Both captures pass every check, so neither carries an error bit.
    EXPECT_EQ(ErrorsOf(device), (std::vector<std::uint32_t>{0, 0}));
}

// Attribute 168 supplies the endurance when present; otherwise it comes from the key: 100000 for a
// P six places before the last dash, 3000 for the default key.
TEST(LifeEstimatorTest, EnduranceFromAttributeOrFromTheKey) {
    const sCounters later = {1100, 9600, 101, 160, 40};
    struct Case {
        const char* key;
        bool with168;
        std::uint32_t expected;
    } cases[] = {
        {"SN0001", false, 3000},
        {"P12345-7", false, 100000},  // "P" six places before the last "-"
        {"P12345-7", true, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Both captures carry the same 168 value, since a change in it would reject the later
        // capture and leave no slot.
        std::initializer_list<historytest::tRaw> endurance = {{168, 5000}};
        std::initializer_list<historytest::tRaw> none = {};
        sDeviceInfo device = DeviceOf(
            {Complete(10, kBase, c.with168 ? endurance : none), Complete(20, later, c.with168 ? endurance : none)},
            c.key);
        UpdateLifeInfo(device);
        ASSERT_EQ(device.lifeInfo.slots.size(), 1u);
        EXPECT_EQ(device.lifeInfo.slots[0].endurance, c.expected);
    }
}

// A good capture followed by a bad one: the bad one is marked with the first
// failing check only and makes no slot. (The set holds one capture per
// second, so only a first capture at or before time 0 fails the time check.)
TEST(LifeEstimatorTest, ValidationBits) {
    // Bits 0x01 to 0x10 mark a missing 242, 241, 167, 165 or 194, and 0x20 marks the time check.
    // Bits 0x40 to 0x200 mark a decrease of 242, 241, 167 or 165, bits 0x0800 to 0x4000 a decrease
    // of 199, 195, 181 or 182, and 0x8000 any change of 168. The last two cases show 199 is tested
    // before 195 and 168 before 199.
    const sCounters same = kBase;
    struct Case {
        const char* what;
        sDriveInfo second;
        std::uint32_t expected;
    } cases[] = {
        {"242 missing", historytest::Capture(20, {{241, 6400}, {167, 100}, {165, 150}, {194, 40}}), 0x0001},
        {"241 missing", historytest::Capture(20, {{242, 1000}, {167, 100}, {165, 150}, {194, 40}}), 0x0002},
        {"167 missing", historytest::Capture(20, {{242, 1000}, {241, 6400}, {165, 150}, {194, 40}}), 0x0004},
        {"165 missing", historytest::Capture(20, {{242, 1000}, {241, 6400}, {167, 100}, {194, 40}}), 0x0008},
        {"194 missing", historytest::Capture(20, {{242, 1000}, {241, 6400}, {167, 100}, {165, 150}}), 0x0010},
        {"only the first missing one", historytest::Capture(20, {{167, 100}}), 0x0001},
        {"242 down", Complete(20, {999, 6400, 100, 150, 40}), 0x0040},
        {"241 down", Complete(20, {1000, 6399, 100, 150, 40}), 0x0080},
        {"167 down", Complete(20, {1000, 6400, 99, 150, 40}), 0x0100},
        {"165 down", Complete(20, {1000, 6400, 100, 149, 40}), 0x0200},
        {"199 down", Complete(20, same, {{199, 4}, {195, 9}, {181, 9}, {182, 9}, {168, 3000}}), 0x0800},
        {"195 down", Complete(20, same, {{199, 5}, {195, 4}, {181, 9}, {182, 9}, {168, 3000}}), 0x1000},
        {"181 down", Complete(20, same, {{199, 5}, {195, 5}, {181, 4}, {182, 9}, {168, 3000}}), 0x2000},
        {"182 down", Complete(20, same, {{199, 5}, {195, 5}, {181, 5}, {182, 4}, {168, 3000}}), 0x4000},
        {"168 changed", Complete(20, same, {{199, 5}, {195, 5}, {181, 5}, {182, 5}, {168, 3001}}), 0x8000},
        {"199 before 195", Complete(20, same, {{199, 4}, {195, 4}, {181, 4}, {182, 4}, {168, 3000}}), 0x0800},
        {"168 before 199", Complete(20, same, {{199, 4}, {195, 5}, {181, 5}, {182, 5}, {168, 1}}), 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sDeviceInfo device =
            DeviceOf({Complete(10, kBase, {{199, 5}, {195, 5}, {181, 5}, {182, 5}, {168, 3000}}), c.second});
        UpdateLifeInfo(device);
        EXPECT_EQ(ErrorsOf(device), (std::vector<std::uint32_t>{0, c.expected}));
        // A rejected capture yields no slot, and the one good capture left has nothing to pair
        // with.
        EXPECT_TRUE(device.lifeInfo.slots.empty());
    }
}

TEST(LifeEstimatorTest, CountersMissingFromOneSideAreNotCompared) {
    // 199 only in the second capture: no decrease test, but also no slot
    // since the optional sets differ.
    sDeviceInfo device = DeviceOf({Complete(10, kBase, {{199, 50}}), Complete(20, kBase)});
    UpdateLifeInfo(device);
    // A counter found in only one capture is neither compared nor counted as an error.
    EXPECT_EQ(ErrorsOf(device), (std::vector<std::uint32_t>{0, 0}));
}

// A rejected capture is skipped, and the next one is compared with the last accepted one, so the
// decrease case pairs 100 with 200 for a 100-second slot. A first capture at or before time 0 gets
// 0x20 and leaves the next with no partner. When 249 appears at 150, the 100-150 pair makes no
// slot and no error, yet 150 stays the base: 249 falling to 99 is not flagged, and 150-200 gives
// the 50-second slot.
TEST(LifeEstimatorTest, WalkComparesWithTheLastAcceptedCapture) {
    const sCounters third = {1200, 6500, 102, 160, 40};
    struct Case {
        const char* what;
        std::vector<sDriveInfo> drives;
        std::vector<std::uint32_t> errors;
        std::vector<std::uint32_t> durations;
    } cases[] = {
        {"one capture", {Complete(10, kBase)}, {0}, {}},
        {"first at time 0", {Complete(0, kBase), Complete(10, third)}, {0x20, 0}, {}},
        {"first at a negative time", {Complete(-10, kBase), Complete(10, third)}, {0x20, 0}, {}},
        {"a decrease in the middle",
         {Complete(100, kBase), Complete(150, {900, 6400, 100, 150, 40}), Complete(200, third)},
         {0, 0x40, 0},
         {100}},
        {"194 missing in the middle",
         {Complete(100, kBase), historytest::Capture(150, {{242, 1000}, {241, 6400}, {167, 100}, {165, 150}}),
          Complete(200, third)},
         {0, 0x10, 0},
         {100}},
        {"249 appears, then stays",
         {Complete(100, kBase), Complete(150, kBase, {{249, 100}}), Complete(200, third, {{249, 99}})},
         {0, 0, 0},
         {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sDeviceInfo device = DeviceOf(c.drives);
        UpdateLifeInfo(device);
        EXPECT_EQ(ErrorsOf(device), c.errors);
        std::vector<std::uint32_t> durations;
        for (const sSlotInfo& slot : device.lifeInfo.slots) durations.push_back(slot.duration);
        EXPECT_EQ(durations, c.durations);
        // With no slot the summary stays at zero.
        if (durations.empty()) {
            EXPECT_EQ(device.lifeInfo.summary.tbw, 0.0);
            EXPECT_EQ(device.lifeInfo.summary.remainingDays, 0.0);
        }
    }
}

TEST(LifeEstimatorTest, DifferenceSlotsIgnoreEndurance) {
    // 168 changes: the life walk drops the second capture, the difference
    // walk does not look at 168 at all.
    const sCounters later = {1100, 9600, 103, 160, 42};
    sDeviceInfo device = DeviceOf({
        Complete(10, kBase, {{168, 3000}, {195, 7}}),
        Complete(70, later, {{168, 4000}, {195, 9}}),
    });
    UpdateLifeInfo(device);
    UpdateDiffInfo(device);
    EXPECT_TRUE(device.lifeInfo.slots.empty());
    EXPECT_EQ(ErrorsOf(device), (std::vector<std::uint32_t>{0, 0x8000}));
    ASSERT_EQ(device.diffInfo.slots.size(), 1u);
    const sSlotInfo& slot = device.diffInfo.slots[0];
    // 70 - 10 seconds, 1100 - 1000 read, 9600 - 6400 written, 103 - 100 erases, and 195 rising
    // from 7 to 9.
    EXPECT_EQ(slot.duration, 60u);
    EXPECT_EQ(slot.lbaRead, 100u);
    EXPECT_EQ(slot.lbaWritten, 3200u);
    EXPECT_EQ(slot.eraseDelta, 3u);
    EXPECT_EQ(slot.eccRecovered, 2u);
    EXPECT_EQ(slot.flags, 0x09u);
    // Diff slots leave endurance, write amplification, wear leveling and the life estimate at
    // zero.
    EXPECT_EQ(slot.endurance, 0u);
    EXPECT_EQ(slot.writeAmplification, 0u);
    EXPECT_EQ(slot.wearLeveling, 0.0);
    EXPECT_EQ(slot.life.tbw, 0.0);

    // A second run rebuilds the slots; the bits stay.
    UpdateLifeInfo(device);
    UpdateDiffInfo(device);
    // Slots are replaced rather than appended, and a repeat walk neither clears nor changes the
    // error words.
    EXPECT_EQ(device.diffInfo.slots.size(), 1u);
    EXPECT_EQ(ErrorsOf(device), (std::vector<std::uint32_t>{0, 0x8000}));
}

// Four captures a day apart give three slots writing 3200, 3200 and 6400 units, with erase
// averages 10, 11, 12 and 14 and 248 falling from 99 to 96.
sLifeInfo ThreeSlots() {
    sDeviceInfo device = DeviceOf({
        Complete(0 + 100, {0, 0, 10, 20, 30}, {{248, 99}}),
        Complete(100 + 86400, {10, 3200, 11, 21, 31}, {{248, 98}}),
        Complete(100 + 2 * 86400, {30, 6400, 12, 22, 32}, {{248, 97}}),
        Complete(100 + 3 * 86400, {60, 12800, 14, 25, 33}, {{248, 96}}),
    });
    UpdateLifeInfo(device);
    return device.lifeInfo;
}

TEST(LifeEstimatorTest, AggregateSlots) {
    const sLifeInfo life = ThreeSlots();
    ASSERT_EQ(life.slots.size(), 3u);

    sSlotInfo single;
    // A one-slot range reproduces that slot, temperature and flags included.
    life.calcSlotInfo(2, 2, single);
    EXPECT_EQ(single.time, life.slots[2].time);
    EXPECT_EQ(single.flags, life.slots[2].flags);
    EXPECT_EQ(single.temperature, 33u);
    EXPECT_EQ(single.writeAmplification, life.slots[2].writeAmplification);
    EXPECT_EQ(single.life.remainingDays, life.slots[2].life.remainingDays);

    sSlotInfo all;
    // A wider range sums durations and differences (10 + 20 + 30 read, 12800 written, 14 - 10
    // erases). It takes time, erase counts and remaining life from the newest slot, and sets
    // temperature and flags to 0.
    life.calcSlotInfo(0, 2, all);
    EXPECT_EQ(all.time, 100 + 3 * 86400);
    EXPECT_EQ(all.duration, 3u * 86400);
    EXPECT_EQ(all.lbaRead, 60u);
    EXPECT_EQ(all.lbaWritten, 12800u);
    EXPECT_EQ(all.eraseDelta, 4u);
    EXPECT_EQ(all.averageErase, 14u);
    EXPECT_EQ(all.maximumErase, 25u);
    EXPECT_EQ(all.remainingLife, 96u);
    EXPECT_EQ(all.endurance, 3000u);
    EXPECT_EQ(all.rawCapacity, 256u);
    EXPECT_EQ(all.temperature, 0u);
    EXPECT_EQ(all.flags, 0u);
    EXPECT_EQ(all.writeAmplification, 256u);  // 256 x 1024 x 4 x 100 / (12800 x 32)
    // 2880 cycles left at 12800 / (4 x 32) GiB per cycle; 12800 / 3 units a day.
    EXPECT_DOUBLE_EQ(all.life.tbw, 281.25);
    // 2880 x 100 GiB is 288000 GiB, 281.25 TB; 400 GiB over 72 hours is 5.555, truncated to 5.55
    // GB/hour.
    EXPECT_DOUBLE_EQ(all.life.writeRate, 5.55);
    // 2880 cycles of 3200 units is 9216000 units, which at 12800 / 3 a day lasts 2160 days.
    EXPECT_DOUBLE_EQ(all.life.remainingDays, 2160);

    sSlotLifeInfo estimate;
    // calcLifeInfo gives the same estimates as the life part of calcSlotInfo over the same range.
    life.calcLifeInfo(0, 2, estimate);
    EXPECT_DOUBLE_EQ(estimate.tbw, all.life.tbw);
    EXPECT_DOUBLE_EQ(estimate.remainingDays, all.life.remainingDays);
}

// The check's report goes to standard output; send it where the death test
// looks.
void OnStderr() {
    // Flush first so output buffered for the old stdout is not lost when the stream is reopened.
    std::fflush(stdout);
    std::freopen("/dev/stderr", "w", stdout);
}

// calcSlotInfo checks its range through the consistency check, which prints an [assert] report of
// expression, file and line and exits with kFailedCheckExitStatus. A reversed range trips the
// ordering check. An end past the last slot or a negative start trips the bounds check, matched
// here only by its opening.
TEST(LifeEstimatorDeathTest, AggregateOfAWrongRangeEnds) {
    const sLifeInfo life = ThreeSlots();
    sSlotInfo out;
    // The comma expression redirects stdout inside the death test's child before the call, so the
    // parent's stdout is untouched.
    EXPECT_EXIT(
        (OnStderr(), life.calcSlotInfo(2, 1, out)), testing::ExitedWithCode(kFailedCheckExitStatus),
        "\\[assert\\] expr\\(minIndex < maxIndex\\)\n         file\\(\\./core/CoreData\\)\n         line\\(322\\)");
    for (std::pair<int, int> range : {std::make_pair(0, 3), std::make_pair(-1, 1), std::make_pair(3, 3)}) {
        EXPECT_EXIT((OnStderr(), life.calcSlotInfo(range.first, range.second, out)),
                    testing::ExitedWithCode(kFailedCheckExitStatus), "\\[assert\\] expr\\(0 <= minIndex")
            << range.first << ".." << range.second;
    }
}

}  // namespace
