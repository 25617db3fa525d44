/*
 * Reads history lines into drive captures and groups them per device. FieldReader splits a line
 * into a header and repeated attribute groups, in one of two layouts; LoadDrive tries the store's
 * own layout first, then the capture-log one. Parsed captures are filed into
 * sDeviceData.deviceMap. AddDrive files them under their serial; RefineDrive files them under a
 * key kept distinct per serial and whole-GiB capacity, using serialMap and a descending counter.
 * After each batch, UpdateSlotInfo recomputes life and difference data for every device, and the
 * Get*Ptr accessors clamp indices into the stored captures.
 */
#include "core/DeviceHistory.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/CoreUtil.h"
#include "core/LifeConversion.h"
#include "core/LifeEstimator.h"
#include "core/SmartUtil.h"
#include "utility/misc/MiscUtil.h"

namespace {

constexpr int kFirstSerialCounter = 9999;

// Walks the ";"-terminated fields of one history line.
class FieldReader {
public:
    // Holds a reference, so the line must outlive the reader.
    explicit FieldReader(const std::string& line) : m_Line(line) {}

    // False when nothing is left. `ended` tells that the field ran to the
    // end of the line instead of being closed by ";".
    bool read(std::string& field, bool& ended) {
        // Example: "a;b" yields "a" (closed), then "b" (ended), then false. "a;" yields "a" and
        // then false, and an empty line gives false at once.
        if (m_Position >= m_Line.size()) {
            field.clear();
            ended = true;
            return false;
        }
        const std::size_t stop = m_Line.find(';', m_Position);
        ended = stop == std::string::npos;
        const std::size_t end = ended ? m_Line.size() : stop;
        field.assign(m_Line, m_Position, end - m_Position);
        m_Position = ended ? end : end + 1;
        return true;
    }

