#pragma once
// The process-wide state of a recording, created once before the dispatcher
// runs and kept until the process ends.

#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "core/CoreData.h"
#include "core/DeviceHistory.h"

// Holds no settings; registered beside sAppData.
struct sAppConfig {
    sAppConfig() { reset(); }
    void reset() {}
};

struct sAppData {
    std::string historyFile;  // capture log; empty: nothing to record
    std::list<sDriveInfo> liveInfo;
    std::list<sRawDriveInfo> rawInfo;
    std::set<std::string> deviceSet;    // paths, visited in ascending order
    std::set<std::string> validDevice;  // configured serial numbers
    std::uint32_t updateTime;           // total seconds
    std::uint32_t updateCycle;          // seconds between captures
    bool rawOutput;
    bool verboseMode;
    sDeviceData deviceData;

    sAppData();
    void reset();
    bool isValidHistory() const { return !historyFile.empty(); }
    bool save();
    std::string toString() const;
    // The drives, run time and log lines of the running banner.
    std::string toVerboseString() const;
    // Configured paths without a raw capture in rawInfo; true when any.
    bool getHiddenDevice(std::set<std::string>& missing) const;
};

struct sApplicationData {
    sAppData* appData = nullptr;
    sAppConfig* appConfig = nullptr;

    void setApplicationInfo(sAppConfig* config, sAppData* data) {
        appConfig = config;
        appData = data;
    }
};

extern sApplicationData AppData;

// Creates the application data on the first call; later calls register the same objects.
void LoadCoreData();
sAppData* GetAppDataPtr();
sAppConfig* GetAppConfigPtr();
sApplicationData* GetApplicationDataPtr();
