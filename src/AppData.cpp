/*
 * Holds the process-wide recording state behind the global AppData, whose two pointers stay null
 * until LoadCoreData registers function-static objects; the Get functions return those pointers.
 * sAppData gathers the log file, device sets, timing and drive data, and formats them for output.
 */
#include "AppData.h"

#include <sstream>

#include "core/HistoryText.h"

sApplicationData AppData;

sAppData::sAppData() : updateTime(0), updateCycle(0), rawOutput(false), verboseMode(false) { reset(); }

// Leaves updateTime and rawInfo as they are; the constructor sets updateTime to 0 before calling
// it.
void sAppData::reset() {
    historyFile.clear();
    updateCycle = 0;
    rawOutput = false;
    verboseMode = false;
    deviceData.reset();
    liveInfo.clear();
    deviceSet.clear();
    validDevice.clear();
}

bool sAppData::save() { return SaveHistory(deviceData, historyFile); }

std::string sAppData::toString() const {
    std::ostringstream out;
    out << "HistoryFile: " << historyFile << "\n";
    out << "LiveInfo: \n";
    for (const sDriveInfo& drive : liveInfo) out << ToVerboseString(drive);
    out << "ValidDevice: \n";
    for (const std::string& serial : validDevice) out << "- " << serial << "\n";
    out << "DeviceSet: \n";
    for (const std::string& path : deviceSet) out << "- " << path << "\n";
    out << "UpdateTime: " << updateTime << "\n";
    out << "UpdateCycle: " << updateCycle << "\n";
    out << "VerboseMode: " << (verboseMode ? "True" : "False") << "\n";
    return out.str();
}

std::string sAppData::toVerboseString() const {
    std::ostringstream out;
    out << "Drives list: ";
    for (const std::string& path : deviceSet) out << path << " ";
    out << "\n";
    // The run time prints only from 2 seconds up; 360000 seconds shows as 100 hour(s).
    if (updateTime >= 2) out << "Time to run: " << static_cast<double>(updateTime) / 3600.0 << " hour(s)\n";
    out << "Log: " << historyFile << "\n";
    return out.str();
}

// Matches each configured path against the source of every raw capture by exact string, so
// "/dev/sdb" with no capture whose source is "/dev/sdb" lands in missing.
bool sAppData::getHiddenDevice(std::set<std::string>& missing) const {
    missing.clear();
    for (const std::string& path : deviceSet) {
        bool found = false;
        for (const sRawDriveInfo& raw : rawInfo) {
            if (raw.source == path) {
                found = true;
                break;
            }
        }
        if (!found) missing.insert(path);
    }
    return !missing.empty();
}

void LoadCoreData() {
    // Static storage: made on the first call, kept until the process ends.
    static sAppConfig config;
    static sAppData data;
    AppData.setApplicationInfo(&config, &data);
}

sAppData* GetAppDataPtr() { return AppData.appData; }

sAppConfig* GetAppConfigPtr() { return AppData.appConfig; }

sApplicationData* GetApplicationDataPtr() { return &AppData; }
