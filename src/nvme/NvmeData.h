#pragma once
// The NVMe facade: the collector's view of the NVMe access layer, taking
// device paths as strings and returning plain records.

#include <cstdint>
#include <string>

#include "nvme/NvmeCmd.h"

// The identity of one namespace. A default record (empty strings, numbers 0)
// stands for a path that was not in the list.
struct NvmeIdenStr {
    std::string serial;
    std::string model;
    std::string firmware;
    std::string node;
    std::string identifyHex;  // the Identify Controller page, 8192 uppercase hex digits
    double capacity = 0;      // bytes
    double used = 0;          // bytes in use
    int32_t index = 0;        // position of the item in its device_list
    uint16_t vid = 0;         // PCI vendor ID
};

// One NVMe capture.
struct NvmeDevice {
    uint8_t err = 1;    // 0 valid, 1 the capture failed
    uint32_t time = 0;  // capture time, seconds since the epoch (low 32 bits)
    NvmeIdenStr identity;
    smart_log_t smartLog{};  // nandwrite holds the vendor NAND-writes value
};

class NvmeData {
public:
    NvmeData() = delete;

    // The receiver releases lst with free.
    static device_list_t GetNvmeListDevice();
    static smart_log_t GetNvmeSmartInfo(const std::string& path);
    static firmware_slot_t GetNvmeFwSlot(const std::string& path);
    // Reads the list only; never changes or releases it.
    static NvmeIdenStr GetIdentifyInfo(const std::string& path, const device_list& list);
    // The receiver releases data with free.
    static vendor_log_t GetNvmeVendorSpecLog(const std::string& path);
    static NvmeDevice NvmeDiviceScan(const std::string& path);
};

// The identity of one list item found at position `index`.
NvmeIdenStr NvmeIdentityOf(const list_item& item, int32_t index);
