/*
 * Renders a raw IDENTIFY sector as indented key/value text, then appends hex dumps of two of its
 * byte ranges. ParseIdenity walks kKeys in order: plain words print their bytes in hex through
 * IdentifyText::HexValue, the serial, firmware and model entries print strings already held in
 * sIdentifyInfo, and object words go to ObjectEntry. ObjectEntry reads the word little-endian and
 * prints its kItems in table order. Bit runs go through BuildIdentifylevel2 with the texts from
 * AtaIdentifyBitTable, and multi-bit fields go through FieldEntry. The last item of each object
 * also writes the object's closing line, so the order of kItems within a word decides where the
 * object ends.
 */
#include "core/AtaIdentifyDecoder.h"

#include <cstdint>
#include <vector>

#include "core/AtaIdentifyBits.h"
#include "core/IdentifyText.h"
#include "utility/misc/HexFormatter.h"

namespace {

// kHex prints length bytes from offset; kSerial, kFirmware and kModel take their value from
// sIdentifyInfo and leave offset and length at zero; kObject expands the word at offset into
// items.
enum EntryKind : std::uint8_t { kHex, kSerial, kFirmware, kModel, kObject };

// One entry of the main block; offset and length in sector bytes.
struct KeyEntry {
    // Printed as the key; for kObject it heads the object.
    const char* key;
    EntryKind kind;
    // Byte offset in the sector, twice the word number: word 57 sits at 114.
    std::uint16_t offset;
    // Bytes printed for kHex, for example 4 for a two-word value or 62 for words 129-159.
    // ObjectEntry reads two bytes whatever this holds.
    std::uint16_t length;
};

// kBits prints one entry per bit from the word's bit table; kField prints a bit range as one hex
// number followed by its own text.
enum ItemKind : std::uint8_t { kBits, kField };

// One item of an object, in output order: a run of bit entries (bits first
// to last) or a field entry showing bits first to last as one number.
struct ObjectItem {
    // IDENTIFY word number; ObjectEntry matches it against the key's offset / 2.
    std::uint8_t word;
    ItemKind kind;
    // first and last are inclusive bit numbers 0-15, so {0, 7} covers the low byte.
    std::uint8_t first;
    std::uint8_t last;
    // fieldKey, text and legend are used only by kField items; bit runs take their texts from
    // AtaIdentifyBitTable.
    const char* fieldKey;
    const char* text;
    const char* const* legend;  // four lines or null
};

// Legend for the two-bit device number fields of word 93, where each line follows the field text
// on its own indented line.
const char* const kLegendA[] = {"00 = Reserved", "01 = A jumper was used", "10 = The CSEL signal was used",
                                "11 = Some other method was used or the method is unknown"};
// Legend for the two-bit support field of word 127.
const char* const kLegendB[] = {"00 = Removable Media Status Notification feature set not supported",
                                "01 = Removable Media Status Notification feature supported", "10 = Reserved",
                                "11 = Reserved"};
// Number of legend lines FieldEntry prints, so every legend array must hold at least this many.
constexpr unsigned kLegendLines = 4;

// One entry per word or word range, in output order. kHex lengths run from 2 bytes up to 62 for
// the vendor words.
const KeyEntry kKeys[] = {
    {"Word 0: General configuration", kObject, 0, 2},
    {"Word 1: Number of logical cylinders", kHex, 2, 2},
    {"Word 2: Specific configuration", kHex, 4, 2},
    {"Word 3: Number of logical heads", kHex, 6, 2},
    {"Word 4: Retired", kHex, 8, 2},
    {"Word 5: Retired", kHex, 10, 2},
    {"Word 6: Number of logical sectors per logical track", kHex, 12, 2},
    {"Word 7: Reserved for CFA", kHex, 14, 2},
    {"Word 8: Reserved for CFA", kHex, 16, 2},
    {"Word 9: Retired", kHex, 18, 2},
    {"Word 10-19: Serial number", kSerial, 0, 0},
    {"Word 20: Retired", kHex, 40, 2},
    {"Word 21: Retired", kHex, 42, 2},
    {"Word 22: Obsolete", kHex, 44, 2},
    {"Word 23-26: Firmware revision", kFirmware, 0, 0},
    {"Word 27-46: Model number", kModel, 0, 0},
    {"Word 47: READ/WRITE MULTIPLE support", kHex, 94, 2},
    {"Word 48: Trusted Computing feature set options", kObject, 96, 2},
    {"Word 49: Capabilities", kObject, 98, 2},
    {"Word 50: Capabilities", kObject, 100, 2},
    {"Word 51: Obsolete", kHex, 102, 2},
    {"Word 52: Obsolete", kHex, 104, 2},
    {"Word 53: Field validity", kObject, 106, 2},
    {"Word 54: Obsolete - Number of current logical cylinders", kHex, 108, 2},
    {"Word 55: Obsolete - Number of current logical heads", kHex, 110, 2},
    {"Word 56: Obsolete - Number of current logical sectors per track", kHex, 112, 2},
    {"Word 57-58: Current capacity in sectors", kHex, 114, 4},
    {"Word 59: Multiple sector setting", kObject, 118, 2},
    {"Word 60-61: Total number of user addressable sectors", kHex, 120, 4},
    {"Word 62: Obsolete", kHex, 124, 2},
    {"Word 63: Multiword DMA transfer", kObject, 126, 2},
    {"Word 64: PIO transfer modes supported", kObject, 128, 2},
    {"Word 65: Minimum Multiword DMA transfer cycle time per word", kObject, 130, 2},
    {"Word 66: Manufacturer's recommended Multiword DMA transfer cycle time", kObject, 132, 2},
    {"Word 67: Minimum PIO transfer cycle time without flow control", kObject, 134, 2},
    {"Word 68: Minimum PIO transfer cycle time with IORDY flow control", kObject, 136, 2},
    {"Word 69: Additional Supported (see ATA8-ACS)", kObject, 138, 2},
    {"Word 70: Reserved", kHex, 140, 2},
    {"Word 71: Reserved for IDENTIFY PACKET DEVICE command", kHex, 142, 2},
    {"Word 72: Reserved for IDENTIFY PACKET DEVICE command", kHex, 144, 2},
    {"Word 73: Reserved for IDENTIFY PACKET DEVICE command", kHex, 146, 2},
    {"Word 74: Reserved for IDENTIFY PACKET DEVICE command", kHex, 148, 2},
    {"Word 75: Queue depth", kObject, 150, 2},
    {"Word 76: Serial ATA Capabilities (see Serial ATA Spec.)", kObject, 152, 2},
    {"Word 77: Serial ATA Additional Capabilities", kObject, 154, 2},
    {"Word 78: Serial ATA features supported", kObject, 156, 2},
    {"Word 79: Serial ATA features enabled", kObject, 158, 2},
    {"Word 80: Major version number", kObject, 160, 2},
    {"Word 81: Minor version number", kHex, 162, 2},
    {"Word 82: Commands and feature sets supported", kObject, 164, 2},
    {"Word 83: Commands and feature sets supported", kObject, 166, 2},
    {"Word 84: Commands and feature sets supported", kObject, 168, 2},
    {"Word 85: Commands and feature sets supported or enabled", kObject, 170, 2},
    {"Word 86: Commands and feature sets supported or enabled", kObject, 172, 2},
    {"Word 87: Commands and feature sets supported or enabled", kObject, 174, 2},
    {"Word 88: Ultra DMA modes", kObject, 176, 2},
    {"Word 89: Time required for security erase unit completion (0: not specified, 1 - 254: value * 2 minutes, 255: > "
     "508 minutes)",
     kHex, 178, 2},
    {"Word 90: Time required for Enhanced security erase completion (0: not specified, 1 - 254: value * 2 minutes, "
     "255: > 508 minutes)",
     kHex, 180, 2},
    {"Word 91: Current advanced power management value", kHex, 182, 2},
    {"Word 92: Master Password Identifier", kHex, 184, 2},
    {"Word 93: Hardware reset result", kObject, 186, 2},
    {"Word 94: Current AAM value", kObject, 188, 2},
    {"Word 95: Stream Minimum Request Size", kHex, 190, 2},
    {"Word 96: Streaming Transfer Time - DMA", kHex, 192, 2},
    {"Word 97: Streaming Access Latency - DMA and PIO", kHex, 194, 2},
    {"Word 98-99: Streaming Performance Granularity (DWord)", kHex, 196, 4},
    {"Word 100-103: Total Number of User Addressable Logical Sectors (QWord)", kHex, 200, 8},
    {"Word 104: Streaming Transfer Time - PIO", kHex, 208, 2},
    {"Word 105: Maximum number of 512-byte blocks per DATA SET MANAGEMENT command", kHex, 210, 2},
    {"Word 106: Physical sector size / logical sector size", kObject, 212, 2},
    {"Word 107: Inter-seek delay for ISO 7779 standard acoustic testing", kHex, 214, 2},
    {"Word 108-111: World wide name", kHex, 216, 8},
    {"Word 112: Reserved", kHex, 224, 2},
    {"Word 113: Reserved", kHex, 226, 2},
    {"Word 114: Reserved", kHex, 228, 2},
    {"Word 115: Reserved", kHex, 230, 2},
    {"Word 116: Reserved for TLC", kHex, 232, 2},
    {"Word 117-118: Logical sector size (DWord)", kHex, 234, 4},
    {"Word 119: Commands and feature sets supported (Continued from words 82..84)", kObject, 238, 2},
    {"Word 120: Commands and feature sets supported or enabled (Continued from words 85..87)", kObject, 240, 2},
    {"Word 121: Reserved for expanded supported and enabled settings", kHex, 242, 2},
    {"Word 122: Reserved for expanded supported and enabled settings", kHex, 244, 2},
    {"Word 123: Reserved for expanded supported and enabled settings", kHex, 246, 2},
    {"Word 124: Reserved for expanded supported and enabled settings", kHex, 248, 2},
    {"Word 125: Reserved for expanded supported and enabled settings", kHex, 250, 2},
    {"Word 126: Reserved for expanded supported and enabled settings", kHex, 252, 2},
    {"Word 127: Removable Media Status Notification feature set support", kObject, 254, 2},
    {"Word 128: Security status", kObject, 256, 2},
    {"Word 129-159: Vendor Specific", kHex, 258, 62},
    {"Word 160: CFA power mode 1", kObject, 320, 2},
    {"Word 161: Reserved for the CompactFlash Association", kHex, 322, 2},
    {"Word 162: Reserved for the CompactFlash Association", kHex, 324, 2},
    {"Word 163: Reserved for the CompactFlash Association", kHex, 326, 2},
    {"Word 164: Reserved for the CompactFlash Association", kHex, 328, 2},
    {"Word 165: Reserved for the CompactFlash Association", kHex, 330, 2},
    {"Word 166: Reserved for the CompactFlash Association", kHex, 332, 2},
    {"Word 167: Reserved for the CompactFlash Association", kHex, 334, 2},
    {"Word 168: Device Nominal Form Factor", kObject, 336, 2},
    {"Word 169: DATA SET MANAGEMENT command support", kObject, 338, 2},
    {"Word 170-173: Additional Product Identifier", kHex, 340, 8},
    {"Word 174-175: Reserved", kHex, 348, 4},
    {"Word 176-205: Current media serial number", kHex, 352, 60},
    {"Word 206: SCT Command Transport", kObject, 412, 2},
    {"Word 207-208: Reserved for CE-ATA", kHex, 414, 4},
    {"Word 209: Alignment of logical blocks within a physical block", kObject, 418, 2},
    {"Word 210-211: Write-Read-Verify Sector Mode 3 Count (DWord)", kHex, 420, 4},
    {"Word 212-213: Write-Read-Verify Sector Mode 2 Count (DWord)", kHex, 424, 4},
    {"Word 214: NV Cache Capabilities", kObject, 428, 2},
    {"Word 215-216: NV Cache Size in Logical Blocks (DWord)", kHex, 430, 4},
    {"Word 217: Nominal media rotation rate", kHex, 434, 2},
    {"Word 218: Reserved", kHex, 436, 2},
    {"Word 219: NV Cache Options", kObject, 438, 2},
    {"Word 220: Write-Read-Verify feature set current mode", kObject, 440, 2},
    {"Word 221: Reserved", kHex, 442, 2},
    {"Word 222: Transport major version number", kObject, 444, 2},
    {"Word 223: Transport minor version number", kHex, 446, 2},
    {"Word 224-229: Reserved", kHex, 448, 12},
    {"Word 230-233: Extended Number of User Addressable Sectors (QWord)", kHex, 460, 8},
    {"Word 234: Minimum number of 512-byte data blocks per DOWNLOAD MICROCODE command for mode 03h", kHex, 468, 2},
    {"Word 235: Maximum number of 512-byte data blocks per DOWNLOAD MICROCODE command for mode 03h", kHex, 470, 2},
    {"Word 236-254: Reserved", kHex, 472, 38},
    {"Word 255: Integrity word", kObject, 510, 2},
};

// Items are grouped by word, in the order they are printed inside each object, and ObjectEntry
// scans the whole array for every object word. The last item of a word decides how the object
// closes. An item added for an existing word after its current last item takes over that role.
const ObjectItem kItems[] = {
    {0, kBits, 2, 2, nullptr, nullptr, nullptr},
    {0, kBits, 6, 7, nullptr, nullptr, nullptr},
    {0, kBits, 15, 15, nullptr, nullptr, nullptr},
    {48, kBits, 0, 0, nullptr, nullptr, nullptr},
    {48, kBits, 14, 15, nullptr, nullptr, nullptr},
    {49, kBits, 8, 11, nullptr, nullptr, nullptr},
    {49, kBits, 13, 13, nullptr, nullptr, nullptr},
    {50, kBits, 0, 0, nullptr, nullptr, nullptr},
    {50, kBits, 14, 15, nullptr, nullptr, nullptr},
    {53, kBits, 0, 2, nullptr, nullptr, nullptr},
    {59, kField, 0, 7, "bit 0-7", "Number of sectors that shall be transferred per interrupt on R/W Multiple command",
     nullptr},
    {59, kBits, 8, 8, nullptr, nullptr, nullptr},
    {59, kBits, 10, 15, nullptr, nullptr, nullptr},
    {63, kBits, 0, 2, nullptr, nullptr, nullptr},
    {63, kBits, 8, 10, nullptr, nullptr, nullptr},
    {64, kField, 0, 7, "bit 0-7", "PIO modes supported", nullptr},
    {65, kField, 0, 15, "bit 0-15", "Cycle time in nanoseconds", nullptr},
    {66, kField, 0, 15, "bit 0-15", "Cycle time in nanoseconds", nullptr},
    {67, kField, 0, 15, "bit 0-15", "Cycle time in nanoseconds", nullptr},
    {68, kField, 0, 15, "bit 0-15", "Cycle time in nanoseconds", nullptr},
    {69, kBits, 2, 6, nullptr, nullptr, nullptr},
    {69, kBits, 8, 8, nullptr, nullptr, nullptr},
    {69, kBits, 10, 11, nullptr, nullptr, nullptr},
    {69, kBits, 13, 14, nullptr, nullptr, nullptr},
    {75, kField, 0, 4, "bit 0-4", "Maximum queue depth - 1", nullptr},
    {76, kBits, 0, 3, nullptr, nullptr, nullptr},
    {76, kBits, 8, 15, nullptr, nullptr, nullptr},
    {77, kBits, 0, 0, nullptr, nullptr, nullptr},
    {77, kField, 1, 3, "bit 1-3", "Current negotiated Serial ATA signal speed", nullptr},
    {77, kBits, 4, 6, nullptr, nullptr, nullptr},
    {78, kBits, 0, 7, nullptr, nullptr, nullptr},
    {79, kBits, 0, 7, nullptr, nullptr, nullptr},
    {80, kBits, 2, 10, nullptr, nullptr, nullptr},
    {82, kBits, 0, 10, nullptr, nullptr, nullptr},
    {82, kBits, 12, 14, nullptr, nullptr, nullptr},
    {83, kBits, 0, 15, nullptr, nullptr, nullptr},
    {84, kBits, 0, 8, nullptr, nullptr, nullptr},
    {84, kBits, 13, 15, nullptr, nullptr, nullptr},
    {85, kBits, 0, 10, nullptr, nullptr, nullptr},
    {85, kBits, 12, 14, nullptr, nullptr, nullptr},
    {86, kBits, 0, 13, nullptr, nullptr, nullptr},
    {86, kBits, 15, 15, nullptr, nullptr, nullptr},
    {87, kBits, 0, 3, nullptr, nullptr, nullptr},
    {87, kBits, 5, 8, nullptr, nullptr, nullptr},
    {87, kBits, 11, 15, nullptr, nullptr, nullptr},
    {88, kBits, 0, 6, nullptr, nullptr, nullptr},
    {88, kBits, 8, 14, nullptr, nullptr, nullptr},
    {93, kBits, 0, 0, nullptr, nullptr, nullptr},
    {93, kField, 1, 2, "bit 1-2", "Group bits indicate how Device 0 determined the device number", kLegendA},
    {93, kBits, 3, 6, nullptr, nullptr, nullptr},
    {93, kBits, 8, 8, nullptr, nullptr, nullptr},
    {93, kField, 9, 10, "bit 9-10", "Group bits indicate how Device 1 determined the device number", kLegendA},
    {93, kBits, 11, 11, nullptr, nullptr, nullptr},
    {93, kBits, 13, 15, nullptr, nullptr, nullptr},
    {94, kField, 0, 7, "bit 0-7", "Current AAM value", nullptr},
    {94, kField, 8, 15, "bit 8-15", "Vendor's recommended AAM value", nullptr},
    {106, kField, 0, 3, "bit 0-4", "2X logical sectors per physical sector", nullptr},
    {106, kBits, 12, 15, nullptr, nullptr, nullptr},
    {119, kBits, 0, 9, nullptr, nullptr, nullptr},
    {119, kBits, 14, 15, nullptr, nullptr, nullptr},
    {120, kBits, 0, 7, nullptr, nullptr, nullptr},
    {120, kBits, 9, 9, nullptr, nullptr, nullptr},
    {120, kBits, 14, 15, nullptr, nullptr, nullptr},
    {127, kField, 0, 1, "bit 0-1", "Removable Media Status Notification feature set support", kLegendB},
    {128, kBits, 0, 5, nullptr, nullptr, nullptr},
    {128, kBits, 8, 8, nullptr, nullptr, nullptr},
    {160, kField, 0, 11, "bit 0-11", "Maximum current in ma", nullptr},
    {160, kBits, 12, 13, nullptr, nullptr, nullptr},
    {160, kBits, 15, 15, nullptr, nullptr, nullptr},
    {168, kField, 0, 3, "bit 0-3", "Device Nominal Form Factor", nullptr},
    {169, kBits, 0, 0, nullptr, nullptr, nullptr},
    {206, kBits, 0, 5, nullptr, nullptr, nullptr},
    {206, kField, 12, 15, "bit 12-15", "Vendor Specific", nullptr},
    {209, kField, 0, 13, "bit 0-13",
     "Logical sector offset within the first physical sector where the first logical sector is placed", nullptr},
    {209, kBits, 14, 15, nullptr, nullptr, nullptr},
    {214, kBits, 0, 1, nullptr, nullptr, nullptr},
    {214, kBits, 4, 4, nullptr, nullptr, nullptr},
    {214, kField, 8, 11, "bit 8-11", "NV Cache Power Mode feature set version", nullptr},
    {214, kField, 12, 15, "bit 12-15", "NV Cache feature set version", nullptr},
    {219, kField, 0, 7, "bit 0-7", "Device Estimated Time to Spin Up in Seconds", nullptr},
    {220, kField, 0, 7, "bit 0-7", "Write-Read-Verify feature set current mode", nullptr},
    {222, kBits, 0, 4, nullptr, nullptr, nullptr},
    {222, kField, 12, 15, "bit 12-15", "Transport Type", nullptr},
    {255, kField, 0, 7, "bit 0-7", "Checksum Validity Indicator", nullptr},
    {255, kField, 8, 15, "bit 8-15", "Checksum", nullptr},
};

// Fails the build when a key is added or removed without updating this count.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 122, "one key for every word or word range");

// Field texts start in this column, legend lines are indented to it.
constexpr std::size_t kFieldTextColumn = 27;

// The two fields dumped again after the main block, in sector bytes.
constexpr unsigned kVendorWordsOffset = 258;
// These match the offsets and lengths of the keys for words 129-159 and 176-205, which the main
// block also prints as single hex values.
constexpr unsigned kVendorWordsSize = 62;
constexpr unsigned kMediaSerialOffset = 352;
constexpr unsigned kMediaSerialSize = 60;

// Reads an IDENTIFY word little-endian: bytes 0x34 then 0x12 give 0x1234. The sector must hold at
// least 2·word + 2 bytes.
unsigned WordAt(const unsigned char* sector, unsigned word) {
    return sector[2 * word] | static_cast<unsigned>(sector[2 * word + 1]) << 8;
}

// Prints one field as "bit a-b":"<hex><blanks><text>". The word is shifted down by first and
// masked to width bits: for bits 9-10 of 0x0600, width is 2, the mask is 3 and the value is 3.
// Fields up to 8 bits wide print one byte; wider ones print two, low byte first in the buffer.
std::string FieldEntry(const ObjectItem& item, unsigned wordValue, bool lastItem) {
    const unsigned width = item.last - item.first + 1u;
    // width is at most 16, so the shift of 1u cannot overflow an unsigned int.
    const unsigned value = (wordValue >> item.first) & ((1u << width) - 1u);
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
    std::string line =
        "        \"" + std::string(item.fieldKey) + "\":\"" + IdentifyText::HexValue(bytes, width <= 8 ? 1 : 2);
    // Pads with blanks so the text starts at index 26, the 27th column. Example: a 20-character
    // head gets 6 blanks, while a head of 26 characters or more gets a single blank.
    line.append(line.size() + 1 < kFieldTextColumn ? kFieldTextColumn - 1 - line.size() : 1, ' ');
    line += item.text;
    // Legend lines stay inside the same quoted value, each on a new line indented to the column of
    // the field text.
    if (item.legend != nullptr) {
        for (unsigned i = 0; i < kLegendLines; ++i) {
            line += '\n';
            line.append(kFieldTextColumn - 1, ' ');
            line += item.legend[i];
        }
    }
    // Only the object's last item omits the comma; ObjectEntry then adds the closing line.
    return line + (lastItem ? "\"\n" : "\",\n");
}

// Prints one object word: a head with the word's two raw bytes in hex, then each item of kItems
// for this word.
std::string ObjectEntry(const KeyEntry& entry, const unsigned char* sector, bool lastKey) {
    const unsigned word = entry.offset / 2u;
    const unsigned value = WordAt(sector, word);
    // Items are collected first so the last one is known before printing starts.
    std::vector<const ObjectItem*> items;
    for (const ObjectItem& item : kItems) {
        if (item.word == word) items.push_back(&item);
    }
    // The head shows the two sector bytes as stored, while value holds the same word combined
    // little-endian for the items.
    std::string text = IdentifyText::ObjectHead(entry.key, IdentifyText::HexValue(sector + entry.offset, 2));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ObjectItem& item = *items[i];
        const bool lastItem = i + 1 == items.size();
        if (item.kind == kBits) {
            // A closing run writes the object's closing line itself.
            text += BuildIdentifylevel2(value, item.first, static_cast<std::uint16_t>(item.last - item.first + 1),
                                        AtaIdentifyBitTable(word), lastItem);
        } else {
            // A final field leaves the object open, so the closing line is added just below.
            text += FieldEntry(item, value, lastItem);
            // The final key (word 255) ends in a field, so it closes with a bare "    }" and no
            // comma before ParseIdenity adds the outer brace.
            if (lastItem) text += lastKey ? "    }\n" : IdentifyText::kObjectEnd;
        }
    }
    return text;
}

