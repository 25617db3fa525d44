/*
 * Finds NVMe namespace block nodes under /dev and reads their Identify data and their SMART /
 * Health, vendor-specific and firmware slot logs through the NvmeIoctl calls. Each getter opens
 * its node read-only through ReadOnlyNode for a single call, so nothing stays open between calls.
 * Each getter reports failure through an err field that stays 1 until every step succeeds.
 * ListDevice returns a calloc'd array in device_list_t, and DirectoryEntries frees the scandir
 * entries on every return.
 */
#include "nvme/NvmeCmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "nvme/NvmeIoctl.h"

namespace {

const char kDevDir[] = "/dev/";
// Holds "/dev/" plus a name of up to 255 characters and the zero byte; snprintf cuts anything
// longer.
constexpr size_t kFilterPathLength = 264;

// A read-only descriptor of a device node, closed when it goes out of scope.
class ReadOnlyNode {
public:
    // A null path gives -1 without calling open, so isOpen covers both a null path and a failed
    // open.
    explicit ReadOnlyNode(const char* path) : m_fd(path != nullptr ? open(path, O_RDONLY) : -1) {}
    ~ReadOnlyNode() {
        if (m_fd >= 0) close(m_fd);
    }
    ReadOnlyNode(const ReadOnlyNode&) = delete;
    ReadOnlyNode& operator=(const ReadOnlyNode&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The entries scandir returned, released on every path out of ListDevice.
class DirectoryEntries {
public:
    // Takes ownership of what scandir allocated: each entry and the array itself are released with
    // free.
    DirectoryEntries(struct dirent** entries, int count) : m_entries(entries), m_count(count) {}
    ~DirectoryEntries() {
        for (int i = 0; i < m_count; ++i) std::free(m_entries[i]);
        std::free(m_entries);
    }
    DirectoryEntries(const DirectoryEntries&) = delete;
    DirectoryEntries& operator=(const DirectoryEntries&) = delete;

    const char* name(int i) const { return m_entries[i]->d_name; }

private:
    struct dirent** m_entries;
    int m_count;
};

// Reads one namespace into `item`; true when it belongs in the list.
bool ReadListItem(int fd, const char* path, list_item& item) {
    // The controller is identified before the namespace ID is requested, so a node that fails
    // either step is left out of the count. A negative ID is an error.
    if (nvme_identify_ctrl(fd, &item.ctrl) != 0) return false;
    item.nsid = nvme_get_nsid(fd);
    if (item.nsid < 0) return false;
    if (item.nsid == 0) return true;  // counted with an empty node
    if (nvme_identify_ns(fd, static_cast<uint32_t>(item.nsid), false, &item.ns) != 0) return false;
    // snprintf cuts a path longer than node and always ends it with a zero byte.
    std::snprintf(item.node, sizeof item.node, "%s", path);
    item.block = 0;
    return true;
}

// The number of attribute records in the vendor page, taken from the array's size so that
// DecodeVendorNandWrites never scans past it.
constexpr size_t kRealtekAttributeCount =
    sizeof(vendor_smart_data_t::smart_attribute) / sizeof(vendor_smart_attribute_t);

}  // namespace

int scan_dev_filter(const struct dirent* entry) {
    const char* name = entry->d_name;
    // Skips hidden entries and names without "nvme", then keeps only block devices.
    if (name[0] == '.') return 0;
    if (std::strstr(name, "nvme") == nullptr) return 0;
    char path[kFilterPathLength];
    std::snprintf(path, sizeof path, "%s%s", kDevDir, name);
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISBLK(st.st_mode)) return 0;
    int controller = 0, ns = 0, partition = 0;
    // A name that parses all three numbers is a partition such as nvme0n1p1 and is dropped.
    // nvme0n1 matches only two numbers and is kept.
    if (std::sscanf(name, "nvme%dn%dp%d", &controller, &ns, &partition) == 3) return 0;
    return 1;
}

device_list_t ListDevice() {
    device_list_t list{nullptr, 0};
    struct dirent** raw = nullptr;
    // alphasort returns the entries sorted by name, and a failed scan returns the empty list.
    int count = scandir(kDevDir, &raw, scan_dev_filter, alphasort);
    if (count < 0) return list;
    DirectoryEntries entries(raw, count);
    auto* items = static_cast<list_item*>(std::calloc(static_cast<size_t>(count), sizeof(list_item)));
    // calloc may return null for a count of 0. That case goes on and returns a null array with cnt
    // 0.
    if (items == nullptr && count > 0) return list;
    uint32_t found = 0;
    for (int i = 0; i < count; ++i) {
        char path[kFilterPathLength];
        std::snprintf(path, sizeof path, "%s%s", kDevDir, entries.name(i));
        ReadOnlyNode node(path);
        if (!node.isOpen()) {
            // One node that cannot be opened voids the whole listing.
            std::free(items);
            return list;
        }
        // found advances only on success, so the next node reuses a rejected namespace's slot and
        // the array stays packed.
        list_item& slot = items[found];
        std::memset(&slot, 0, sizeof slot);  // a reused slot starts clean
        if (ReadListItem(node.fd(), path, slot)) ++found;
    }
    list.lst = items;
    list.cnt = found;
    return list;
}

long double NvmeCounterValue(const uint8_t* bytes, size_t length) {
    long double value = 0;
    // The bytes are little-endian and are folded from the most significant end: {0x01, 0x02} gives
    // 2 * 256 + 1 = 513.
    for (size_t i = length; i-- > 0;) value = value * 256 + bytes[i];
    return value;
}

void DecodeSmartLog(const struct nvme_smart_log& page, smart_log_t& out) {
    out.critical_warning = page.critical_warning;
    std::memcpy(out.temperature, page.temperature, sizeof out.temperature);
    out.avail_spare = page.avail_spare;
    out.spare_thresh = page.spare_thresh;
    out.percent_used = page.percent_used;
    std::memcpy(out.rsvd6, page.rsvd6, sizeof out.rsvd6);
    // The wide counters become long double through NvmeCounterValue, the remaining fields are
    // copied as they are, and smartraw keeps the whole page.
    out.data_units_read = NvmeCounterValue(page.data_units_read, sizeof page.data_units_read);
    out.data_units_written = NvmeCounterValue(page.data_units_written, sizeof page.data_units_written);
    out.host_reads = NvmeCounterValue(page.host_reads, sizeof page.host_reads);
    out.host_writes = NvmeCounterValue(page.host_writes, sizeof page.host_writes);
    out.ctrl_busy_time = NvmeCounterValue(page.ctrl_busy_time, sizeof page.ctrl_busy_time);
    out.power_cycles = NvmeCounterValue(page.power_cycles, sizeof page.power_cycles);
    out.power_on_hours = NvmeCounterValue(page.power_on_hours, sizeof page.power_on_hours);
    out.unsafe_shutdowns = NvmeCounterValue(page.unsafe_shutdowns, sizeof page.unsafe_shutdowns);
    out.media_errors = NvmeCounterValue(page.media_errors, sizeof page.media_errors);
    out.num_err_log_entries = NvmeCounterValue(page.num_err_log_entries, sizeof page.num_err_log_entries);
    out.warning_temp_time = page.warning_temp_time;
    out.critical_comp_time = page.critical_comp_time;
    std::memcpy(out.temp_sensor, page.temp_sensor, sizeof out.temp_sensor);
    out.thm_temp1_trans_count = page.thm_temp1_trans_count;
    out.thm_temp2_trans_count = page.thm_temp2_trans_count;
    out.thm_temp1_total_time = page.thm_temp1_total_time;
    out.thm_temp2_total_time = page.thm_temp2_total_time;
    std::memcpy(out.rsvd232, page.rsvd232, sizeof out.rsvd232);
    out.smartraw = page;
}

smart_log_t GetSmartLog(const char* path) {
    smart_log_t log;
    std::memset(&log, 0, sizeof log);
    // err stays 1 on every early return, and all other fields stay zero.
    log.err = 1;
    // A path that does not fit dvname is refused rather than recorded cut.
    if (path == nullptr || std::strlen(path) >= sizeof log.dvname) return log;
    ReadOnlyNode node(path);
    if (!node.isOpen()) return log;
    struct nvme_smart_log page;
    std::memset(&page, 0, sizeof page);
    // The log is read for all namespaces with NVME_NSID_ALL, not just for the node's own
    // namespace.
    if (nvme_smart_log(node.fd(), NVME_NSID_ALL, &page) != 0) return log;
    DecodeSmartLog(page, log);
    log.err = 0;
    log.id = NVME_NSID_ALL;
    std::snprintf(log.dvname, sizeof log.dvname, "%s", path);
    // nandwrite is left at 0 here; the vendor value comes from GetVendorSpecLog.
    log.nandwrite = 0;
    return log;
}

long double DecodeVendorNandWrites(uint16_t vid, const unsigned char* page) {
    constexpr size_t kToshibaNandBytes = 16;
    // For kNvmeVendorToshiba, the first 16 bytes of the vendor page hold the count. An unknown
    // vendor gives NaN, and a kNvmeVendorRealtek page with another revision gives 0.
    if (vid == kNvmeVendorToshiba) return NvmeCounterValue(page, kToshibaNandBytes);
    if (vid != kNvmeVendorRealtek) return std::numeric_limits<long double>::quiet_NaN();
    uint16_t revision = static_cast<uint16_t>(page[0] | page[1] << 8);
    long double nand = 0;
    if (revision != kRealtekNandPageRevision) return nand;
    // Every record is scanned, and the last one whose ID equals kRealtekNandAttribute wins; with
    // no match the result stays 0.
    for (size_t i = 0; i < kRealtekAttributeCount; ++i) {
        const unsigned char* attribute =
            page + offsetof(vendor_smart_data_t, smart_attribute) + i * sizeof(vendor_smart_attribute_t);
        if (attribute[offsetof(vendor_smart_attribute_t, iDNumber)] != kRealtekNandAttribute) continue;
        nand = NvmeCounterValue(attribute + offsetof(vendor_smart_attribute_t, rawData),
                                sizeof(vendor_smart_attribute_t::rawData));
    }
    return nand;
}

vendor_log_t GetVendorSpecLog(const char* path, uint16_t vid) {
    // err starts at 1 and nandwrite at 0. The calloc'd buffer is returned in data on every path,
    // failures included, and is not freed here.
    vendor_log_t log{1, 0, static_cast<unsigned char*>(std::calloc(1, kVendorLogLength))};
    if (log.data == nullptr) return log;
    ReadOnlyNode node(path);
    if (!node.isOpen()) return log;
    // Set only once the node opens, so an unknown vendor returns NaN while a failed open or
    // allocation returns 0.
    log.nandwrite = std::numeric_limits<long double>::quiet_NaN();
    uint8_t logId = 0;
    if (vid == kNvmeVendorToshiba) {
        logId = TOSHIBA_NVME_LOG_VENDOR_SPEC;
    } else if (vid == kNvmeVendorRealtek) {
        logId = REALTEK_NVME_LOG_VENDOR_SPEC;
    } else {
        return log;  // no vendor log known for this controller
    }
    // On a failed read, err stays 1 and nandwrite stays NaN.
    if (nvme_vendor_specific_log_by_id(node.fd(), NVME_NSID_ALL, logId, log.data, kVendorLogLength) != 0) return log;
    log.nandwrite = DecodeVendorNandWrites(vid, log.data);
    log.err = 0;
    return log;
}

firmware_slot_t GetFirmwareSlot(const char* path) {
    firmware_slot_t slot;
    std::memset(&slot, 0, sizeof slot);
    slot.err = 1;
    ReadOnlyNode node(path);
    if (!node.isOpen()) return slot;
    if (nvme_fw_log(node.fd(), &slot.data) != 0) {
        // A failed read clears anything the call wrote, so data is all zero whenever err is 1.
        std::memset(&slot.data, 0, sizeof slot.data);
        return slot;
    }
    slot.err = 0;
    return slot;
}
