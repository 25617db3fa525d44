// The recording: configuration copied into the application data, the running
// banner, the session header, the timed capture loop and the immediate capture.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "AppData.h"
#include "Tarnwick.h"
#include "core/CaptureLog.h"
#include "nvme/NvmeData.h"
#include "utility/device/Device.h"
#include "utility/misc/FileUtil.h"
#include "utility/misc/HexFormatter.h"
#include "utility/misc/MiscUtil.h"
#include "utility/misc/StringUtil.h"
#include "utility/misc/SystemUtil.h"

namespace {

// The capture log's session-header type of a SATA or USB drive.
std::string HeaderDriveType(const Device& device, const std::string& model, const std::list<std::string>& usbMarkers,
                            const std::list<std::string>& cfMarkers) {
    // USB transport is checked first, then a model beginning with a USB marker, then a model
    // containing a CF marker anywhere.
    if (device.getDeviceType() == DEVICE_TYPE_USB) return "USB";
    for (const std::string& marker : usbMarkers) {
        if (StringUtil::StartWith(model, marker, false)) return "USB";
    }
    for (const std::string& marker : cfMarkers) {
        if (model.find(marker) != std::string::npos) return "CF";
    }
    if (device.getVendorCode() == VENDOR_CODE_SM2259) return "SATA_SM2259";
    return "SATA";
}

[[noreturn]] void ExitWithMessage(const std::string& text) {
    std::cout << text << "\n" << std::flush;
    // Exits with status 1, so callers can count on it never returning.
    std::exit(1);
}

}  // namespace

int Tarnwick::execTool() {
    // Copies the configuration into the shared application data and prints the banner, before the
    // capture loop reads that data.
    syncConfig(false);
    scanDrive();
    // Returns 1 when any capture could not be appended, even if the recording ran to its end.
    return captureLost ? 1 : 0;
}

void Tarnwick::dataLogging(const std::string& devices, double cycleHours, double totalHours,
                           const std::string& logFile) {
    // Only stores the settings; they reach the application data when execTool calls syncConfig.
    config.loadSelfConfig(devices, cycleHours, totalHours, logFile);
}

void Tarnwick::logNow(const std::string& devices, const std::string& logFile) {
    // The immediate capture never creates the log.
    if (!FileUtil::FileExists(logFile)) {
        std::cout << "Error: Log file does not exist\n";
        return;
    }
    // Cycle and total are zero because only one capture is taken.
    config.loadSelfConfig(devices, 0, 0, logFile);
    syncConfig(true);
    scanDriveQuick();
}

void Tarnwick::syncConfig(bool quiet) {
    sAppData* data = GetAppDataPtr();
    data->historyFile = config.logFile;
    data->updateTime = config.updateTime;
    data->updateCycle = config.updateCycle;
    data->rawOutput = config.rawOutput;
    data->verboseMode = config.verboseMode;
    // Serial numbers and paths are added to the existing sets, not swapped in for them.
    data->validDevice.insert(config.serialNumbers.begin(), config.serialNumbers.end());
    data->deviceSet.insert(config.devicePaths.begin(), config.devicePaths.end());
    if (quiet) return;
    std::string banner = toolName + " is running ... \n";
    banner += data->toVerboseString() + "\n";
    if (!data->verboseMode) banner += "To see more detail, set VERBOSE_MODE = TRUE in config file\n";
    std::cout << banner << std::flush;
}

void Tarnwick::scanDrive() {
    sAppData* data = GetAppDataPtr();
    // Without a valid history file nothing is recorded.
    if (!data->isValidHistory()) return;
    // A drive node would take the log's text as data on its medium or as a command.
    if (SystemUtil::IsDriveNode(data->historyFile)) ExitWithMessage("Error: Write log failed");
    const std::uint32_t total = data->updateTime;
    std::uint32_t cycle = data->updateCycle;
    // 64-bit, so that a total near the 32-bit limit does not wrap the end time.
    const std::uint64_t end = static_cast<std::uint64_t>(std::time(nullptr)) + total;
    // The session header is written once, before the first capture.
    updateDriverHeader();
    // The capture comes before the end check, so a run captures at its start and once more when
    // the end is reached.
    for (unsigned int n = 1;; ++n) {
        const std::uint64_t start = static_cast<std::uint64_t>(std::time(nullptr));
        if (data->rawOutput) {
            updateRawState();
        } else {
            updateDriveState(false);
        }
        if (data->verboseMode) {
            char number[16];
            // The record number is left-aligned in four columns.
            std::snprintf(number, sizeof(number), "%-4u", n);
            std::cout << "[Last Update] " << MiscUtil::FormatTime("%s", "%Y-%m-%d %X", static_cast<long>(start))
                      << " [Record] " << number << " \n"
                      << std::flush;
        }
        // A total of 0 skips this check, so the loop runs until the process is stopped.
        if (total != 0) {
            if (start >= end) {
                std::cout << "\n" << std::flush;
                return;
            }
            // The last sleep is cut to the time left; e.g. with 100 seconds left and a cycle of
            // 3600, it sleeps 100.
            if (end - start < cycle) cycle = static_cast<std::uint32_t>(end - start);
        }
        SystemUtil::SystemSleep(cycle);
    }
}

void Tarnwick::scanDriveQuick() {
    sAppData* data = GetAppDataPtr();
    if (!data->isValidHistory()) return;
    if (data->rawOutput) {
        updateRawState();
    } else {
        updateDriveState(true);
    }
}

