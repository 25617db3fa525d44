// Any text through the configuration reader: every accepted entry must be a
// clean key and value, and every lookup must answer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "utility/misc/ConfigFile.h"

namespace {

// Overrides parseConfig to succeed without doing anything and exposes the stored map, so the test
// can check every entry the reader kept from loadContent.
class FuzzConfig : public ConfigFile {
public:
    bool parseConfig() override { return true; }
    const std::map<std::string, std::string>& entries() const { return m_ConfigMap; }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// An entry is clean when it has no leading or trailing whitespace and no '=' or newline anywhere.
// For example, " a" and "a=b" fail, while an empty text passes.
bool Clean(const std::string& text) {
    if (!text.empty() && (IsSpace(text.front()) || IsSpace(text.back()))) return false;
    return text.find('=') == std::string::npos && text.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    FuzzConfig config;
    config.loadContent(content);
    for (const auto& entry : config.entries()) {
        if (!Clean(entry.first) || !Clean(entry.second)) std::abort();
        bool flag = false;
        unsigned int number = 0;
        double real = 0.0;
        std::string text;
        // Every stored key must read back as a bool, an unsigned number, a double and a string,
        // and the string read must equal the stored value.
        if (!config.readConfig(entry.first, flag) || !config.readConfig(entry.first, number) ||
            !config.readConfig(entry.first, real) || !config.readConfig(entry.first, text) || text != entry.second) {
            std::abort();
        }
        // The flag must be true exactly when the value is the text "TRUE", so a value of "true"
        // must read as false.
        if (flag != (entry.second == "TRUE")) std::abort();
    }
    (void)config.toString();
    return 0;
}