// Builds a second brace-wrapped block that prints the vendor words and the media serial number
// again through HexFormatter, from the same sector bytes as the main block.
std::string DumpBlock(const unsigned char* sector) {
    return "{\n\"Word 129-159: Vendor Specific\":\"\n" +
           HexFormatter::ToHexString(sector + kVendorWordsOffset, kVendorWordsSize) +
           "\",\n\"Word 176-205: Current media serial number\":\"\n" +
           HexFormatter::ToHexString(sector + kMediaSerialOffset, kMediaSerialSize) + "\"\n}\n";
}

}  // namespace

// sector must hold all 512 bytes, since word 255 is read at bytes 510-511. info supplies the
// serial, firmware and model strings already taken from it. The result is the main block, an empty
// line, then DumpBlock's block.
std::string ParseIdenity(const sIdentifyInfo& info, const unsigned char* sector) {
    std::string text = "{\n";
    // Counts the keys from the array itself, so the loop follows any change to kKeys.
    const std::size_t keyCount = sizeof(kKeys) / sizeof(kKeys[0]);
    for (std::size_t i = 0; i < keyCount; ++i) {
        const KeyEntry& entry = kKeys[i];
        switch (entry.kind) {
            case kHex:
                text +=
                    IdentifyText::ScalarLine(entry.key, IdentifyText::HexValue(sector + entry.offset, entry.length));
                break;
            case kSerial:
                text += IdentifyText::ScalarLine(entry.key, info.serial);
                break;
            case kFirmware:
                text += IdentifyText::ScalarLine(entry.key, info.version);
                break;
            case kModel:
                text += IdentifyText::ScalarLine(entry.key, info.model);
                break;
            case kObject:
                // Only the last key's object is told that it ends the block, so only its closing
                // line carries no comma.
                text += ObjectEntry(entry, sector, i + 1 == keyCount);
                break;
        }
    }
    // Closes the main block and leaves one empty line before the dump block.
    return text + "}\n\n" + DumpBlock(sector);
}