    // A field that must be closed by ";".
    bool readClosed(std::string& field) {
        bool ended = false;
        return read(field, ended) && !ended;
    }

private:
    const std::string& m_Line;
    std::size_t m_Position = 0;
};

long long ToInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::uint32_t Low32(const std::string& text) { return static_cast<std::uint32_t>(ToInteger(text)); }

std::uint8_t Low8(const std::string& text) { return static_cast<std::uint8_t>(ToInteger(text)); }

// The two line layouts: the store's own (serial first, six fields per
// attribute) and the capture-log line (a "log" tag first, rawHigh added).
struct sLineLayout {
    bool tagged;
    bool withRawHigh;
};

bool ReadHeader(FieldReader& reader, const sLineLayout& layout, sDriveInfo& out) {
    std::string field;
    // Field order: optional tag, serial, time, device path, model, serial again, firmware,
    // capacity; each must be closed by ";".
    if (layout.tagged && !reader.readClosed(field)) return false;
    std::string serial;
    if (!reader.readClosed(serial)) return false;
    out.identify.serial = serial;
    if (!reader.readClosed(field)) return false;
    // The low 32 bits, sign-extended: the stored time is a 32-bit number.
    out.captureTime = static_cast<std::int32_t>(Low32(field));
    if (!reader.readClosed(out.identify.name)) return false;
    if (!reader.readClosed(out.identify.model)) return false;
    // The repeated serial must equal the first one byte for byte; any mismatch rejects the line.
    if (!reader.readClosed(field) || field != serial) return false;
    if (!reader.readClosed(out.identify.version)) return false;
    if (!reader.readClosed(field)) return false;
    // Two decimals, with the guard against binary products just below a whole number (0.29 stays 0.29).
    out.identify.userCap = MiscUtil::RoundPrecision(std::strtod(field.c_str(), nullptr));
    return true;
}

void ReadAttributes(FieldReader& reader, const sLineLayout& layout, sDriveInfo& out) {
    std::string field;
    bool ended = false;
    while (reader.read(field, ended)) {
        sAttribute attr;
        // Low8 keeps only the low byte, so "300" becomes ID 44.
        attr.ID = Low8(field);
        std::string fields[6];
        // Each group after its ID holds name, rawHigh (capture layout only), rawLow, value, worst,
        // threshold.
        const int count = layout.withRawHigh ? 6 : 5;
        for (int index = 0; index < count; ++index) {
            reader.read(fields[index], ended);
            // This also ends the whole loop, so the last group is kept only when closed by ";".
            if (ended) return;  // a group cut short is dropped
        }
        int next = 0;
        attr.name = fields[next++];
        if (layout.withRawHigh) attr.rawHigh = Low32(fields[next++]);
        attr.rawLow = Low32(fields[next++]);
        attr.value = Low8(fields[next++]);
        attr.worst = Low8(fields[next++]);
        attr.threshold = Low8(fields[next++]);
        if (!CoreUtil::ValidateAttributeID(attr.ID)) continue;
        SmartUtil::CorrectAttribute(attr);
        // A repeated ID replaces the earlier group's attribute.
        out.smartInfo.attributes[attr.ID] = attr;
    }
}

bool LoadDriveAs(const std::string& line, const sLineLayout& layout, sDriveInfo& out, bool correct) {
    // Also clears what a failed first layout attempt wrote; a rejected line leaves only the fields
    // read before the failure.
    out.reset();
    FieldReader reader(line);
    if (!ReadHeader(reader, layout, out)) return false;
    ReadAttributes(reader, layout, out);
    // The correction receives a default sSmartData: null sectors and VENDOR_CODE_DEFAULT.
    if (correct) SmartUtil::CorrectSmartInfo(sSmartData(), out.smartInfo);
    // Runs last, so the names read from the line are replaced by those of the default dictionary.
    AdaptDrive(out);
    return true;
}

bool IsCaptureTag(const std::string& line) {
    // Both tags must be followed by ";"; a line shorter than a tag simply compares unequal.
    return line.compare(0, 4, "log;") == 0 || line.compare(0, 7, "logNow;") == 0;
}

// Substitute serial number: the counter, right-aligned in 4 characters and
// filled with "0" (so -1 gives "00-1"), over the serial's last characters.
std::string SubstituteSerial(const std::string& serial, int counter) {
    std::string number = std::to_string(counter);
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    // A serial shorter than the number cannot hold it: the number alone.
    if (serial.size() < number.size()) return number;
    std::string result = serial;
    // Example: serial "ABCDEFGH" with counter 9999 gives "ABCD9999", and with 5 gives "ABCD0005".
    result.replace(result.size() - number.size(), number.size(), number);
    return result;
}

void FileUnder(sDeviceData& data, const std::string& key, const sDriveInfo& drive) {
    auto found = data.deviceMap.find(key);
    // The first capture under a key creates its device entry, with the key stored inside it.
    if (found == data.deviceMap.end()) {
        sDeviceInfo device;
        device.key = key;
        found = data.deviceMap.emplace(key, device).first;
    }
    found->second.drives.insert(drive);
}

template <typename FileDrive>
bool ReadHistoryFile(sDeviceData& data, std::fstream& file, FileDrive fileDrive) {
    if (!file.is_open()) return false;
    std::string line;
    while (std::getline(file, line)) {
        sDriveInfo record;
        // Lines that neither layout accepts are skipped without notice.
        if (LoadDrive(line, record, true)) fileDrive(data, record);
    }
    return true;
}

}  // namespace

sDeviceData::sDeviceData() { reset(); }

void sDeviceData::reset() {
    deviceMap.clear();
    serialMap.clear();
    // Substitute serials count down from 9999.
    serialCounter = kFirstSerialCounter;
}

void AdaptDrive(sDriveInfo& drive) {
    for (auto& entry : drive.smartInfo.attributes) {
        sAttribute& attr = entry.second;
        // Placeholder first: LookupAttributeText writes nothing on a miss, so IDs outside the
        // default table keep this name and their previous note.
        attr.name = "Reserved_Attribute";
        CoreUtil::LookupAttributeText(attr.ID, attr.name, attr.note);
    }
}

void AddDrive(sDeviceData& data, const sDriveInfo& drive) {
    // Works on a copy, so the caller's record keeps its names.
    sDriveInfo copy = drive;
    AdaptDrive(copy);
    FileUnder(data, copy.identify.serial, copy);
}

void RefineDrive(sDeviceData& data, const sDriveInfo& drive) {
    sDriveInfo copy = drive;
    AdaptDrive(copy);
    const std::string serial = copy.identify.serial;
    // Whole GiB, truncated toward zero, held within the integer range.
    const int capacity = SaturatingInt32(copy.identify.userCap);
    std::string key = serial;
    auto known = data.serialMap.find(serial);
    // On the first sighting of a serial, the serial itself becomes the key for this capacity.
    if (known == data.serialMap.end()) {
        data.serialMap[serial][capacity] = serial;
    } else {
        auto sameCapacity = known->second.find(capacity);
        if (sameCapacity != known->second.end()) {
            key = sameCapacity->second;
        } else {
            // Same serial, new capacity: "SN12345678" first seen at 238 GiB keeps its own key;
            // seen later at 476 GiB it becomes "SN12349999", and the counter drops to 9998.
            key = SubstituteSerial(serial, data.serialCounter);
            // Stops at the int minimum instead of wrapping.
            if (data.serialCounter > std::numeric_limits<int>::min()) --data.serialCounter;
            known->second[capacity] = key;
        }
    }
    copy.identify.serial = key;
    FileUnder(data, key, copy);
}

