#pragma once
// Byte buffers as text: the addressed dump (offset, hex and text columns) and
// the unbroken uppercase hex string. Both layouts are read back from logs
// already written, so they are kept byte for byte.

#include <string>

class HexFormatter {
public:
    // Any value but VALUE_MODE_HEX selects binary digits.
    enum eValueMode : int { VALUE_MODE_BINARY = 0, VALUE_MODE_HEX = 1 };

    HexFormatter();

    void setMode(eValueMode mode);
    void setSize(unsigned int bytesPerGroup, unsigned int groupsPerLine, unsigned int third);
    void setState(bool showHex, bool showText, bool showAddress);

    std::string toString(const unsigned char* data, unsigned int length) const;
    void saveString(const std::string& path, const unsigned char* data, unsigned int length) const;

    static void SaveHexString(const std::string& path, const unsigned char* data, unsigned int length);
    static std::string ToHexString(const unsigned char* data, unsigned int length);
    // 2 * length uppercase digits; with reverse the last byte comes first.
    static std::string BuffToHexString(const unsigned char* data, unsigned int length, bool reverse);

private:
    unsigned int m_BytesPerGroup;
    unsigned int m_GroupsPerLine;
    unsigned int m_ThirdSize;
    bool m_ShowHex;
    bool m_ShowText;
    bool m_ShowAddress;
    eValueMode m_Mode;
};
