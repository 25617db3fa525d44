/*
 * Derives a device's life and difference slots from its captures. WalkCaptures reads the captures
 * in time order, checks each against the last accepted one and marks a rejected one with setError.
 * It yields a slot for each pair of accepted neighbours whose optional-attribute flags match.
 * UpdateLifeInfo then adds endurance, wear levelling, write amplification and estimates to each
 * slot; UpdateDiffInfo keeps the bare increases. calcSlotInfo merges a run of life slots into one
 * and estimates it again.
 */
#include "core/LifeEstimator.h"

#include <cmath>

#include "core/LifeConversion.h"
#include "utility/misc/ConsistencyCheck.h"
#include "utility/misc/MiscUtil.h"

namespace {

// Slot rounding helper: two decimals, truncated, within the range the
// rounding helper can hold.
double TwoDecimals(double value) {
    // NaN becomes 0 and magnitudes past the limit are clamped to it; e.g. 3e9 comes back as
    // 21474836 before rounding.
    constexpr double kLimit = 21474836.0;
    if (std::isnan(value)) return 0.0;
    if (value > kLimit) value = kLimit;
    if (value < -kLimit) value = -kLimit;
    return MiscUtil::RoundPrecision(value);
}

// The attributes the walk reads, with the bit that marks a capture when a
// check on them fails.
struct sMandatory {
    unsigned char id;
    // The sSlotInfo member the attribute is read into, so one loop serves every attribute.
    std::uint32_t sSlotInfo::*field;
    eDriveErrorState missing;
    eDriveErrorState decreased;  // DRIVE_ERROR_NONE: not required to rise
};
// Read in this order, so a capture lacking several attributes is marked for the first missing one
// only; temperature must be present but may fall.
const sMandatory kMandatory[] = {
    {242, &sSlotInfo::lbaRead, DRIVE_ERROR_NO_242, DRIVE_ERROR_242_DECREASED},
    {241, &sSlotInfo::lbaWritten, DRIVE_ERROR_NO_241, DRIVE_ERROR_241_DECREASED},
    {167, &sSlotInfo::averageErase, DRIVE_ERROR_NO_167, DRIVE_ERROR_167_DECREASED},
    {165, &sSlotInfo::maximumErase, DRIVE_ERROR_NO_165, DRIVE_ERROR_165_DECREASED},
    {194, &sSlotInfo::temperature, DRIVE_ERROR_NO_194, DRIVE_ERROR_NONE},
};

struct sOptional {
    unsigned char id;
    std::uint32_t sSlotInfo::*field;
    std::uint32_t flag;
    eDriveErrorState decreased;  // checked when both captures have it
};
// Attributes 248 and 249 may fall freely; the four error counters must not fall when both captures
// report them.
const sOptional kOptional[] = {
    {248, &sSlotInfo::remainingLife, SLOT_FLAG_248, DRIVE_ERROR_NONE},
    {249, &sSlotInfo::remainingSpare, SLOT_FLAG_249, DRIVE_ERROR_NONE},
    {195, &sSlotInfo::eccRecovered, SLOT_FLAG_195, DRIVE_ERROR_195_DECREASED},
    {199, &sSlotInfo::crcErrors, SLOT_FLAG_199, DRIVE_ERROR_199_DECREASED},
    {181, &sSlotInfo::programFails, SLOT_FLAG_181, DRIVE_ERROR_181_DECREASED},
    {182, &sSlotInfo::eraseFails, SLOT_FLAG_182, DRIVE_ERROR_182_DECREASED},
};
// Order of the decrease checks of the optional counters.
const std::uint32_t kCounterCheckOrder[] = {SLOT_FLAG_199, SLOT_FLAG_195, SLOT_FLAG_181, SLOT_FLAG_182};

// Every flag in kCounterCheckOrder is in kOptional, so the fallback return is not reached from the
// loops below.
const sOptional& OptionalOf(std::uint32_t flag) {
    for (const sOptional& item : kOptional) {
        if (item.flag == flag) return item;
    }
    return kOptional[0];
}

// The first failing check of a capture against prev, or DRIVE_ERROR_NONE.
eDriveErrorState CheckCapture(const sDriveInfo& drive, const sSlotInfo& prev, bool withEndurance, sSlotInfo& cur) {
    // The caller skips a rejected capture and keeps its previous slot, so a partly filled cur is
    // never used.
    cur.reset();
    const sSmartInfo& smart = drive.smartInfo;
    for (const sMandatory& item : kMandatory) {
        if (!ReadAttribute(smart, item.id, cur.*item.field)) return item.missing;
    }
    cur.time = drive.captureTime;
    cur.rawCapacity = RawCapacityOf(drive.identify.userCap);
    // Equal times fail too; on the first capture prev is a reset slot with time 0, so any positive
    // time passes.
    if (prev.time >= cur.time) return DRIVE_ERROR_TIME_ORDER;
    for (const sMandatory& item : kMandatory) {
        if (item.decreased != DRIVE_ERROR_NONE && prev.*item.field > cur.*item.field) return item.decreased;
    }

    // Past this point the capture is accepted; flags record which optional attributes it had, so
    // two captures can be compared for the same set.
    cur.flags = SLOT_FLAG_VALID;
    for (const sOptional& item : kOptional) {
        if (ReadAttribute(smart, item.id, cur.*item.field)) cur.flags |= item.flag;
    }
    // Attribute 168 is read only for life slots, so a change in it can reject a capture only in
    // the life walk.
    if (withEndurance && ReadAttribute(smart, 168, cur.endurance)) cur.flags |= SLOT_FLAG_168;

    const std::uint32_t both = prev.flags & cur.flags;
    if ((both & SLOT_FLAG_168) && prev.endurance != cur.endurance) return DRIVE_ERROR_168_CHANGED;
    // The order decides which error a capture is marked with when several counters fell: 199 is
    // reported before 195.
    for (std::uint32_t flag : kCounterCheckOrder) {
        const sOptional& item = OptionalOf(flag);
        if ((both & flag) && prev.*item.field > cur.*item.field) return item.decreased;
    }
    return DRIVE_ERROR_NONE;
}

// Reads one capture into cur; a capture that fails a check is marked and
// rejected.
bool ReadCapture(const sDriveInfo& drive, const sSlotInfo& prev, bool withEndurance, sSlotInfo& cur) {
    const eDriveErrorState failure = CheckCapture(drive, prev, withEndurance, cur);
    if (failure == DRIVE_ERROR_NONE) return true;
    drive.setError(failure);
    // A rejected capture never becomes prev, so the next capture is checked against the last
    // accepted one.
    return false;
}

// The part of a slot that life and difference slots share: cur with the
// counters turned into their increase since prev.
sSlotInfo CommonSlot(const sSlotInfo& prev, const sSlotInfo& cur) {
    // Starting from cur keeps gauges such as averageErase, maximumErase, temperature,
    // remainingLife and the flags at their end values; only the counters below become differences.
    sSlotInfo slot = cur;
    // Unsigned subtraction: no overflow whatever the stored times.
    slot.duration =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(cur.time) - static_cast<std::uint64_t>(prev.time));
    // CheckCapture already rejected any fall in these counters, so the differences do not wrap;
    // e.g. lbaWritten 1000 then 1250 gives 250.
    slot.lbaRead = cur.lbaRead - prev.lbaRead;
    slot.lbaWritten = cur.lbaWritten - prev.lbaWritten;
    slot.eraseDelta = cur.averageErase - prev.averageErase;
    const std::uint32_t both = prev.flags & cur.flags;
    for (std::uint32_t flag : kCounterCheckOrder) {
        const sOptional& item = OptionalOf(flag);
        // A counter becomes an increase only when both ends report it; slots are kept only for
        // equal flags, so each counter a slot carries is a difference.
        if (both & flag) slot.*item.field = cur.*item.field - prev.*item.field;
    }
    return slot;
}

