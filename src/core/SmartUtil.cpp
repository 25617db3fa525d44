/*
 * Turns raw ATA SMART data and threshold sectors into a map of attributes keyed by ID, then can
 * rewrite that map so a given controller's attributes land under the IDs the rest of the tool
 * reads. Parsing runs in a fixed order: thresholds first, then each of the 30 data slots, then the
 * per-attribute temperature correction, then the vendor correction. NVMe SMART / Health and
 * Identify Controller pages are converted into the same attribute and identify structures. The
 * builders go the other way, writing zeroed sectors of kRawSectorSize bytes from those structures.
 */
#include "core/SmartUtil.h"

#include <cstring>
#include <string>

#include "core/CoreUtil.h"
#include "nvme/NvmeStruct.h"

// The parsers and builders copy and index these pages by fixed offsets, so a struct of any other
// size would misplace every field.
static_assert(sizeof(struct nvme_smart_log) == 512, "NVMe SMART / Health log page is 512 bytes");
static_assert(sizeof(nvme_id_ctrl) == 4096, "NVMe Identify Controller page is 4096 bytes");
// With 2 + 30 * 12 = 362 bytes, the last slot ends inside the sector, so SlotAt stays in bounds
// for every k below kAttributeSlotCount.
static_assert(SmartUtil::kFirstSlotOffset + SmartUtil::kAttributeSlotCount * SmartUtil::kAttributeSlotSize <=
                  static_cast<int>(kRawSectorSize),
              "attribute slots fit in one sector");

namespace {

// SMART data sector fields outside the attribute slots.
constexpr std::size_t kRevisionOffset = 0;
// Read only by CorrectSmartInfo_HyperstoneUSB: the revision word at kRevisionOffset and the mark
// word here must equal the two constants below before the count at kHyperstoneEraseOffset is used.
constexpr std::size_t kHyperstoneMarkOffset = 386;
constexpr std::size_t kHyperstoneEraseOffset = 398;
constexpr std::uint16_t kHyperstoneRevision = 0x0010;
constexpr std::uint16_t kHyperstoneMark = 4;

// Attribute slot layout.
constexpr std::size_t kSlotId = 0;
// Offsets within one 12-byte slot. Threshold slots share the ID position but keep the threshold at
// byte 1. Data slots hold value, worst and a 6-byte raw field, split into a 32-bit low part at 5
// and a 16-bit high part at 9.
constexpr std::size_t kSlotThreshold = 1;  // in a threshold slot
constexpr std::size_t kSlotValue = 3;
constexpr std::size_t kSlotWorst = 4;
constexpr std::size_t kSlotRawLow = 5;
constexpr std::size_t kSlotRawHigh = 9;
// 9 + 2 = 11 bytes, so the 16-bit high raw part stays inside the 12-byte slot.
static_assert(kSlotRawHigh + 2 <= SmartUtil::kAttributeSlotSize, "raw value fits in a slot");

// NVMe SMART / Health log offsets.
constexpr std::size_t kNvmeTemperature = 1;
constexpr std::size_t kNvmeAvailableSpare = 3;
// The counters are 16 bytes apart, and ParseNvmeSmartInfo reads only their first 8 bytes.
constexpr std::size_t kNvmeDataUnitsRead = 32;
constexpr std::size_t kNvmeDataUnitsWritten = 48;
constexpr std::size_t kNvmePowerCycles = 112;
constexpr std::size_t kNvmePowerOnHours = 128;
constexpr std::size_t kNvmeMediaErrors = 160;
// NVMe reports the composite temperature in kelvins, and subtracting 273 gives whole degrees
// Celsius: 310 becomes 37.
constexpr int kKelvinOffset = 273;

// NVMe Identify Controller string fields.
constexpr std::size_t kNvmeSerialOffset = 4, kNvmeSerialSize = 20;
// These NVMe text fields are blank-padded, and FieldText stops only at a zero byte, so the padding
// blanks are kept.
constexpr std::size_t kNvmeModelOffset = 24, kNvmeModelSize = 40;
constexpr std::size_t kNvmeFirmwareOffset = 64, kNvmeFirmwareSize = 8;

// IDENTIFY DEVICE words written by the builder.
constexpr int kIdentifySerialWord = 10, kIdentifySerialWords = 10;
// These are word numbers, not byte offsets: a byte offset is twice the word. The serial starts at
// byte 20, and the sector count in words 60 and 61 starts at byte 120.
constexpr int kIdentifyFirmwareWord = 23, kIdentifyFirmwareWords = 4;
constexpr int kIdentifyModelWord = 27, kIdentifyModelWords = 20;
constexpr int kIdentifySectorsWord = 60;

// Little-endian readers and writers: byte 0 is least significant, so {0x34, 0x12} reads as 0x1234
// whatever the host byte order.
std::uint16_t ReadLe16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteLe16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void WriteLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// Start of attribute slot k, which callers keep below kAttributeSlotCount. The const overload
// serves the parsers and the non-const one the builders.
const unsigned char* SlotAt(const unsigned char* sector, int k) {
    return sector + SmartUtil::kFirstSlotOffset + SmartUtil::kAttributeSlotSize * k;
}

unsigned char* SlotAt(unsigned char* sector, int k) {
    return sector + SmartUtil::kFirstSlotOffset + SmartUtil::kAttributeSlotSize * k;
}

// A fresh attribute under `id`, named from the default table when it has the ID.
sAttribute NewAttribute(std::uint8_t id) {
    // The name always comes from the VENDOR_CODE_DEFAULT table, so the corrections name rewritten
    // IDs regardless of the drive's vendor code. SetNumbers fills in the numbers afterwards.
    sAttribute attr;
    attr.ID = id;
    CoreUtil::LookupAttributeName(id, attr.name, VENDOR_CODE_DEFAULT);
    return attr;
}

void SetNumbers(sAttribute& attr, std::uint8_t value, std::uint8_t worst, std::uint8_t threshold, std::uint32_t rawLow,
                std::uint32_t rawHigh) {
    attr.value = value;
    attr.worst = worst;
    attr.threshold = threshold;
    attr.rawLow = rawLow;
    attr.rawHigh = rawHigh;
}

// Keyed by the attribute's own ID, so a later attribute with the same ID replaces an earlier one.
void Store(sSmartInfo& smart, const sAttribute& attr) { smart.attributes[attr.ID] = attr; }

// Text of a fixed-size field up to its first zero byte.
std::string FieldText(const unsigned char* field, std::size_t size) {
    // A field with no zero byte is taken at its full size, so the string never runs past the
    // field.
    const void* zero = std::memchr(field, 0, size);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - field) : size;
    return std::string(reinterpret_cast<const char*>(field), length);
}

