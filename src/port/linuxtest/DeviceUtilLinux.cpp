// The Linux members of DeviceUtil: device nodes, the candidate names and the
// scan entry points.

#include <fcntl.h>
#include <unistd.h>

#include "utility/device/DeviceUtil.h"

// Opened read-only and non-blocking. The handle is negative when open fails, which gives the false
// result.
bool DeviceUtil::OpenDevice(const std::string& path, int& handle) {
    handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    return handle >= 0;
}

void DeviceUtil::CloseDevice(int handle) { ::close(handle); }

// Disk names from the /dev/sd pattern come first, and the /dev/sg pattern is tried only when that
// gave none. NVMe names go into their own list and are always appended, so the result is sd or sg
// names followed by nvme names. The function returns true when any name was found.
bool DeviceUtil::GetNameList(std::vector<std::string>& names) {
    names.clear();
    OpenDevice(names, 24, "/dev/sd%c", DEV_NAME_LETTER);
    if (names.empty()) OpenDevice(names, 16, "/dev/sg%d", DEV_NAME_NUMBER);
    std::vector<std::string> other;
    OpenDevice(other, 16, "/dev/nvme%d", DEV_NAME_NUMBER);
    names.insert(names.end(), other.begin(), other.end());
    return !names.empty();
}

// The four Scan members forward to the shared ScanByPath and ScanBySerial, one overload for each
// drive list type.
eScanError DeviceUtil::ScanDriveByPath(std::list<sDriveInfo>& drives, bool readSmart,
                                       const std::set<std::string>& paths) {
    return ScanByPath(drives, readSmart, paths);
}

eScanError DeviceUtil::ScanDriveByPath(std::list<sRawDriveInfo>& drives, bool readSmart,
                                       const std::set<std::string>& paths) {
    return ScanByPath(drives, readSmart, paths);
}

eScanError DeviceUtil::ScanDriveBySerial(std::list<sDriveInfo>& drives, bool readSmart,
                                         const std::set<std::string>& serials) {
    return ScanBySerial(drives, readSmart, serials);
}

eScanError DeviceUtil::ScanDriveBySerial(std::list<sRawDriveInfo>& drives, bool readSmart,
                                         const std::set<std::string>& serials) {
    return ScanBySerial(drives, readSmart, serials);
}

// Forwards to the shared reader with the caller's sector buffer.
bool DeviceUtil::ReadIdentifyData(const std::string& path, unsigned char* sector) {
    return ReadIdentifyDataCommon(path, sector);
}