void UpdateDrive(sDeviceData& data, const sDriveInfo& drive) {
    AddDrive(data, drive);
    // Recomputes every device, not only the one just added.
    UpdateSlotInfo(data);
}

void UpdateDrive(sDeviceData& data, const std::list<sDriveInfo>& drives) {
    for (const sDriveInfo& drive : drives) AddDrive(data, drive);
    UpdateSlotInfo(data);
}

void UpdateSlotInfo(sDeviceData& data) {
    for (auto& entry : data.deviceMap) {
        // Life data first, then differences, for each device.
        UpdateLifeInfo(entry.second);
        UpdateDiffInfo(entry.second);
    }
}

bool LoadDrive(const std::string& line, sDriveInfo& out, bool correct) {
    static const sLineLayout kOwnLayout = {false, false};
    static const sLineLayout kCaptureLayout = {true, true};
    // The own layout is tried first on every line, tagged or not.
    if (LoadDriveAs(line, kOwnLayout, out, correct)) return true;
    // The capture-log writers put a tag first and rawHigh in every group.
    return IsCaptureTag(line) && LoadDriveAs(line, kCaptureLayout, out, correct);
}

bool LoadHistory(sDeviceData& data, const std::string& path) {
    // Only deviceMap is cleared; serialMap and serialCounter keep their state.
    data.deviceMap.clear();
    // Opening with in|out does not create a file, so a missing file makes this return false and
    // leaves deviceMap empty.
    std::fstream file(path, std::ios::in | std::ios::out);
    if (!ReadHistoryFile(data, file, AddDrive)) return false;
    UpdateSlotInfo(data);
    return true;
}

bool RefineHistory(sDeviceData& data, const std::string& path) {
    // Opened for reading only; the result is true even when the file cannot be opened, which
    // leaves deviceMap empty.
    std::fstream file(path, std::ios::in);
    // serialMap and the counter carry over, so a serial-capacity pair refined earlier keeps its
    // key.
    data.deviceMap.clear();
    ReadHistoryFile(data, file, RefineDrive);
    UpdateSlotInfo(data);
    return true;
}

sDeviceInfo* GetDevicePtr(sDeviceData& data, unsigned int index) {
    // Walks the map in ascending key order, taking index steps.
    if (index >= data.deviceMap.size()) return nullptr;
    return &std::next(data.deviceMap.begin(), index)->second;
}

sDeviceInfo* GetDevicePtr(sDeviceData& data, const std::string& key) {
    auto found = data.deviceMap.find(key);
    return found == data.deviceMap.end() ? nullptr : &found->second;
}

const sDriveInfo* GetDrivePtr(const sDeviceInfo& device, unsigned int index) {
    const auto count = static_cast<std::uint32_t>(device.drives.size());
    if (count == 0) return nullptr;
    // Out-of-range indices clamp to the last capture, so 7 with 3 captures gives index 2.
    if (index >= count) index = count - 1;
    return &*std::next(device.drives.begin(), index);
}

const sSmartInfo* GetSmartPtr(const sDeviceInfo& device, unsigned int index) {
    const sDriveInfo* drive = GetDrivePtr(device, index);
    return drive == nullptr ? nullptr : &drive->smartInfo;
}

const sIdentifyInfo* GetIdentifyPtr(const sDeviceInfo& device, unsigned int index) {
    const sDriveInfo* drive = GetDrivePtr(device, index);
    return drive == nullptr ? nullptr : &drive->identify;
}

const sDriveInfo* GetLastDrivePtr(const sDeviceInfo& device) {
    // The size is one past the end, and the clamp in GetDrivePtr turns it into the last capture.
    return GetDrivePtr(device, static_cast<unsigned int>(device.drives.size()));
}

const sSmartInfo* GetLastSmartPtr(const sDeviceInfo& device) {
    return GetSmartPtr(device, static_cast<unsigned int>(device.drives.size()));
}

const sIdentifyInfo* GetLastIdentifyPtr(const sDeviceInfo& device) {
    return GetIdentifyPtr(device, static_cast<unsigned int>(device.drives.size()));
}
