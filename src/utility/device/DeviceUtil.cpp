/*
 * Implements the DeviceUtil helpers. They build and open candidate node names and parse IDENTIFY
 * and INQUIRY data into info structures. They pick a vendor group from identify words, SMART
 * attribute IDs or a PCI vendor ID, derive the ATA security state and test it against a security
 * command, and dump a sector as hex and text. The parsers read through Word, DoubleWord, Bit and
 * FieldText, so identify offsets are counted in 16-bit words stored low byte first.
 */
#include "utility/device/DeviceUtil.h"

#include <cstdio>
#include <cstring>

#include "core/CoreUtil.h"
#include "utility/misc/ConsistencyCheck.h"
#include "utility/misc/StringUtil.h"

namespace {

const char kSourcePath[] = "./utility/device/DeviceUtilCommon";

std::uint16_t Word(const unsigned char* sector, int word) {
    // Little-endian: bytes 0x34 then 0x12 at word w give 0x1234.
    return static_cast<std::uint16_t>(sector[2 * word] | sector[2 * word + 1] << 8);
}

std::uint32_t DoubleWord(const unsigned char* sector, int word) {
    return static_cast<std::uint32_t>(Word(sector, word)) | static_cast<std::uint32_t>(Word(sector, word + 1)) << 16;
}

std::uint8_t Bit(const unsigned char* sector, int word, int bit) {
    return static_cast<std::uint8_t>((Word(sector, word) >> bit) & 1);
}

// A text field: copied into a zeroed buffer one longer than the field, with or
// without the bytes of each word exchanged, cut at the first zero, trimmed.
std::string FieldText(const unsigned char* source, int words, bool swap) {
    // The 64 zero bytes leave room for the longest field read here, 20 words or 40 bytes, so the
    // copy is always followed by a terminating zero.
    unsigned char buffer[64] = {};
    CoreUtil::CopyWord(buffer, source, words, swap);
    std::string text(reinterpret_cast<const char*>(buffer));
    StringUtil::Trim(text);
    return text;
}

// Fills the one conversion of a name pattern ("%d" for a number, "%c" for a
// letter) without handing the pattern to printf; false for any other pattern.
bool FormatName(const char* pattern, DeviceUtil::eDevNameFormat format, int index, std::string& text) {
    if (pattern == nullptr) return false;
    // For example, "node%c" with DEV_NAME_LETTER and index 2 gives "nodec", "disk%d" with
    // DEV_NAME_NUMBER and index 3 gives "disk3", and "%%" yields one percent sign.
    const char wanted = format == DeviceUtil::DEV_NAME_NUMBER ? 'd' : 'c';
    bool filled = false;
    text.clear();
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (*p != '%') {
            text += *p;
        } else if (p[1] == '%') {
            text += '%';
            ++p;
        } else if (p[1] == wanted && !filled) {
            text += wanted == 'd' ? std::to_string(index) : std::string(1, static_cast<char>('a' + index));
            filled = true;
            ++p;
        } else {
            // Any other conversion, a second conversion of the wanted kind, or a lone trailing %
            // ends formatting with false.
            return false;
        }
    }
    // Names are cut to 127 characters; a pattern without the wanted conversion still returns
    // false.
    if (text.size() > 127) text.resize(127);
    return filled;
}

}  // namespace

const unsigned char DeviceUtil::kSm2259SmartIds[30] = {1,   5,   9,   12,  14,  15,  16,  17,  100, 168,
                                                       170, 172, 173, 174, 175, 181, 187, 194, 197, 198,
                                                       199, 202, 231, 232, 234, 235, 241, 242, 247, 248};

void DeviceUtil::OpenDevice(std::vector<std::string>& names, int count, const char* pattern, eDevNameFormat format) {
    names.clear();
    if (format != DEV_NAME_NUMBER && format != DEV_NAME_LETTER) TW_CHECK(0, kSourcePath, 183);
    for (int i = 0; i < count; ++i) {
        std::string text;
        // A pattern that cannot be formatted stops the walk at once and yields no names. A name
        // that fails to open is skipped, and later indexes are still tried.
        if (!FormatName(pattern, format, i, text)) return;
        int handle = -1;
        if (OpenDevice(text, handle)) {
            CloseDevice(handle);
            names.push_back(text);
        }
    }
}

void DeviceUtil::OpenDevice(std::vector<sPhysicalDriveInfo>& list) {
    list.clear();
    std::vector<std::string> names;
    GetNameList(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        int handle = -1;
        // Opened handles stay in the list until CloseDevice(list). index keeps the position in the
        // name list, so it has gaps where opens failed.
        if (OpenDevice(names[i], handle)) list.push_back({static_cast<std::uint32_t>(i), handle, names[i]});
    }
}

