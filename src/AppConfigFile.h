#pragma once
// The settings of one recording: read from a KEY = VALUE file ("-f") or taken
// from command-line arguments ("-lo", "-ln"), with the first problem found.

#include <cstdint>
#include <set>
#include <string>

#include "utility/misc/ConfigFile.h"

// Seconds in one hour and the longest capture cycle (one day).
constexpr double kSecondsPerHour = 3600.0;
constexpr std::uint32_t kMaxUpdateCycle = 86400;
// JEDEC mode: 100 hours at a 24-hour cycle.
constexpr std::uint32_t kJedecUpdateTime = 360000;
constexpr std::uint32_t kJedecUpdateCycle = 86400;

class AppConfigFile : public ConfigFile {
public:
    enum eErrorState : std::uint32_t {
        ERROR_NONE = 0,
        ERROR_OPEN_FILE = 1,
        ERROR_NO_LOG_FILE = 2,
        ERROR_NO_DEVICE_SERIAL = 3,
        ERROR_NO_DEVICE_PATH = 4,
        ERROR_NO_WORKING_MODE = 5,
        ERROR_INVALID_WORKING_MODE = 6,
        ERROR_NO_TOTAL_TIME = 7,
        ERROR_NO_FREQUENCY = 8,
        ERROR_FREQUENCY_TOO_SHORT = 9,
    };

    AppConfigFile();

    // Leaves the loaded key table alone: parseConfig resets before reading it.
    void reset();
    bool parseConfig() override;
    virtual void loadSelfConfig(const std::string& devices, double cycleHours, double totalHours,
                                const std::string& logFile);

    void setErrorState(eErrorState state) { errorState = state; }
    eErrorState getErrorState() const { return errorState; }
    std::string toErrorString() const;
    std::string toString() const;

    static std::string GenerateSampleFileString(bool debug);

    // Hours to whole seconds, truncated toward zero; NaN and negative values
    // give 0 and values past 32 bits the largest 32-bit value.
    static std::uint32_t HoursToSeconds(double hours);

    std::uint32_t updateTime;
    std::uint32_t updateCycle;
    bool autoRestart;
    bool verboseMode;
    bool rawOutput;
    std::string logFile;
    std::set<std::string> serialNumbers;
    std::set<std::string> devicePaths;

private:
    // The total time never ends before a second capture.
    void setUpdateTime(double totalHours);

    eErrorState errorState;
};

// Splits a ';' list and adds each trimmed, non-empty piece to out.
void InsertListItems(const std::string& list, std::set<std::string>& out);
