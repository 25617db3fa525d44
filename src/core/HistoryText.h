#pragma once
// Text forms of the device-history store: capture lines, summaries, verbose
// reports, and the files they are saved to.

#include <string>

#include "core/CoreData.h"
#include "core/DeviceHistory.h"
#include "core/HistoryRecords.h"

// Capture lines (tag "log"), one per capture, oldest first.
std::string ToString(const sDeviceInfo& device);
std::string ToString(const sDeviceData& data);

// Listing of the serial refinement table.
std::string ToShortString(const tSerialMap& serialMap);
// Device summary with one row per capture.
std::string ToShortString(const sDeviceInfo& device);

std::string ToVerboseString(const sIdentifyInfo& identify);
std::string ToVerboseString(const sDriveInfo& drive);
std::string ToVerboseString(const sDeviceInfo& device);

// Replace the file's contents with the text; false when the file cannot be
// opened, written or closed.
bool SaveHistory(const sDeviceData& data, const std::string& path);
bool SaveDriveInfo(const sDriveInfo& drive, const std::string& path);
bool SaveDeviceInfo(const sDeviceInfo& device, const std::string& path);
