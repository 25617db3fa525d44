// The maker's drive features: sampling rate, self-recorded history, workload statistics.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <list>
#include <string>
#include <vector>

#include "Tarnwick.h"
#include "core/CaptureLog.h"
#include "utility/cmd/CommandCode.h"
#include "utility/device/Device.h"
#include "utility/device/DeviceUtil.h"
#include "utility/misc/StringUtil.h"
#include "utility/vsc/quillar/ConsoleProgress.h"
#include "utility/vsc/quillar/QuillarPrimeLog.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"
#include "utility/vsc/quillar/VscQuillarFunction.h"
#include "utility/vsc/quillar/WorkLoadStatFile.h"

using namespace VscQuillarConstant;

namespace {

// Size of one log page; the page counts of each planned read are multiplied by it to size the log
// and place each chunk.
constexpr std::uint32_t kSectorSize = 512;

// Errors of these commands go to standard error, each followed by an empty line.
void PrintError(const std::string& text) { std::cerr << text << "\n\n" << std::flush; }

// The command went through and the drive reported no error, so the data
// area holds what the drive sent.
bool Succeeded(Device& device, bool sent) { return sent && device.getErrorStatus() == CMD_ERROR_NONE; }

// Leaves the SMART data sector in the device buffer, where the callers below read it.
bool ReadSmartSector(Device& device) { return Succeeded(device, device.readSmartData()); }

// Opens the drive and reads its SMART data sector; false once the error is printed.
bool OpenWithSmart(Device& device, const std::string& path) {
    // Open and read failures print different messages, so the user can see which step failed.
    if (!device.initDevice(path)) {
        PrintError("[Error] Cannot open device " + path);
        return false;
    }
    if (!ReadSmartSector(device)) {
        PrintError("[Error] Cannot read SMART information on device " + path);
        return false;
    }
    return true;
}

void PrintNotSupported(const char* option) {
    // e.g. "--set-sampling-rate" prints "[Error] --set-sampling-rate is not supported on this
    // SSD".
    PrintError(std::string("[Error] ") + option + " is not supported on this SSD");
}

// Digits only, and a value that fits 32 bits.
bool ParseRate(const std::string& text, std::uint32_t& rate) {
    if (!StringUtil::IsDecimal(text)) return false;
    // strtoull reports overflow only through errno, so errno must be cleared first.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // Rejects a 64-bit overflow, trailing text and any value above the 32-bit maximum; e.g.
    // "4294967296" fails here.
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFULL) return false;
    rate = static_cast<std::uint32_t>(value);
    return true;
}

// Drive data never chooses where a file goes: separators and control bytes become '_'.
std::string FileNameSafe(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // e.g. a serial "AB/12" becomes "AB_12".
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    return safe;
}

// The log pages described by the SMART data sector, read in the drive's chunks.
bool ReadSelfSmartLog(Device& device, unsigned pages, unsigned pagesPerRead, std::vector<unsigned char>& log) {
    std::vector<sSelfSmartLogRead> reads;
    // PlanSelfSmartLogReads turns the page count and chunk size into a list of LBA and page-count
    // reads; if it fails, nothing is read.
    if (!PlanSelfSmartLogReads(pages, pagesPerRead, reads)) return false;
    // Sized and zeroed up front; each chunk is then copied in at the running offset done.
    log.assign(static_cast<std::size_t>(pages) * kSectorSize, 0);
    std::size_t done = 0;
    for (const sSelfSmartLogRead& read : reads) {
        if (!Succeeded(device, device.executeCommand(read.lba, read.pages, ORG_ATA_SMART_READ_LOG))) {
            // A failed chunk empties the whole log, so the caller never parses a partial one.
            log.clear();
            return false;
        }
        const std::size_t bytes = static_cast<std::size_t>(read.pages) * kSectorSize;
        std::copy(device.getBufferPtr(), device.getBufferPtr() + bytes, log.begin() + done);
        done += bytes;
    }
    return true;
}

}  // namespace