void Tarnwick::updateDriverHeader() {
    sAppData* data = GetAppDataPtr();
    device_list_t list = NvmeData::GetNvmeListDevice();
    // ExitWithMessage never returns, so the namespace array must be freed before it is called.
    auto fail = [&list](const std::string& text) {
        std::free(list.lst);
        ExitWithMessage(text);
    };
    sHeaderLogData header;
    header.testName = testName;
    // The header fields are parallel lists, one entry per device in deviceSet order.
    for (const std::string& path : data->deviceSet) {
        if (isNvmeDevice(path)) {
            const NvmeIdenStr identity = NvmeData::GetIdentifyInfo(path, list);
            if (identity.model.empty()) fail("[Error] Cannot read identify information from devices");
            const firmware_slot_t slot = NvmeData::GetNvmeFwSlot(path);
            if (slot.err != 0) fail("[Error] Cannot read firmware slot information from devices");
            header.model.push_back(identity.model);
            header.port.push_back(identity.node);
            header.SN.push_back(identity.serial);
            header.type.push_back("NVMe");
            header.identify.push_back(identity.identifyHex);
            header.firmwareSlot.push_back(HexFormatter::BuffToHexString(
                reinterpret_cast<const unsigned char*>(&slot.data), sizeof(slot.data), false));
            continue;
        }
        Device device;
        if (!device.initDevice(path)) fail("[Error] Cannot read device " + path);
        sIdentifyInfo identity;
        if (!device.readIdentify(identity)) {
            fail("[Error] Cannot read identify information on device " + path);
        }
        header.model.push_back(identity.model);
        header.port.push_back(identity.name);
        header.SN.push_back(identity.serial);
        header.type.push_back(HeaderDriveType(device, identity.model, usbModelMarkers, cfModelMarkers));
        header.identify.push_back(HexFormatter::BuffToHexString(device.getBufferPtr(), kRawSectorSize, false));
        // SATA drives have no firmware slot page here; the empty entry keeps the lists aligned.
        header.firmwareSlot.push_back("");
    }
    // The header is stamped with the time it is written.
    header.dateTime = static_cast<std::uint32_t>(std::time(nullptr));
    // A recording whose log takes nothing would run its whole time for nothing.
    if (!AppendHeader(header, data->historyFile)) fail("Error: Write log failed");
    std::free(list.lst);
}

void Tarnwick::updateDriveState(bool now) {
    const sAppData* data = GetAppDataPtr();
    // The lines of one cycle go out in one append, so that another writer of
    // the same log can never land between them.
    std::string lines;
    for (const std::string& path : data->deviceSet) {
        if (isNvmeDevice(path)) {
            updateNvmeSate(path, now, lines);
        } else {
            updateSATAState(path, now, lines);
        }
    }
    // The cycle's lines are appended once, after every device has been read.
    appendCycleLines(lines, now);
    if (now) std::cout << "Success: Write log success\n";
}

void Tarnwick::appendCycleLines(const std::string& lines, bool now) {
    // An empty cycle writes nothing; a failed append sets captureLost, so execTool returns 1.
    if (lines.empty()) return;
    if (!AppendCaptureLines(lines, GetAppDataPtr()->historyFile, now)) captureLost = true;
}

void Tarnwick::updateSATAState(const std::string& path, bool now, std::string& lines) {
    sAppData* data = GetAppDataPtr();
    const eScanError result = DeviceUtil::ScanDriveByPath(data->liveInfo, true, std::set<std::string>{path});
    if (result != SCAN_ERROR_NONE) {
        // Lines already gathered from earlier drives of this cycle are written before the program
        // exits.
        appendCycleLines(lines, now);
        printError(result, data->verboseMode);
        ExitWithMessage("");
    }
    // liveInfo holds the scan of this one path.
    lines += ToString(data->liveInfo, now);
}

void Tarnwick::updateNvmeSate(const std::string& path, bool now, std::string& lines) {
    const NvmeDevice device = NvmeData::NvmeDiviceScan(path);
    // A path that is no listed namespace (a controller node) has no identity:
    // its line would name no drive.
    if (device.err != 0 || device.identity.model.empty()) {
        appendCycleLines(lines, now);
        ExitWithMessage("[Error] Cannot read information from: " + path);
    }
    lines += ToString(device, now);
}

void Tarnwick::updateRawState() {
    sAppData* data = GetAppDataPtr();
    // Raw mode scans all configured paths in one call instead of one drive at a time.
    const eScanError result = DeviceUtil::ScanDriveByPath(data->rawInfo, true, data->deviceSet);
    if (result != SCAN_ERROR_NONE) {
        printError(result, data->verboseMode);
        ExitWithMessage("");
    }
    std::set<std::string> missing;
    // Configured drives missing from the scan are named in a warning, and the recording goes on.
    if (data->getHiddenDevice(missing)) printWarning(missing, data->verboseMode);
    if (!AppendHistory(data->rawInfo, data->historyFile)) captureLost = true;
}

void Tarnwick::printError(eScanError error, bool) {
    // Other scan errors print nothing here, and the bool parameter is not used.
    if (error == SCAN_ERROR_NO_VALID_DRIVE) {
        std::cerr << "[Error] Cannot read information from devices\n" << std::flush;
    } else if (error == SCAN_ERROR_NO_DEVICE_NAME) {
        std::cerr << "[Error] Invalid device names\n" << std::flush;
    }
}

void Tarnwick::printWarning(const std::set<std::string>& missing, bool) {
    if (missing.empty()) return;
    std::string text = "[Warning] Missing drive(s) ";
    for (const std::string& path : missing) text += path + " ";
    std::cerr << text << "\n" << std::flush;
}
