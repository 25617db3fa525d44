#pragma once
// Reading the identify decoders' texts: golden files under tests/data/decoders
// and the lines of one object.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace decodertest {

inline std::string ReadGolden(const std::string& name) {
    std::ifstream file(std::string(TW_TEST_DATA_DIR) + "/decoders/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Index of the first line that differs, to point a failing comparison at it.
inline std::string FirstDifference(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual), e(expected);
    std::string lineA, lineE;
    for (int number = 1;; ++number) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA && !moreE) return "none";
        if (moreA != moreE || lineA != lineE) {
            return "line " + std::to_string(number) + ":\n  actual:   " + (moreA ? lineA : "<end>") +
                   "\n  expected: " + (moreE ? lineE : "<end>");
        }
    }
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The lines of one object of a main block, from its head to its closing line.
inline std::vector<std::string> ObjectLines(const std::string& text, const std::string& key) {
    std::vector<std::string> object;
    bool inside = false;
    for (const std::string& line : Lines(text)) {
        if (line == "    \"" + key + "\":{") inside = true;
        if (inside) object.push_back(line);
        if (inside && (line == "    }," || line == "    }")) break;
    }
    return object;
}

}  // namespace decodertest
