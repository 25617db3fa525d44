/*
 * Turns the NVMe access layer's device list and logs into the collector's records. NvmeIdentityOf
 * converts one list item into an NvmeIdenStr, and GetIdentifyInfo finds the item whose node text
 * equals a path. NvmeDiviceScan lists the devices, then reads the identity, the SMART log and the
 * vendor log, in that order, into an NvmeDevice. Its err stays 1 unless the list is non-empty and
 * the SMART read reports no error. OwnedList frees each list the facade fetches for itself when
 * its scope ends, early returns included.
 */
#include "nvme/NvmeData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "utility/misc/HexFormatter.h"
#include "utility/misc/StringUtil.h"

namespace {

// Releases a list the facade obtained for its own use, on every path.
class OwnedList {
public:
    // Takes over the list's lst buffer; copying is deleted so exactly one destructor frees it.
    explicit OwnedList(device_list_t list) : m_list(list) {}
    // std::free of a null lst does nothing, so an empty or failed listing needs no check here.
    ~OwnedList() { std::free(m_list.lst); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;

    const device_list_t& get() const { return m_list; }

private:
    device_list_t m_list;
};

// A fixed text field up to its first NUL, never past its end.
std::string FieldText(const char* field, size_t length) { return std::string(field, strnlen(field, length)); }

// Right-trims so the space padding after a serial or model does not reach the record; firmware and
// node text keep theirs.
std::string TrimmedField(const char* field, size_t length) {
    std::string text = FieldText(field, length);
    StringUtil::RightTrim(text);
    return text;
}

}  // namespace

NvmeIdenStr NvmeIdentityOf(const list_item& item, int32_t index) {
    NvmeIdenStr identity;
    identity.vid = item.ctrl.vid;
    // ldexp gives the exact product nsze * 2^ds rounded once, as the integer
    // product would, and cannot wrap for a large exponent.
    int ds = item.ns.lbaf[item.ns.flbas & 0x0F].ds;
    // Example: nsze 1000 with ds 9 gives 1000 × 512 = 512000 bytes; flbas & 0x0F picks one of the
    // 16 lbaf entries.
    identity.capacity = std::ldexp(static_cast<double>(item.ns.nsze), ds);
    identity.used = std::ldexp(static_cast<double>(item.ns.nuse), ds);
    identity.serial = TrimmedField(item.ctrl.sn, sizeof item.ctrl.sn);
    identity.model = TrimmedField(item.ctrl.mn, sizeof item.ctrl.mn);
    identity.firmware = FieldText(item.ctrl.fr, sizeof item.ctrl.fr);
    identity.node = FieldText(item.node, sizeof item.node);
    // The whole page, reserved and vendor areas included, is hexed in layout order, so byte n of
    // the page is digits 2n and 2n+1.
    identity.identifyHex =
        HexFormatter::BuffToHexString(reinterpret_cast<const unsigned char*>(&item.ctrl), sizeof item.ctrl, false);
    identity.index = index;
    return identity;
}

device_list_t NvmeData::GetNvmeListDevice() { return ListDevice(); }

smart_log_t NvmeData::GetNvmeSmartInfo(const std::string& path) { return GetSmartLog(path.c_str()); }

firmware_slot_t NvmeData::GetNvmeFwSlot(const std::string& path) { return GetFirmwareSlot(path.c_str()); }

// The first item whose node text equals path wins; a null lst or no match gives the default
// record, whose vid is 0.
NvmeIdenStr NvmeData::GetIdentifyInfo(const std::string& path, const device_list& list) {
    if (list.lst == nullptr) return NvmeIdenStr();
    for (uint32_t i = 0; i < list.cnt; ++i) {
        const list_item& item = list.lst[i];
        if (FieldText(item.node, sizeof item.node) == path) return NvmeIdentityOf(item, static_cast<int32_t>(i));
    }
    return NvmeIdenStr();
}

vendor_log_t NvmeData::GetNvmeVendorSpecLog(const std::string& path) {
    OwnedList list(GetNvmeListDevice());
    NvmeIdenStr identity = GetIdentifyInfo(path, list.get());
    return GetVendorSpecLog(path.c_str(), identity.vid);
}

NvmeDevice NvmeData::NvmeDiviceScan(const std::string& path) {
    NvmeDevice device;
    OwnedList list(GetNvmeListDevice());
    // An empty list ends the scan with err still 1, before any log is read.
    if (list.get().cnt == 0) return device;
    device.identity = GetIdentifyInfo(path, list.get());
    smart_log_t smart = GetNvmeSmartInfo(path);
    if (smart.err != 0) return device;
    // GetNvmeVendorSpecLog lists the devices again to learn the vendor ID it needs.
    vendor_log_t vendor = GetNvmeVendorSpecLog(path);
    // A failed vendor read leaves nandwrite at 0 instead of failing the capture.
    long double nand = vendor.err != 0 ? 0 : vendor.nandwrite;
    std::free(vendor.data);
    device.time = static_cast<uint32_t>(std::time(nullptr));
    smart.nandwrite = nand;
    device.smartLog = smart;
    device.err = 0;
    return device;
}