bool Tarnwick::isSupportSelfSmartLog(unsigned char* smartData) {
    // Null is rejected before the sector is inspected.
    return smartData != nullptr && IsQuillarSelfSmartLogSector(smartData);
}

bool Tarnwick::getSmartLogSampleRate(Device& device, unsigned short& rate) {
    if (!ReadSmartSector(device)) return false;
    // The rate is taken from the SMART sector that the read above has just placed in the buffer.
    rate = QuillarSamplingRate(device.getBufferPtr());
    return true;
}

const unsigned char* Tarnwick::convertSmartLogEntry(const unsigned char* entry, sQuillarSmartLogEntryUnmapped& out) {
    return ConvertSmartLogEntry(entry, out);
}

void Tarnwick::getQuillarFwSamplingRateInfo(const std::string& device) {
    Device drive;
    if (!OpenWithSmart(drive, device)) return;
    if (!isSupportSelfSmartLog(drive.getBufferPtr())) {
        PrintNotSupported("--get-sampling-rate-info");
        return;
    }
    unsigned short rate = 0;
    if (!getSmartLogSampleRate(drive, rate)) {
        PrintError("[Error] Cannot retrieve sampling rate on device " + device);
        return;
    }
    // A rate of 0 means the feature is off; any other value is the interval in minutes.
    if (rate != 0) {
        std::cout << "Orlasc Prime = enabled\n"
                  << "Sampling Rate = " << rate << " minutes\n"
                  << "To disable Orlasc Prime, set Sampling Rate = 0\n\n";
    } else {
        std::cout << "Orlasc Prime = disabled\n"
                  << "Sampling Rate = 0 minute\n"
                  << "To enable Orlasc Prime, set Sampling Rate to value between " << kSamplingRateMinimum << " to "
                  << kSamplingRateMaximum << " minutes\n\n";
    }
    std::cout << std::flush;
}

void Tarnwick::setQuillarFwSamplingRateSmartLog(const std::string& device, const char* rate) {
    Device drive;
    if (!OpenWithSmart(drive, device)) return;
    if (!isSupportSelfSmartLog(drive.getBufferPtr())) {
        PrintNotSupported("--set-sampling-rate");
        return;
    }
    // A null argument becomes empty text and goes through the same decimal check.
    const std::string text = rate != nullptr ? rate : "";
    std::uint32_t minutes = 0;
    if (!ParseRate(text, minutes)) {
        PrintError("[Error] Parameter \"" + text + "\" isn't decimal number");
        return;
    }
    // 0 is accepted as the value that disables the feature; any other value must lie between the
    // minimum and maximum, inclusive.
    if (minutes != 0 && (minutes < kSamplingRateMinimum || minutes > kSamplingRateMaximum)) {
        PrintError("Set sampling rate failed\n  * Minimum = " + std::to_string(kSamplingRateMinimum) +
                   ", Maximum = " + std::to_string(kSamplingRateMaximum) + "\n  * Set 0 to disable");
        return;
    }
    // The rate travels as the command's first argument, with a count of 0.
    if (!Succeeded(drive, drive.executeCommand(minutes, 0, ORG_VSC_QLR_SET_SAMPLING_RATE))) {
        PrintError("[Error] Cannot set sampling rate to device " + device);
        return;
    }
    std::cout << "Set sampling rate to " << minutes << (minutes == 0 ? " minute" : " minutes") << " successfully";
    if (minutes == 0) std::cout << "\nOrlasc Prime is disabled";
    std::cout << "\n\n" << std::flush;
}