void DeviceUtil::CloseDevice(std::vector<sPhysicalDriveInfo>& list) {
    for (sPhysicalDriveInfo& entry : list) CloseDevice(entry.handle);
}

void DeviceUtil::ParseIdentifyInfo(const unsigned char* sector, std::string name, sIdentifyInfo& info) {
    info.name = name;
    // Model is read from words 27-46, serial from words 10-19 and version from words 23-26, with
    // the two bytes of each word exchanged.
    info.model = FieldText(sector + 2 * 27, 20, true);
    info.serial = FieldText(sector + 2 * 10, 10, true);
    info.version = FieldText(sector + 2 * 23, 4, true);
    // Word 83 bit 10 marks 48-bit addressing, and then words 100-103 give the sector count.
    // Otherwise the 32-bit count in words 60-61 is used and the high half is zero.
    if (Bit(sector, 83, 10) != 0) {
        info.sectorsLow = DoubleWord(sector, 100);
        info.sectorsHigh = DoubleWord(sector, 102);
    } else {
        info.sectorsLow = DoubleWord(sector, 60);
        info.sectorsHigh = 0;
    }
    // Capacity is in units of 2097152 sectors (1 GiB at 512 bytes a sector), and each unit of the
    // high dword is worth 2048. For example, sectorsLow 976773168 gives about 465.8.
    info.userCap = info.sectorsLow / 2097152.0 + info.sectorsHigh * 2048.0;

    sIdentifySectorInfo& f = info.sectorInfo;
    f.smartSupported = Bit(sector, 82, 0);
    f.smartEnabled = Bit(sector, 85, 0);
    f.securitySupported = Bit(sector, 82, 1);
    f.securityEnabled = Bit(sector, 85, 1);
    f.securityLocked = Bit(sector, 128, 2);
    f.securityFrozen = Bit(sector, 128, 3);
    f.securityCountExpired = Bit(sector, 128, 4);
    f.securityLevelMax = Bit(sector, 128, 8);
    f.eraseTime = Word(sector, 89);
    f.enhancedEraseTime = Word(sector, 90);
    f.removableSupported = Bit(sector, 82, 2);
    f.removableEnabled = Bit(sector, 85, 2);
    f.pmSupported = Bit(sector, 82, 3);
    f.pmEnabled = Bit(sector, 85, 3);
    f.packetSupported = Bit(sector, 82, 4);
    f.packetEnabled = Bit(sector, 85, 4);
    f.downloadMicrocode = Bit(sector, 83, 0) & Bit(sector, 86, 0);
    f.downloadMode3 = Bit(sector, 119, 4) & Bit(sector, 120, 4);
    f.downloadMinBlocks = Word(sector, 234);
    f.downloadMaxBlocks = Word(sector, 235);
}

void DeviceUtil::ParseInquiryInfo(const unsigned char* data, sInquiryInfo& info) {
    // INQUIRY text is read without byte exchange: vendor from bytes 8-15, product 16-31, revision
    // 32-35 and serial 36-43.
    info.vendor = FieldText(data + 8, 4, false);
    info.product = FieldText(data + 16, 8, false);
    info.revision = FieldText(data + 32, 2, false);
    info.serial = FieldText(data + 36, 4, false);
}

eVendorCode DeviceUtil::GetVendorCode(const unsigned char* identify) {
    if (Word(identify, 109) == 0x0751 && Word(identify, 110) == 0x0910 && Word(identify, 111) == 0x4E10) {
        return VENDOR_CODE_REALTEK;
    }
    if (Word(identify, 108) == 0x58CE && identify[219] == 0x38) return VENDOR_CODE_TOSHIBA;
    return VENDOR_CODE_DEFAULT;
}

eVendorCode DeviceUtil::GetVendorCodeBySmart(const unsigned char* smartData) {
    // Skips the two bytes before the attribute table, so the 30 entries of 12 bytes start at
    // offset 2.
    return verifyMapSmartId(smartData + 2, kSm2259SmartIds) ? VENDOR_CODE_SM2259 : VENDOR_CODE_DEFAULT;
}

bool DeviceUtil::verifyMapSmartId(const unsigned char* attributes, const unsigned char* idSet) {
    for (int slot = 0; slot < 30; ++slot) {
        // Only the first byte of each 12-byte entry is compared. A match needs all 30 IDs to
        // appear in idSet, in any order.
        if (std::memchr(idSet, attributes[12 * slot], 30) == nullptr) return false;
    }
    return true;
}

eVendorCode DeviceUtil::GetVendorFromPciVendorId(unsigned short vendorId) {
    if (vendorId == 0x10EC) return VENDOR_CODE_REALTEK;
    if (vendorId == 0x1179) return VENDOR_CODE_TOSHIBA;
    return VENDOR_CODE_DEFAULT;
}

