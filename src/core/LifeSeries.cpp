/*
 * Reads per-slot values out of life and difference results as numeric series, and renders slots as
 * a fixed-width, semicolon-separated table. A series request goes from sDeviceInfo to lifeInfo or
 * diffInfo, then to SeriesOf, which asks each slot's getData for one point per slot. SeriesListOf
 * repeats this once for every data set a key has. getData scales some raw fields (duration by 60,
 * LBA counts by 32) and pairs two values for the workload keys. The table text uses one column
 * list for both the header line and the zero-padded cell widths.
 */
#include "core/LifeSeries.h"

#include <iomanip>
#include <sstream>

#include "core/HistoryFile.h"
#include "core/LifeConversion.h"
#include "utility/misc/HeaderList.h"
#include "utility/misc/MiscUtil.h"

namespace {

// This is the last enumerator that getData handles. IsDataKey accepts keys from DATA_KEY_NONE up
// to this one, so a key added after it is refused until this constant moves.
constexpr int kLastDataKey = DATA_KEY_ERASE_FAIL_COUNT;

bool IsDataKey(eDataKey key) { return key >= DATA_KEY_NONE && key <= kLastDataKey; }

// Series values are read as signed 32-bit numbers.
double SeriesValue(unsigned int value) { return static_cast<std::int32_t>(value); }

template <typename Slots>
void SeriesOf(const Slots& slots, eDataKey key, unsigned int set, tDataSeries& out) {
    // Any previous contents are dropped, so the result holds exactly one point per slot, in slot
    // order.
    out.clear();
    for (const sSlotInfo& slot : slots) {
        // The point starts at (0, 0) and the getData result is ignored. A refused key, or a set
        // that getData leaves untouched, still adds a (0, 0) point, so indexes stay aligned with
        // the slots.
        tSlotPoint point(0, 0);
        slot.getData(key, set, point);
        out.emplace_back(SeriesValue(point.first), SeriesValue(point.second));
    }
}

template <typename Slots>
void SeriesListOf(const Slots& slots, eDataKey key, tDataSeriesList& out) {
    out.clear();
    // A count of zero or less runs the loop no times and leaves the list empty.
    const int count = DataKeyUtil::GetDataSetCount(key);
    for (int set = 0; set < count; ++set) {
        // The new series is appended first and then filled in place through back().
        out.emplace_back();
        SeriesOf(slots, key, static_cast<unsigned int>(set), out.back());
    }
}

// Each header's width is the length of its own text. ToString zero-pads cells to these widths, so
// renaming a header changes the padding of its column.
HeaderList SlotColumns() {
    HeaderList columns;
    for (const char* text : {"Time", "Duration", "RawCap(G)", "LBA(32M)", "AveEr", "MaxEr", "Temp(C)", "Life(%)",
                             "Spare(%)", "WriteAmp"}) {
        const std::string header(text);
        columns.AddHeader(std::make_pair(header, static_cast<int>(header.size())));
    }
    return columns;
}

}  // namespace

bool sSlotInfo::getData(eDataKey key, tSlotPoint& out) const {
    // A key outside the handled range returns false and leaves out unchanged.
    if (!IsDataKey(key)) return false;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    switch (key) {
        case DATA_KEY_NONE:
            break;
        case DATA_KEY_SLOT_TIME:
            // Only the low 32 bits of the time are kept.
            first = static_cast<std::uint32_t>(time);
            break;
        case DATA_KEY_DURATION:
            // Integer division truncates; for example, a duration of 125 gives 2.
            first = duration / 60;
            break;
        case DATA_KEY_LBA_READ:
            // This also truncates: 100 gives 3.
            first = lbaRead / 32;
            break;
        case DATA_KEY_LBA_WRITTEN:
            first = lbaWritten / 32;
            break;
        case DATA_KEY_WRITE_WORKLOAD:
            // The workload point pairs the scaled write count with writeAmplification as its
            // second value.
            first = lbaWritten / 32;
            second = writeAmplification;
            break;
        case DATA_KEY_READ_WRITE_WORKLOAD:
            // Set 0 of this two-set key is the read count; set 1, in the other overload, supplies
            // the written count.
            first = lbaRead / 32;
            break;
        case DATA_KEY_DIFFERENT_ERASE_COUNT:
            first = eraseDelta;
            break;
        case DATA_KEY_AVERAGE_ERASE_COUNT:
            first = averageErase;
            break;
        case DATA_KEY_MAXIMUM_ERASE_COUNT:
            first = maximumErase;
            break;
        case DATA_KEY_WEAR_LEVELING_EFFICIENCY:
            // Set 0 is the maximum erase count; set 1 supplies the average.
            first = maximumErase;
            break;
        case DATA_KEY_RAW_CAPACITY:
            first = rawCapacity;
            break;
        case DATA_KEY_TEMPERATURE:
            first = temperature;
            break;
        case DATA_KEY_WRITE_AMPLIFICATION:
            first = writeAmplification;
            break;
        case DATA_KEY_REMAINING_LIFE:
            first = remainingLife;
            break;
        case DATA_KEY_REMAINING_SPARE:
            first = remainingSpare;
            break;
        case DATA_KEY_HARDWARE_ECC_RECOVERED:
            first = eccRecovered;
            break;
        case DATA_KEY_UDMA_CRC_ERROR_COUNT:
            first = crcErrors;
            break;
        case DATA_KEY_PROGRAM_FAIL_COUNT:
            first = programFails;
            break;
        case DATA_KEY_ERASE_FAIL_COUNT:
            first = eraseFails;
            break;
    }
    // DATA_KEY_NONE has no stored value and yields (0, 0).
    out = tSlotPoint(first, second);
    return true;
}