void Tarnwick::saveQuillarPrimeLog(const std::string& device) {
    Device drive;
    if (!drive.initDevice(device)) {
        PrintError("[Error] Cannot open device " + device);
        return;
    }
    sDriveInfo working;
    if (!drive.readIdentify(working.identify)) {
        PrintError("[Error] Cannot read identify information on device " + device);
        return;
    }
    if (!ReadSmartSector(drive)) {
        PrintError("[Error] Cannot read SMART information on device " + device);
        return;
    }
    // Page count and chunk size are read here, while the buffer holds the SMART data sector just
    // read.
    const unsigned pages = drive.getBufferPtr()[kLogPagesOffset];
    const unsigned pagesPerRead = drive.getBufferPtr()[kPagesPerReadOffset];
    if (!isSupportSelfSmartLog(drive.getBufferPtr())) {
        PrintNotSupported("--get-orlasc-prime-log");
        return;
    }
    // The current attributes go to BuildPrimeHistory together with the identify held in working.
    sSmartInfo current;
    if (!drive.readSmart(current)) {
        PrintError("[Error] Cannot read SMART information on device " + device);
        return;
    }
    std::vector<unsigned char> log;
    if (!ReadSelfSmartLog(drive, pages, pagesPerRead, log)) {
        PrintError("[Error] Cannot execute command Read SMART Log on device " + device);
        return;
    }
    std::list<sDriveInfo> history;
    BuildPrimeHistory(log.data(), log.size(), current, working, history);
    log.clear();
    if (history.empty()) {
        std::cout << "There is no Orlasc Prime log at this time\n\n" << std::flush;
        return;
    }
    // Capture times are assigned relative to the current time.
    AssignCaptureTimes(history, static_cast<std::int64_t>(std::time(nullptr)));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The file name is built from the local time.
    const std::string name = PrimeLogFileName(local);
    std::cout << "Orlasc Prime log is saved to file " << name << std::flush;
    // The outcome is printed after the name, so a failed write still shows which file was meant.
    const bool saved = AppendHistoryExport(history, name);
    std::cout << (saved ? " successfully" : " fail") << "\n\n" << std::flush;
}

bool Tarnwick::makeFileName(Device* device, std::string prefix, std::string suffix, std::string extension,
                            std::string& name) {
    // The identify read without a target leaves the reply in the device buffer, which is parsed
    // below as SCSI inquiry or ATA identify depending on the command type.
    if (device == nullptr || !Succeeded(*device, device->readIdentify())) return false;
    std::string serial;
    if (device->getCommandType() == CMD_TYPE_SCSI) {
        sInquiryInfo inquiry;
        DeviceUtil::ParseInquiryInfo(device->getBufferPtr(), inquiry);
        serial = inquiry.serial;
    } else {
        sIdentifyInfo identify;
        DeviceUtil::ParseIdentifyInfo(device->getBufferPtr(), device->getDriveName(), identify);
        serial = identify.serial;
    }
    // e.g. prefix "WS_Debug", serial "XY12", an empty suffix and extension "bin" give
    // "WS_Debug_XY12.bin".
    name = prefix + "_" + FileNameSafe(serial) + suffix;
    if (!extension.empty()) name += "." + extension;
    return true;
}

void Tarnwick::saveWorkloadLog(const std::string& device) {
    Device drive;
    if (!drive.initDevice(device)) {
        PrintError("[Error] Cannot open device " + device);
        return;
    }
    VscQuillarFunction reader(&drive);
    std::list<sWorkLoadLogItem> items;
    sWorkLoadLogTableInfo info{};
    std::cout << "Reading workload statistics ..." << std::flush;
    // consoleProgressPercent reports progress while the table is read.
    if (!reader.getWorkLoadLog(items, info, consoleProgressPercent)) {
        std::cout << std::flush;
        PrintError("\n\n[Error] Read workload statistics fail on device " + device);
        return;
    }
    std::cout << "\n\nSaving workload statistics ...\n" << std::flush;
    std::string name;
    if (!makeFileName(&drive, "WS_Debug", "", "bin", name)) {
        PrintError("[Error] Create file name");
        return;
    }
    // Each failure result prints its own error and returns; only Written reaches the success
    // message.
    switch (WriteWorkLoadStatFile(name, info, items)) {
        case eWorkLoadFileResult::OpenFailed:
            PrintError("[Error] Open file " + name);
            return;
        case eWorkLoadFileResult::WriteFailed:
            PrintError("[Error] Write file " + name);
            return;
        case eWorkLoadFileResult::Written:
            break;
    }
    std::cout << "\nSave workload statistics to file " << name << " successfully\n"
              << "Please send " << name << " to Quillar FAE for analysis\n\n"
              << std::flush;
}
