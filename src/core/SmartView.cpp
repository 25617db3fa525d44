/*
 * Renders a SMART attribute map as a fixed-width table and, only for VENDOR_CODE_TOSHIBA, as a
 * JSON-like detail text. The detail path runs parseDetailSataSmart, mapDetailSataSmart,
 * getDetailSataPos, toToshibaDetailString and then ValueLines. The attribute ID picks a row of
 * kDetailList, and that row's style decides how the raw words split into the shown fields. Other
 * vendor codes get an error line or empty strings.
 */
#include "core/SmartView.h"

#include <iomanip>
#include <sstream>

#include "utility/misc/ConsistencyCheck.h"
#include "utility/misc/HeaderList.h"

namespace {

// Selects how ValueLines splits rawLow and rawHigh for a detail row.
enum eDetailStyle : std::uint8_t {
    DETAIL_STYLE_PLAIN = 0,
    DETAIL_STYLE_FAILURE_MODE = 1,
    DETAIL_STYLE_TEMPERATURES = 2,
    DETAIL_STYLE_THROTTLING = 3,
};

struct sDetailPosition {
    std::uint8_t id;
    eDetailStyle style;
    const char* unit;
};

// Row 0 also serves every ID missing from the list, so such IDs render in plain style with no
// unit.
const sDetailPosition kDetailList[kDetailPositionCount] = {
    {5, DETAIL_STYLE_PLAIN, ""},
    {9, DETAIL_STYLE_PLAIN, " hours"},
    {12, DETAIL_STYLE_PLAIN, " cycles"},
    {173, DETAIL_STYLE_PLAIN, ""},
    {175, DETAIL_STYLE_FAILURE_MODE, ""},
    {179, DETAIL_STYLE_PLAIN, " %"},
    {181, DETAIL_STYLE_PLAIN, " times"},
    {182, DETAIL_STYLE_PLAIN, " times"},
    {183, DETAIL_STYLE_PLAIN, " times"},
    {184, DETAIL_STYLE_PLAIN, ""},
    {187, DETAIL_STYLE_PLAIN, ""},
    {190, DETAIL_STYLE_TEMPERATURES, ""},
    {192, DETAIL_STYLE_PLAIN, ""},
    {194, DETAIL_STYLE_TEMPERATURES, ""},
    {197, DETAIL_STYLE_PLAIN, ""},
    {199, DETAIL_STYLE_PLAIN, ""},
    {234, DETAIL_STYLE_THROTTLING, ""},
    {241, DETAIL_STYLE_PLAIN, " (x65536 sectors written)"},
    {242, DETAIL_STYLE_PLAIN, " (x65536 sectors read)"},
    {249, DETAIL_STYLE_PLAIN, " GiB"},
};

const char* const kFailureModes[] = {"0 : Good", "1 : 9PLP Fail", "2 : No Free block", "3 : Exeption fail"};
// Derived from the array, so adding a text widens the range FailureModeText accepts.
constexpr unsigned int kFailureModeCount = sizeof kFailureModes / sizeof kFailureModes[0];

const char* const kDetailUnsupported = "[ERROR] This drive has not supported detail smart infomation yet\n";

// One key line of the JSON-like layout with a quoted value.
void KeyValue(std::ostream& out, int indent, const char* key, const std::string& value, bool comma) {
    // Values are written between quotes without escaping, and comma is false for the last key of
    // an object.
    out << std::string(static_cast<std::size_t>(indent), ' ') << '"' << key << "\":\"" << value << '"'
        << (comma ? "," : "") << '\n';
}

void KeyOpen(std::ostream& out, int indent, const std::string& key) {
    out << std::string(static_cast<std::size_t>(indent), ' ') << '"' << key << "\":{\n";
}

void Close(std::ostream& out, int indent, bool comma) {
    out << std::string(static_cast<std::size_t>(indent), ' ') << '}' << (comma ? "," : "") << '\n';
}

template <typename Number>
std::string Text(Number n, const char* suffix = "") {
    std::ostringstream out;
    out << n << suffix;
    return out.str();
}

// Mode 2 shows "2 : No Free block", while mode 7 shows just "7".
std::string FailureModeText(unsigned int mode) {
    // A drive may report a number without a text; the number alone is shown.
    return mode < kFailureModeCount ? kFailureModes[mode] : Text(mode);
}

void ValueLines(std::ostream& out, const sAttribute& attr, const sDetailPosition& pos) {
    switch (pos.style) {
        case DETAIL_STYLE_FAILURE_MODE:
            KeyOpen(out, 8, "Value");
            // The failure mode is the upper 16 bits of rawLow, and the test count is the low 16
            // bits of rawHigh.
            KeyValue(out, 12, "Detection of failure mode", FailureModeText(attr.rawLow >> 16), true);
            KeyValue(out, 12, "Lifetime number of test", Text(attr.rawHigh & 0xFFFFu), false);
            Close(out, 4, false);
            break;
        case DETAIL_STYLE_TEMPERATURES:
            KeyOpen(out, 8, "Value");
            // Current and minimum are the low and high halves of rawLow, and maximum is the low
            // half of rawHigh. rawLow 0x0014001E shows 30 C current and 20 C minimum.
            KeyValue(out, 12, "Current temperature", Text(attr.rawLow & 0xFFFFu, " C"), true);
            KeyValue(out, 12, "Minimum temperature", Text(attr.rawLow >> 16, " C"), true);
            KeyValue(out, 12, "Maximum temperature", Text(attr.rawHigh & 0xFFFFu, " C"), false);
            Close(out, 8, false);
            break;
        case DETAIL_STYLE_THROTTLING: {
            // The count takes bits 8 to 31 of rawLow as its low 24 bits and the low byte of
            // rawHigh as its top byte. rawLow 0x00123405 with rawHigh 0x01 gives status 5 % and
            // count 0x01001234.
            const std::uint32_t count = (attr.rawLow >> 8) | ((attr.rawHigh & 0xFFu) << 24);
            KeyOpen(out, 8, "Value");
            KeyValue(out, 12, "Throttling status", Text(attr.rawLow & 0xFFu, " %"), true);
            KeyValue(out, 12, "Number of times throttling activated", Text(count, " times"), false);
            Close(out, 8, false);
            break;
        }
        case DETAIL_STYLE_PLAIN:
        default: {
            // Both raw words are joined into one 64-bit number, so rawHigh 1 with rawLow 0 prints
            // as 4294967296, followed by the unit.
            const std::uint64_t value = (static_cast<std::uint64_t>(attr.rawHigh) << 32) | attr.rawLow;
            KeyValue(out, 8, "Value", Text(value, pos.unit), false);
            break;
        }
    }
}

}  // namespace