// ATA string order: character 2j in the high byte of the word, 2j+1 in the low
// byte. A short text is padded with blanks as ATA strings are.
void WriteAtaString(unsigned char* sector, int firstWord, int words, const std::string& text) {
    // Text longer than 2 * words characters is cut. With "AB", the first word gets 'A' at byte
    // 2*word+1, its high byte, and 'B' at byte 2*word.
    for (int i = 0; i < 2 * words; ++i) {
        const unsigned char c = static_cast<std::size_t>(i) < text.size()
                                    ? static_cast<unsigned char>(text[static_cast<std::size_t>(i)])
                                    : ' ';
        const int word = firstWord + i / 2;
        sector[2 * word + ((i % 2 == 0) ? 1 : 0)] = c;
    }
}

}  // namespace

void SmartUtil::ParseSmartThreshold(const unsigned char* sector, ThresholdMap& thresholds) {
    // A missing threshold sector leaves the map empty, so every attribute later gets threshold 0.
    if (sector == nullptr) return;
    for (int k = 0; k < kAttributeSlotCount; ++k) {
        const unsigned char* slot = SlotAt(sector, k);
        // ID 0 marks an unused slot. A repeated ID keeps the threshold of its last slot.
        if (slot[kSlotId] == 0) continue;
        thresholds[slot[kSlotId]] = slot[kSlotThreshold];
    }
}