namespace {

// For example, enabled, not locked and frozen gives SEC6, and disabled and frozen gives SEC2.
// Locked while disabled, or locked and frozen, gives INVALID.
eSecurityState StateOf(bool enabled, bool locked, bool frozen, bool levelMax) {
    if (enabled) {
        if (locked) return frozen ? SECURITY_STATE_INVALID : SECURITY_STATE_SEC4;
        return frozen ? SECURITY_STATE_SEC6 : SECURITY_STATE_SEC5;
    }
    if (locked) return SECURITY_STATE_INVALID;
    if (frozen) return SECURITY_STATE_SEC2;
    return levelMax ? SECURITY_STATE_INVALID : SECURITY_STATE_SEC1;
}

}  // namespace

eSecurityState DeviceUtil::ReadSecurrityState(const sIdentifySectorInfo& flags) {
    if (flags.securitySupported == 0) return SECURITY_STATE_NOT_SUPPORTED;
    return StateOf(flags.securityEnabled != 0, flags.securityLocked != 0, flags.securityFrozen != 0,
                   flags.securityLevelMax != 0);
}

eSecurityState DeviceUtil::ReadSecurrityState(const unsigned char* identify) {
    if (identify == nullptr) return SECURITY_STATE_INVALID;
    if (Bit(identify, 82, 1) == 0) return SECURITY_STATE_NOT_SUPPORTED;
    // Word 128 bits 0 and 1 repeat the supported and enabled bits of words 82 and 85, and any
    // disagreement is reported as INVALID.
    if (Bit(identify, 82, 1) != Bit(identify, 128, 0) || Bit(identify, 85, 1) != Bit(identify, 128, 1)) {
        return SECURITY_STATE_INVALID;
    }
    return StateOf(Bit(identify, 85, 1) != 0, Bit(identify, 128, 2) != 0, Bit(identify, 128, 3) != 0,
                   Bit(identify, 128, 8) != 0);
}

bool DeviceUtil::TestPasswordState(eATACommandCode code) {
    return code == ORG_ATA_SET_PASSWORD || code == ORG_ATA_UNLOCK || code == ORG_ATA_ERASE_UNIT ||
           code == ORG_ATA_DISABLE_PASSWORD;
}

bool DeviceUtil::TestSecurityState(eSecurityState state, eATACommandCode code, std::string& message) {
    // The masks OR together single-bit states: 0x320 is SEC1, SEC4 and SEC5, 0x660 is SEC1, SEC2,
    // SEC5 and SEC6, and 0x220 is SEC1 and SEC5. Other codes keep 0 and are always refused.
    std::uint32_t allowed = 0;
    switch (code) {
        case ORG_ATA_ERASE_PREPARE:
        case ORG_ATA_UNLOCK:
        case ORG_ATA_ERASE_UNIT:
            allowed = 0x320;
            break;
        case ORG_ATA_FREEZE_LOCK:
            allowed = 0x660;
            break;
        case ORG_ATA_SET_PASSWORD:
        case ORG_ATA_DISABLE_PASSWORD:
            allowed = 0x220;
            break;
        default:
            break;
    }
    // For example, SEC6 with ORG_ATA_UNLOCK gives 0x320 & 0x400 = 0, so the result is false with
    // the frozen text. An accepted state, or a refused state with no text below, leaves message
    // unchanged.
    if ((allowed & state) != 0) return true;
    switch (state) {
        case SECURITY_STATE_INVALID:
            message = "Invalid Security state";
            break;
        case SECURITY_STATE_NOT_SUPPORTED:
            message = "Security Feature not supported.";
            break;
        case SECURITY_STATE_SEC2:
        case SECURITY_STATE_SEC6:
            message = "Drive is frozen. Unfrozen drive first and try again";
            break;
        case SECURITY_STATE_SEC4:
            message = "Drive is locked. Unlock drive first and try again";
            break;
        default:
            break;
    }
    return false;
}

std::string DeviceUtil::ToAsciiString(const unsigned char* sector) {
    std::string text;
    for (int line = 0; line < 32; ++line) {
        const unsigned char* bytes = sector + 16 * line;
        char part[8];
        std::snprintf(part, sizeof part, "%04X", line);
        text += part;
        text += " | ";
        for (int i = 0; i < 16; ++i) {
            std::snprintf(part, sizeof part, "%02X ", bytes[i]);
            text += part;
        }
        text += " | ";
        for (int i = 0; i < 16; ++i) text += (bytes[i] >= 0x20 && bytes[i] <= 0x7E) ? static_cast<char>(bytes[i]) : '.';
        text += "\n";
    }
    return text;
}
