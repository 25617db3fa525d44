#pragma once
// The lines of one CSMI structure dump at one indentation level: the label
// grammar and the line forms every printer of the family shares.

#include <cstddef>
#include <cstdint>
#include <string>

#include "utility/cmd/CSMIStruct.h"
#include "utility/csmi/CSMIPrinter.h"

class CSMIText {
public:
    explicit CSMIText(unsigned int level) : m_level(level), m_prefix(Prefix(level)) {}

    // None at level 0, "> " behind 2 x (level - 1) blanks up to level 9,
    // ten hyphens from level 10 on.
    static std::string Prefix(unsigned int level);

    void number(const char* name, std::uint32_t value);
    // Widened with its sign, then shown as an unsigned 32-bit number.
    void signedNumber(const char* name, std::int8_t value);
    // The two halves, as name.uLowPart and name.uHighPart.
    void pair(const char* name, const CSMI_SAS_U64& value);
    // Up to the first zero byte, never past the field.
    template <std::size_t N>
    void text(const char* name, const char (&field)[N]) {
        std::size_t length = 0;
        while (length < N && field[length] != '\0') ++length;
        line(label(name), ": " + std::string(field, length));
    }
    void named(const char* name, std::uint8_t value, std::string (*helper)(std::uint32_t));

    template <std::size_t N>
    void row(const char* name, const std::uint8_t (&values)[N]) {
        rowOf(name, values, N);
    }
    template <std::size_t N>
    void row(const char* name, const std::uint32_t (&values)[N]) {
        rowOf(name, values, N);
    }
    // Every byte as one character, zero bytes included.
    template <std::size_t N>
    void chars(const char* name, const std::uint8_t (&values)[N]) {
        line(counted(name, N), ": " + std::string(reinterpret_cast<const char*>(values), N));
    }

    template <class T>
    void nested(const char* name, const T& member) {
        block(label(name), CSMIPrinter::ToTypeString(member), CSMIPrinter::ToString(member, m_level + 1));
    }
    // One element of an array of structures, followed by an empty line.
    template <class T>
    void element(const char* name, std::size_t index, const T& member) {
        block(counted(name, index), CSMIPrinter::ToTypeString(member), CSMIPrinter::ToString(member, m_level + 1));
        m_text += '\n';
    }
    template <class T, std::size_t N>
    void elements(const char* name, const T (&members)[N], std::size_t count = N) {
        for (std::size_t i = 0; i < count && i < N; ++i) element(name, i, members[i]);
    }

    const std::string& str() const { return m_text; }

private:
    std::string label(const char* name) const { return m_prefix + name; }
    std::string counted(const char* name, std::size_t n) const { return label(name) + "[" + std::to_string(n) + "]"; }
    // The label left-aligned in 36 columns (a longer one whole), then the rest.
    void line(const std::string& labelText, const std::string& rest);
    void block(const std::string& labelText, const std::string& typeName, const std::string& dump);
    template <class V>
    void rowOf(const char* name, const V* values, std::size_t n) {
        std::string rest = ": ";
        for (std::size_t i = 0; i < n; ++i) rest += std::to_string(values[i]) + " ";
        line(counted(name, n), rest);
    }

    unsigned int m_level;
    std::string m_prefix;
    std::string m_text;
};
