#pragma once
// One device's capture history and the life and difference slots derived
// from it. The estimator fills the slots (LifeEstimator.h); the data series
// and texts read them back (LifeSeries.h).

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CoreData.h"
#include "core/CoreUtil.h"

// Bits of sSlotInfo::flags: which attributes the slot's end capture had.
enum eSlotFlag : std::uint32_t {
    SLOT_FLAG_VALID = 0x01,
    SLOT_FLAG_248 = 0x02,
    SLOT_FLAG_249 = 0x04,
    SLOT_FLAG_195 = 0x08,
    SLOT_FLAG_199 = 0x10,
    SLOT_FLAG_181 = 0x20,
    SLOT_FLAG_182 = 0x40,
    SLOT_FLAG_168 = 0x80,
};

// One data point of a slot, and the series read out of a slot list.
using tSlotPoint = std::pair<unsigned int, unsigned int>;
using tDataSeries = std::vector<std::pair<double, double>>;
using tDataSeriesList = std::vector<tDataSeries>;

struct sSlotLifeInfo {
    double tbw;            // TB still writable, two decimals
    double writeRate;      // GB per hour, two decimals
    double remainingDays;  // whole days
    double remainingLife;  // percent (attribute 248)

    sSlotLifeInfo();
    void reset();
    std::string toString() const;
};

struct sSlotInfo {
    std::int64_t time;
    std::uint32_t duration;
    std::uint32_t lbaRead;     // 32 MiB units
    std::uint32_t lbaWritten;  // 32 MiB units
    std::uint32_t averageErase;
    std::uint32_t maximumErase;
    std::uint32_t eraseDelta;
    std::uint32_t rawCapacity;  // GiB, a power of two
    std::uint32_t temperature;
    std::uint32_t writeAmplification;  // x100
    double wearLeveling;
    std::uint32_t remainingLife;
    std::uint32_t remainingSpare;
    std::uint32_t eccRecovered;
    std::uint32_t crcErrors;
    std::uint32_t programFails;
    std::uint32_t eraseFails;
    std::uint32_t endurance;
    std::uint32_t flags;  // eSlotFlag bits
    sSlotLifeInfo life;

    sSlotInfo();
    void reset();
    void updateLifeInfo();
    bool getData(eDataKey key, tSlotPoint& out) const;
    bool getData(eDataKey key, unsigned int set, tSlotPoint& out) const;
};

struct sLifeInfo {
    sSlotLifeInfo summary;
    std::vector<sSlotInfo> slots;

    sLifeInfo();
    void reset();
    void calcSlotInfo(int minIndex, int maxIndex, sSlotInfo& out) const;
    void calcLifeInfo(int minIndex, int maxIndex, sSlotLifeInfo& out) const;
    void getData(eDataKey key, tDataSeries& out) const;
    void getData(eDataKey key, tDataSeriesList& out) const;
};

struct sDiffInfo {
    std::vector<sSlotInfo> slots;

    sDiffInfo();
    void reset();
    void getData(eDataKey key, tDataSeries& out) const;
    void getData(eDataKey key, tDataSeriesList& out) const;
};

// Captures are ordered by time alone, so the estimator may mark the error
// bits of stored captures without disturbing the set.
struct DriveInfoComparator {
    bool operator()(const sDriveInfo& left, const sDriveInfo& right) const;
};

struct sDeviceInfo {
    std::string key;
    sLifeInfo lifeInfo;
    sDiffInfo diffInfo;
    std::set<sDriveInfo, DriveInfoComparator> drives;

    void getSlotData(eDataKey dataKey, tDataSeries& out) const;
    void getSlotData(eDataKey dataKey, tDataSeriesList& out) const;
    void getDiffData(eDataKey dataKey, tDataSeries& out) const;
    void getDiffData(eDataKey dataKey, tDataSeriesList& out) const;
};