// Walks the captures oldest first and returns the common part of every slot
// between two accepted captures with the same optional attributes.
std::vector<sSlotInfo> WalkCaptures(const sDeviceInfo& device, bool withEndurance) {
    std::vector<sSlotInfo> slots;
    sSlotInfo prev;
    sSlotInfo cur;
    for (const sDriveInfo& drive : device.drives) {
        if (!ReadCapture(drive, prev, withEndurance, cur)) continue;
        // A flag change, such as 248 first appearing, still advances prev but yields no slot, so
        // the next slot starts at the capture where the change happened.
        if ((prev.flags & SLOT_FLAG_VALID) && prev.flags == cur.flags) slots.push_back(CommonSlot(prev, cur));
        prev = cur;
    }
    return slots;
}

}  // namespace

std::uint32_t RawCapacityOf(double userCap) {
    constexpr double kLargestInput = 1073741824.0;  // 2^30: the rounding helper's range
    // NaN and values up to 1 give 1, values above 2^30 give 2^31, and MiscUtil::RoundUp decides
    // everything between.
    if (std::isnan(userCap) || userCap <= 1.0) return 1;
    if (userCap > kLargestInput) return 2147483648u;  // the largest power of two we hold
    return static_cast<std::uint32_t>(MiscUtil::RoundUp(userCap));
}

std::uint32_t WriteAmplificationOf(std::uint32_t rawCapacity, std::uint32_t eraseDelta, std::uint32_t lbaWritten) {
    // A zero divisor gives 0. Example: rawCapacity 256, eraseDelta 2 and lbaWritten 1024 give 256
    // * 1024 * 2 * 100 / 32768 = 1600.
    const std::uint32_t divisor = lbaWritten * 32u;
    if (divisor == 0) return 0;
    return SaturatingUint32(rawCapacity * 1024.0 * eraseDelta * 100.0 / divisor);
}

