#pragma once
// The maker's self-recorded SMART log: the fields of the SMART data sector
// that describe it, its 186-byte entries, and the history they make.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <string>
#include <vector>

#include "core/CoreData.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"

struct sQuillarSmartLogSlot {
    std::uint8_t SmartId;  // 0: empty slot
    std::uint8_t SmartValue;
    std::uint32_t SmartRaw;  // low 32 bits of the raw value
};

struct sQuillarSmartLogEntryUnmapped {
    std::uint32_t Stamp;     // 0: empty entry
    std::uint16_t Interval;  // minutes since the previous entry
    sQuillarSmartLogSlot SmartData[VscQuillarConstant::kSelfSmartLogSlots];
};

// True when the SMART data sector carries the marker of drives that keep the log.
bool IsQuillarSelfSmartLogSector(const unsigned char* smartData);
std::uint16_t QuillarSamplingRate(const unsigned char* smartData);

// Decodes one entry; returns the position just past it.
const unsigned char* ConvertSmartLogEntry(const unsigned char* entry, sQuillarSmartLogEntryUnmapped& out);

// One SMART READ LOG command of the log: LBA (read index, log address) and pages.
struct sSelfSmartLogRead {
    std::uint32_t lba;
    std::uint32_t pages;
};
// The reads that fetch pages pages, pagesPerRead at a time. False when
// pagesPerRead is 0 or a read index would not fit the command block.
bool PlanSelfSmartLogReads(unsigned pages, unsigned pagesPerRead, std::vector<sSelfSmartLogRead>& reads);

// Turns the log (bytes long; entries that do not fit whole are not read)
// into capture records, oldest first: the ring's entries after its wrap
// point go in front. Each record is working with the entry's attributes
// laid over those of the current reading, and the entry's interval in
// captureTime until AssignCaptureTimes.
void BuildPrimeHistory(const unsigned char* log, std::size_t bytes, const sSmartInfo& current, sDriveInfo& working,
                       std::list<sDriveInfo>& history);
// The newest record gets now, each older one now minus the intervals of
// all newer ones.
void AssignCaptureTimes(std::list<sDriveInfo>& history, std::int64_t now);

// "OrlascPrimeLog_YYYYMMDD_HHMMSS.txt" of the given local time.
std::string PrimeLogFileName(const std::tm& local);
