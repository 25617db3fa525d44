/*
 * Reads the maker's self-recorded SMART log: it spots the log's marker in the SMART data sector,
 * plans the SMART READ LOG commands that fetch it, decodes its fixed-size entries and turns them
 * into drive records. BuildPrimeHistory must run before AssignCaptureTimes, because it leaves each
 * entry's interval in captureTime for the latter to turn into times.
 */
#include "utility/vsc/quillar/QuillarPrimeLog.h"

#include <cstdio>

#include "core/CoreUtil.h"
#include "utility/vsc/quillar/VscByteReader.h"

using namespace VscQuillarConstant;

bool IsQuillarSelfSmartLogSector(const unsigned char* smartData) {
    return ByteToU32(smartData, kMarkerWordOffset) == kMarkerWord && smartData[kMarkerByteOffset] == kMarkerByte;
}

std::uint16_t QuillarSamplingRate(const unsigned char* smartData) { return ByteToU16(smartData, kSamplingRateOffset); }

const unsigned char* ConvertSmartLogEntry(const unsigned char* entry, sQuillarSmartLogEntryUnmapped& out) {
    out.Stamp = ByteToU32(entry, 0);
    out.Interval = ByteToU16(entry, 4);
    for (unsigned k = 0; k < kSelfSmartLogSlots; ++k) {
        // The slots follow the six bytes of stamp and interval, six bytes each (id, value, raw
        // word), so slot 2 starts at 6 + 12 = 18.
        const unsigned slot = kSelfSmartLogSlotOffset + kSelfSmartLogSlotBytes * k;
        out.SmartData[k].SmartId = entry[slot];
        out.SmartData[k].SmartValue = entry[slot + 1];
        out.SmartData[k].SmartRaw = ByteToU32(entry, slot + 2);
    }
    return entry + kSelfSmartLogEntryBytes;
}

bool PlanSelfSmartLogReads(unsigned pages, unsigned pagesPerRead, std::vector<sSelfSmartLogRead>& reads) {
    reads.clear();
    if (pagesPerRead == 0) return false;
    // Rounds up: 10 pages at 4 per read give 3 reads, of 4, 4 and 2 pages.
    const unsigned count = (pages + pagesPerRead - 1) / pagesPerRead;
    // The read index sits at LBA bit 24 and up, so at most 16 reads fit.
    if (count > kMaxReadIndex + 1) return false;
    unsigned read = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned pagesNow = pages - read < pagesPerRead ? pages - read : pagesPerRead;
        reads.push_back({(i << kReadIndexShift) + kSelfSmartLogAddress, pagesNow});
        read += pagesNow;
    }
    return true;
}

namespace {

// The entry's attributes over the current reading; worst, threshold, high
// raw word and note stay the current ones.
void ApplyEntry(const sQuillarSmartLogEntryUnmapped& entry, const sSmartInfo& current, sDriveInfo& working) {
    working.smartInfo.reset();
    working.captureTime = entry.Interval;
    for (const sQuillarSmartLogSlot& slot : entry.SmartData) {
        if (slot.SmartId == 0) continue;
        sAttribute attribute;
        auto found = current.attributes.find(slot.SmartId);
        // The stored attribute is copied only when its ID also matches the key it is filed under.
        if (found != current.attributes.end() && found->second.ID == slot.SmartId) attribute = found->second;
        // A logged attribute that the drive no longer reports keeps what the log holds.
        attribute.ID = slot.SmartId;
        attribute.value = slot.SmartValue;
        attribute.rawLow = slot.SmartRaw;
        if (!CoreUtil::LookupAttributeName(slot.SmartId, attribute.name, VENDOR_CODE_DEFAULT)) {
            attribute.name = "Reserved_Attribute";
        }
        working.smartInfo.attributes[slot.SmartId] = attribute;
    }
}

}  // namespace

void BuildPrimeHistory(const unsigned char* log, std::size_t bytes, const sSmartInfo& current, sDriveInfo& working,
                       std::list<sDriveInfo>& history) {
    std::size_t entries = bytes / kSelfSmartLogEntryBytes;
    if (entries > kSelfSmartLogEntries) entries = kSelfSmartLogEntries;
    std::uint32_t lastStamp = 0;
    bool wrapped = false;
    auto insertAt = history.end();
    const unsigned char* next = log;
    for (std::size_t i = 0; i < entries; ++i) {
        sQuillarSmartLogEntryUnmapped entry;
        next = ConvertSmartLogEntry(next, entry);
        if (entry.Stamp == 0) continue;
        // Only the first drop of the stamp counts as the ring's wrap point; later records go in
        // order in front of all earlier ones, so stamps 5, 6, 2, 3 give records 2, 3, 5, 6.
        if (!wrapped && entry.Stamp < lastStamp) {
            insertAt = history.begin();
            wrapped = true;
        }
        ApplyEntry(entry, current, working);
        if (wrapped) {
            history.insert(insertAt, working);
        } else {
            history.push_back(working);
        }
        lastStamp = entry.Stamp;
    }
}

void AssignCaptureTimes(std::list<sDriveInfo>& history, std::int64_t now) {
    std::int64_t sum = 0;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        // Until now captureTime holds the entry's interval in minutes, set by ApplyEntry.
        const std::uint16_t interval = static_cast<std::uint16_t>(it->captureTime & 0xFFFF);
        // Walking newest first: if the newest record's interval is 60 minutes, the one before it
        // gets now - 3600, and the oldest record's own interval is never used.
        it->captureTime = now - sum;
        sum += 60 * static_cast<std::int64_t>(interval);
    }
}

std::string PrimeLogFileName(const std::tm& local) {
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections.
    std::snprintf(name, sizeof name, "OrlascPrimeLog_%04d%02d%02d_%02d%02d%02d.txt", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}