void sSlotInfo::updateLifeInfo() {
    // Endurance times the remaining percent is cut to an integer before dividing; e.g. 3000 and 90
    // give 270000 / 100 = 2700 cycles.
    const double cycles = static_cast<std::uint32_t>(endurance * remainingLife) / 100.0;
    double remaining = rawCapacity * cycles;
    // With writes and erases in the slot the observed ratio is used: lbaWritten 1024, eraseDelta 2
    // and 2700 cycles give 1024 * 2700 / 64 = 43200, so tbw is 43200 / 1024, stored as 42.18.
    if (eraseDelta != 0 && lbaWritten != 0) remaining = lbaWritten * cycles / (eraseDelta * 32.0);
    life.tbw = TwoDecimals(remaining * 0.0009765625);
    // E.g. lbaWritten 1024 over 3600 seconds gives 112.5 * 1024 / 3600 = 32.00; a zero duration
    // gives an infinite or NaN quotient, which SaturatingInt32 turns into its maximum or 0.
    life.writeRate = SaturatingInt32(112.5 * lbaWritten / duration * 100.0) / 100.0;
    // A slot with no writes counts as one unit written, so the divisor stays nonzero; with the
    // example above, 32 per 1/24 day is 768, and 43200 / 768 leaves 56 days.
    const double perDay = (lbaWritten != 0 ? 0.03125 * lbaWritten : 0.03125) / (duration / 86400.0);
    life.remainingDays = SaturatingInt32(remaining / perDay);
    life.remainingLife = remainingLife;
}

void sLifeInfo::calcSlotInfo(int minIndex, int maxIndex, sSlotInfo& out) const {
    out.reset();
    const int slotCount = static_cast<int>(slots.size());
    // A single slot is copied as it stands, together with its stored estimates.
    if (minIndex == maxIndex) {
        TW_CHECK(0 <= minIndex && maxIndex < slotCount, "./core/CoreData", 322);
        out = slots[static_cast<std::size_t>(minIndex)];
        return;
    }
    TW_CHECK(minIndex < maxIndex, "./core/CoreData", 322);
    TW_CHECK(0 <= minIndex && maxIndex < slotCount, "./core/CoreData", 322);

    // Gauges come from the last slot of the run and counters are summed across it; write
    // amplification and the estimates are then computed afresh for the merged span.
    const sSlotInfo& last = slots[static_cast<std::size_t>(maxIndex)];
    out.time = last.time;
    out.averageErase = last.averageErase;
    out.maximumErase = last.maximumErase;
    out.rawCapacity = last.rawCapacity;
    out.wearLeveling = last.wearLeveling;
    out.remainingLife = last.remainingLife;
    out.remainingSpare = last.remainingSpare;
    out.endurance = last.endurance;
    for (int index = minIndex; index <= maxIndex; ++index) {
        const sSlotInfo& slot = slots[static_cast<std::size_t>(index)];
        out.duration += slot.duration;
        out.lbaRead += slot.lbaRead;
        out.lbaWritten += slot.lbaWritten;
        out.eraseDelta += slot.eraseDelta;
        out.eccRecovered += slot.eccRecovered;
        out.crcErrors += slot.crcErrors;
        out.programFails += slot.programFails;
        out.eraseFails += slot.eraseFails;
    }
    out.writeAmplification = WriteAmplificationOf(out.rawCapacity, out.eraseDelta, out.lbaWritten);
    out.updateLifeInfo();
}

void sLifeInfo::calcLifeInfo(int minIndex, int maxIndex, sSlotLifeInfo& out) const {
    sSlotInfo slot;
    calcSlotInfo(minIndex, maxIndex, slot);
    out = slot.life;
}

void UpdateLifeInfo(sDeviceInfo& device) {
    device.lifeInfo.reset();
    // Looked up once for the device key and given to every slot whose end capture lacked attribute
    // 168.
    const std::uint32_t rated =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(CoreUtil::LookupNandEndurance(device.key)));
    for (sSlotInfo& slot : WalkCaptures(device, true)) {
        if (!(slot.flags & SLOT_FLAG_168)) slot.endurance = rated;
        // E.g. average 450 and maximum 500 give 0.9; a zero maximum gives 0 rather than a division
        // by zero.
        slot.wearLeveling = slot.maximumErase == 0 ? 0.0 : static_cast<double>(slot.averageErase) / slot.maximumErase;
        slot.writeAmplification = WriteAmplificationOf(slot.rawCapacity, slot.eraseDelta, slot.lbaWritten);
        slot.updateLifeInfo();
        device.lifeInfo.slots.push_back(slot);
    }
    // The summary is the newest slot's estimates, not an aggregate; with no slots it stays reset.
    if (!device.lifeInfo.slots.empty()) device.lifeInfo.summary = device.lifeInfo.slots.back().life;
}

void UpdateDiffInfo(sDeviceInfo& device) {
    device.diffInfo.reset();
    // This walk skips attribute 168 and none of the derived fields are set, so endurance, wear
    // levelling, write amplification and life stay 0 in difference slots.
    device.diffInfo.slots = WalkCaptures(device, false);
}
