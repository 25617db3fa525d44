/*
 * Builds, once per process, the description tables for the decoded bits of IDENTIFY words and
 * hands them out by word number. Each row of kRows names one word and bit with its text for the
 * bit being 0. Where a row does not give the 1 text outright, a Derivation rule tells TextForOne
 * how to make it from the 0 text. BuildTables groups the rows by word into 32-entry tables
 * prefilled with "Reserved", writing the 0 text at entry 2·bit and the 1 text at entry 2·bit + 1,
 * each with its prefix. AtaIdentifyBitTable builds the map on its first call and afterwards only
 * looks words up in it, so a returned pointer stays valid until the process ends.
 */
#include "core/AtaIdentifyBits.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <map>

namespace {

// How the text for 1 follows from the text for 0 where the table gives none.
enum Derivation : std::uint8_t {
    // Rows of this kind and of kWhole must carry a non-null one text, because TextForOne or
    // BuildTables turns it into a std::string.
    kGiven,  // both texts given
    // BuildTables stores both texts exactly as written, without ZeroPrefix or " 1 = ", so these
    // texts must carry their own prefixes to line up with the other entries.
    kWhole,  // both texts given whole, prefixes included
    // Example: "DMA not supported" becomes "DMA supported"; a 0 text with no "not " is kept
    // unchanged as the 1 text.
    kRuleN,  // first "not " removed
    // Example: "SMART feature set is disabled" becomes "SMART feature set is enabled".
    kRuleE,  // first "disabled" replaced by "enabled"
    // Example: "Shall be cleared to zero" is shown after both " 0 = " and " 1 = ".
    kRuleS,  // the same text
    // Example: "Not support the NCQ feature set" becomes "Supports the NCQ feature set", and
    // "Device not support in-order data delivery" becomes "Device supports in-order data
    // delivery".
    kRuleV,  // first "not support " / "Not support " replaced by "supports ", first letter raised
};

// One table row, which fills the two entries of one bit in one word's table.
struct BitRow {
    // IDENTIFY word number, used as the map key in BuildTables.
    std::uint8_t word;
    // Bit number 0-15, which places the row's texts at table entries 2·bit and 2·bit + 1.
    std::uint8_t bit;
    // Text for the bit being 0, stored after ZeroPrefix unless the row is kWhole.
    const char* zero;
    // Text for the bit being 1; null in rows whose derivation builds it from zero.
    const char* one;
    Derivation derivation;
};

// Rows are sorted by word, then by bit. A bit with no row keeps the "Reserved" texts from
// FillTable. A second row for the same word and bit would overwrite the first, since BuildTables
// writes rows in order. Each word that the decoder's item table shows as a bit run has at least
// one row here, so AtaIdentifyBitTable returns a table for it.
const BitRow kRows[] = {
    {0, 2, "Response complete", "Response incomplete", kGiven},
    {0, 6, "Removable controller and/or device", "Not removable controller and/or device", kGiven},
    {0, 7, "Not removable media device", "Removable media device", kGiven},
    {0, 15, "ATA device", "Reserved", kGiven},
    {48, 0, "Trusted Computing feature set is not supported", nullptr, kRuleN},
    {48, 14, "Reserved", "Shall be set to one", kGiven},
    {48, 15, "Shall be cleared to zero", "Reserved", kGiven},
    {49, 8, "DMA not supported", nullptr, kRuleN},
    {49, 9, "LBA not supported", nullptr, kRuleN},
    {49, 10, "Reserved", "IORDY may be disabled, shall be set to one", kGiven},
    {49, 11, "IORDY may be supported", "IORDY supported", kGiven},
    {49, 13, "Standby timer values shall be managed by the device",
     "Standby timer values as specified in this standard are supported", kGiven},
    {50, 0, "There is no minimum Standby timer value",
     "There is a minimum Standby time value and it is vendor specific", kGiven},
    {50, 14, "Reserved", "Shall be set to one", kGiven},
    {50, 15, "Shall be cleared to zero", "Reserved", kGiven},
    {53, 0, " Obsolete - 0 = The fields reported in words 54-58 are not valid",
     " Obsolete - 1 = The fields reported in words 54-58 are valid", kWhole},
    {53, 1, "The fields reported in words 64-70 are not valid", nullptr, kRuleN},
    {53, 2, "The fields reported in word 88 are not valid", nullptr, kRuleN},
    {59, 8, "Multiple logical sector setting is not valid", nullptr, kRuleN},
    {59, 10, "The SANITIZE ANTIFREEZE LOCK EXT command is not supported", nullptr, kRuleN},
    {59, 11, "The commands allowed during a sanitize operation are as specified by ACS-2",
     "The commands allowed during a sanitize operation are as specified by ACS-8", kGiven},
    {59, 12, "The Sanitize feature set is not supported", nullptr, kRuleN},
    {59, 13, "The CRYPTO SCRAMBLE EXT command is not supported", nullptr, kRuleN},
    {59, 14, "The OVERWRITE EXT command is not supported", nullptr, kRuleN},
    {59, 15, "The BLOCK ERASE EXT command is not supported", nullptr, kRuleN},
    {63, 0, "Multiword DMA mode 0 is not supported", nullptr, kRuleN},
    {63, 1, "Reserved", "Multiword DMA mode 1 and below are supported", kGiven},
    {63, 2, "Reserved", "Multiword DMA mode 2 and below are supported", kGiven},
    {63, 8, "Multiword DMA mode 0 is not selected", nullptr, kRuleN},
    {63, 9, "Multiword DMA mode 1 is not selected", nullptr, kRuleN},
    {63, 10, "Multiword DMA mode 2 is not selected", nullptr, kRuleN},
    {69, 2, "Write cache may be volatile", "All write cache is non-volatile", kGiven},
    {69, 3, "Extended Number of User Addressable Sectors is not supported (words 230-233)", nullptr, kRuleN},
    {69, 4, "Device may not Encrypts All User Data on the device", "Device Encrypts All User Data on the device",
     kGiven},
    {69, 5, "Trimmed LBA range(s) returning zeroed data is not supported", nullptr, kRuleN},
    {69, 6, "Optional ATA device 28-bit commands is supported", "Optional ATA device 28-bit commands is not supported",
     kGiven},
    {69, 8, "DOWNLOAD MICROCODE DMA is not supported", nullptr, kRuleN},
    {69, 10, "WRITE BUFFER DMA is not supported", nullptr, kRuleN},
    {69, 11, "READ BUFFER DMA is not supported", nullptr, kRuleN},
    {69, 13, "Long Physical Sector Alignment Error Reporting Control is not supported", nullptr, kRuleN},
    {69, 14, "Deterministic data in trimmed LBA range(s) is not supported", nullptr, kRuleN},
    {76, 0, "Shall be cleared to zero", "Reserved", kGiven},
    {76, 1, "Not support SATA Gen1 Signaling Speed (1.5 Gbps)", nullptr, kRuleV},
    {76, 2, "Not support SATA Gen2 Signaling Speed (3.0 Gbps)", nullptr, kRuleV},
    {76, 3, "Not support SATA Gen3 Signaling Speed (6.0 Gbps)", nullptr, kRuleV},
    {76, 8, "Not support the NCQ feature set", nullptr, kRuleV},
    {76, 9, "Not support receipt of host-initiated interface power management requests", nullptr, kRuleV},
    {76, 10, "Not support the SATA Phy Event Counters", nullptr, kRuleV},
    {76, 11, "Not support Unload while NCQ commands outstanding", nullptr, kRuleV},
    {76, 12, "Not support NCQ priority information", nullptr, kRuleV},
    {76, 13, "Not support Host Automatic Partial to Slumber transitions", nullptr, kRuleV},
    {76, 14, "Not support Device Automatic Partial to Slumber transitions", nullptr, kRuleV},
    {76, 15, "Not support READ LOG DMA EXT as equivalent to READ LOG EXT", nullptr, kRuleV},
    {77, 0, "Shall be cleared to zero", nullptr, kRuleS},
    {77, 4, "Not support NCQ Streaming", nullptr, kRuleV},
    {77, 5, "not support NCQ Queue Management Command", nullptr, kRuleV},
    {77, 6, "Not support RECEIVE FPDMA QUEUED and SEND FPDMA QUEUED commands", nullptr, kRuleV},
    {78, 0, "Shall be cleared to zero", nullptr, kRuleS},
    {78, 1, "Device not support non-zero buffer offsets in DMA Setup FIS", nullptr, kRuleV},
    {78, 2, "Device not support DMA Setup auto-activate optimization",
     "Device supports DMA Setup auto-activation optimization", kGiven},
    {78, 3, "Device not support initiating interface power management", nullptr, kRuleV},
    {78, 4, "Device not support in-order data delivery", nullptr, kRuleV},
    {78, 5, "Device not support Hardware Feature Control", nullptr, kRuleV},
    {78, 6, "Device not support software settings preservation", nullptr, kRuleV},
    {78, 7, "Device not support NCQ Autosense", nullptr, kRuleV},
    {79, 0, "Shall be cleared to zero", nullptr, kRuleS},
    {79, 1, "Non-zero buffer offsets in DMA Setup FIS disabled", nullptr, kRuleE},
    {79, 2, "DMA Setup auto-activate optimization disabled", nullptr, kRuleE},
    {79, 3, "Device initiating interface power management disabled", nullptr, kRuleE},
    {79, 4, "In-order data delivery is disabled", nullptr, kRuleE},
    {79, 5, "Hardware Feature Control is disabled", nullptr, kRuleE},
    {79, 6, "Software Settings Preservation is disabled", nullptr, kRuleE},
    {79, 7, "Automatic Partial to Slumber transitions is disabled", nullptr, kRuleE},
    {80, 2, "not support ATA-2", nullptr, kRuleV},
    {80, 3, "not support ATA-3", nullptr, kRuleV},
    {80, 4, "not support ATA/ATAPI-4", nullptr, kRuleV},
    {80, 5, "not support ATA/ATAPI-5", nullptr, kRuleV},
    {80, 6, "not support ATA/ATAPI-6", nullptr, kRuleV},
    {80, 7, "not support ATA/ATAPI-7", nullptr, kRuleV},
    {80, 8, "not support ATA8-ACS", nullptr, kRuleV},
    {80, 9, "not support ACS-2", nullptr, kRuleV},
    {80, 10, "not support ACS-3", nullptr, kRuleV},
    {82, 0, "The SMART feature set is not supported", nullptr, kRuleN},
    {82, 1, "The Security feature set is not supported", nullptr, kRuleN},
    {82, 2, "Removable Media feature set is not supported", nullptr, kRuleN},
    {82, 3, "Power Management feature set is not supported", nullptr, kRuleN},
    {82, 4, "PACKET feature set is not supported", nullptr, kRuleN},
    {82, 5, "The volatile write cache is not supported", nullptr, kRuleN},
    {82, 6, "Read look-ahead is not supported", nullptr, kRuleN},
    {82, 7, "Release interrupt is not supported", nullptr, kRuleN},
    {82, 8, "SERVICE interrupt is not supported", nullptr, kRuleN},
    {82, 9, "DEVICE RESET command is not supported", nullptr, kRuleN},
    {82, 10, "Host Protected Area feature set is not supported", nullptr, kRuleN},
    {82, 12, "The WRITE BUFFER command is not supported", nullptr, kRuleN},
    {82, 13, "The READ BUFFER command is not supported", nullptr, kRuleN},
    {82, 14, "The NOP command is not supported", nullptr, kRuleN},
    {83, 0, "DOWNLOAD MICROCODE command is not supported", nullptr, kRuleN},
    {83, 1, "READ/WRITE DMA QUEUED is not supported", nullptr, kRuleN},
    {83, 2, "CFA feature set is not supported", nullptr, kRuleN},
    {83, 3, "Advanced Power Management feature set is not supported", nullptr, kRuleN},
    {83, 4, "Removable Media Status Notification feature set is not supported", nullptr, kRuleN},
    {83, 5, "Power-up In Standby feature set is not supported", nullptr, kRuleN},
    {83, 6, "SET FEATURES subcommand is not required to spinup after power-up", nullptr, kRuleN},
    {83, 7, "Reserved for the Address Offset Reserved Area Boot Method", nullptr, kRuleS},
    {83, 8, "SET MAX security extension is not supported", nullptr, kRuleN},
    {83, 9, "The AAM feature set is not supported", nullptr, kRuleN},
    {83, 10, "The 48-bit Address feature set is not supported", nullptr, kRuleN},
    {83, 11, "The DCO feature set is not supported", nullptr, kRuleN},
    {83, 12, "Mandatory FLUSH CACHE command is not supported (shall be set to 1)",
     "Mandatory FLUSH CACHE command is supported", kGiven},
    {83, 13, "FLUSH CACHE EXT command is not supported", nullptr, kRuleN},
    {83, 14, "Shall be set to one", nullptr, kRuleS},
    {83, 15, "Shall be cleared to zero", nullptr, kRuleS},
    {84, 0, "SMART error logging is not supported", nullptr, kRuleN},
    {84, 1, "The SMART self-test is not supported", nullptr, kRuleN},
    {84, 2, "Media serial number is not supported", nullptr, kRuleN},
    {84, 3, "The Media Card Pass Through Command feature set is not supported", nullptr, kRuleN},
    {84, 4, "The Streaming feature set is not supported", nullptr, kRuleN},
    {84, 5, "The GPL feature set is not supported", nullptr, kRuleN},
    {84, 6, "The WRITE DMA FUA EXT and WRITE MULTIPLE FUA EXT commands are not supported", nullptr, kRuleN},
    {84, 7, "The WRITE DMA QUEUED FUA EXT command is not supported", nullptr, kRuleN},
    {84, 8, "The 64-bit World wide name is not supported", nullptr, kRuleN},
    {84, 13, "The IDLE IMMEDIATE command with UNLOAD feature is not supported", nullptr, kRuleN},
    {84, 14, "Reserved", "Shall be set to one", kGiven},
    {84, 15, "Shall be cleared to zero", "Reserved", kGiven},
    {85, 0, "SMART feature set is disabled", nullptr, kRuleE},
    {85, 1, "Security feature set is disabled", nullptr, kRuleE},
    {85, 2, "Removable Media feature set is disabled (Obsolete)", nullptr, kRuleE},
    {85, 3, "Mandatory Power Management feature set is not supported (Shall be set to one)",
     "Mandatory Power Management feature set is supported", kGiven},
    {85, 4, "PACKET feature set is not supported", "PACKET feature set is supported (Shall be set to zero)", kGiven},
    {85, 5, "The volatile write cache is disabled", nullptr, kRuleE},
    {85, 6, "Read look-ahead is disabled", nullptr, kRuleE},
    {85, 7, "The release interrupt is disabled", nullptr, kRuleE},
    {85, 8, "The SERVICE interrupt is disabled", nullptr, kRuleE},
    {85, 9, "DEVICE RESET command is not supported", "DEVICE RESET command is supported (Shall be cleared to zero)",
     kGiven},
    {85, 10, "Host Protected Area feature set is not supported", nullptr, kRuleN},
    {85, 12, "The WRITE BUFFER command is not supported", nullptr, kRuleN},
    {85, 13, "The READ BUFFER command is not supported", nullptr, kRuleN},
    {85, 14, "The NOP command is not supported", nullptr, kRuleN},
    {86, 0, "The DOWNLOAD MICROCODE command is not supported", nullptr, kRuleN},
    {86, 1, "The TCQ feature set is not supported", nullptr, kRuleN},
    {86, 2, "The CFA feature set is not supported", nullptr, kRuleN},
    {86, 3, "The Advanced Power Management feature set is disabled", nullptr, kRuleE},
    {86, 4, "Removable Media Status Notification feature set is disabled", nullptr, kRuleE},
    {86, 5, "The Power-up In Standby feature set is disabled", nullptr, kRuleE},
    {86, 6, "SET FEATURES subcommand is not required to spin-up after power-up", nullptr, kRuleN},
    {86, 7, "Reserved for Address Offset Reserved Area Boot Method", nullptr, kRuleS},
    {86, 8, "SET MAX security extension is disabled", "SET MAX security extension is enabled by SET MAX SET PASSWORD",
     kGiven},
    {86, 9, "The AAM feature set is disabled", nullptr, kRuleE},
    {86, 10, "The 48-bit Address features set is not supported", nullptr, kRuleN},
    {86, 11, "The DCO feature set is not supported", nullptr, kRuleN},
    {86, 12, "FLUSH CACHE command is not supported", nullptr, kRuleN},
    {86, 13, "FLUSH CACHE EXT command is not supported", nullptr, kRuleN},
    {86, 15, "Words 119-120 are not valid", nullptr, kRuleN},
    {87, 0, "SMART error logging is not supported", nullptr, kRuleN},
    {87, 1, "SMART self-test is not supported", nullptr, kRuleN},
    {87, 2, "Media serial number is not valid", nullptr, kRuleN},
    {87, 3, "The Media Card Pass Through Command feature set is not supported", nullptr, kRuleN},
    {87, 5, "The GPL feature set is not supported", nullptr, kRuleN},
    {87, 6, "The WRITE DMA FUA EXT and WRITE MULTIPLE FUA EXT commands are not supported", nullptr, kRuleN},
    {87, 7, "The WRITE DMA QUEUED FUA EXT command is not supported", nullptr, kRuleN},
    {87, 8, "The 64-bit World wide name is not supported", nullptr, kRuleN},
    {87, 11, "Reserved for TLC", nullptr, kRuleS},
    {87, 12, "Reserved for TLC", nullptr, kRuleS},
    {87, 13, "The IDLE IMMEDIATE command with UNLOAD FEATURE is not supported", nullptr, kRuleN},
    {87, 14, "Shall be set to one", nullptr, kRuleS},
    {87, 15, "Shall be cleared to zero", nullptr, kRuleS},
    {88, 0, "Ultra DMA mode 0 is not supported", nullptr, kRuleN},
    {88, 1, "Ultra DMA mode 1 and below are not supported", nullptr, kRuleN},
    {88, 2, "Ultra DMA mode 2 and below are not supported", nullptr, kRuleN},
    {88, 3, "Ultra DMA mode 3 and below are not supported", nullptr, kRuleN},
    {88, 4, "Ultra DMA mode 4 and below are not supported", nullptr, kRuleN},
    {88, 5, "Ultra DMA mode 5 and below are not supported", nullptr, kRuleN},
    {88, 6, "Ultra DMA mode 6 and below are not supported", nullptr, kRuleN},
    {88, 8, "Ultra DMA mode 0 is not selected", nullptr, kRuleN},
    {88, 9, "Ultra DMA mode 1 is not selected", nullptr, kRuleN},
    {88, 10, "Ultra DMA mode 2 is not selected", nullptr, kRuleN},
    {88, 11, "Ultra DMA mode 3 is not selected", nullptr, kRuleN},
    {88, 12, "Ultra DMA mode 4 is not selected", nullptr, kRuleN},
    {88, 13, "Ultra DMA mode 5 is not selected", nullptr, kRuleN},
    {88, 14, "Ultra DMA mode 6 is not selected", nullptr, kRuleN},
    {93, 0, "Reserved", "Shall be set to one for PATA devices", kGiven},
    {93, 3, "Device 0 failed diagnostics", "Device 0 passed diagnostics", kGiven},
    {93, 4, "Device 0 did not detect the assertion of PDIAG-", "Device 0 detected the assertion of PDIAG-", kGiven},
    {93, 5, "Device 0 did not detect the assertion of DASP-", "Device 0 detected the assertion of DASP-", kGiven},
    {93, 6, "Device 0 does not respond when Device 1 is selected", "Device 0 responds when Device 1 is selected",
     kGiven},
    {93, 8, "Reserved", "Shall be set to one", kGiven},
    {93, 11, "Device 1 did not assert PDIAG-", "Device 1 asserted PDIAG-", kGiven},
    {93, 13, "Device detected CBLID- below ViL", "Device detected CBLID- above ViH", kGiven},
    {93, 14, "Shall be set to one", nullptr, kRuleS},
    {93, 15, "Shall be cleared to zero", nullptr, kRuleS},
    {106, 12, "Reserved", "Device Logical Sector longer than 256 Words", kGiven},
    {106, 13, "Reserved", "Device has multiple logical sectors per physical sector", kGiven},
    {106, 14, "Shall be set to one", nullptr, kRuleS},
    {106, 15, "Shall be cleared to zero", nullptr, kRuleS},
    {119, 0, "Reserved for DDT", nullptr, kRuleS},
    {119, 1, "The Write-Read-Verify feature set is not supported", nullptr, kRuleN},
    {119, 2, "The WRITE UNCORRECTABLE EXT command is not supported", nullptr, kRuleN},
    {119, 3, "The READ LOG DMA EXT and WRITE LOG DMA EXT commands are not supported", nullptr, kRuleN},
    {119, 4, "The DOWNLOAD MICROCODE command with mode 3 is not supported", nullptr, kRuleN},
    {119, 5, "The Free-fall Control feature set is not supported", nullptr, kRuleN},
    {119, 6, "Sense Data Reporting feature set is not supported", nullptr, kRuleN},
    {119, 7, "EPC feature set is not supported", nullptr, kRuleN},
    {119, 8, "Accessible Max Address Configuration feature set is not supported", nullptr, kRuleN},
    {119, 9, "DSN feature set is not supported", nullptr, kRuleN},
    {119, 14, "Shall be set to one", nullptr, kRuleS},
    {119, 15, "Shall be cleared to zero", nullptr, kRuleS},
    {120, 0, "Reserved for DDT", nullptr, kRuleS},
    {120, 1, "The Write-Read-Verify feature set is disabled", nullptr, kRuleE},
    {120, 2, "The WRITE UNCORRECTABLE EXT command is not supported", nullptr, kRuleN},
    {120, 3, "The READ LOG DMA EXT and WRITE LOG DMA EXT commands are not supported", nullptr, kRuleN},
    {120, 4, "The DOWNLOAD MICROCODE command with mode 3 is not supported", nullptr, kRuleN},
    {120, 5, "The Free-fall Control feature set is disabled", nullptr, kRuleE},
    {120, 6, "Sense Data Reporting feature set is disabled", nullptr, kRuleE},
    {120, 7, "EPC feature set is disabled", nullptr, kRuleE},
    {120, 9, "DSN feature set is disabled", nullptr, kRuleE},
    {120, 14, "Shall be set to one", nullptr, kRuleS},
    {120, 15, "Shall be cleared to zero", nullptr, kRuleS},
    {128, 0, "Security is not supported", nullptr, kRuleN},
    {128, 1, "Security is disabled", nullptr, kRuleE},
    {128, 2, "Security is not locked", nullptr, kRuleN},
    {128, 3, "Security is not frozen", nullptr, kRuleN},
    {128, 4, "Security count is not expired", nullptr, kRuleN},
    {128, 5, "Enhanced security erase is not supported", nullptr, kRuleN},
    {128, 8, "Mater Password High Capability", "Mater Password Maximum Capability", kGiven},
    {160, 12, "CFA power mode 1 enabled", "CFA power mode 1 disabled", kGiven},
    {160, 13, "CFA power mode 1 is not required for one or more commands implemented by the device", nullptr, kRuleN},
    {160, 15, "Word 160 is not supported", nullptr, kRuleN},
    {169, 0, "The TRIM bit in the DATA SET MANAGEMENT command is not supported", nullptr, kRuleN},
    {206, 0, "The SCT Command Transport is not supported", nullptr, kRuleN},
    {206, 1, "The SCT Read/Write Long command is not supported", nullptr, kRuleN},
    {206, 2, "The SCT Write Same command is not supported", nullptr, kRuleN},
    {206, 3, "The SCT Error Recovery Control command is not supported", nullptr, kRuleN},
    {206, 4, "The SCT Feature Control command is not supported", nullptr, kRuleN},
    {206, 5, "The SCT Data Tables command is not supported", nullptr, kRuleN},
    {209, 14, "Shall be set to one", nullptr, kRuleS},
    {209, 15, "Shall be cleared to zero", nullptr, kRuleS},
    {214, 0, "NV Cache Power Mode feature set not supported", nullptr, kRuleN},
    {214, 1, "NV Cache Power Mode feature set disabled", nullptr, kRuleE},
    {214, 4, "NV Cache feature set disabled", nullptr, kRuleE},
    {222, 0, "Reserved", "ATA8-AST", kGiven},
    {222, 1, "Reserved", "SATA 1.0a", kGiven},
    {222, 2, "Reserved", "SATA II: Extensions", kGiven},
    {222, 3, "Reserved", "SATA Rev 2.5", kGiven},
    {222, 4, "Reserved", "SATA Rev 2.6", kGiven},
};

// Returns a copy of text with only the first occurrence of from replaced by to, or unchanged when
// from is absent. Taking text by value lets callers pass the row's literal without it being
// touched.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Turns a "not support " phrase into "supports " and raises the first letter. Example: "not
// support ACS-2" becomes "supports ACS-2" and then "Supports ACS-2". A text with neither phrase
// only has its first letter raised.
std::string SupportsForm(std::string text) {
    std::size_t at = text.find("not support ");
    const std::size_t upper = text.find("Not support ");
    // When only one spelling is present, the other find yields npos, the largest size_t, so this
    // comparison keeps the one that was found. When both are present, the earlier one wins.
    if (upper < at) at = upper;
    // 12 is the length of either search phrase, so the whole phrase, including its trailing blank,
    // is replaced.
    if (at != std::string::npos) text.replace(at, 12, "supports ");
    // The cast to unsigned char keeps std::toupper within its defined input range for any char
    // value. The empty check avoids indexing an empty string.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Makes the 1 text of a row. Derivation rules rewrite a copy of the 0 text, while kGiven and
// kWhole leave the switch and return the row's own one text.
std::string TextForOne(const BitRow& row) {
    switch (row.derivation) {
        case kRuleN:
            return ReplaceFirst(row.zero, "not ", "");
        case kRuleE:
            return ReplaceFirst(row.zero, "disabled", "enabled");
        case kRuleS:
            // The bit's text does not change with its value.
            return row.zero;
        case kRuleV:
            return SupportsForm(row.zero);
        case kGiven:
        case kWhole:
            break;
    }
    // Reached only by kGiven and kWhole.
    return row.one;
}

// One-digit bit numbers take one more blank before the "0" so that it stands
// in the column of the "1" on the entry's second line.
std::string ZeroPrefix(unsigned bit) { return bit <= 9 ? " 0 = " : "0 = "; }

using BitTable = std::array<std::string, 32>;

// Returns a table whose 16 bits all read "Reserved" for both values, so bits without a row still
// print a full pair. Entry 2·bit gets the width-matched 0 prefix, and entry 2·bit + 1 always gets
// " 1 = ". Example: bit 3 gives " 0 = Reserved" and bit 12 gives "0 = Reserved".
BitTable FillTable() {
    BitTable table;
    // 16 bits times two values fill all 32 entries of the array.
    for (unsigned bit = 0; bit < 16; ++bit) {
        table[2 * bit] = ZeroPrefix(bit) + "Reserved";
        table[2 * bit + 1] = " 1 = Reserved";
    }
    return table;
}

// Builds the word-to-table map in one pass over kRows. The first row of a word inserts a prefilled
// table, and every row then overwrites the two entries of its bit. Words with no row get no map
// entry, which AtaIdentifyBitTable reports as null.
std::map<unsigned, BitTable> BuildTables() {
    std::map<unsigned, BitTable> tables;
    for (const BitRow& row : kRows) {
        auto found = tables.find(row.word);
        // emplace returns an iterator to the new element, so found points at the word's table in
        // both cases.
        if (found == tables.end()) found = tables.emplace(row.word, FillTable()).first;
        BitTable& table = found->second;
        // kWhole texts already carry their prefixes and go in verbatim.
        if (row.derivation == kWhole) {
            table[2 * row.bit] = row.zero;
            table[2 * row.bit + 1] = row.one;
        } else {
            // Example: row {49, 8, "DMA not supported", kRuleN} gives entry 16 " 0 = DMA not
            // supported" and entry 17 " 1 = DMA supported".
            table[2 * row.bit] = ZeroPrefix(row.bit) + row.zero;
            table[2 * row.bit + 1] = " 1 = " + TextForOne(row);
        }
    }
    // The map is sorted by word, and each table holds 32 texts whatever the number of rows for
    // that word.
    return tables;
}

}  // namespace

// The static map is built on the first call, and the language guarantees a single initialisation
// even when first calls overlap; it is never changed afterwards.
const std::string* AtaIdentifyBitTable(unsigned word) {
    static const std::map<unsigned, BitTable> tables = BuildTables();
    const auto found = tables.find(word);
    // data() points at entry 0 of the word's std::array inside the static map, so callers index it
    // with 2·bit or 2·bit + 1.
    return found == tables.end() ? nullptr : found->second.data();
}
