#pragma once
// Small capture builders for the history and life tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/CoreData.h"

namespace historytest {

using tRaw = std::pair<std::uint8_t, std::uint32_t>;

inline void SetRaw(sDriveInfo& drive, std::uint8_t id, std::uint32_t rawLow) {
    sAttribute attr;
    attr.ID = id;
    attr.rawLow = rawLow;
    attr.value = 100;
    attr.worst = 100;
    drive.smartInfo.attributes[id] = attr;
}

// A capture with exactly the given raw values.
inline sDriveInfo Capture(std::int64_t time, std::initializer_list<tRaw> raws, const std::string& serial = "SN0001",
                          double userCap = 238.47) {
    sDriveInfo drive;
    drive.captureTime = time;
    drive.identify.name = "/dev/sda";
    drive.identify.model = "Model X";
    drive.identify.serial = serial;
    drive.identify.version = "FW01";
    drive.identify.userCap = userCap;
    for (const tRaw& raw : raws) SetRaw(drive, raw.first, raw.second);
    return drive;
}

// The mandatory attributes of the estimator: 242 read, 241 written (32 MiB
// units), 167 average and 165 maximum erase count, 194 temperature.
struct sCounters {
    std::uint32_t read;
    std::uint32_t written;
    std::uint32_t averageErase;
    std::uint32_t maximumErase;
    std::uint32_t temperature;
};

inline sDriveInfo Complete(std::int64_t time, const sCounters& c, std::initializer_list<tRaw> optional = {},
                           const std::string& serial = "SN0001") {
    sDriveInfo drive = Capture(
        time, {{242, c.read}, {241, c.written}, {167, c.averageErase}, {165, c.maximumErase}, {194, c.temperature}},
        serial);
    for (const tRaw& raw : optional) SetRaw(drive, raw.first, raw.second);
    return drive;
}

}  // namespace historytest