bool SmartUtil::ParseSmartAttribute(const unsigned char* slot, const ThresholdMap& thresholds, sAttribute& attr,
                                    eVendorCode code) {
    // Returns false for an empty slot or for an ID that CoreUtil::ValidateAttributeID rejects.
    // attr is unchanged in those cases, because every field is assigned only after both checks.
    if (slot == nullptr || slot[kSlotId] == 0) return false;
    const std::uint8_t id = slot[kSlotId];
    auto found = thresholds.find(id);
    // An ID with no threshold slot gets 0.
    const std::uint8_t threshold = found != thresholds.end() ? found->second : 0;
    if (!CoreUtil::ValidateAttributeID(id)) return false;
    attr.ID = id;
    CoreUtil::LookupAttributeName(id, attr.name, code);
    attr.threshold = threshold;
    // Raw bytes 5 to 10: the low four form rawLow and the next two form rawHigh. Bytes 01 02 03 04
    // 05 06 give rawLow 0x04030201 and rawHigh 0x0605.
    attr.rawLow = ReadLe32(slot + kSlotRawLow);
    attr.value = slot[kSlotValue];
    attr.worst = slot[kSlotWorst];
    attr.rawHigh = ReadLe16(slot + kSlotRawHigh);
    return true;
}

void SmartUtil::CorrectAttribute(sAttribute& attr) {
    // Only attribute 194 is changed. A low byte of 0xF6 becomes 0xFFFFFFF6, which reads as -10
    // when signed, while 0x1E stays 30; any higher bytes of rawLow are cleared either way.
    if (attr.ID != 194) return;
    // Sign-extend the low byte: drives report sub-zero temperatures as two's complement.
    const std::uint32_t low = attr.rawLow & 0xFFu;
    attr.rawLow = (low & 0x80u) != 0 ? (low | 0xFFFFFF00u) : low;
}

void SmartUtil::ParseSmartData(const sSmartData& sectors, sSmartInfo& smart, bool correct) {
    ThresholdMap thresholds;
    // Thresholds are gathered before the data slots so that ParseSmartAttribute can give each
    // attribute its threshold.
    ParseSmartThreshold(sectors.threshold, thresholds);
    if (sectors.data != nullptr) {
        for (int k = 0; k < kAttributeSlotCount; ++k) {
            sAttribute attr;
            // Rejected or empty slots are skipped. An accepted attribute is temperature-corrected
            // before it is stored under its ID.
            if (!ParseSmartAttribute(SlotAt(sectors.data, k), thresholds, attr, sectors.vendor)) continue;
            CorrectAttribute(attr);
            Store(smart, attr);
        }
    }
    // Vendor rewriting runs only after every slot is stored, because the corrections look up and
    // replace whole sets of IDs.
    if (correct) CorrectSmartInfo(sectors, smart);
}

void SmartUtil::CorrectSmartInfo(const sSmartData& sectors, sSmartInfo& smart) {
    // VENDOR_CODE_DEFAULT and VENDOR_CODE_TOSHIBA both try CorrectSmartInfo_HyperstoneUSB, which
    // checks the sector itself and leaves smart unchanged when it does not match. Codes other than
    // these and VENDOR_CODE_REALTEK get no correction, and the returned flags are ignored.
    switch (sectors.vendor) {
        case VENDOR_CODE_DEFAULT:
        case VENDOR_CODE_TOSHIBA:
            CorrectSmartInfo_HyperstoneUSB(sectors.data, sectors.threshold, smart);
            break;
        case VENDOR_CODE_REALTEK:
            CorrectSmartInfo_Realtek(smart);
            break;
        default:
            break;
    }
}

bool SmartUtil::CorrectSmartInfo_Realtek(sSmartInfo& smart) {
    struct sRemap {
        std::uint8_t source;
        std::uint8_t target;
    };
    // Maps source ID to target ID, and attributes whose ID is not a source here are dropped. One
    // source can take an ID another source held: 163 becomes 168 while the old 168 becomes 199.
    static const sRemap kRemap[] = {
        {1, 1},     {5, 5},     {9, 9},     {12, 12},   {163, 168}, {164, 167}, {166, 162}, {168, 199},
        {171, 181}, {172, 182}, {174, 192}, {175, 252}, {181, 251}, {187, 187}, {194, 194}, {195, 160},
        {206, 166}, {207, 165}, {231, 248}, {232, 249}, {241, 241}, {242, 242}, {249, 250},
    };
    // The result is built in a separate map so that a target ID never overwrites a source still to
    // be read. The swap then replaces the whole attribute set, and the function returns true even
    // when nothing matched.
    std::map<std::uint8_t, sAttribute> result;
    for (const sRemap& row : kRemap) {
        auto it = smart.attributes.find(row.source);
        if (it == smart.attributes.end()) continue;
        sAttribute copy = it->second;
        copy.ID = row.target;
        CoreUtil::LookupAttributeName(row.target, copy.name, VENDOR_CODE_DEFAULT);
        result[row.target] = copy;
    }
    smart.attributes.swap(result);
    return true;
}