bool sSlotInfo::getData(eDataKey key, unsigned int set, tSlotPoint& out) const {
    // Set 0 is the single-set answer for every key.
    if (set == 0) return getData(key, out);
    // For set 2 and above, true is returned before the key is checked, and out keeps whatever the
    // caller put there.
    if (set >= 2) return true;
    if (!IsDataKey(key)) return false;
    if (key == DATA_KEY_READ_WRITE_WORKLOAD) {
        out = tSlotPoint(lbaWritten / 32, 0);
    } else if (key == DATA_KEY_WEAR_LEVELING_EFFICIENCY) {
        out = tSlotPoint(averageErase, 0);
    } else {
        // Keys with only one data set answer set 1 with (0, 0).
        out = tSlotPoint(0, 0);
    }
    return true;
}

void sLifeInfo::getData(eDataKey key, tDataSeries& out) const { SeriesOf(slots, key, 0, out); }

void sLifeInfo::getData(eDataKey key, tDataSeriesList& out) const { SeriesListOf(slots, key, out); }

void sDiffInfo::getData(eDataKey key, tDataSeries& out) const { SeriesOf(slots, key, 0, out); }

void sDiffInfo::getData(eDataKey key, tDataSeriesList& out) const { SeriesListOf(slots, key, out); }

// Slot data comes from lifeInfo; diff data comes from diffInfo.
void sDeviceInfo::getSlotData(eDataKey dataKey, tDataSeries& out) const { lifeInfo.getData(dataKey, out); }

void sDeviceInfo::getSlotData(eDataKey dataKey, tDataSeriesList& out) const { lifeInfo.getData(dataKey, out); }

void sDeviceInfo::getDiffData(eDataKey dataKey, tDataSeries& out) const { diffInfo.getData(dataKey, out); }

void sDeviceInfo::getDiffData(eDataKey dataKey, tDataSeriesList& out) const { diffInfo.getData(dataKey, out); }

std::string sSlotLifeInfo::toString() const {
    std::ostringstream out;
    out << "Data Write: " << writeRate << " GB/hour\n";
    out << "Remaining Life: " << remainingLife << " %\n";
    out << "Estimate Remaining TBW: " << tbw << " TB\n";
    out << "Estimate Remaining Time: " << MiscUtil::ToTimeString(SaturatingInt32(remainingDays), true) << "\n";
    return out.str();
}

std::string ToString(const sSlotInfo& slot, bool withHeader) {
    const HeaderList columns = SlotColumns();
    std::ostringstream out;
    // The header is written before the validity check. An invalid slot therefore still yields the
    // header when one is asked for, and an empty string otherwise.
    if (withHeader) out << columns.ToString(";") << "\n";
    if (!(slot.flags & SLOT_FLAG_VALID)) return out.str();
    // The fill stays set for every cell below. Combined with setw, each value is left-padded with
    // zeros to its header's width; for example, a temperature of 45 under "Temp(C)" prints as
    // 0000045;.
    out << std::setfill('0');
    unsigned int column = 0;
    // Each call uses the next column width in order, so a skipped cell must still advance column.
    auto cell = [&](auto value) { out << std::setw(columns.Length(column++)) << value << ";"; };
    cell(static_cast<std::uint32_t>(slot.time));
    cell(slot.duration);
    cell(slot.rawCapacity);
    cell(slot.lbaWritten);
    cell(slot.averageErase);
    cell(slot.maximumErase);
    cell(slot.temperature);
    if (slot.flags & SLOT_FLAG_248) {
        cell(slot.remainingLife);
    } else {
        // An empty cell keeps the separator count and advances column, so the later widths still
        // match their headers.
        out << ";";
        ++column;
    }
    if (slot.flags & SLOT_FLAG_249) {
        cell(slot.remainingSpare);
    } else {
        out << ";";
        ++column;
    }
    // writeAmplification is held times 100. For example, 250 prints as 2.5, padded to 000002.5
    // under the eight-character WriteAmp header.
    cell(slot.writeAmplification / 100.0);
    return out.str();
}

std::string ToString(const sLifeInfo& lifeInfo) {
    std::ostringstream out;
    out << "TBW: " << lifeInfo.summary.tbw << "\n";
    out << "EstimateEOL: " << lifeInfo.summary.remainingDays << "\n";
    bool first = true;
    for (const sSlotInfo& slot : lifeInfo.slots) {
        // Only the first row carries the header line. An empty slot list leaves just the two
        // summary lines, and each invalid slot after the first gives an empty line.
        out << ToString(slot, first) << "\n";
        first = false;
    }
    return out.str();
}

bool SaveLifeInfo(const sDeviceInfo& device, const std::string& path) {
    // The whole report is built in memory and passed to WriteHistoryFile, whose result is
    // returned.
    return WriteHistoryFile(path, "Device: " + device.key + "\n" + ToString(device.lifeInfo));
}
