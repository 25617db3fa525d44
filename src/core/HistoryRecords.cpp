/*
 * Constructors delegate to reset, so a new record and a cleared one hold the same zeros; captures
 * are ordered by time alone.
 */
#include "core/HistoryRecords.h"

sSlotLifeInfo::sSlotLifeInfo() { reset(); }

void sSlotLifeInfo::reset() {
    tbw = 0.0;
    writeRate = 0.0;
    remainingDays = 0.0;
    remainingLife = 0.0;
}

sSlotInfo::sSlotInfo() { reset(); }

void sSlotInfo::reset() {
    time = 0;
    duration = 0;
    lbaRead = 0;
    lbaWritten = 0;
    averageErase = 0;
    maximumErase = 0;
    eraseDelta = 0;
    rawCapacity = 0;
    temperature = 0;
    writeAmplification = 0;
    wearLeveling = 0.0;
    remainingLife = 0;
    remainingSpare = 0;
    eccRecovered = 0;
    crcErrors = 0;
    programFails = 0;
    eraseFails = 0;
    endurance = 0;
    flags = 0;
    // The nested estimates are cleared too, so a reset slot carries no life figures from its
    // earlier contents.
    life.reset();
}

sLifeInfo::sLifeInfo() { reset(); }

void sLifeInfo::reset() {
    summary.reset();
    slots.clear();
}

sDiffInfo::sDiffInfo() { reset(); }

void sDiffInfo::reset() { slots.clear(); }

bool DriveInfoComparator::operator()(const sDriveInfo& left, const sDriveInfo& right) const {
    // Two captures with equal times count as one element of the set, so the set keeps only the
    // first inserted.
    return left.captureTime < right.captureTime;
}
