// History files are outside input: every line goes through the reader, the
// store, the estimator and the texts, none of which may crash on it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/DeviceHistory.h"
#include "core/HistoryText.h"
#include "core/LifeSeries.h"

// Lines that LoadDrive rejects are skipped. Each accepted drive goes into two stores, one through
// AddDrive and one through RefineDrive, so both paths see identical input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    sDeviceData added;
    sDeviceData refined;
    for (std::string line; std::getline(lines, line);) {
        sDriveInfo drive;
        if (!LoadDrive(line, drive, true)) continue;
        AddDrive(added, drive);
        RefineDrive(refined, drive);
    }
    // Slot info is updated once, after every line has been loaded into both stores.
    UpdateSlotInfo(added);
    UpdateSlotInfo(refined);
    // Text sizes are summed into total so that every text is actually built.
    std::size_t total = ToString(added).size() + ToShortString(refined.serialMap).size();
    for (const auto& entry : refined.deviceMap) {
        const sDeviceInfo& device = entry.second;
        total += ToShortString(device).size() + ToString(device.lifeInfo).size();
        if (!device.lifeInfo.slots.empty()) {
            sSlotInfo all;
            // The range runs from slot 0 to the last slot, for example 0..2 for three slots. The
            // empty check keeps the last index from becoming -1.
            device.lifeInfo.calcSlotInfo(0, static_cast<int>(device.lifeInfo.slots.size()) - 1, all);
            total += all.life.toString().size();
        }
        tDataSeriesList series;
        device.getDiffData(DATA_KEY_READ_WRITE_WORKLOAD, series);
        total += series.size();
    }
    // The cast discards total; it is only kept so the calls above produce something used.
    static_cast<void>(total);
    return 0;
}
