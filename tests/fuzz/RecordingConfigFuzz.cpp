// Any text as a recording configuration: an accepted one always gives a
// usable cycle and a total longer than one cycle; a refused one names its
// problem. The text's first line also goes through the "-lo" road.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AppConfigFile.h"

namespace {

bool CleanPaths(const std::set<std::string>& paths) {
    for (const std::string& path : paths) {
        if (path.empty() || path.find(';') != std::string::npos) return false;
        if (path.front() == ' ' || path.back() == ' ') return false;
    }
    return true;
}

void CheckTimes(const AppConfigFile& config, std::uint32_t minimumCycle) {
    if (config.updateCycle < minimumCycle || config.updateCycle > kMaxUpdateCycle) std::abort();
    if (config.updateTime <= config.updateCycle) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    AppConfigFile config;
    config.loadContent(text);
    if (config.parseConfig()) {
        if (config.getErrorState() != AppConfigFile::ERROR_NONE) std::abort();
        CheckTimes(config, 1);
        if (!CleanPaths(config.devicePaths) || !CleanPaths(config.serialNumbers)) std::abort();
    } else {
        const AppConfigFile::eErrorState error = config.getErrorState();
        if (error < AppConfigFile::ERROR_NO_LOG_FILE || error > AppConfigFile::ERROR_FREQUENCY_TOO_SHORT ||
            error == AppConfigFile::ERROR_NO_DEVICE_SERIAL || config.toErrorString().empty()) {
            std::abort();
        }
    }
    (void)config.toString();

    // "-lo devlist period time logfile": numbers at the start of the text and after its first blank.
    const std::string line = text.substr(0, text.find('\n'));
    const char* numbers = line.c_str();
    char* rest = nullptr;
    const double period = std::strtod(numbers, &rest);
    const double total = std::strtod(rest, nullptr);
    AppConfigFile arguments;
    arguments.loadSelfConfig(line, period, total, line);
    CheckTimes(arguments, 0);
    if (!CleanPaths(arguments.devicePaths) || arguments.logFile != line) std::abort();
    return 0;
}
