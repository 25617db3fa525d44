#pragma once
// Line forms shared by the JSON-like identify reports: scalar lines, objects
// with a value line, and the two-line bit entries.

#include <cstdint>
#include <string>

// The bit entries of bits first .. first + count - 1 of value, in ascending
// order. table is a description table addressed by absolute bit number:
// entry 2i is printed for bit i = 0, entry 2i + 1 for bit i = 1, both always.
// With closesObject the last entry carries no comma and the object's closing
// line follows; a run of no bits then gives the closing line alone.
std::string BuildIdentifylevel2(std::uint32_t value, std::uint16_t first, std::uint16_t count, const std::string* table,
                                bool closesObject);

class IdentifyText {
public:
    // The field's bytes last to first in hex, then "h": a little-endian field
    // reads as its number.
    static std::string HexValue(const unsigned char* field, unsigned length);

    // Four blanks, "key":"value" and, unless it ends the object, a comma.
    static std::string ScalarLine(const std::string& key, const std::string& value, bool comma = true);

    // The head of an object and its "Value" line.
    static std::string ObjectHead(const std::string& key, const std::string& hexValue);

    // One item inside an object: eight blanks, "label":"value".
    static std::string ItemLine(const std::string& label, const std::string& value, bool comma);

    static const char* const kObjectEnd;
};
