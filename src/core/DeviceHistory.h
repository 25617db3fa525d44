#pragma once
// The device-history store: every drive's captures filed under a device key,
// with the life and difference slots derived from them. Captures come in one
// at a time, as a list, or from a history text file one line per capture.

#include <list>
#include <map>
#include <string>

#include "core/CoreData.h"
#include "core/HistoryRecords.h"

// Serial number as reported -> whole GiB of user capacity -> device key.
using tSerialMap = std::map<std::string, std::map<int, std::string>>;

struct sDeviceData {
    std::map<std::string, sDeviceInfo> deviceMap;
    int serialCounter;  // next substitute serial number, counting down
    tSerialMap serialMap;

    sDeviceData();
    void reset();
};

// Renames every attribute of the capture from the default dictionary.
void AdaptDrive(sDriveInfo& drive);

// File a copy of the capture under its serial number; RefineDrive gives each
// further whole-GiB capacity of one serial number a substitute serial.
void AddDrive(sDeviceData& data, const sDriveInfo& drive);
void RefineDrive(sDeviceData& data, const sDriveInfo& drive);

// AddDrive, then the life and difference slots are rebuilt.
void UpdateDrive(sDeviceData& data, const sDriveInfo& drive);
void UpdateDrive(sDeviceData& data, const std::list<sDriveInfo>& drives);
void UpdateSlotInfo(sDeviceData& data);

// Parses one history line, in the store's own layout or as a capture-log
// line ("log" or "logNow" first); true when the line was accepted.
bool LoadDrive(const std::string& line, sDriveInfo& out, bool correct);

// Replace the store's devices with the captures of a history file.
// LoadHistory is false when the file cannot be opened (it must be writable);
// RefineHistory files through RefineDrive and is always true.
bool LoadHistory(sDeviceData& data, const std::string& path);
bool RefineHistory(sDeviceData& data, const std::string& path);

// Read access into the store; null when the device or capture is absent.
// An index past the last capture gives the newest one.
sDeviceInfo* GetDevicePtr(sDeviceData& data, unsigned int index);
sDeviceInfo* GetDevicePtr(sDeviceData& data, const std::string& key);
const sDriveInfo* GetDrivePtr(const sDeviceInfo& device, unsigned int index);
const sSmartInfo* GetSmartPtr(const sDeviceInfo& device, unsigned int index);
const sIdentifyInfo* GetIdentifyPtr(const sDeviceInfo& device, unsigned int index);
const sDriveInfo* GetLastDrivePtr(const sDeviceInfo& device);
const sSmartInfo* GetLastSmartPtr(const sDeviceInfo& device);
const sIdentifyInfo* GetLastIdentifyPtr(const sDeviceInfo& device);
