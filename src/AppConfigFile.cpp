/*
 * Turns a KEY = VALUE configuration, or the arguments of a direct recording, into the settings of
 * one recording, and builds sample configuration text. parseConfig and loadSelfConfig both start
 * from reset, turn hours into whole seconds with HoursToSeconds, cap the cycle at one day and let
 * setUpdateTime keep the total past the cycle. parseConfig stops at the first missing or bad key
 * and stores it in errorState, which toErrorString maps to a text.
 */
#include "AppConfigFile.h"

#include <cmath>
#include <limits>
#include <vector>

#include "utility/misc/StringUtil.h"

namespace {

// Indexed by eErrorState, so the order must follow the enum values 0 to 9; entry 0 is the empty
// text of ERROR_NONE.
const char* const kErrorTexts[] = {
    "",
    "Cannot open config file",
    "Lacking Log-File parameter",
    "Lacking Device-Serial parameter",
    "Lacking Device-Path parameter",
    "Lacking Working-Mode parameter",
    "Invalid Name of Working-Mode",
    "Lacking Total-Testing-Time parameter",
    "Lacking Frequency parameter",
    "Frequency value should be greater than 0.0003 (at least one second)",
};

const char kSampleHead[] = R"(# ----------------------------------------------------------------
# Configuration for SMART collector program - console version
# ----------------------------------------------------------------

)";

// Begins with the CONFIG_MODE line, so GenerateSampleFileString always adds a working-mode heading
// just before it.
const char kSampleTimes[] = R"(CONFIG_MODE = MANUAL

# Capture frequency (hours)
# Don't need this parameter if using JEDEC mode
CONFIG_FREQ = 6

# Total time for running test (hours)
# Don't need this parameter if using JEDEC mode
CONFIG_TIME = 100

)";

const char kSampleDevices[] = R"(# List of valid device path, separated by ';'
# For Linux, use /dev/nvme0n1;/dev/sda;/dev/sdb
# For Windows, use \\.\PhysicalDrive0;\\.\PhysicalDrive1
CONFIG_DEVPATH = /dev/nvme0n1

# Log file for saving smart data
CONFIG_LOGFILE = ./Orlasc-Smart-log-2018-date-time-test-name.txt

)";

const char kSampleNotes[] = R"(# ----------------------------------------------------------------
# Important setting notes
#-----------------------------------------------------------------

# CONFIG_MODE = JEDEC --> Life Acceleration Monitor Mode
#  + This mode setting is recommended for measuring Life Acceleration
#    or Write Amplification.
#  + To get accurate Life Acceleration or Write Amplification, run test
#    for around 100 hours per recommendation from JEDEC 219A.
#  + This mode sets log update frequency to 1 day, test duration is 100 hours
#  + User can stop test manually using Ctrl C
#
# CONFIG_MODE = MANUAL --> Set logging frequency how you want to
# This mode is recommended for:
#  1. Temperature Characterization: set logging frequency to 0.5 hours or
#     less, depending on how granular the temperature is changing
#
#  2. Quick WA check: set logging frequency to 0.5 hours, test duration
#     is at least 2 hours. Check out Quillar endurance testing application
#     note for recommendation.

# Restart with System. 
# This mode is useful when you anticipate power cycle during your test and 
# want the logging to continue where it left off.
# Please add Tarnwick -f [name of this config file] to startup script or 
# startup menu manually.

)";

const char kSampleEnd[] = R"(# ----------------------------------------------------------------
# End
# ----------------------------------------------------------------
)";

}  // namespace

// Duplicates collapse in the set and pieces that are empty after trimming are dropped: "/dev/sda;
// ;/dev/sdb;/dev/sda" adds two paths.
void InsertListItems(const std::string& list, std::set<std::string>& out) {
    std::vector<std::string> pieces;
    StringUtil::HardSplit(list, ';', pieces);
    for (std::string& piece : pieces) {
        StringUtil::Trim(piece);
        if (!piece.empty()) out.insert(piece);
    }
}

AppConfigFile::AppConfigFile() { reset(); }

void AppConfigFile::reset() {
    updateTime = 0;
    updateCycle = 0;
    autoRestart = false;
    verboseMode = false;
    rawOutput = false;
    logFile.clear();
    serialNumbers.clear();
    // Cleared too, so that a second fill never keeps paths of the first.
    devicePaths.clear();
    errorState = ERROR_NONE;
}

std::uint32_t AppConfigFile::HoursToSeconds(double hours) {
    const double seconds = hours * kSecondsPerHour;
    // Compared in floating point first: NaN fails this test and counts as 0.
    if (!(seconds > 0)) return 0;
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    // Checked before the cast, since converting a double outside the 32-bit range is undefined;
    // 0.5 hours passes as 1800.0 and becomes 1800.
    if (seconds >= static_cast<double>(kMax)) return kMax;
    return static_cast<std::uint32_t>(seconds);
}

void AppConfigFile::setUpdateTime(double totalHours) {
    const std::uint32_t total = HoursToSeconds(totalHours);
    // With a 6-hour cycle (21600 s), 100 hours gives 360000, but 0.5 hours gives 1800, which is
    // not above the cycle, so updateTime becomes 21601. Both callers cap updateCycle at 86400
    // first, so the +1 cannot overflow.
    updateTime = total > updateCycle ? total : updateCycle + 1;
}

