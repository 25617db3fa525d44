/*
 * Builds one structure dump as text: each value goes through line, which pads the label to 36
 * columns and ends with a newline, while block adds a type line and then appends a nested dump
 * unchanged.
 */
#include "utility/csmi/CSMIText.h"

std::string CSMIText::Prefix(unsigned int level) {
    if (level == 0) return std::string();
    if (level >= 10) return "----------";
    // Level 3 gives four blanks, then "> ".
    return std::string(2 * (level - 1), ' ') + "> ";
}

void CSMIText::line(const std::string& labelText, const std::string& rest) {
    m_text += labelText;
    if (labelText.size() < 36) m_text.append(36 - labelText.size(), ' ');
    m_text += rest;
    m_text += '\n';
}

void CSMIText::block(const std::string& labelText, const std::string& typeName, const std::string& dump) {
    line(labelText, "#" + typeName + " ");
    m_text += dump;
}

void CSMIText::number(const char* name, std::uint32_t value) { line(label(name), ": " + std::to_string(value)); }

void CSMIText::signedNumber(const char* name, std::int8_t value) {
    // An int8 of -1 prints as 4294967295.
    number(name, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}

void CSMIText::pair(const char* name, const CSMI_SAS_U64& value) {
    number((std::string(name) + ".uLowPart").c_str(), value.uLowPart);
    number((std::string(name) + ".uHighPart").c_str(), value.uHighPart);
}

void CSMIText::named(const char* name, std::uint8_t value, std::string (*helper)(std::uint32_t)) {
    // The byte widens to 32 bits before the helper names it.
    line(label(name), ": " + helper(value));
}
