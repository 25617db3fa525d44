#pragma once
// The bytes of an identify dump as the collector prints it: "[offset] ", then
// 32 two-digit values a line, then the characters.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace twtest {

inline std::vector<uint8_t> IdentifyDumpBytes(const std::string& dump) {
    std::vector<uint8_t> bytes;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 11 || line[0] != '[') continue;
        std::istringstream values(line.substr(11, 32 * 3 + 3));
        unsigned value = 0;
        for (int i = 0; i < 32 && values >> std::hex >> value; ++i) bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

}  // namespace twtest
