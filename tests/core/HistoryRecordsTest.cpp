/*
 * Checks the record types. Fresh sSlotInfo, sLifeInfo, sDiffInfo and sDeviceInfo are zero or
 * empty, and reset() returns them there. A device's capture set orders by capture time and holds
 * one capture per second, and setError on a stored capture leaves that order intact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HistoryFixtures.h"
#include "core/HistoryRecords.h"

namespace {

using historytest::Capture;

void ExpectZeroLife(const sSlotLifeInfo& life) {
    EXPECT_EQ(life.tbw, 0.0);
    EXPECT_EQ(life.writeRate, 0.0);
    EXPECT_EQ(life.remainingDays, 0.0);
    EXPECT_EQ(life.remainingLife, 0.0);
}

// Every counter of the slot must be zero, along with wearLeveling and its life figures.
void ExpectZeroSlot(const sSlotInfo& slot) {
    EXPECT_EQ(slot.time, 0);
    for (std::uint32_t value :
         {slot.duration, slot.lbaRead, slot.lbaWritten, slot.averageErase, slot.maximumErase, slot.eraseDelta,
          slot.rawCapacity, slot.temperature, slot.writeAmplification, slot.remainingLife, slot.remainingSpare,
          slot.eccRecovered, slot.crcErrors, slot.programFails, slot.eraseFails, slot.endurance, slot.flags}) {
        EXPECT_EQ(value, 0u);
    }
    EXPECT_EQ(slot.wearLeveling, 0.0);
    ExpectZeroLife(slot.life);
}

TEST(HistoryRecordsTest, FreshAndResetRecordsAreZero) {
    ExpectZeroSlot(sSlotInfo());

    sSlotInfo used;
    used.time = 5;
    used.flags = 0x7F;
    used.endurance = 3000;
    used.wearLeveling = 0.5;
    used.life.tbw = 1.5;
    used.reset();
    ExpectZeroSlot(used);

    sLifeInfo life;
    EXPECT_TRUE(life.slots.empty());
    ExpectZeroLife(life.summary);
    life.slots.resize(2);
    life.summary.remainingDays = 9;
    life.reset();
    EXPECT_TRUE(life.slots.empty());
    ExpectZeroLife(life.summary);

    sDiffInfo diff;
    diff.slots.resize(1);
    diff.reset();
    EXPECT_TRUE(diff.slots.empty());

    const sDeviceInfo device;
    EXPECT_TRUE(device.key.empty());
    EXPECT_TRUE(device.drives.empty());
    EXPECT_TRUE(device.lifeInfo.slots.empty());
    EXPECT_TRUE(device.diffInfo.slots.empty());
}

TEST(HistoryRecordsTest, CapturesAreHeldOldestFirstOncePerSecond) {
    sDeviceInfo device;
    for (std::int64_t time : {300, -5, 100, 200}) device.drives.insert(Capture(time, {}, "first"));
    // Same second as a capture already there: the set keeps the first one.
    EXPECT_FALSE(device.drives.insert(Capture(100, {{9, 1}}, "second")).second);

    // Times inserted as 300, -5, 100, 200 come back sorted, the negative one first.
    std::vector<std::int64_t> times;
    for (const sDriveInfo& drive : device.drives) times.push_back(drive.captureTime);
    EXPECT_EQ(times, (std::vector<std::int64_t>{-5, 100, 200, 300}));
    // The probe matches on time alone, so a capture with another serial finds the stored one.
    const sDriveInfo& kept = *device.drives.find(Capture(100, {}));
    EXPECT_EQ(kept.identify.serial, "first");
    EXPECT_TRUE(kept.smartInfo.attributes.empty());
}

TEST(HistoryRecordsTest, MarkingStoredCapturesKeepsTheirOrder) {
    sDeviceInfo device;
    for (std::int64_t time : {10, 20, 30}) device.drives.insert(Capture(time, {}));
    auto middle = std::next(device.drives.begin());
    // setError goes through a set iterator, which gives only const access, so the error flags take
    // no part in ordering. The two flags combine to 0x30 rather than the second replacing the
    // first.
    middle->setError(DRIVE_ERROR_TIME_ORDER);
    middle->setError(DRIVE_ERROR_NO_194);

    std::vector<std::int64_t> times;
    for (const sDriveInfo& drive : device.drives) times.push_back(drive.captureTime);
    EXPECT_EQ(times, (std::vector<std::int64_t>{10, 20, 30}));
    EXPECT_EQ(device.drives.find(Capture(20, {}))->error, 0x30u);
}

}  // namespace
