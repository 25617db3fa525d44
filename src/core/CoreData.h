#pragma once
// Value records of one drive capture, the enumerations that classify a drive
// and a capture, and the readers that pick single attributes out of a capture.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Bytes in one drive sector.
constexpr std::size_t kRawSectorSize = 512;

// Vendor group of a drive; selects the attribute dictionary, the SMART
// correction and the detail view. Value 3 is not used.
enum eVendorCode : std::uint32_t {
    VENDOR_CODE_DEFAULT = 0,
    VENDOR_CODE_REALTEK = 1,
    VENDOR_CODE_TOSHIBA = 2,
    VENDOR_CODE_SM2259 = 4,
};

// NAND class of the retention estimate.
enum eNandType : std::uint32_t {
    NAND_TYPE_HIGH_ENDURANCE = 0,  // rated above 10000 program/erase cycles
    NAND_TYPE_LOW_ENDURANCE = 1,   // rated at most 10000 cycles
};

// Record-validation bits of sDriveInfo::error. Bit 0x0400 is not used.
enum eDriveErrorState : std::uint32_t {
    DRIVE_ERROR_NONE = 0x0000,
    DRIVE_ERROR_NO_242 = 0x0001,
    DRIVE_ERROR_NO_241 = 0x0002,
    DRIVE_ERROR_NO_167 = 0x0004,
    DRIVE_ERROR_NO_165 = 0x0008,
    DRIVE_ERROR_NO_194 = 0x0010,
    DRIVE_ERROR_TIME_ORDER = 0x0020,
    DRIVE_ERROR_242_DECREASED = 0x0040,
    DRIVE_ERROR_241_DECREASED = 0x0080,
    DRIVE_ERROR_167_DECREASED = 0x0100,
    DRIVE_ERROR_165_DECREASED = 0x0200,
    DRIVE_ERROR_199_DECREASED = 0x0800,
    DRIVE_ERROR_195_DECREASED = 0x1000,
    DRIVE_ERROR_181_DECREASED = 0x2000,
    DRIVE_ERROR_182_DECREASED = 0x4000,
    DRIVE_ERROR_168_CHANGED = 0x8000,
};

// One SMART attribute.
struct sAttribute {
    std::uint8_t ID;
    std::uint8_t value;
    std::uint8_t worst;
    std::uint8_t threshold;
    std::uint32_t rawLow;   // raw bytes 0-3
    std::uint32_t rawHigh;  // raw bytes 4-5 (ATA); bits 32-63 of an NVMe counter
    std::string name;
    std::string note;

    sAttribute() { reset(); }
    void reset();
};

// The attributes of one capture, keyed by their own ID.
struct sSmartInfo {
    std::map<std::uint8_t, sAttribute> attributes;

    sSmartInfo() { reset(); }
    void reset() { attributes.clear(); }
};

// ATA feature flags of one IDENTIFY DEVICE sector.
struct sIdentifySectorInfo {
    std::uint8_t smartSupported;
    std::uint8_t smartEnabled;
    std::uint8_t securitySupported;
    std::uint8_t securityEnabled;
    std::uint8_t securityLocked;
    std::uint8_t securityFrozen;
    std::uint8_t securityCountExpired;
    std::uint8_t securityLevelMax;
    std::uint16_t eraseTime;
    std::uint16_t enhancedEraseTime;
    std::uint8_t removableSupported;
    std::uint8_t removableEnabled;
    std::uint8_t pmSupported;
    std::uint8_t pmEnabled;
    std::uint8_t packetSupported;
    std::uint8_t packetEnabled;
    std::uint8_t downloadMicrocode;
    std::uint8_t downloadMode3;
    std::uint16_t downloadMinBlocks;
    std::uint16_t downloadMaxBlocks;

    sIdentifySectorInfo() { reset(); }
    void reset();
};

// Identity of one drive.
struct sIdentifyInfo {
    std::string name;  // device path the record was read from
    std::string model;
    std::string serial;
    std::string version;  // firmware revision
    double userCap;       // GiB
    // Not touched by reset(): whoever fills the record writes both. They start
    // at zero so that a record never holds an undefined count.
    std::uint32_t sectorsLow = 0;
    std::uint32_t sectorsHigh = 0;
    sIdentifySectorInfo sectorInfo;

    sIdentifyInfo() { reset(); }
    void reset();
    std::string toString() const;
    std::string toFeatureString() const;
};

// SCSI INQUIRY identification.
struct sInquiryInfo {
    std::string vendor;
    std::string product;
    std::string revision;
    std::string serial;

    sInquiryInfo() { reset(); }
    void reset();
    std::string toString() const;
};

// One SMART capture of one drive.
struct sDriveInfo {
    std::int64_t captureTime;  // seconds since the epoch
    sSmartInfo smartInfo;
    sIdentifyInfo identify;
    // eDriveErrorState bits; mutable so that captures held in an ordered set
    // (ordered by time alone) can be marked in place.
    mutable std::uint32_t error;

    sDriveInfo() { reset(); }
    void reset();
    void setError(eDriveErrorState bits) const { error |= bits; }
};

// One raw capture: the three sectors as read.
struct sRawDriveInfo {
    std::string source;  // device path
    std::int64_t captureTime;
    unsigned char identify[kRawSectorSize];
    unsigned char smartData[kRawSectorSize];
    unsigned char smartThreshold[kRawSectorSize];

    sRawDriveInfo() { reset(); }
    void reset();
};

// A SMART sector pair handed to the parser. Does not own the sectors: the
// caller keeps both alive while the record is in use. Either may be null.
struct sSmartData {
    const unsigned char* data;
    const unsigned char* threshold;
    eVendorCode vendor;

    sSmartData() { reset(); }
    sSmartData(const unsigned char* dataSector, const unsigned char* thresholdSector, eVendorCode code);
    void reset();
    void setVendorCode(eVendorCode code) { vendor = code; }
    void setSmartBuffer(const unsigned char* dataSector, const unsigned char* thresholdSector);
};

// Power-off data-retention days at 25, 40, 55, 70 and 85 degrees Celsius.
struct sDataRetentionInfo {
    static constexpr std::size_t kTemperatureCount = 5;
    std::uint32_t days[kTemperatureCount];

    sDataRetentionInfo() { reset(); }
    void reset();
};

// Session header of one recording run: six parallel per-device lists, one
// entry per device in the same order; the device count is model.size().
struct sHeaderLogData {
    std::uint32_t dateTime;  // seconds since the epoch
    std::string testName;
    std::vector<std::string> model;
    std::vector<std::string> port;
    std::vector<std::string> SN;
    std::vector<std::string> type;
    std::vector<std::string> identify;      // uppercase hex text
    std::vector<std::string> firmwareSlot;  // uppercase hex text; empty for ATA

    sHeaderLogData() { reset(); }
    void reset();
};

// Alias ID of an attribute: 248 for 169, 169 for 248, 0 for every other ID.
std::uint8_t GetSubKey(std::uint8_t id);

// Attribute readers. An ID that is absent falls back on its alias; when
// neither is there the result is false and the outputs stay unchanged.
bool ReadAttribute(const sSmartInfo& smart, std::uint8_t id, unsigned int& low, unsigned int& high);
bool ReadAttribute(const sSmartInfo& smart, std::uint8_t id, unsigned int& low);
bool ReadAttribute(const sSmartInfo& smart, std::uint8_t id, double& low);
bool ReadAttributeValue(const sSmartInfo& smart, std::uint8_t id, unsigned int& value);
