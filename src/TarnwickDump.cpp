// Debug dumps and NVMe log commands: what a drive returns, byte for byte.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "Tarnwick.h"
#include "core/NvmeFirmwareSlotListing.h"
#include "nvme/NvmeData.h"
#include "utility/device/Device.h"
#include "utility/misc/HexFormatter.h"

namespace {

// Every SATA sector buffer here, and the SMART, firmware slot and vendor pages, are this size, as
// the asserts below require.
constexpr unsigned kSectorBytes = 512;

// The dumps take their lengths from sizeof of these pages, so a layout change that alters a size
// stops the build instead of shortening or overrunning a dump.
static_assert(sizeof(nvme_id_ctrl) == 4096, "Identify Controller page");
static_assert(sizeof(nvme_smart_log) == kSectorBytes, "SMART / Health page");
static_assert(sizeof(nvme_firmware_log_page) == kSectorBytes, "Firmware Slot page");
static_assert(kVendorLogLength == kSectorBytes, "vendor page");

template <typename Page>
const unsigned char* BytesOf(const Page& page) {
    // Views a page struct as raw bytes so the formatter prints the memory exactly as it was
    // filled.
    return reinterpret_cast<const unsigned char*>(&page);
}

// A heading, the dump and the empty line that closes it.
void PrintDump(const char* heading, const unsigned char* data, unsigned length) {
    std::cout << heading << "\n" << HexFormatter::ToHexString(data, length) << "\n" << std::flush;
}

void PrintUnreadableLog(const std::string& path) { std::cout << "[ERROR]: Cannot read device " << path << "\n"; }

}  // namespace

// Chooses the NVMe or SATA dump from the path alone; each branch opens the drive and reports its
// own errors.
void Tarnwick::printDebugIdentify(const std::string& path) {
    if (isNvmeDevice(path)) {
        printDebugNvmeIdentify(path);
    } else {
        printDebugSataIdentify(path);
    }
}

void Tarnwick::printDebugSataIdentify(const std::string& path) {
    Device device;
    if (!openDrive(device, path)) return;
    // The sector-taking read also checks the drive's status: an aborted IDENTIFY
    // leaves the buffer holding the previous command's data.
    unsigned char sector[kSectorBytes];
    if (!device.readIdentify(sector)) {
        std::cerr << "[Error] Cannot read identify information on device " << path << "\n";
        return;
    }
    PrintDump("Identify sector: ", sector, kSectorBytes);
}

void Tarnwick::printDebugNvmeIdentify(const std::string& path) {
    const device_list namespaces = NvmeData::GetNvmeListDevice();
    // The namespace array comes from the list call and is released with std::free on both the
    // found and the not-found return.
    const std::unique_ptr<list_item, void (*)(void*)> owner(namespaces.lst, std::free);
    std::cout << "Identify sector:\n";
    for (std::uint32_t i = 0; i < namespaces.cnt; ++i) {
        const list_item& item = namespaces.lst[i];
        // The path must equal a listed node exactly; a path matching no node falls through to the
        // error line, which comes after the heading.
        if (path == item.node) {
            // The controller page is taken from the list entry itself, so no further command goes
            // to the drive.
            std::cout << HexFormatter::ToHexString(BytesOf(item.ctrl), sizeof item.ctrl) << "\n" << std::flush;
            return;
        }
    }
    std::cout << "[Error] Cannot read device " << path << "\n";
}

void Tarnwick::printDebugSmart(const std::string& path) {
    if (isNvmeDevice(path)) {
        printDebugNvmeSmart(path);
    } else {
        printDebugSataSmart(path);
    }
}

void Tarnwick::printDebugSataSmart(const std::string& path) {
    Device device;
    if (!openDrive(device, path)) return;
    unsigned char data[kSectorBytes];
    unsigned char threshold[kSectorBytes];
    // One call fills both sectors; if it fails, neither is printed.
    if (!device.readSmart(data, threshold)) {
        std::cerr << "[Error] Cannot read SMART information on device " << path << "\n";
        return;
    }
    PrintDump("SMART Data sector: ", data, kSectorBytes);
    PrintDump("SMART Threshold sector: ", threshold, kSectorBytes);
}

void Tarnwick::printDebugNvmeSmart(const std::string& path) {
    const smart_log_t log = NvmeData::GetNvmeSmartInfo(path);
    if (log.err != 0) {
        std::cout << "[Error] Cannot read device" << path << "\n";
        return;
    }
    // The length is sizeof the page held in the result, 512 bytes by the assert above.
    PrintDump("SMART Data sector: ", BytesOf(log.smartraw), sizeof log.smartraw);
}

void Tarnwick::PrintNvmeVendorLog(const std::string& path) {
    const vendor_log_t log = NvmeData::GetNvmeVendorSpecLog(path);
    // The page is ours on every road, the failed reads included.
    const std::unique_ptr<unsigned char, void (*)(void*)> owner(log.data, std::free);
    if (log.err != 0 || log.data == nullptr) {
        PrintUnreadableLog(path);
        return;
    }
    // The length is the fixed constant, not a value from the result, so the returned buffer must
    // hold at least kVendorLogLength bytes.
    PrintDump("Vendor Specific log data:", log.data, kVendorLogLength);
}

void Tarnwick::PrintNvmeFwSlot(const std::string& path) {
    const firmware_slot_t slot = NvmeData::GetNvmeFwSlot(path);
    if (slot.err != 0) {
        PrintUnreadableLog(path);
        return;
    }
    PrintDump("Firmware Slot information:", BytesOf(slot.data), sizeof slot.data);
}

void Tarnwick::PrintDetailNvmeFwSlot(const std::string& path) {
    const firmware_slot_t slot = NvmeData::GetNvmeFwSlot(path);
    if (slot.err != 0) {
        PrintUnreadableLog(path);
        return;
    }
    // Same read as PrintNvmeFwSlot, but ParseNvmeFirmwareSlot renders the page as text instead of
    // hex.
    std::cout << ParseNvmeFirmwareSlot(slot) << std::flush;
}