std::string ToVerboseString(const sSmartInfo& smart) {
    HeaderList header;
    header.AddHeader({"ID", 3});
    header.AddHeader({"Attribute", 30});
    header.AddHeader({"High Raw", 10});
    header.AddHeader({"Low Raw", 10});
    header.AddHeader({"Value", 5});
    header.AddHeader({"Worst", 5});
    header.AddHeader({"Threshold", 9});

    std::ostringstream out;
    out << header.ToString(" ") << '\n';
    for (auto iter = smart.attributes.begin(); iter != smart.attributes.end(); ++iter) {
        const sAttribute& attr = iter->second;
        // Checks that each map key matches the attribute's own ID.
        TW_CHECK(iter->first == attr.ID, "./core/CoreData", 1622);
        const std::string cells[] = {Text(static_cast<unsigned>(attr.ID)),
                                     attr.name,
                                     Text(attr.rawHigh),
                                     Text(attr.rawLow),
                                     Text(static_cast<unsigned>(attr.value)),
                                     Text(static_cast<unsigned>(attr.worst)),
                                     Text(static_cast<unsigned>(attr.threshold))};
        for (unsigned int i = 0; i < sizeof cells / sizeof cells[0]; ++i) {
            // Each cell is padded on the left to its header width, since setw right-aligns by
            // default, and is followed by one blank.
            out << std::setw(header.Length(i)) << cells[i] << ' ';
        }
        out << '\n';
    }
    return out.str();
}

std::uint8_t getDetailSataPos(std::uint8_t id, eVendorCode code) {
    // Any other vendor code gets 0, as does an ID not in the list; 0 is also the position of ID 5.
    if (code != VENDOR_CODE_TOSHIBA) return 0;
    for (std::uint8_t pos = 0; pos < kDetailPositionCount; ++pos) {
        if (kDetailList[pos].id == id) return pos;
    }
    return 0;
}

std::string toToshibaDetailString(const sAttribute& attribute, std::uint8_t position, bool last) {
    // An out-of-range position falls back to row 0 instead of reading past the list.
    const sDetailPosition& pos = kDetailList[position < kDetailPositionCount ? position : 0];
    std::ostringstream out;
    KeyOpen(out, 4, attribute.name);
    KeyValue(out, 8, "Worst", Text(static_cast<unsigned>(attribute.worst)), true);
    KeyValue(out, 8, "Threshold", Text(static_cast<unsigned>(attribute.threshold)), true);
    ValueLines(out, attribute, pos);
    // The trailing comma is left off only for the last attribute, just before the closing brace
    // that parseDetailSataSmart adds.
    Close(out, 4, !last);
    return out.str();
}

std::string mapDetailSataSmart(const sAttribute& attribute, eVendorCode code, bool last) {
    if (code != VENDOR_CODE_TOSHIBA) return std::string();
    return toToshibaDetailString(attribute, getDetailSataPos(attribute.ID, code), last);
}

std::string parseDetailSataSmart(const sSmartInfo& smart, eVendorCode code) {
    if (code != VENDOR_CODE_TOSHIBA) return kDetailUnsupported;
    std::string text = "{\n";
    std::size_t number = 0;
    const std::size_t count = smart.attributes.size();
    for (auto iter = smart.attributes.begin(); iter != smart.attributes.end(); ++iter) {
        const sAttribute& attr = iter->second;
        TW_CHECK(iter->first == attr.ID, "./core/CoreData", 3892);
        // The pre-increment makes last true exactly on the final map entry, and an empty map
        // yields just the two braces.
        text += mapDetailSataSmart(attr, code, ++number == count);
    }
    text += "}\n";
    return text;
}