bool SmartUtil::CorrectSmartInfo_HyperstoneUSB(const unsigned char* data, const unsigned char* threshold,
                                               sSmartInfo& smart) {
    // Returns false, leaving smart untouched, unless both sectors exist, the data sector has the
    // expected revision and mark words, and attributes 242 and 241 both have value and worst 100.
    // threshold is only checked for null.
    if (data == nullptr || threshold == nullptr) return false;
    if (ReadLe16(data + kRevisionOffset) != kHyperstoneRevision) return false;
    if (ReadLe16(data + kHyperstoneMarkOffset) != kHyperstoneMark) return false;
    auto& attrs = smart.attributes;
    auto read242 = attrs.find(242);
    auto written241 = attrs.find(241);
    if (read242 == attrs.end() || written241 == attrs.end()) return false;
    for (const auto* a : {&read242->second, &written241->second}) {
        if (a->value != 100 || a->worst != 100) return false;
    }

    // The old set is copied because attrs is cleared and rebuilt. has and at read only the copy,
    // so a newly stored ID such as 196 never shadows an old one still to be moved.
    const std::map<std::uint8_t, sAttribute> old = attrs;
    auto has = [&old](std::uint8_t id) { return old.count(id) != 0; };
    auto at = [&old](std::uint8_t id) -> const sAttribute& { return old.at(id); };
    attrs.clear();

    // The read and written counters keep all their numbers; only their names are reset from the
    // default table.
    for (std::uint8_t id : {std::uint8_t{242}, std::uint8_t{241}}) {
        const sAttribute& o = at(id);
        sAttribute attr = NewAttribute(id);
        SetNumbers(attr, o.value, o.worst, o.threshold, o.rawLow, o.rawHigh);
        Store(smart, attr);
    }
    {
        sAttribute attr = NewAttribute(167);
        // The 32-bit count at kHyperstoneEraseOffset of the data sector becomes the raw value of
        // 167.
        SetNumbers(attr, 100, 100, 100, ReadLe32(data + kHyperstoneEraseOffset), 0);
        Store(smart, attr);
    }
    // 165 and 194 are added with value 100 and zero raw values, whatever the drive reported.
    for (std::uint8_t id : {std::uint8_t{165}, std::uint8_t{194}}) {
        sAttribute attr = NewAttribute(id);
        SetNumbers(attr, 100, 100, 100, 0, 0);
        Store(smart, attr);
    }
    if (has(229)) {
        const sAttribute& o = at(229);
        sAttribute attr = NewAttribute(248);
        // The old value of 229, not its raw value, becomes the raw value of 248. Below, 249 takes
        // the old value of 196 the same way, as both value and raw.
        SetNumbers(attr, 100, o.worst, 100, o.value, 0);
        Store(smart, attr);
    }
    if (has(196)) {
        const sAttribute& o = at(196);
        sAttribute attr = NewAttribute(249);
        SetNumbers(attr, o.value, o.worst, 100, o.value, 0);
        Store(smart, attr);
    }
    // These keep value, worst and both raw words, under a new ID.
    struct sMove {
        std::uint8_t from;
        std::uint8_t to;
    };
    // Each move is skipped when its source is absent, and any old ID not named in this function is
    // dropped.
    for (const sMove& m : {sMove{199, 199}, sMove{204, 195}, sMove{12, 12}, sMove{203, 196}}) {
        if (!has(m.from)) continue;
        const sAttribute& o = at(m.from);
        sAttribute attr = NewAttribute(m.to);
        SetNumbers(attr, o.value, o.worst, 100, o.rawLow, o.rawHigh);
        Store(smart, attr);
    }
    return true;
}

