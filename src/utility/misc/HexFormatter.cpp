/*
 * Renders a byte buffer as lines of offset, digit and text columns, using the mode, group sizes
 * and show flags set on the object. The constructor selects hex, 8-byte groups, 4 groups per line
 * (32 bytes) and all three columns. The static helpers format or save through a freshly built
 * formatter with those defaults. saveString writes the toString result through
 * FileUtil::WriteText.
 */
#include "utility/misc/HexFormatter.h"

#include "utility/misc/FileUtil.h"

namespace {

// Both tables are indexed by one 4-bit nibble.
const char* const kHexDigits[16] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"};
const char* const kBinaryDigits[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                       "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};

// Eight hex digits, most significant first, in brackets: offset 32 gives "[00000020]".
void AppendOffset(std::string& line, unsigned int offset) {
    line += '[';
    for (int shift = 28; shift >= 0; shift -= 4) line += kHexDigits[(offset >> shift) & 0xF];
    line += ']';
}

}  // namespace

HexFormatter::HexFormatter() {
    setMode(VALUE_MODE_HEX);
    setSize(8, 4, 0);
    setState(true, true, true);
}

void HexFormatter::setMode(eValueMode mode) { m_Mode = mode; }

void HexFormatter::setSize(unsigned int bytesPerGroup, unsigned int groupsPerLine, unsigned int third) {
    m_BytesPerGroup = bytesPerGroup;
    m_GroupsPerLine = groupsPerLine;
    m_ThirdSize = third;
}

void HexFormatter::setState(bool showHex, bool showText, bool showAddress) {
    m_ShowHex = showHex;
    m_ShowText = showText;
    m_ShowAddress = showAddress;
}

std::string HexFormatter::toString(const unsigned char* data, unsigned int length) const {
    if (length == 0) return std::string();
    const bool hex = m_Mode == VALUE_MODE_HEX;
    const char* const* digits = hex ? kHexDigits : kBinaryDigits;
    // One byte takes two hex digits plus a space (3 characters), or two 4-bit binary groups plus a
    // space (9).
    const std::string filler(hex ? 3 : 9, ' ');
    // A zero size would make a line of no bytes and a dump without end.
    const unsigned long long group = m_BytesPerGroup == 0 ? 1 : m_BytesPerGroup;
    // Computed in 64 bits so that multiplying two unsigned int sizes cannot wrap.
    const unsigned long long perLine = group * (m_GroupsPerLine == 0 ? 1 : m_GroupsPerLine);

    std::string result;
    // A 64-bit offset cannot wrap past length when perLine is added to it.
    for (unsigned long long offset = 0; offset < length; offset += perLine) {
        const unsigned long long remaining = length - offset;
        const unsigned long long count = remaining < perLine ? remaining : perLine;
        const unsigned char* bytes = data + offset;

        std::string hexPiece;
        std::string textPiece;
        for (unsigned long long i = 0; i < count; ++i) {
            // Adds an extra space between groups. With group 8, it comes before bytes 8, 16 and 24
            // of the line.
            if (i != 0 && i % group == 0) hexPiece += ' ';
            hexPiece += digits[bytes[i] >> 4];
            hexPiece += digits[bytes[i] & 0xF];
            hexPiece += ' ';
            // Bytes 0x20 through 0x7F appear as themselves; every other byte appears as '.'.
            const bool printable = bytes[i] >= 0x20 && bytes[i] <= 0x7F;
            textPiece += printable ? static_cast<char>(bytes[i]) : '.';
        }
        // Pads a short last line to full width so the text column lines up with the lines above.
        // With the defaults and 40 bytes, the second line holds 8 bytes and 24 fillers.
        for (unsigned long long i = count; i < perLine; ++i) {
            if (i != 0 && i % group == 0) hexPiece += ' ';
            hexPiece += filler;
            textPiece += ' ';
        }

        // offset is below length, so the cast back to unsigned int keeps its value.
        if (m_ShowAddress) AppendOffset(result, static_cast<unsigned int>(offset));
        // Each shown column starts with a space, so a line without its address starts with one.
        if (m_ShowHex) result += ' ' + hexPiece;
        if (m_ShowText) result += ' ' + textPiece;
        result += '\n';
    }
    return result;
}

void HexFormatter::saveString(const std::string& path, const unsigned char* data, unsigned int length) const {
    FileUtil::WriteText(path, toString(data, length));
}

void HexFormatter::SaveHexString(const std::string& path, const unsigned char* data, unsigned int length) {
    HexFormatter().saveString(path, data, length);
}

std::string HexFormatter::ToHexString(const unsigned char* data, unsigned int length) {
    return HexFormatter().toString(data, length);
}

std::string HexFormatter::BuffToHexString(const unsigned char* data, unsigned int length, bool reverse) {
    // Sized once and filled from a digit table: an NVMe capture turns the
    // whole 4 KB Identify Controller page into this text.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // A length of 0 gives an empty string and the loop never runs. With reverse, bytes 12 34 give
    // "3412".
    std::string result(2 * static_cast<std::size_t>(length), '\0');
    char* out = &result[0];
    for (unsigned int i = 0; i < length; ++i) {
        const unsigned char byte = data[reverse ? length - 1 - i : i];
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0xF];
    }
    return result;
}
