#pragma once
// The NVMe adapter: finds the NVMe namespaces under /dev and reads one
// device's SMART / Health, Firmware Slot and vendor logs into fixed-layout
// records. Each function opens the device read-only and closes it again; a
// failure shows as err 1 in the record, never as an error code.

#include <dirent.h>

#include <cstddef>
#include <cstdint>

#include "nvme/NvmeStruct.h"

// One NVMe namespace found under /dev.
struct list_item {
    char node[1024];  // NUL-terminated device path; empty when the namespace ID query gave 0
    nvme_id_ctrl ctrl;
    int32_t nsid;
    nvme_id_ns ns;  // all zero when nsid is 0
    uint32_t block;
};

// The namespaces found. lst is a calloc'ed array the receiver releases with
// free (also when cnt is 0); it is null when the listing failed.
typedef struct device_list {
    list_item* lst;
    uint32_t cnt;
} device_list_t;

// The SMART / Health Information log, decoded: the 128-bit counters become
// long doubles, everything else is copied from the page.
typedef struct smart_log {
    uint32_t id;  // namespace ID the log was read for
    uint8_t err;  // 0 valid, 1 failed
    char dvname[256];
    uint8_t critical_warning;
    uint8_t temperature[2];  // kelvin, little-endian
    uint8_t avail_spare;
    uint8_t spare_thresh;
    uint8_t percent_used;
    uint8_t rsvd6[26];
    long double data_units_read;
    long double data_units_written;
    long double host_reads;
    long double host_writes;
    long double ctrl_busy_time;
    long double power_cycles;
    long double power_on_hours;
    long double unsafe_shutdowns;
    long double media_errors;
    long double num_err_log_entries;
    uint32_t warning_temp_time;
    uint32_t critical_comp_time;
    uint16_t temp_sensor[8];
    uint32_t thm_temp1_trans_count;
    uint32_t thm_temp2_trans_count;
    uint32_t thm_temp1_total_time;
    uint32_t thm_temp2_total_time;
    uint8_t rsvd232[280];
    long double nandwrite;           // 0 here; the facade fills it from the vendor log
    struct nvme_smart_log smartraw;  // "struct": a wrapper function shares the name
} smart_log_t;

// A vendor log. data is a malloc'ed 512-byte page the receiver releases with
// free; it is null only when no memory was available (err is 1 then).
typedef struct vendor_log {
    uint8_t err;
    long double nandwrite;
    unsigned char* data;
} vendor_log_t;

constexpr size_t kVendorLogLength = 512;

typedef struct firmware_slot {
    uint8_t err;
    nvme_firmware_log_page data;  // all zero when err is 1
} firmware_slot_t;

// Layout of the vendor page of PCI vendor 0x10EC.
#pragma pack(push, 1)
typedef struct vendor_smart_attribute {
    uint8_t iDNumber;
    uint16_t flags;
    uint8_t value;
    uint8_t worst;
    uint8_t rawData[6];  // little-endian raw value
    uint8_t threshold;
} vendor_smart_attribute_t;

typedef struct vendor_smart_data {
    uint16_t revision;
    vendor_smart_attribute_t smart_attribute[30];
    uint8_t reserved[149];
    uint8_t checksum;
} vendor_smart_data_t;
#pragma pack(pop)
static_assert(sizeof(vendor_smart_attribute_t) == 12, "vendor_smart_attribute size");
static_assert(offsetof(vendor_smart_attribute_t, flags) == 1, "vendor_smart_attribute.flags");
static_assert(offsetof(vendor_smart_attribute_t, value) == 3, "vendor_smart_attribute.value");
static_assert(offsetof(vendor_smart_attribute_t, worst) == 4, "vendor_smart_attribute.worst");
static_assert(offsetof(vendor_smart_attribute_t, rawData) == 5, "vendor_smart_attribute.rawData");
static_assert(offsetof(vendor_smart_attribute_t, threshold) == 11, "vendor_smart_attribute.threshold");
static_assert(sizeof(vendor_smart_data_t) == kVendorLogLength, "vendor_smart_data size");
static_assert(offsetof(vendor_smart_data_t, smart_attribute) == 2, "vendor_smart_data.smart_attribute");
static_assert(offsetof(vendor_smart_data_t, reserved) == 362, "vendor_smart_data.reserved");
static_assert(offsetof(vendor_smart_data_t, checksum) == 511, "vendor_smart_data.checksum");

// PCI vendors whose vendor log carries a NAND-writes value.
constexpr uint16_t kNvmeVendorToshiba = 0x1179;
constexpr uint16_t kNvmeVendorRealtek = 0x10EC;
// The 0x10EC page revision that holds attribute 249, the NAND writes.
constexpr uint16_t kRealtekNandPageRevision = 10;
constexpr uint8_t kRealtekNandAttribute = 249;

device_list_t ListDevice();
smart_log_t GetSmartLog(const char* path);
vendor_log_t GetVendorSpecLog(const char* path, uint16_t vid);
firmware_slot_t GetFirmwareSlot(const char* path);
int scan_dev_filter(const struct dirent* entry);

// Decoders of the pages above, apart from the device access.

// A little-endian unsigned integer of `length` bytes (16 for the log
// counters) as a long double.
long double NvmeCounterValue(const uint8_t* bytes, size_t length);

// Fills every page field of `out` from `page`; leaves id, err, dvname and
// nandwrite alone.
void DecodeSmartLog(const struct nvme_smart_log& page, smart_log_t& out);

// The NAND-writes value of a vendor page of kVendorLogLength bytes read
// from a controller of PCI vendor `vid` (0x1179 or 0x10EC).
long double DecodeVendorNandWrites(uint16_t vid, const unsigned char* page);
