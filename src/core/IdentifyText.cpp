/*
 * Builds the lines of the JSON-like identify reports: scalar lines indented four blanks, object
 * items indented eight, and bit entries that take two lines each. A bit entry shows the bit's
 * value, then the table text for 0 on its first line and the text for 1 aligned beneath, whatever
 * the value is.
 */
#include "core/IdentifyText.h"

#include "utility/misc/HexFormatter.h"

namespace {

// Line two of a bit entry starts here so that its "1" stands under the "0".
const char* const kSecondLineIndent = "                     ";

// Shifting a 32-bit value by 32 or more is undefined, so bits past the width read as 0.
unsigned BitOf(std::uint32_t value, unsigned bit) { return bit < 32 ? (value >> bit) & 1u : 0u; }

}  // namespace

const char* const IdentifyText::kObjectEnd = "    },\n";

std::string BuildIdentifylevel2(std::uint32_t value, std::uint16_t first, std::uint16_t count, const std::string* table,
                                bool closesObject) {
    std::string text;
    // Summed in unsigned so that first plus count cannot wrap in 16 bits; e.g. first 30 and count
    // 4 give bits 30 to 33, the last two printed as 0.
    const unsigned end = static_cast<unsigned>(first) + count;
    for (unsigned bit = first; bit < end; ++bit) {
        text += "        \"bit " + std::to_string(bit) + "\":\"" + std::to_string(BitOf(value, bit)) + "b  ";
        text += table[2 * bit];
        text += '\n';
        text += kSecondLineIndent;
        text += table[2 * bit + 1];
        // Only the final entry of a closing run drops its comma, keeping the object's last item
        // well formed.
        text += (closesObject && bit + 1 == end) ? "\"\n" : "\",\n";
    }
    if (closesObject) text += IdentifyText::kObjectEnd;
    return text;
}

std::string IdentifyText::HexValue(const unsigned char* field, unsigned length) {
    return HexFormatter::BuffToHexString(field, length, true) + "h";
}

std::string IdentifyText::ScalarLine(const std::string& key, const std::string& value, bool comma) {
    return "    \"" + key + "\":\"" + value + (comma ? "\",\n" : "\"\n");
}

std::string IdentifyText::ObjectHead(const std::string& key, const std::string& hexValue) {
    return "    \"" + key + "\":{\n" + ItemLine("Value", hexValue, true);
}

std::string IdentifyText::ItemLine(const std::string& label, const std::string& value, bool comma) {
    return "        \"" + label + "\":\"" + value + (comma ? "\",\n" : "\"\n");
}
