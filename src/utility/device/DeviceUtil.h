/*
 * Declares DeviceUtil, a static-only set of helpers, along with the record and enum types they
 * use. The node helpers open and close nodes and build the candidate list. The parsers fill
 * sIdentifyInfo and sInquiryInfo from raw sectors, and the security helpers derive ATA security
 * states and test them against commands. The scan functions fill lists of capture records from
 * paths or from candidate nodes.
 */
#pragma once
// Device nodes, the candidate node list, drive identification from IDENTIFY
// and INQUIRY data, vendor groups, ATA security state, and the drive scans
// that turn paths or candidate nodes into capture records.

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "core/CoreData.h"
#include "utility/cmd/CommandCode.h"

struct sPhysicalDriveInfo {
    std::uint32_t index;  // position of the path in the name list
    // The handle stays open until CloseDevice(list) is called on the list that holds this entry.
    int handle;
    std::string path;
};

// Each state above NOT_SUPPORTED is a single bit, so TestSecurityState can check a mask of allowed
// states with one AND; INVALID and NOT_SUPPORTED lie outside every mask.
enum eSecurityState : std::uint32_t {
    SECURITY_STATE_INVALID = 1,
    SECURITY_STATE_NOT_SUPPORTED = 2,
    SECURITY_STATE_SEC1 = 0x20,
    SECURITY_STATE_SEC2 = 0x40,
    SECURITY_STATE_SEC4 = 0x100,
    SECURITY_STATE_SEC5 = 0x200,
    SECURITY_STATE_SEC6 = 0x400,
};

// These values index GetErrorMessage's text table, so the two orders must stay in step.
enum eScanError : std::uint32_t {
    SCAN_ERROR_NONE = 0,
    SCAN_ERROR_NO_VALID_DRIVE = 1,
    SCAN_ERROR_NO_DEVICE = 2,
    SCAN_ERROR_NO_DEVICE_NAME = 3,
};

class DeviceUtil {
public:
    DeviceUtil() = delete;

    enum eDevNameFormat { DEV_NAME_NUMBER = 0, DEV_NAME_LETTER = 1 };

    // Nodes are opened read-only and non-blocking; a failed open stores -1.
    static bool OpenDevice(const std::string& path, int& handle);
    static void CloseDevice(int handle);
    // Tries indexes 0 to count-1 of one name pattern and keeps the names that open.
    static void OpenDevice(std::vector<std::string>& names, int count, const char* pattern, eDevNameFormat format);
    static bool GetNameList(std::vector<std::string>& names);
    // Opens every name from GetNameList; the caller closes them with CloseDevice(list).
    static void OpenDevice(std::vector<sPhysicalDriveInfo>& list);
    static void CloseDevice(std::vector<sPhysicalDriveInfo>& list);

    // sector: at least 512 bytes; data: at least 44 bytes.
    static void ParseIdentifyInfo(const unsigned char* sector, std::string name, sIdentifyInfo& info);
    static void ParseInquiryInfo(const unsigned char* data, sInquiryInfo& info);

    static eVendorCode GetVendorCode(const unsigned char* identify);
    static eVendorCode GetVendorCodeBySmart(const unsigned char* smartData);
    static bool verifyMapSmartId(const unsigned char* attributes, const unsigned char* idSet);
    static eVendorCode GetVendorFromPciVendorId(unsigned short vendorId);

    static eSecurityState ReadSecurrityState(const sIdentifySectorInfo& flags);
    static eSecurityState ReadSecurrityState(const unsigned char* identify);
    static eSecurityState ReadSecurrityState(const std::string& path);
    static bool TestPasswordState(eATACommandCode code);
    static bool TestSecurityState(eSecurityState state, eATACommandCode code, std::string& message);

    static std::string ToAsciiString(const unsigned char* sector);

    static eScanError ScanDriveByPath(std::list<sDriveInfo>& drives, bool readSmart,
                                      const std::set<std::string>& paths);
    static eScanError ScanDriveByPath(std::list<sRawDriveInfo>& drives, bool readSmart,
                                      const std::set<std::string>& paths);
    static eScanError ScanDriveBySerial(std::list<sDriveInfo>& drives, bool readSmart,
                                        const std::set<std::string>& serials);
    static eScanError ScanDriveBySerial(std::list<sRawDriveInfo>& drives, bool readSmart,
                                        const std::set<std::string>& serials);
    // Path scans read each given path with no serial filter. Serial scans walk the candidate nodes
    // and keep drives whose serial is in serials, or any non-empty serial when serials is empty.
    static eScanError ScanByPath(std::list<sDriveInfo>& drives, bool readSmart, const std::set<std::string>& paths);
    static eScanError ScanByPath(std::list<sRawDriveInfo>& drives, bool readSmart, const std::set<std::string>& paths);
    static eScanError ScanBySerial(std::list<sDriveInfo>& drives, bool readSmart, const std::set<std::string>& serials);
    static eScanError ScanBySerial(std::list<sRawDriveInfo>& drives, bool readSmart,
                                   const std::set<std::string>& serials);
    static bool IsValidSerial(const std::string& serial, const std::set<std::string>& serials);
    static bool ReadIdentifyData(const std::string& path, unsigned char* sector);
    // Copies one sector of identify data into sector, using a Device of its own.
    static bool ReadIdentifyDataCommon(const std::string& path, unsigned char* sector);
    static std::string GetErrorMessage(eScanError error);

    // The 30 attribute IDs of the SM2259 controller's SMART data sector.
    static const unsigned char kSm2259SmartIds[30];
};
