#pragma once
// Life and difference results read out as data series, printed as the slot
// table and saved as the life report. The series operations are members of
// the records (HistoryRecords.h); the texts are here.

#include <string>

#include "core/HistoryRecords.h"

// The slot table row, with the column header line first when asked.
std::string ToString(const sSlotInfo& slot, bool withHeader);
// "TBW: " and "EstimateEOL: " lines, then one row per life slot.
std::string ToString(const sLifeInfo& lifeInfo);
// "Device: " + key, then the life text; false when the file cannot be
// opened, written or closed.
bool SaveLifeInfo(const sDeviceInfo& device, const std::string& path);
