/*
 * Turns the device-history store into text: capture lines for the history file, summaries with one
 * row per capture, and verbose reports made of the identify block and the SMART text, with rules
 * between the parts. Every walk over device.drives follows the set's time order, so output runs
 * oldest first, and devices follow the key order of deviceMap. The Save functions only build a
 * text and hand it to WriteHistoryFile, which replaces the file's contents.
 */
#include "core/HistoryText.h"

#include <iomanip>
#include <sstream>

#include "core/CaptureLog.h"
#include "core/DeviceHistory.h"
#include "core/HistoryFile.h"
#include "core/SmartView.h"
#include "utility/misc/MiscUtil.h"

namespace {

std::string HistoryTime(std::int64_t time) {
    // The date pattern gives 19 characters, the width of the CaptureTime column in the device
    // summary.
    return MiscUtil::FormatTime("%s", "%Y-%m-%d %H:%M:%S", static_cast<long>(time));
}

// Fifty-five dashes, the same width as the summary's header rule (2 + 1 + 19 + 1 + 32).
const std::string kRule(55, '-');

}  // namespace

std::string ToString(const sDeviceInfo& device) {
    std::string text;
    for (const sDriveInfo& drive : device.drives) text += ToString(drive, false) + "\n";
    return text;
}

std::string ToString(const sDeviceData& data) {
    std::string text;
    // Devices are joined with no blank line between them, so the whole store stays one capture per
    // line.
    for (const auto& entry : data.deviceMap) text += ToString(entry.second);
    return text;
}

std::string ToShortString(const tSerialMap& serialMap) {
    std::ostringstream out;
    out << std::left;
    for (const auto& serial : serialMap) {
        // setw only pads, so a serial longer than 21 characters pushes the label along rather than
        // being cut; MapCount is the number of capacities filed under that serial.
        out << "OldSerial: " << std::setw(21) << serial.first << "MapCount: " << serial.second.size() << "\n";
        for (const auto& capacity : serial.second) {
            out << "NewSerial: " << std::setw(21) << capacity.second << "Capacity: " << capacity.first << "\n";
        }
        out << "\n";
    }
    return out.str();
}

std::string ToShortString(const sDeviceInfo& device) {
    // With no captures last is null, so the three header fields print empty while the record count
    // shows 0.
    const sDriveInfo* last = GetLastDrivePtr(device);
    std::ostringstream out;
    out << "Last Update: " << (last != nullptr ? HistoryTime(last->captureTime) : "") << "\n";
    out << "Device Model: " << (last != nullptr ? last->identify.model : "") << "\n";
    out << "Serial Number: " << (last != nullptr ? last->identify.serial : "") << "\n";
    out << "Number of Records: " << device.drives.size() << "\n";
    out << "\n";
    out << "No CaptureTime         RecordStatus\n";
    out << "-- ------------------- --------------------------------\n";
    unsigned int number = 0;
    out << std::left;
    for (const sDriveInfo& drive : device.drives) {
        // Rows are numbered from 0 in time order; setw(2) only pads, so from 100 captures on the
        // columns shift right.
        out << std::setw(2) << number++ << " " << std::setw(19) << HistoryTime(drive.captureTime) << " ";
        // Any nonzero error value marks the row; otherwise the status column stays blank.
        if (drive.error != 0) out << "Invalid record ";
        out << "\n";
    }
    return out.str();
}

std::string ToVerboseString(const sIdentifyInfo& identify) {
    std::ostringstream out;
    out << "Name: " << identify.name << "\n";
    out << "Model: " << identify.model << "\n";
    out << "Serial: " << identify.serial << "\n";
    out << "Version: " << identify.version << "\n";
    out << "UserCap: " << identify.userCap << "\n";
    return out.str();
}

std::string ToVerboseString(const sDriveInfo& drive) {
    std::string text = "Capture Time: " + HistoryTime(drive.captureTime) + "\n";
    text += drive.error != 0 ? "Status: This is an invalid record\n" : "Status: This is a valid record\n";
    text += kRule + "\n";
    text += ToVerboseString(drive.identify) + kRule + "\n";
    text += ToVerboseString(drive.smartInfo) + kRule + "\n";
    return text;
}

std::string ToVerboseString(const sDeviceInfo& device) {
    std::string text;
    for (const sDriveInfo& drive : device.drives) text += ToVerboseString(drive) + "\n";
    return text;
}

// SaveHistory writes the capture lines, the other two write verbose reports; each returns
// WriteHistoryFile's result unchanged.
bool SaveHistory(const sDeviceData& data, const std::string& path) { return WriteHistoryFile(path, ToString(data)); }

bool SaveDriveInfo(const sDriveInfo& drive, const std::string& path) {
    return WriteHistoryFile(path, ToVerboseString(drive));
}

bool SaveDeviceInfo(const sDeviceInfo& device, const std::string& path) {
    return WriteHistoryFile(path, ToVerboseString(device));
}
