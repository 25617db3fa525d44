/*
 * Renders one device's Identify Controller data as three brace-delimited text blocks: the listed
 * keys, the power state descriptor table and a hex dump of the vendor-specific area.
 * ParseNvmeIdenity finds the controller bytes with ControllerOf and then walks kKeys in order.
 * KeyText prints each entry in one of three ways: as a scalar hex value, as a string taken from
 * the identity, or as an object. An object's bits are spelled out by ObjectBody and BitRun, using
 * description tables that TableOf builds once from kBitTexts. Fields are read by raw byte offset
 * rather than by member, so the static asserts tie those offsets to the nvme_id_ctrl layout.
 */
#include "core/NvmeIdentifyDecoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/IdentifyText.h"
#include "utility/misc/HexFormatter.h"

namespace {

constexpr std::size_t kControllerSize = 4096;
constexpr std::size_t kPowerStateOffset = 2048;
constexpr std::size_t kPowerStateSize = 32;
constexpr unsigned kPowerStateCount = 32;
constexpr std::size_t kVendorOffset = 3072;
constexpr std::size_t kVendorSize = 1024;
// The subsystem qualified name occupies bytes 768 to 1023 and is printed as raw hex.
constexpr std::size_t kSubnqnOffset = 768;
constexpr std::size_t kSubnqnSize = 256;

// These asserts stop the build if the structure layout stops matching the offsets in kKeys and in
// the power table. The sgls offset is checked because the SGL Support entry uses the literal 536.
static_assert(sizeof(nvme_id_ctrl) == kControllerSize, "Identify Controller size");
static_assert(sizeof(nvme_id_power_state) == kPowerStateSize, "power state descriptor size");
static_assert(offsetof(nvme_id_ctrl, psd) == kPowerStateOffset, "psd offset");
static_assert(offsetof(nvme_id_ctrl, vs) == kVendorOffset, "vs offset");
static_assert(offsetof(nvme_id_ctrl, subnqn) == kSubnqnOffset, "subnqn offset");
static_assert(offsetof(nvme_id_ctrl, sgls) == 536, "sgls offset");

// Fields decoded bit by bit.
enum Field : std::uint8_t {
    // Order matters only through kFieldCount. It sizes the table array in TableOf and also marks
    // kKeys entries that decode no bits.
    kCmic,
    kOaes,
    kCtratt,
    kOacs,
    kFrmw,
    kLpa,
    kAvscc,
    kApsta,
    kRpmbs,
    kDsto,
    kHctma,
    kSanicap,
    kSqes,
    kCqes,
    kOncs,
    kFuses,
    kFna,
    kVwc,
    kNvscc,
    kSgls,
    kFieldCount
};

// One row of kBitTexts: the descriptions printed for a zero and for a one at one bit of one field.
struct BitText {
    Field field;
    std::uint8_t bit;
    const char* zero;
    const char* one;
};

// Rows may come in any order, because TableOf places each one by field and bit. kRpmbs, kSqes and
// kCqes are laid out entirely by ObjectBody and have no rows. The bits that kFrmw and kSgls show
// as numbers (the slot number, and SGL bits 1:0) have no rows either.
const BitText kBitTexts[] = {
    {kCmic, 0, "0 = the NVM subsystem contains only a single NVM subsystem port",
     "1 = the NVM subsystem may contain more than one subsystem ports"},
    {kCmic, 1, "0 = the NVM subsystem contains only a single controller",
     "1 = the NVM subsystem may contain two or more controllers (see section 1.4.1)"},
    {kCmic, 2, "0 = the controller is associated with a PCI Function or a Fabrics connection",
     "1 = the controller is associated with an SR-IOV Virtual Function"},
    {kOaes, 8,
     "0 = does not support sending Namespace Attribute Notices event nor the associated Changed Namespace List log "
     "page",
     "1 = supports sending Namespace Attribute Notices event and the associated Changed Namespace List log page"},
    {kOaes, 9, "0 = does not support sending Firmware Activation Notices event",
     "1 = supports sending Firmware Activation Notices"},
    {kCtratt, 0, "0 = does not support a 128-bit Host Identifier", "1 = supports a 128-bit Host Identifier"},
    {kCtratt, 1, "0 = does not support Non-Operational Power State Permissive Mode",
     "1 = supports Non-Operational Power State Permissive Mode"},
    {kOacs, 0, "0 = does not support the Security Send and Security Receive commands",
     "1 = supports the Security Send and Security Receive commands"},
    {kOacs, 1, "0 = does not support the Format NVM command", "1 = supports the Format NVM command"},
    {kOacs, 2, "0 = does not support the Firmware Commit and Firmware Image Download commands",
     "1 = supports the Firmware Commit and Firmware Image Download commands"},
    {kOacs, 3, "0 = does not support the Namespace Management capability",
     "1 = supports the Namespace Management capability"},
    {kOacs, 4, "0 = does not support the Device Self-test command", "1 = supports the Device Self-test command"},
    {kOacs, 5, "0 = does not support Directives", "1 = supports Directive Send & Directive Receive commands"},
    {kOacs, 6, "0 = does not support the NVMe-MI Send and NVMe-MI Receive commands",
     "1 = supports the NVMe-MI Send and NVMe-MI Receive commands"},
    {kOacs, 7, "0 = does not support the Virtualization Management command",
     "1 = supports the Virtualization Management command"},
    {kOacs, 8, "0 = does not support the Doorbell Buffer Config command",
     "1 = supports the Doorbell Buffer Config command"},
    {kFrmw, 0, "0 = the 1st firmware slot (slot 1) is read/write", "1 = the 1st firmware slot (slot 1) is read only"},
    {kFrmw, 4, "0 = requires a reset for firmware to be activated", "1 = supports firmware activation without a reset"},
    {kLpa, 0, "0 = does not support the SMART / Health information log page on a per namespace basis",
     "1 = supports the SMART / Health information log page on a per namespace basis"},
    {kLpa, 1, "0 = does not support the Commands Supported & Effects log page",
     "1 = supports the Commands Supported Effects log page"},
    {kLpa, 2, "0 = does not support extended data for Get Log Page",
     "1 = supports extended data for Get Log Page (including extended Number of Dwords and Log Page Offset fields)"},
    {kLpa, 3,
     "0 = does not support the Telemetry Host-Initiated and Telemetry Controller-Initiated log pages and Telemetry Log "
     "Notices events",
     "1 = supports the Telemetry Host-Initiated and Telemetry Controller-Initiated log pages and sending Telemetry Log "
     "Notices"},
    {kAvscc, 0, "0 = the format of all Admin Vendor Specific Commands are vendor specific",
     "1 = all Admin Vendor Specific Commands use the format defined in NVM Express specification"},
    {kApsta, 0, "0 = does not support autonomous power state transitions",
     "1 = supports autonomous power state transitions"},
    {kDsto, 0, "0 = the NVM subsystem supports one device self-test operation per controller at a time",
     "1 = the NVM subsystem supports only one device self-test operation in progress at a time"},
    {kHctma, 0, "0 = does not support host controlled thermal management",
     "1 = supports host controlled thermal management. Supports Set Features & Get Features commands with the Feature "
     "Identifier field set to 10h"},
    {kSanicap, 0, "0 = does not support the Crypto Erase sanitize operation",
     "1 = supports the Crypto Erase sanitize operation"},
    {kSanicap, 1, "0 = does not support the Block Erase sanitize operation",
     "1 = supports the Block Erase sanitize operation"},
    {kSanicap, 2, "0 = does not support the Overwrite sanitize operation",
     "1 = supports the Overwrite sanitize operation"},
    {kOncs, 0, "0 = does not support the Compare command", "1 = supports the Compare command"},
    {kOncs, 1, "0 = does not support the Write Uncorrectable command", "1 = supports the Write Uncorrectable command"},
    {kOncs, 2, "0 = does not support the Dataset Management command", "1 = supports the Dataset Management command"},
    {kOncs, 3, "0 = does not support the Write Zeroes command", "1 = supports the Write Zeroes command"},
    {kOncs, 4,
     "0 = does not support the Save field set to a non-zero value in the Set Features and the Get Features commands",
     "1 = supports the Save field set to a non-zero value in the Set Features and the Get Features commands"},
    {kOncs, 5, "0 = does not support reservations", "1 = supports reservations"},
    {kOncs, 6, "0 = does not support the Timestamp feature (refer to section 5.21.1.14)",
     "1 = supports the Timestamp feature"},
    {kFuses, 0, "0 =  does not support the Compare and Write fused operation",
     "1 =  supports the Compare and Write fused operation"},
    {kFna, 0, "0 = supports format on a per namespace basis",
     "1 = all namespaces shall be configured with the same attributes and a format (excluding secure erase) of any "
     "namespace results in a format of all namespaces in an NVM subsystem"},
    {kFna, 1,
     "0 = any secure erase performed as part of a format results in a secure erase of a particular namespace specified",
     "1 = any secure erase performed as part of a format operation results in a secure erase of all namespaces in the "
     "NVM subsystem"},
    {kFna, 2, "0 = cryptographic erase is not supported",
     "1 = cryptographic erase is supported as part of the secure erase functionality"},
    {kVwc, 0, "0 = a volatile write cache is not present", "1 = a volatile write cache is present"},
    {kNvscc, 0, "0 = the format of all NVM Vendor Specific Commands are vendor specific",
     "1 = all NVM Vendor Specific Commands use the format defined in NVM Express specification"},
    {kSgls, 2, " 0 = does not support the Keyed SGL Data Block descriptor",
     " 1 = supports the Keyed SGL Data Block descriptor"},
    {kSgls, 16, "0 = the SGL Bit Bucket descriptor is not supported",
     " 1 = the SGL Bit Bucket descriptor is supported"},
    {kSgls, 17, "0 = use of a byte aligned contiguous physical buffer of metadata is not supported",
     " 1 = use of a byte aligned contiguous physical buffer of metadata is supported"},
    {kSgls, 18, "0 = the SGL length shall be equal to the amount of data to be transferred",
     " 1 = supports commands that contain a data or metadata SGL of a length larger than the amount of data to be "
     "transferred"},
    {kSgls, 19,
     "0 = use of Metadata Pointer (MPTR) that contains an address of an SGL segment containing exactly one SGL "
     "Descriptor that is Qword aligned is not supported",
     " 1 = use of Metadata Pointer (MPTR) that contains an address of an SGL segment containing exactly one SGL "
     "Descriptor that is Qword aligned is supported"},
    {kSgls, 20, "0 = the Address field specifying an offset is not supported",
     " 1 = supports the Address field in SGL Data Block, SGL Segment, and SGL Last Segment descriptor types specifying "
     "an offset"},
};

using DescriptionTable = std::vector<std::string>;

// Tables addressed by absolute bit number; bits never decoded stay empty.
const DescriptionTable& TableOf(Field field) {
    // The tables are built on the first call and kept. C++11 runs this local static initialization
    // only once, even with concurrent callers.
    static const std::array<DescriptionTable, kFieldCount> tables = [] {
        std::array<DescriptionTable, kFieldCount> built;
        // 64 entries give two per bit for bits 0 to 31, which covers a four-byte field.
        for (DescriptionTable& table : built) table.resize(64);
        for (const BitText& row : kBitTexts) {
            // The zero text goes at 2 * bit and the one text directly after it; for example, SGL
            // bit 20 fills entries 40 and 41.
            built[row.field][2u * row.bit] = row.zero;
            built[row.field][2u * row.bit + 1] = row.one;
        }
        return built;
    }();
    // field must be below kFieldCount. The kFieldCount marker never reaches this point, because
    // only kObject entries, which all name a real field, go through BitRun.
    return tables[field];
}

enum KeyKind : std::uint8_t { kHex, kSerial, kModel, kFirmware, kObject, kQualifiedName };

// One key of the main object. For an object, first and count give its one
// closing bit run; the objects with sub-items are laid out by their field.
struct KeyEntry {
    const char* key;
    KeyKind kind;
    // Byte offset and size within the controller data. The serial, model and firmware kinds do not
    // use them; they print text from the identity instead.
    std::uint16_t offset;
    std::uint16_t length;
    Field field;
    // For objects handled by the default branch of ObjectBody, these are the first bit and the
    // number of bits to describe; they are zero for all other entries.
    std::uint8_t first;
    std::uint8_t count;
};

// Entries are printed in this order. Every kObject entry is at most four bytes long, because
// FieldValue packs the value into 32 bits; kHex entries may be longer, up to 16 bytes here. The
// kFrmw, kRpmbs, kSqes, kCqes and kSgls entries have a count of 0 and rely on the special cases in
// ObjectBody.
const KeyEntry kKeys[] = {
    {"PCI Vendor ID", kHex, 0, 2, kFieldCount, 0, 0},
    {"PCI Subsystem Vendor ID", kHex, 2, 2, kFieldCount, 0, 0},
    {"Serial Number", kSerial, 0, 0, kFieldCount, 0, 0},
    {"Model Number", kModel, 0, 0, kFieldCount, 0, 0},
    {"Firmware Revision", kFirmware, 0, 0, kFieldCount, 0, 0},
    {"Recommended Arbitration Burst", kHex, 72, 1, kFieldCount, 0, 0},
    {"IEEE OUI Identifier", kHex, 73, 3, kFieldCount, 0, 0},
    {"Controller Multi-Path I/O and Namespace Sharing Capabilities", kObject, 76, 1, kCmic, 0, 3},
    {"Maximum Data Transfer Size", kHex, 77, 1, kFieldCount, 0, 0},
    {"Controller ID", kHex, 78, 2, kFieldCount, 0, 0},
    {"Version", kHex, 80, 4, kFieldCount, 0, 0},
    {"RTD3 Resume Latency", kHex, 84, 4, kFieldCount, 0, 0},
    {"RTD3 Entry Latency", kHex, 88, 4, kFieldCount, 0, 0},
    {"Optional Asynchronous Events Supported", kObject, 92, 4, kOaes, 8, 2},
    {"Controller Attributes", kObject, 96, 4, kCtratt, 0, 2},
    {"FRU Globally Unique Identifier", kHex, 112, 16, kFieldCount, 0, 0},
    {"NVMe Management Interface Specification", kHex, 240, 16, kFieldCount, 0, 0},
    {"Optional Admin Command Support", kObject, 256, 2, kOacs, 0, 9},
    {"Abort Command Limit", kHex, 258, 1, kFieldCount, 0, 0},
    {"Asynchronous Event Request Limit", kHex, 259, 1, kFieldCount, 0, 0},
    {"Firmware Updates", kObject, 260, 1, kFrmw, 0, 0},
    {"Log Page Attributes", kObject, 261, 1, kLpa, 0, 4},
    {"Error Log Page Entries", kHex, 262, 1, kFieldCount, 0, 0},
    {"Number of Power States Support", kHex, 263, 1, kFieldCount, 0, 0},
    {"Admin Vendor Specific Command Configuration", kObject, 264, 1, kAvscc, 0, 1},
    {"Autonomous Power State Transition Attributes", kObject, 265, 1, kApsta, 0, 1},
    {"Warning Composite Temperature Threshold", kHex, 266, 2, kFieldCount, 0, 0},
    {"Critical Composite Temperature Threshold", kHex, 268, 2, kFieldCount, 0, 0},
    {"Maximum Time for Firmware Activation", kHex, 270, 2, kFieldCount, 0, 0},
    {"Host Memory Buffer Preferred Size", kHex, 272, 4, kFieldCount, 0, 0},
    {"Host Memory Buffer Minimum Size", kHex, 276, 4, kFieldCount, 0, 0},
    {"Total NVM Capacity", kHex, 280, 16, kFieldCount, 0, 0},
    {"Unallocated NVM Capacity", kHex, 296, 16, kFieldCount, 0, 0},
    {"Replay Protected Memory Block Support", kObject, 312, 4, kRpmbs, 0, 0},
    {"Extended Device Self-test Time", kHex, 316, 2, kFieldCount, 0, 0},
    {"Device Self-test Options", kObject, 318, 1, kDsto, 0, 1},
    {"Firmware Update Granularity", kHex, 319, 1, kFieldCount, 0, 0},
    {"Keep Alive Support", kHex, 320, 2, kFieldCount, 0, 0},
    {"Host Controlled Thermal Management Attributes", kObject, 322, 2, kHctma, 0, 1},
    {"Minimum Thermal Management Temperature", kHex, 324, 2, kFieldCount, 0, 0},
    {"Maximum Thermal Management Temperature", kHex, 326, 2, kFieldCount, 0, 0},
    {"Sanitize Capabilities", kObject, 328, 4, kSanicap, 0, 3},
    {"Submission Queue Entry Size", kObject, 512, 1, kSqes, 0, 0},
    {"Completion Queue Entry Size", kObject, 513, 1, kCqes, 0, 0},
    {"Maximum Outstanding Commands", kHex, 514, 2, kFieldCount, 0, 0},
    {"Number of Namespaces", kHex, 516, 4, kFieldCount, 0, 0},
    {"Optional NVM Command Support", kObject, 520, 2, kOncs, 0, 7},
    {"Fused Operation Support", kObject, 522, 2, kFuses, 0, 1},
    {"Format NVM Attributes", kObject, 524, 1, kFna, 0, 3},
    {"Volatile Write Cache", kObject, 525, 1, kVwc, 0, 1},
    {"Atomic Write Unit Normal", kHex, 526, 2, kFieldCount, 0, 0},
    {"Atomic Write Unit Power Fail", kHex, 528, 2, kFieldCount, 0, 0},
    {"NVM Vendor Specific Command Configuration", kObject, 530, 1, kNvscc, 0, 1},
    {"Atomic Compare 0 Write Unit", kHex, 532, 2, kFieldCount, 0, 0},
    {"SGL Support", kObject, 536, 4, kSgls, 0, 0},
    {"NVM Subsystem NVMe Qualified Name", kQualifiedName, kSubnqnOffset, kSubnqnSize, kFieldCount, 0, 0},
};

// Indexed by SGL Support bits 1:0, so each of the four possible values has a text.
const char* const kSglSupportTexts[] = {
    "00b = SGLs are not supported",
    "01b = SGLs are supported. There is no alignment nor granularity requirement for Data Blocks",
    "10b = SGLs are supported. There is a Dword alignment and granularity requirement for Data Blocks",
    "11b = Reserved",
};

// Little-endian value of a field of at most four bytes.
std::uint32_t FieldValue(const unsigned char* field, unsigned length) {
    // Bytes are taken from the last one down, which makes byte 0 the least significant. For
    // example, bytes 34 12 with length 2 give 0x1234, and length 0 gives 0.
    std::uint32_t value = 0;
    for (unsigned i = length; i-- > 0;) value = value << 8 | field[i];
    return value;
}

std::string Decimal(std::uint32_t value) { return std::to_string(value); }

// Narrowing to 16 bits loses nothing, since bit numbers stay below 32. closes is passed through to
// BuildIdentifylevel2, and ObjectBody passes true only on an object's last run.
std::string BitRun(std::uint32_t value, Field field, unsigned first, unsigned count, bool closes) {
    return BuildIdentifylevel2(value, static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(count),
                               TableOf(field).data(), closes);
}

std::string ObjectBody(const KeyEntry& entry, std::uint32_t value) {
    switch (entry.field) {
        // Bits 0 and 4 are described, with the slot number from bits 3:1 between them. For
        // example, 0x15 gives bit 0 = 1, slot 2h and bit 4 = 1. Values 0 to 7 read the same in
        // decimal and in hex.
        case kFrmw:
            return BitRun(value, kFrmw, 0, 1, false) +
                   IdentifyText::ItemLine("Firmware Slot", Decimal((value >> 1) & 0x7u) + "h", true) +
                   BitRun(value, kFrmw, 4, 1, true);
        case kRpmbs:
            // No bit run closes this object, so the last item is passed false and kObjectEnd is
            // appended explicitly. Authentication Method reads bits 5:3; 0 is named, and every
            // other value is reported as Reserved.
            return IdentifyText::ItemLine("Number of RPMB Units", Decimal(value & 0x7u), true) +
                   IdentifyText::ItemLine(
                       "Authentication Method",
                       Decimal((value >> 3) & 0x7u) + ": " + (((value >> 3) & 0x7u) == 0 ? "HMAC SHA-256" : "Reserved"),
                       true) +
                   IdentifyText::ItemLine("Total Size", Decimal((value >> 16) & 0xFFu), true) +
                   IdentifyText::ItemLine("Access Size", Decimal((value >> 24) & 0xFFu), false) +
                   IdentifyText::kObjectEnd;
        case kSqes:
        case kCqes:
            // Bits 7:4 give the maximum entry size and bits 3:0 the required size; for example,
            // 0x66 gives 6 and 6.
            return IdentifyText::ItemLine("Maximum Size", Decimal((value >> 4) & 0xFu), true) +
                   IdentifyText::ItemLine("Required Size", Decimal(value & 0xFu), false) + IdentifyText::kObjectEnd;
        case kSgls:
            // Bits 1:0 pick a text from kSglSupportTexts. Bit 2 and bits 16 to 20 follow, and the
            // last run closes the object.
            return IdentifyText::ItemLine("bit 1:0", kSglSupportTexts[value & 0x3u], true) +
                   BitRun(value, kSgls, 2, 1, false) + BitRun(value, kSgls, 16, 5, true);
        default:
            // Other objects describe count bits starting at first; for example, Optional Admin
            // Command Support shows bits 0 to 8.
            return BitRun(value, entry.field, entry.first, entry.count, true);
    }
}

std::string KeyText(const KeyEntry& entry, const unsigned char* controller, const NvmeIdenStr& identity) {
    // This pointer is computed for every kind, but only the hex, object and qualified-name kinds
    // read through it.
    const unsigned char* field = controller + entry.offset;
    switch (entry.kind) {
        case kHex:
            return IdentifyText::ScalarLine(entry.key, IdentifyText::HexValue(field, entry.length));
        case kSerial:
            return IdentifyText::ScalarLine(entry.key, identity.serial);
        case kModel:
            return IdentifyText::ScalarLine(entry.key, identity.model);
        case kFirmware:
            return IdentifyText::ScalarLine(entry.key, identity.firmware);
        case kObject:
            // The head shows the raw bytes in hex, while the body decodes the same bytes as a
            // little-endian number.
            return IdentifyText::ObjectHead(entry.key, IdentifyText::HexValue(field, entry.length)) +
                   ObjectBody(entry, FieldValue(field, entry.length));
        case kQualifiedName:
            // Memory order, no "h": the name is text, not a number.
            return IdentifyText::ScalarLine(entry.key, HexFormatter::BuffToHexString(field, entry.length, false),
                                            false);
    }
    // Reached only for a kind value outside the enum.
    return std::string();
}

// The controller data of the identity's item, or null when the index is
// outside the list.
const unsigned char* ControllerOf(const device_list& list, const NvmeIdenStr& identity) {
    // The index is compared as long long, so both negative values and values at or beyond cnt
    // return null.
    const long long index = identity.index;
    if (list.lst == nullptr || index < 0 || index >= static_cast<long long>(list.cnt)) return nullptr;
    // The result points into the list's own item storage; nothing is copied.
    return reinterpret_cast<const unsigned char*>(&list.lst[index].ctrl);
}

// Power-state table columns; byte positions within one descriptor.
enum CellKind : std::uint8_t { kEntryNumber, kHexBytes, kBitDigits };

// One table column: its label, its printed width including the leading spaces, and where in a
// 32-byte descriptor its cell is read.
struct Column {
    const char* label;
    unsigned width;
    CellKind kind;
    std::uint8_t byte;  // first byte (hex) or the byte holding the bits
    std::uint8_t size;  // bytes (hex) or bit digits
    std::uint8_t high;  // highest bit shown (bit digits)
};

// Byte positions are relative to one descriptor. NOPS and MPS are bits 1 and 0 of byte 3; IPS is
// bits 7:6 of byte 18; APS is bits 7:6 and APW bits 2:0 of byte 22. RWL to RRT read bytes 15 down
// to 12, one byte each. The four-byte columns repeat the raw words that hold the narrower fields.
const Column kColumns[] = {
    {"Entry", 6, kEntryNumber, 0, 0, 0},    {"0fs 00-03", 10, kHexBytes, 0, 4, 0},  {"NOPS", 5, kBitDigits, 3, 1, 1},
    {"MPS", 4, kBitDigits, 3, 1, 0},        {"MP", 6, kHexBytes, 0, 2, 0},          {"ENLAT", 10, kHexBytes, 4, 4, 0},
    {"EXLAT", 10, kHexBytes, 8, 4, 0},      {"0fs 12-15", 10, kHexBytes, 12, 4, 0}, {"RWL", 4, kHexBytes, 15, 1, 0},
    {"RWT", 4, kHexBytes, 14, 1, 0},        {"RRL", 4, kHexBytes, 13, 1, 0},        {"RRT", 4, kHexBytes, 12, 1, 0},
    {"0fs 16-19", 10, kHexBytes, 16, 4, 0}, {"IPS", 4, kBitDigits, 18, 2, 7},       {"IDLP", 6, kHexBytes, 16, 2, 0},
    {"0fs 20-23", 10, kHexBytes, 20, 4, 0}, {"APS", 4, kBitDigits, 22, 2, 7},       {"APW", 5, kBitDigits, 22, 3, 2},
    {"ACTP", 6, kHexBytes, 20, 2, 0},
};

// Each pair is printed as one key line above the table, in this order.
const char* const kLegend[][2] = {
    {"NOPS", "Non-Operational State"},
    {"MPS", "Max Power Scale (0: in 0.01 Watts; 1: in 0.0001 Watts)"},
    {"ENLAT", "Entry Latency in microseconds"},
    {"RWL", "Relative Write Latency"},
    {"RRL", "Relative Read Latency"},
    {"IPS", "Idle Power Scale (00b: Not reported; 01b: 0.0001 W; 10b: 0.01 W; 11b: Reserved)"},
    {"APS", "Active Power Scale (00b: Not reported; 01b: 0.0001 W; 10b: 0.01 W; 11b: Reserved)"},
    {"ACTP", "Active Power"},
    {"MP", "Maximum Power"},
    {"EXLAT", "Exit Latency in microseconds"},
    {"RWT", "Relative Write Throughput"},
    {"RRT", "Relative Read Throughput"},
    {"IDLP", "Idle Power"},
    {"APW", "Active Power Workload"},
    {"Ofs", "BYTE Offset"},
};

// A cell as wide as its column or wider is kept whole, which pushes the rest of that row to the
// right.
std::string RightAligned(const std::string& cell, unsigned width) {
    return cell.size() < width ? std::string(width - cell.size(), ' ') + cell : cell;
}

// number is used only by the Entry column.
std::string CellText(const Column& column, unsigned number, const unsigned char* descriptor) {
    switch (column.kind) {
        case kEntryNumber:
            return std::to_string(number);
        case kHexBytes:
            return IdentifyText::HexValue(descriptor + column.byte, column.size);
        case kBitDigits: {
            std::string digits;
            for (unsigned i = 0; i < column.size; ++i) {
                // Digits run downward from bit high, one for each of size bits. For example, IPS
                // reads bits 7 and 6 of byte 18, so a byte of 0x40 prints 01b.
                digits += ((descriptor[column.byte] >> (column.high - i)) & 1u) ? '1' : '0';
            }
            return digits + "b";
        }
    }
    return std::string();
}

std::string PowerBlock(const unsigned char* controller) {
    // The table text opens as a quoted value under "Power State Descriptors Details" and is closed
    // by the final quote below.
    std::string text = "\n{\n\"Power State Descriptors\":{\n";
    for (const auto& legend : kLegend) text += IdentifyText::ScalarLine(legend[0], legend[1]);
    text += "    \"Power State Descriptors Details\":\"\n";
    for (const Column& column : kColumns) text += RightAligned(column.label, column.width);
    text += '\n';
    // Each underline is one character shorter than its column, so after right-alignment every
    // column is set off by one space.
    for (const Column& column : kColumns) text += RightAligned(std::string(column.width - 1, '='), column.width);
    text += '\n';
    // All 32 descriptor slots are printed, however many power states the controller reports. The
    // last one ends at byte 3072, where the vendor area begins.
    for (unsigned number = 0; number < kPowerStateCount; ++number) {
        const unsigned char* descriptor = controller + kPowerStateOffset + number * kPowerStateSize;
        for (const Column& column : kColumns) text += RightAligned(CellText(column, number, descriptor), column.width);
        text += '\n';
    }
    return text + "\"\n}\n}\n";
}

}  // namespace

std::string BuildPowerDescriptor(const device_list& list, const NvmeIdenStr& identity) {
    const unsigned char* controller = ControllerOf(list, identity);
    // An index outside the list gives an empty string instead of a table.
    return controller == nullptr ? std::string() : PowerBlock(controller);
}

std::string ParseNvmeIdenity(const device_list& list, const NvmeIdenStr& identity) {
    const unsigned char* controller = ControllerOf(list, identity);
    // A bad index gives the same empty result as in BuildPowerDescriptor.
    if (controller == nullptr) return std::string();
    std::string text = "{\n";
    // The serial, model and firmware lines come from identity; every other value comes from the
    // controller bytes.
    for (const KeyEntry& entry : kKeys) text += KeyText(entry, controller, identity);
    text += "}\n" + PowerBlock(controller) + "\n";
    text +=
        "{\n\"Vendor Specific\":\"\n" + HexFormatter::ToHexString(controller + kVendorOffset, kVendorSize) + "\"\n}\n";
    return text;
}
