// Information commands: drive list, life report, SMART table and detail views.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "Tarnwick.h"
#include "core/AtaIdentifyDecoder.h"
#include "core/DataRetention.h"
#include "core/NvmeIdentifyDecoder.h"
#include "core/PrecisionString.h"
#include "core/SmartView.h"
#include "nvme/NvmeData.h"
#include "utility/device/Device.h"
#include "utility/misc/MiscUtil.h"

namespace {

// SMART attribute ids read by printUserSataIdentify: the erase count feeds the retention estimate,
// and the drive's vendor code picks one of the two life ids.
constexpr std::uint8_t kEraseCountId = 165;
constexpr std::uint8_t kLifeId = 248;
constexpr std::uint8_t kToshibaLifeId = 173;
constexpr std::size_t kNvmeModelLength = 39;  // the last byte of the 40-byte field never counts
// Celsius receives NVMe temperatures in kelvin and subtracts this; e.g. 318 K prints as 45 C.
constexpr int kKelvinOffset = 273;
// Row labels of the NVMe SMART table are padded with blanks to this many columns before the colon.
constexpr std::size_t kLabelWidth = 39;

const char kPrimeSuffix[] = "    * This SSD supports Orlasc Prime. Use \"zqTarnwick -ph\" to list Orlasc Prime usage.";

// The temperatures of the retention rows, in the order of sDataRetentionInfo.
struct sRetentionRow {
    int fahrenheit;
    int celsius;
};
// One row per retention temperature; entry i here must describe the same temperature as
// retention.days[i].
constexpr sRetentionRow kRetentionRows[sDataRetentionInfo::kTemperatureCount] = {
    {77, 25}, {104, 40}, {131, 55}, {158, 70}, {185, 85}};

using OwnedNamespaces = std::unique_ptr<list_item, void (*)(void*)>;

// Hands the namespace array to a unique_ptr that frees it with std::free when the caller's scope
// ends, on every return path.
OwnedNamespaces Own(const device_list& list) { return OwnedNamespaces(list.lst, std::free); }

std::string DeviceLine(unsigned number, const std::string& path, const std::string& model) {
    std::ostringstream line;
    // The number is zero-padded to two digits and the path right-aligned in 16 columns; e.g. 3 and
    // "/dev/sda" give "03" and the path preceded by eight blanks.
    line << std::setw(2) << std::setfill('0') << number << ". Path: " << std::setw(16) << std::setfill(' ') << path
         << " Model: " << model;
    return line.str();
}

// The Model Number field up to its first zero byte, blanks kept.
std::string NvmeModelText(const nvme_id_ctrl& ctrl) {
    std::size_t length = 0;
    while (length < kNvmeModelLength && ctrl.mn[length] != '\0') ++length;
    return std::string(ctrl.mn, length);
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[80] = {};
    // If localtime_r fails, the buffer stays zeroed and the date text comes back empty.
    if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%m/%d/%Y", &local);
    return text;
}

// The report of "-r", the same for both kinds of drive.
std::string LifeReport(const std::string& model, const std::string& serial, std::uint32_t life,
                       const sDataRetentionInfo& retention) {
    const std::string today = TodayText();
    std::ostringstream text;
    text << "Below information is only accurate for Quillar Fendrel SSD\n"
         << "Drive Information\n"
         << "Model: " << model << "\n"
         << "Serial: " << serial << "\n"
         << "Life%: " << life << " %\n"
         << "\n"
         << "Estimate Power off Data Retention \n";
    // Each row pairs a fixed temperature with the estimated days at that temperature, formatted by
    // ToTimeString, and the date the estimate counts from.
    for (std::size_t i = 0; i < sDataRetentionInfo::kTemperatureCount; ++i) {
        text << std::setw(3) << kRetentionRows[i].fahrenheit << " F (" << kRetentionRows[i].celsius << " C)    "
             << MiscUtil::ToTimeString(static_cast<int>(retention.days[i]), true) << " from " << today << "\n";
    }
    return text.str();
}

std::string Number(long double value) { return toPrecisionString(value, 0); }

std::string Celsius(unsigned kelvin) {
    // The cast to int comes before the subtraction, so a reading below 273 gives a negative
    // Celsius value instead of wrapping the unsigned number.
    return Number(static_cast<long double>(static_cast<int>(kelvin) - kKelvinOffset)) + " C";
}

void AddRow(std::ostringstream& text, const std::string& label, const std::string& value) {
    // Labels of kLabelWidth characters or more get no padding instead of a negative count; e.g.
    // "Temperature" (11 characters) gets 28 blanks.
    text << label << std::string(label.size() < kLabelWidth ? kLabelWidth - label.size() : 0, ' ') << ":  " << value
         << "\n";
}

// The SMART attributes of "-m" and "-sm".
bool ReadDriveSmart(Device& device, const std::string& path, sSmartInfo& smart) {
    if (!Tarnwick::openDrive(device, path)) return false;
    // On success the device stays open for the caller, which PrintDetailSataSmart uses to read the
    // vendor code.
    if (device.readSmart(smart)) return true;
    std::cerr << "[Error] Cannot read SMART information on device " << path << "\n";
    return false;
}

bool ContainsAny(const std::list<std::string>& markers, const std::string& model) {
    for (const std::string& marker : markers) {
        if (model.find(marker) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Shared by the SATA commands: it prints the error itself on failure, so callers only return.
bool Tarnwick::openDrive(Device& device, const std::string& path) {
    if (device.initDevice(path)) return true;
    std::cerr << "[Error] Cannot read device " << path << "\n";
    return false;
}

void Tarnwick::printDevice() {
    std::list<sDriveInfo> drives;
    unsigned listed = 0;
    // SATA drives are numbered first, and NVMe namespaces continue the count after them.
    if (DeviceUtil::ScanDriveBySerial(drives, true, std::set<std::string>()) == SCAN_ERROR_NONE) {
        std::cout << "List of SMART devices: \n";
        for (const sDriveInfo& drive : drives) {
            bool prime = false;
            {
                // Scoped to this block, so each drive's Device is destroyed before the next
                // drive's is created.
                Device device;
                // An aborted read leaves another command's data in the buffer.
                if (device.initDevice(drive.identify.name) && device.readSmartData() &&
                    device.getErrorStatus() == CMD_ERROR_NONE) {
                    prime = isSupportSelfSmartLog(device.getBufferPtr());
                }
            }
            std::cout << DeviceLine(++listed, drive.identify.name, drive.identify.model) << (prime ? kPrimeSuffix : "")
                      << "\n";
        }
    }
    const device_list namespaces = NvmeData::GetNvmeListDevice();
    const OwnedNamespaces owner = Own(namespaces);
    for (std::uint32_t i = 0; i < namespaces.cnt; ++i) {
        const list_item& item = namespaces.lst[i];
        // Numbering continues from the SATA count; e.g. with two SATA drives listed, the first
        // namespace is number 3.
        std::cout << DeviceLine(listed + 1 + i, item.node, NvmeModelText(item.ctrl)) << "\n";
    }
    // Printed only when both lists came up empty, which includes a SATA scan that returned an
    // error.
    if (listed == 0 && namespaces.cnt == 0) std::cout << "No device found!\n";
}

void Tarnwick::printUserIdentify(const std::string& path) {
    if (isNvmeDevice(path)) {
        printUserNvmeIdentify(path);
    } else {
        printUserSataIdentify(path);
    }
}

void Tarnwick::printUserSataIdentify(const std::string& path) {
    Device device;
    if (!openDrive(device, path)) return;
    sIdentifyInfo identity;
    if (!device.readIdentify(identity)) {
        std::cerr << "[Error] Cannot read identify information on device " << path << "\n";
        return;
    }
    sSmartInfo smart;
    if (!device.readSmart(smart)) {
        std::cerr << "[Error] Cannot read Data Retention information on device " << path << "\n";
        return;
    }
    // The NAND type and the erase count together select the retention estimate below.
    const eNandType nand = GetNandType(smart, identity.serial);
    unsigned eraseCount = 0;
    ReadAttribute(smart, kEraseCountId, eraseCount);
    sDataRetentionInfo retention;
    GetPowerOffDataRetentionEstimate(nand, eraseCount, retention);
    unsigned life = 0;
    if (device.getVendorCode() == VENDOR_CODE_TOSHIBA) {
        unsigned value = 0;
        ReadAttributeValue(smart, kToshibaLifeId, value);
        // For this vendor code the life attribute's value is halved; e.g. a value of 180 reports
        // 90 %.
        life = value / 2;
    } else {
        // Other vendors take life% from attribute kLifeId through ReadAttribute rather than
        // ReadAttributeValue.
        ReadAttribute(smart, kLifeId, life);
    }
    std::cout << LifeReport(identity.model, identity.serial, life, retention) << std::flush;
}

void Tarnwick::printUserNvmeIdentify(const std::string& path) {
    const device_list namespaces = NvmeData::GetNvmeListDevice();
    const OwnedNamespaces owner = Own(namespaces);
    // An empty namespace list means no NVMe drive is visible, so the path cannot name one.
    if (namespaces.cnt == 0) {
        std::cout << "[Error] Cannot read device " << path << "\n";
        return;
    }
    const NvmeIdenStr identity = NvmeData::GetIdentifyInfo(path, namespaces);
    // An empty model marks a failed identify, and the method returns without printing.
    if (identity.model.empty()) return;
    const smart_log_t log = NvmeData::GetNvmeSmartInfo(path);
    if (log.err != 0) {
        std::cout << "[Error] Cannot read device" << path << "\n";
        return;
    }
    // A drive may report more than 100 % used; its life then reads 0, not a wrapped number.
    const std::uint32_t used = log.percent_used;
    // e.g. 3 % used gives a life of 97 %.
    const std::uint32_t life = used < 100 ? 100 - used : 0;
    sDataRetentionInfo retention;
    // Every NVMe drive gets the same estimate, low-endurance NAND with an erase count of zero.
    GetPowerOffDataRetentionEstimate(NAND_TYPE_LOW_ENDURANCE, 0, retention);
    std::cout << LifeReport(identity.model, identity.serial, life, retention) << std::flush;
}

void Tarnwick::printUserSmart(const std::string& path) {
    if (isNvmeDevice(path)) {
        printUserNvmeSmart(path);
    } else {
        printUserSataSmart(path);
    }
}

void Tarnwick::printUserSataSmart(const std::string& path) {
    Device device;
    sSmartInfo smart;
    if (!ReadDriveSmart(device, path, smart)) return;
    std::cout << "SMART attributes \n" << ToVerboseString(smart) << std::flush;
}

void Tarnwick::printUserNvmeSmart(const std::string& path) {
    const smart_log_t log = NvmeData::GetNvmeSmartInfo(path);
    if (log.err != 0) {
        std::cout << "[Error] Cannot read device" << path << "\n";
        return;
    }
    // The composite temperature is two bytes, low byte first; e.g. 0x3E then 0x01 gives 318 K,
    // printed as 45 C.
    const unsigned composite = static_cast<unsigned>(log.temperature[0] | (log.temperature[1] << 8));
    std::ostringstream text;
    text << "Smart Data information\n";
    AddRow(text, "Critical Warning", Number(log.critical_warning));
    AddRow(text, "Temperature", Celsius(composite));
    AddRow(text, "Available Spare", Number(log.avail_spare) + " %");
    AddRow(text, "Available Spare Threshold", Number(log.spare_thresh) + " %");
    AddRow(text, "Percentage Used", Number(log.percent_used) + " %");
    // Each counter converts to long double, the type Number takes, so one loop prints them all
    // with no decimals.
    const struct {
        const char* label;
        long double value;
    } counters[] = {
        {"Data Units Read", log.data_units_read},
        {"Data Units Written", log.data_units_written},
        {"Host Read Commands", log.host_reads},
        {"Host Write Commands", log.host_writes},
        {"Controller Busy Time", log.ctrl_busy_time},
        {"Power Cycles", log.power_cycles},
        {"Power On Hours", log.power_on_hours},
        {"Unsafe Shutdowns", log.unsafe_shutdowns},
        {"Media Errors", log.media_errors},
        {"Num Error Log Entries", log.num_err_log_entries},
        {"Warning Temperature Time", static_cast<long double>(log.warning_temp_time)},
        {"Critical Composite Temperature Time", static_cast<long double>(log.critical_comp_time)},
    };
    for (const auto& counter : counters) AddRow(text, counter.label, Number(counter.value));
    for (int n = 0; n < 8; ++n) {
        const unsigned kelvin = log.temp_sensor[n];
        // A zero sensor reading prints "NC" instead of -273 C.
        AddRow(text, "Temperature Sensor " + std::to_string(n), kelvin == 0 ? "NC" : Celsius(kelvin));
    }
    AddRow(text, "Thermal Management T1 Trans Count", Number(log.thm_temp1_trans_count));
    AddRow(text, "Thermal Management T2 Trans Count", Number(log.thm_temp2_trans_count));
    AddRow(text, "Thermal Management T1 Total Time", Number(log.thm_temp1_total_time));
    AddRow(text, "Thermal Management T2 Total Time", Number(log.thm_temp2_total_time));
    std::cout << text.str() << std::flush;
}

void Tarnwick::PrintDetailIdentify(const std::string& path) {
    if (isNvmeDevice(path)) {
        const device_list namespaces = NvmeData::GetNvmeListDevice();
        const OwnedNamespaces owner = Own(namespaces);
        const NvmeIdenStr identity = NvmeData::GetIdentifyInfo(path, namespaces);
        // Nothing is printed when the identify yields no model.
        if (!identity.model.empty()) std::cout << ParseNvmeIdenity(namespaces, identity) << std::flush;
        return;
    }
    Device device;
    if (!openDrive(device, path)) return;
    sIdentifyInfo identity;
    if (!device.readIdentify(identity)) {
        std::cerr << "[Error] Cannot read identify information on device " << path << "\n";
        return;
    }
    // Drives whose model matches a USB or CF marker get the short life report instead of the full
    // identify parse.
    if (isQuillarUsbDevice(identity.model) || isQuillarCfDevice(identity.model)) {
        printUserIdentify(path);
        return;
    }
    // Passes the device's buffer, as left by the identify read, together with the parsed fields.
    std::cout << ParseIdenity(identity, device.getBufferPtr()) << std::flush;
}

void Tarnwick::PrintDetailSataSmart(const std::string& path) {
    Device device;
    sSmartInfo smart;
    if (!ReadDriveSmart(device, path, smart)) return;
    std::cout << "Detail SMART attributes \n" << parseDetailSataSmart(smart, device.getVendorCode()) << std::flush;
}

// True when any configured USB marker appears anywhere in the model.
bool Tarnwick::isQuillarUsbDevice(const std::string& model) const { return ContainsAny(usbModelMarkers, model); }

bool Tarnwick::isQuillarCfDevice(const std::string& model) const { return ContainsAny(cfModelMarkers, model); }