bool AppConfigFile::parseConfig() {
    // Required keys are checked in this order, so the reported error is the first one missing: log
    // file, mode, then for MANUAL the time and frequency, then the device path.
    reset();
    if (!readConfig("CONFIG_LOGFILE", logFile)) {
        errorState = ERROR_NO_LOG_FILE;
        return false;
    }
    std::string mode;
    if (!readConfig("CONFIG_MODE", mode)) {
        errorState = ERROR_NO_WORKING_MODE;
        return false;
    }
    // Mode names compare exactly, so "jedec" is invalid; JEDEC mode does not read CONFIG_TIME or
    // CONFIG_FREQ.
    if (mode == "JEDEC") {
        updateTime = kJedecUpdateTime;
        updateCycle = kJedecUpdateCycle;
    } else if (mode == "MANUAL") {
        double totalHours = 0;
        double cycleHours = 0;
        if (!readConfig("CONFIG_TIME", totalHours)) {
            errorState = ERROR_NO_TOTAL_TIME;
            return false;
        }
        if (!readConfig("CONFIG_FREQ", cycleHours)) {
            errorState = ERROR_NO_FREQUENCY;
            return false;
        }
        // NaN fails the comparison as well; infinity caps at one day below.
        if (!(cycleHours * kSecondsPerHour >= 1.0)) {
            errorState = ERROR_FREQUENCY_TOO_SHORT;
            return false;
        }
        // At least 1 second is guaranteed here: 0.0003 hours is 1.08 s and becomes 1, while 0.0002
        // hours (0.72 s) was rejected above.
        const std::uint32_t cycle = HoursToSeconds(cycleHours);
        updateCycle = cycle < kMaxUpdateCycle ? cycle : kMaxUpdateCycle;
        setUpdateTime(totalHours);
    } else {
        errorState = ERROR_INVALID_WORKING_MODE;
        return false;
    }
    std::string list;
    // CONFIG_SERIAL is optional, and the same string is reused for the required CONFIG_DEVPATH.
    if (readConfig("CONFIG_SERIAL", list)) InsertListItems(list, serialNumbers);
    if (!readConfig("CONFIG_DEVPATH", list)) {
        errorState = ERROR_NO_DEVICE_PATH;
        return false;
    }
    InsertListItems(list, devicePaths);
    // These flags are optional; reset set all three false beforehand.
    readConfig("CONFIG_CONTINUE", autoRestart);
    readConfig("CONFIG_VERBOSE", verboseMode);
    readConfig("CONFIG_RAWOUTPUT", rawOutput);
    return true;
}

// Takes the values as given, without the one-second minimum of parseConfig: a 0-hour cycle gives
// updateCycle 0, and a 0-hour total then gives updateTime 1. errorState stays ERROR_NONE and no
// serials are set.
void AppConfigFile::loadSelfConfig(const std::string& devices, double cycleHours, double totalHours,
                                   const std::string& file) {
    reset();
    logFile = file;
    const std::uint32_t cycle = HoursToSeconds(cycleHours);
    updateCycle = cycle < kMaxUpdateCycle ? cycle : kMaxUpdateCycle;
    setUpdateTime(totalHours);
    InsertListItems(devices, devicePaths);
}

std::string AppConfigFile::toErrorString() const {
    // Values past the table give an empty string instead of reading beyond it.
    if (errorState >= sizeof(kErrorTexts) / sizeof(kErrorTexts[0])) return std::string();
    return kErrorTexts[errorState];
}

// Lists the serial section only when serials are set; device paths and the verbose and raw flags
// are left out.
std::string AppConfigFile::toString() const {
    std::string text = "LogFile: " + logFile + "\n";
    text += "UpdateTime: " + std::to_string(updateTime) + "\n";
    text += "UpdateCycle: " + std::to_string(updateCycle) + "\n";
    text += std::string("AutoRestart: ") + (autoRestart ? "True" : "False") + "\n";
    if (!serialNumbers.empty()) {
        text += "SerialNumber:\n";
        for (const std::string& serial : serialNumbers) text += "  S/N " + serial + "\n";
    }
    return text;
}

std::string AppConfigFile::GenerateSampleFileString(bool debug) {
    std::string text = kSampleHead;
    // The debug text turns on CONFIG_CONTINUE, CONFIG_RAWOUTPUT and CONFIG_VERBOSE and omits the
    // notes; the normal text sets CONFIG_VERBOSE = FALSE and appends the mode notes.
    if (debug) {
        text += "# Working mode (JEDEC, MANUAL)\n";
        text += kSampleTimes;
        text += "# Restart with System\nCONFIG_CONTINUE = TRUE\n\n";
        text += kSampleDevices;
        text += "# Save data in binary format\nCONFIG_RAWOUTPUT = TRUE\n\n";
        text += "# Verbose mode (TRUE, FALSE)\nCONFIG_VERBOSE = TRUE\n\n";
    } else {
        text += "# Working mode (JEDEC, MANUAL) - See explanation below for JEDEC & MANUAL mode \n";
        text += kSampleTimes;
        text += kSampleDevices;
        text += "# Verbose mode (TRUE, FALSE)\nCONFIG_VERBOSE = FALSE\n\n";
        text += kSampleNotes;
    }
    text += kSampleEnd;
    return text;
}
