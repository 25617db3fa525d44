/*
 * Implements the reset and text helpers of the capture records and the single-attribute readers.
 * Each record's reset() returns it to the state its constructor calls it for, and the reset of
 * sDriveInfo and sIdentifyInfo cascades into their members. The four readers share FindAttribute.
 * It looks an ID up in a capture's attribute map and, on a miss, tries the alias that GetSubKey
 * pairs with it (169 and 248), so a capture holding only one of the two answers for both.
 */
#include "core/CoreData.h"

#include <cstring>
#include <sstream>

void sAttribute::reset() {
    ID = 0;
    value = 0;
    worst = 0;
    threshold = 0;
    rawLow = 0;
    rawHigh = 0;
    // Placeholder name that a reset attribute carries until something assigns a real one.
    name = "Reserved_Attribute";
    note.clear();
}

void sIdentifySectorInfo::reset() {
    smartSupported = 0;
    smartEnabled = 0;
    securitySupported = 0;
    securityEnabled = 0;
    securityLocked = 0;
    securityFrozen = 0;
    securityCountExpired = 0;
    securityLevelMax = 0;
    eraseTime = 0;
    enhancedEraseTime = 0;
    removableSupported = 0;
    removableEnabled = 0;
    pmSupported = 0;
    pmEnabled = 0;
    packetSupported = 0;
    packetEnabled = 0;
    downloadMicrocode = 0;
    downloadMode3 = 0;
    downloadMinBlocks = 0;
    downloadMaxBlocks = 0;
}

void sIdentifyInfo::reset() {
    name.clear();
    model.clear();
    serial.clear();
    version.clear();
    userCap = 0;
    sectorInfo.reset();
}

std::string sIdentifyInfo::toString() const {
    std::ostringstream out;
    out << "Model: " << model << '\n'
        << "Serial: " << serial << '\n'
        << "Capacity: " << userCap << " GB" << '\n'
        << "Firmware: " << version;
    return out.str();
}

namespace {

const char* Supported(std::uint8_t flag) { return flag != 0 ? "Supported" : "Unsupported"; }
const char* Enabled(std::uint8_t flag) { return flag != 0 ? "Enabled" : "Disabled"; }

}  // namespace

std::string sIdentifyInfo::toFeatureString() const {
    const sIdentifySectorInfo& s = sectorInfo;
    std::ostringstream out;
    out << "SMART: " << Supported(s.smartSupported) << " / " << Enabled(s.smartEnabled) << '\n';
    out << "SECURITY: " << Supported(s.securitySupported) << " / " << Enabled(s.securityEnabled) << '\n';
    out << "PACKET COMMAND: " << Supported(s.packetSupported) << " / " << Enabled(s.packetEnabled) << '\n';
    out << "REMOVABLE MEDIA: " << Supported(s.removableSupported) << " / " << Enabled(s.removableEnabled) << '\n';
    out << "POWER MANAGEMENT: " << Supported(s.pmSupported) << " / " << Enabled(s.pmEnabled) << '\n';
    // A zero downloadMode3 is shown as Mode7; both block counts are printed as stored, in sectors.
    out << "DOWNLOAD MICROCODE: " << Supported(s.downloadMicrocode) << " / "
        << (s.downloadMode3 != 0 ? "Mode3" : "Mode7") << " / "
        << "MinSize(sector) " << s.downloadMinBlocks << " / "
        << "MaxSize(sector) " << s.downloadMaxBlocks << '\n';
    return out.str();
}

void sInquiryInfo::reset() {
    vendor.clear();
    product.clear();
    revision.clear();
    serial.clear();
}

std::string sInquiryInfo::toString() const {
    return "Vendor: " + vendor + "\nSerial: " + serial + "\nProduct: " + product + "\nRevision: " + revision;
}

void sDriveInfo::reset() {
    captureTime = 0;
    smartInfo.reset();
    identify.reset();
    error = 0;
}

void sRawDriveInfo::reset() {
    source.clear();
    captureTime = 0;
    // Zeroes all three 512-byte sectors, so a capture that fills only some of them leaves the
    // others at zero.
    std::memset(identify, 0, sizeof identify);
    std::memset(smartData, 0, sizeof smartData);
    std::memset(smartThreshold, 0, sizeof smartThreshold);
}

sSmartData::sSmartData(const unsigned char* dataSector, const unsigned char* thresholdSector, eVendorCode code) {
    // reset() first gives both fields defined values; the two setters then overwrite them, so the
    // result matches default construction followed by the same two calls.
    reset();
    setVendorCode(code);
    setSmartBuffer(dataSector, thresholdSector);
}

void sSmartData::reset() {
    setVendorCode(VENDOR_CODE_DEFAULT);
    // Both sector pointers become null; the record owns nothing, so nothing is released.
    setSmartBuffer(nullptr, nullptr);
}

void sSmartData::setSmartBuffer(const unsigned char* dataSector, const unsigned char* thresholdSector) {
    data = dataSector;
    threshold = thresholdSector;
}

void sDataRetentionInfo::reset() {
    for (std::uint32_t& d : days) d = 0;
}

void sHeaderLogData::reset() {
    dateTime = 0;
    testName.clear();
    model.clear();
    port.clear();
    SN.clear();
    type.clear();
    identify.clear();
    firmwareSlot.clear();
}

// Pairs 169 and 248 in both directions. 0 means no alias, and because FindAttribute stops on 0, ID
// 0 never serves as an alias.
std::uint8_t GetSubKey(std::uint8_t id) {
    switch (id) {
        case 169:
            return 248;
        case 248:
            return 169;
        default:
            return 0;
    }
}

namespace {

// The attribute of the ID, else that of its alias, else null.
const sAttribute* FindAttribute(const sSmartInfo& smart, std::uint8_t id) {
    // The exact ID comes first. When an ID and its alias are both stored, the exact one wins:
    // asking for 248 with 169 and 248 present returns 248.
    auto it = smart.attributes.find(id);
    if (it != smart.attributes.end()) return &it->second;
    const std::uint8_t alias = GetSubKey(id);
    if (alias == 0) return nullptr;
    it = smart.attributes.find(alias);
    return it != smart.attributes.end() ? &it->second : nullptr;
}

}  // namespace

// Copies both raw halves; on a miss neither output is written.
bool ReadAttribute(const sSmartInfo& smart, std::uint8_t id, unsigned int& low, unsigned int& high) {
    const sAttribute* attr = FindAttribute(smart, id);
    if (attr == nullptr) return false;
    low = attr->rawLow;
    high = attr->rawHigh;
    return true;
}

// Reads only rawLow; the high half is not consulted.
bool ReadAttribute(const sSmartInfo& smart, std::uint8_t id, unsigned int& low) {
    const sAttribute* attr = FindAttribute(smart, id);
    if (attr == nullptr) return false;
    low = attr->rawLow;
    return true;
}

// The conversion is exact, since every 32-bit value fits in a double.
bool ReadAttribute(const sSmartInfo& smart, std::uint8_t id, double& low) {
    const sAttribute* attr = FindAttribute(smart, id);
    if (attr == nullptr) return false;
    low = static_cast<double>(attr->rawLow);
    return true;
}

// Returns the value byte (0-255), not the raw count.
bool ReadAttributeValue(const sSmartInfo& smart, std::uint8_t id, unsigned int& value) {
    const sAttribute* attr = FindAttribute(smart, id);
    if (attr == nullptr) return false;
    value = attr->value;
    return true;
}
