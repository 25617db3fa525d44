/*
 * Implements DeviceUtil's drive scans. Each path or candidate node gets a fresh record and a
 * Device of its own. Identify data is read, the serial is filtered and SMART is read on request;
 * only records that pass every step are appended. The same templates serve the parsed sDriveInfo
 * and the raw sRawDriveInfo records, with the Stamp and ReadDrive overloads supplying what
 * differs. The returned eScanError separates a full result from no input and from no passing
 * drive.
 */
#include <cstring>
#include <ctime>
#include <vector>

#include "utility/cmd/CommandConstants.h"
#include "utility/device/Device.h"
#include "utility/device/DeviceUtil.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

const char kSourcePath[] = "./utility/device/DeviceUtilCommon";

// What differs between the capture record and the raw record of one drive.
void Stamp(sDriveInfo& record, const std::string&) { record.captureTime = std::time(nullptr); }

void Stamp(sRawDriveInfo& record, const std::string& path) {
    record.source = path;
    record.captureTime = std::time(nullptr);
}

bool ReadDrive(Device& device, sDriveInfo& record, bool readSmart, const std::set<std::string>& serials) {
    if (!device.readIdentify(record.identify)) return false;
    // The serial filter runs before SMART, so a drive that is filtered out is sent no SMART
    // command.
    if (!DeviceUtil::IsValidSerial(record.identify.serial, serials)) return false;
    return !readSmart || device.readSmart(record.smartInfo);
}

bool ReadDrive(Device& device, sRawDriveInfo& record, bool readSmart, const std::set<std::string>& serials) {
    sIdentifyInfo identify;
    if (!device.readIdentify(identify)) return false;
    if (!DeviceUtil::IsValidSerial(identify.serial, serials)) return false;
    // The raw record keeps the sector held in the device's data buffer after the identify read,
    // while the parsed identify fields are dropped.
    std::memcpy(record.identify, device.getBufferPtr(), cmdconst::kSectorSize);
    return !readSmart || device.readSmart(record.smartData, record.smartThreshold);
}

// One drive: a fresh record stamped before the open, a Device of its own that
// is gone (and its node closed) before the next drive.
template <typename Record>
void ScanOne(std::list<Record>& drives, const std::string& path, bool readSmart, const std::set<std::string>& serials) {
    Record record;
    Stamp(record, path);
    Device device;
    if (!device.initDevice(path)) return;
    if (!ReadDrive(device, record, readSmart, serials)) return;
    drives.push_back(record);
}

template <typename Record>
eScanError ScanPaths(std::list<Record>& drives, bool readSmart, const std::set<std::string>& paths) {
    drives.clear();
    // An empty serial set makes IsValidSerial accept any drive with a non-empty serial, so a path
    // scan applies no other filter.
    for (const std::string& path : paths) ScanOne(drives, path, readSmart, std::set<std::string>());
    if (!drives.empty()) return SCAN_ERROR_NONE;
    // For example, an empty path set gives SCAN_ERROR_NO_DEVICE_NAME, and two paths whose drives
    // both fail give SCAN_ERROR_NO_VALID_DRIVE.
    return paths.empty() ? SCAN_ERROR_NO_DEVICE_NAME : SCAN_ERROR_NO_VALID_DRIVE;
}

template <typename Record>
eScanError ScanCandidates(std::list<Record>& drives, bool readSmart, const std::set<std::string>& serials) {
    drives.clear();
    std::vector<sPhysicalDriveInfo> list;
    // The candidate handles stay open for the whole walk and are closed together afterwards; each
    // ScanOne still opens its path through its own Device.
    DeviceUtil::OpenDevice(list);
    for (const sPhysicalDriveInfo& entry : list) ScanOne(drives, entry.path, readSmart, serials);
    DeviceUtil::CloseDevice(list);
    if (!drives.empty()) return SCAN_ERROR_NONE;
    return list.empty() ? SCAN_ERROR_NO_DEVICE : SCAN_ERROR_NO_VALID_DRIVE;
}

}  // namespace

eScanError DeviceUtil::ScanByPath(std::list<sDriveInfo>& drives, bool readSmart, const std::set<std::string>& paths) {
    return ScanPaths(drives, readSmart, paths);
}

eScanError DeviceUtil::ScanByPath(std::list<sRawDriveInfo>& drives, bool readSmart,
                                  const std::set<std::string>& paths) {
    return ScanPaths(drives, readSmart, paths);
}

eScanError DeviceUtil::ScanBySerial(std::list<sDriveInfo>& drives, bool readSmart,
                                    const std::set<std::string>& serials) {
    return ScanCandidates(drives, readSmart, serials);
}

eScanError DeviceUtil::ScanBySerial(std::list<sRawDriveInfo>& drives, bool readSmart,
                                    const std::set<std::string>& serials) {
    return ScanCandidates(drives, readSmart, serials);
}

bool DeviceUtil::IsValidSerial(const std::string& serial, const std::set<std::string>& serials) {
    // With no wanted serials, any non-empty serial passes; otherwise only listed ones pass, so an
    // empty serial passes only if the set holds it.
    if (serials.empty()) return !serial.empty();
    return serials.count(serial) != 0;
}

bool DeviceUtil::ReadIdentifyDataCommon(const std::string& path, unsigned char* sector) {
    Device device;
    // readIdentify runs only after initDevice succeeds, and sector is left untouched on failure.
    if (!device.initDevice(path) || !device.readIdentify()) return false;
    std::memcpy(sector, device.getBufferPtr(), cmdconst::kSectorSize);
    return true;
}

eSecurityState DeviceUtil::ReadSecurrityState(const std::string& path) {
    unsigned char sector[cmdconst::kSectorSize];
    if (!ReadIdentifyData(path, sector)) return SECURITY_STATE_INVALID;
    return ReadSecurrityState(sector);
}

std::string DeviceUtil::GetErrorMessage(eScanError error) {
    static const char* const messages[] = {"", "Some valid drives are skipped",
                                           "Please run this program as administrator", "Please specify device name"};
    std::uint32_t scanError = error;
    std::uint32_t messageCount = sizeof messages / sizeof messages[0];
    // The index is checked against the table size. SCAN_ERROR_NONE maps to the empty first entry,
    // and the table order must follow eScanError.
    TW_CHECK(scanError < messageCount, kSourcePath, 409);
    return messages[scanError];
}