// Rebuilds the set from the NVMe page alone, so no attribute from an earlier parse survives. Each
// entry gets value, worst and threshold 100.
void SmartUtil::ParseNvmeSmartInfo(const unsigned char* page, sSmartInfo& smart) {
    smart.attributes.clear();
    auto add = [&smart](std::uint8_t id, std::uint32_t rawLow, std::uint32_t rawHigh) {
        sAttribute attr = NewAttribute(id);
        SetNumbers(attr, 100, 100, 100, rawLow, rawHigh);
        Store(smart, attr);
    };
    auto counter = [page, &add](std::uint8_t id, std::size_t offset) {
        // Only the lower 8 bytes of each counter are kept, as rawLow and rawHigh.
        add(id, ReadLe32(page + offset), ReadLe32(page + offset + 4));
    };
    // A reading below 273 K gives a negative Celsius value, stored in rawLow as two's complement:
    // 263 K becomes 0xFFFFFFF6.
    const int celsius = static_cast<int>(ReadLe16(page + kNvmeTemperature)) - kKelvinOffset;
    add(194, static_cast<std::uint32_t>(celsius), 0);
    // The available spare is a single byte and becomes the raw value of 249.
    add(249, page[kNvmeAvailableSpare], 0);
    counter(242, kNvmeDataUnitsRead);
    counter(241, kNvmeDataUnitsWritten);
    // Media errors fill both 195 and 199.
    counter(195, kNvmeMediaErrors);
    counter(199, kNvmeMediaErrors);
    counter(9, kNvmePowerOnHours);
    counter(12, kNvmePowerCycles);
}

void SmartUtil::ParseNvmeIdentifyInfo(const unsigned char* page, sIdentifyInfo& info) {
    info.model = FieldText(page + kNvmeModelOffset, kNvmeModelSize);
    info.serial = FieldText(page + kNvmeSerialOffset, kNvmeSerialSize);
    info.version = FieldText(page + kNvmeFirmwareOffset, kNvmeFirmwareSize);
}

void SmartUtil::BuildNvmeSmartInfo(const unsigned char* page, struct nvme_smart_log& log) {
    // Plain byte copies. The static_asserts above keep the struct sizes equal to the page sizes,
    // so sizeof covers the whole page.
    std::memcpy(&log, page, sizeof log);
}

void SmartUtil::BuildNvmeIdentifyInfo(const unsigned char* page, nvme_id_ctrl& ctrl) {
    std::memcpy(&ctrl, page, sizeof ctrl);
}

void SmartUtil::BuildIdentifySector(unsigned char* sector, const sIdentifyInfo* info) {
    // The sector is zeroed first, so every word not written below reads 0.
    std::memset(sector, 0, kRawSectorSize);
    WriteAtaString(sector, kIdentifyModelWord, kIdentifyModelWords, info->model);
    WriteAtaString(sector, kIdentifySerialWord, kIdentifySerialWords, info->serial);
    WriteAtaString(sector, kIdentifyFirmwareWord, kIdentifyFirmwareWords, info->version);
    // Only the 32-bit sectorsLow is written, with the low half in word 60 and the high half in
    // word 61: 0x00123456 gives 0x3456 and 0x0012.
    WriteLe16(sector + 2 * kIdentifySectorsWord, static_cast<std::uint16_t>(info->sectorsLow & 0xFFFF));
    WriteLe16(sector + 2 * (kIdentifySectorsWord + 1), static_cast<std::uint16_t>(info->sectorsLow >> 16));
}

void SmartUtil::BuildSmartSector(unsigned char* sector, const sSmartInfo* smart) {
    std::memset(sector, 0, kRawSectorSize);
    int k = 0;
    // Slots are filled in ascending ID order from the map, and only the first 30 attributes fit.
    for (const auto& entry : smart->attributes) {
        if (k == kAttributeSlotCount) break;
        const sAttribute& attr = entry.second;
        unsigned char* slot = SlotAt(sector, k++);
        slot[kSlotId] = attr.ID;
        slot[kSlotValue] = attr.value;
        slot[kSlotWorst] = 100;
        WriteLe32(slot + kSlotRawLow, attr.rawLow);
        // Only the low 16 bits of rawHigh fit the 6-byte raw field.
        WriteLe16(slot + kSlotRawHigh, static_cast<std::uint16_t>(attr.rawHigh & 0xFFFF));
    }
}

// Uses the same ID order as BuildSmartSector, so the k-th threshold slot pairs with the k-th data
// slot.
void SmartUtil::BuildThresholdSector(unsigned char* sector, const sSmartInfo* smart) {
    std::memset(sector, 0, kRawSectorSize);
    int k = 0;
    for (const auto& entry : smart->attributes) {
        if (k == kAttributeSlotCount) break;
        unsigned char* slot = SlotAt(sector, k++);
        slot[kSlotId] = entry.second.ID;
        slot[kSlotThreshold] = entry.second.threshold;
    }
}
