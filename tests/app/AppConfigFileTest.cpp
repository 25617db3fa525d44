/*
 * Checks how AppConfigFile turns configuration text into settings. Each table row is loaded with
 * loadContent and parsed with parseConfig. The test then compares its acceptance and error state
 * and, when accepted, the update cycle, total time and device paths. Further tests cover error
 * texts per code, flags and serial lists, a reparse that keeps nothing from the first, settings
 * given directly through loadSelfConfig, reading from disk, and the generated sample files read
 * back. Times in the text are hours; the compared values are seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "AppConfigFile.h"
#include "ProcessRunner.h"

namespace {

using Error = AppConfigFile::eErrorState;

// What a configuration text parses to.
struct ConfigCase {
    // Row label, shown by SCOPED_TRACE when a row fails.
    const char* name;
    std::string text;
    // Expected return of parseConfig; when false, only the error state is compared and the
    // settings below go unchecked.
    bool accepted;
    Error error;
    // Expected updateCycle in seconds: the frequency in hours times 3600, so 6 h gives 21600.
    std::uint32_t cycle;
    // Expected updateTime in seconds; the rows show it is raised to cycle plus one when shorter,
    // and it saturates at the 32-bit maximum.
    std::uint32_t total;
    std::set<std::string> paths;
};

// Log file and device path lines without a mode line, so a row adds only the mode and its times.
const std::string kHead = "CONFIG_LOGFILE = log.txt\nCONFIG_DEVPATH = /dev/sda\n";

// Builds a MANUAL-mode text whose frequency and time strings go in unparsed, letting rows feed in
// words, nan, inf or negatives.
std::string Manual(const std::string& freq, const std::string& time) {
    return kHead + "CONFIG_MODE = MANUAL\nCONFIG_FREQ = " + freq + "\nCONFIG_TIME = " + time + "\n";
}

// The device set expected from the single /dev/sda path line.
const std::set<std::string> kSda = {"/dev/sda"};
// Where a total too large for 32 bits ends up, e.g. 2000000 h × 3600 = 7.2e9 seconds.
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

const ConfigCase kConfigCases[] = {
    {"empty file", "", false, AppConfigFile::ERROR_NO_LOG_FILE, 0, 0, {}},
    {"log file comes first", "CONFIG_DEVPATH = /dev/sda\n", false, AppConfigFile::ERROR_NO_LOG_FILE, 0, 0, {}},
    {"nothing after '=' counts as missing",
     "CONFIG_LOGFILE =\nCONFIG_MODE = JEDEC\nCONFIG_DEVPATH = /dev/sda\n",
     false,
     AppConfigFile::ERROR_NO_LOG_FILE,
     0,
     0,
     {}},
    {"mode missing", kHead, false, AppConfigFile::ERROR_NO_WORKING_MODE, 0, 0, {}},
    {"mode in lower case", kHead + "CONFIG_MODE = jedec\n", false, AppConfigFile::ERROR_INVALID_WORKING_MODE, 0, 0, {}},
    {"mode with more words",
     kHead + "CONFIG_MODE = JEDEC MODE\n",
     false,
     AppConfigFile::ERROR_INVALID_WORKING_MODE,
     0,
     0,
     {}},
    {"JEDEC ignores a zero frequency", kHead + "CONFIG_MODE = JEDEC\nCONFIG_FREQ = 0\n", true,
     AppConfigFile::ERROR_NONE, 86400, 360000, kSda},
    {"MANUAL without time",
     kHead + "CONFIG_MODE = MANUAL\nCONFIG_FREQ = 6\n",
     false,
     AppConfigFile::ERROR_NO_TOTAL_TIME,
     0,
     0,
     {}},
    {"MANUAL without frequency",
     kHead + "CONFIG_MODE = MANUAL\nCONFIG_TIME = 6\n",
     false,
     AppConfigFile::ERROR_NO_FREQUENCY,
     0,
     0,
     {}},
    {"6 h every 100 h", Manual("6", "100"), true, AppConfigFile::ERROR_NONE, 21600, 360000, kSda},
    {"0.0003 h is one second", Manual("0.0003", "1"), true, AppConfigFile::ERROR_NONE, 1, 3600, kSda},
    {"0.0002 h is under a second", Manual("0.0002", "1"), false, AppConfigFile::ERROR_FREQUENCY_TOO_SHORT, 0, 0, {}},
    {"zero frequency", Manual("0", "1"), false, AppConfigFile::ERROR_FREQUENCY_TOO_SHORT, 0, 0, {}},
    {"negative frequency", Manual("-1", "1"), false, AppConfigFile::ERROR_FREQUENCY_TOO_SHORT, 0, 0, {}},
    {"frequency that is no number", Manual("often", "1"), false, AppConfigFile::ERROR_FREQUENCY_TOO_SHORT, 0, 0, {}},
    {"NaN frequency", Manual("nan", "1"), false, AppConfigFile::ERROR_FREQUENCY_TOO_SHORT, 0, 0, {}},
    {"48 h caps at one day", Manual("48", "100"), true, AppConfigFile::ERROR_NONE, 86400, 360000, kSda},
    {"infinite frequency caps at one day", Manual("inf", "100"), true, AppConfigFile::ERROR_NONE, 86400, 360000, kSda},
    {"zero time takes one cycle and a second", Manual("1", "0"), true, AppConfigFile::ERROR_NONE, 3600, 3601, kSda},
    {"time under one cycle", Manual("6", "2"), true, AppConfigFile::ERROR_NONE, 21600, 21601, kSda},
    {"negative time", Manual("1", "-5"), true, AppConfigFile::ERROR_NONE, 3600, 3601, kSda},
    {"NaN time", Manual("1", "nan"), true, AppConfigFile::ERROR_NONE, 3600, 3601, kSda},
    {"time past 32 bits", Manual("1", "2000000"), true, AppConfigFile::ERROR_NONE, 3600, kMax32, kSda},
    {"infinite time", Manual("1", "inf"), true, AppConfigFile::ERROR_NONE, 3600, kMax32, kSda},
    {"device path missing",
     "CONFIG_LOGFILE = l\nCONFIG_MODE = JEDEC\n",
     false,
     AppConfigFile::ERROR_NO_DEVICE_PATH,
     0,
     0,
     {}},
    {"paths split, trimmed, sorted and merged",
     "CONFIG_LOGFILE = l\nCONFIG_MODE = JEDEC\nCONFIG_DEVPATH = /dev/sdb; /dev/sda ;;/dev/sdb\n",
     true,
     AppConfigFile::ERROR_NONE,
     86400,
     360000,
     {"/dev/sda", "/dev/sdb"}},
    {"KEY==V reads as KEY = V", "CONFIG_LOGFILE = l\nCONFIG_MODE==JEDEC\nCONFIG_DEVPATH = /dev/sda\n", true,
     AppConfigFile::ERROR_NONE, 86400, 360000, kSda},
    {"KEY = a = b is ignored",
     "CONFIG_LOGFILE = l\nCONFIG_MODE = JEDEC = MANUAL\nCONFIG_DEVPATH = /dev/sda\n",
     false,
     AppConfigFile::ERROR_NO_WORKING_MODE,
     0,
     0,
     {}},
    {"CRLF line ends",
     "CONFIG_LOGFILE = l\r\nCONFIG_MODE = MANUAL\r\nCONFIG_FREQ = 1\r\nCONFIG_TIME = 2\r\n"
     "CONFIG_DEVPATH = /dev/sda\r\n",
     true, AppConfigFile::ERROR_NONE, 3600, 7200, kSda},
    {"a later duplicate wins", Manual("1", "2") + "CONFIG_MODE = JEDEC\n", true, AppConfigFile::ERROR_NONE, 86400,
     360000, kSda},
    {"comments and indented comments",
     "# CONFIG_LOGFILE = x\n   # CONFIG_MODE = MANUAL\n" + kHead + "CONFIG_MODE = JEDEC\n", true,
     AppConfigFile::ERROR_NONE, 86400, 360000, kSda},
};

// A fresh object per row keeps state from earlier rows out.
TEST(AppConfigFileTest, ParsesSettingsOrNamesTheFirstProblem) {
    for (const ConfigCase& c : kConfigCases) {
        SCOPED_TRACE(c.name);
        AppConfigFile config;
        // loadContent accepts every row's text, the empty one included, so each refusal comes from
        // parseConfig alone.
        ASSERT_TRUE(config.loadContent(c.text));
        EXPECT_EQ(config.parseConfig(), c.accepted);
        EXPECT_EQ(config.getErrorState(), c.error);
        if (!c.accepted) continue;
        EXPECT_EQ(config.updateCycle, c.cycle);
        EXPECT_EQ(config.updateTime, c.total);
        EXPECT_EQ(config.devicePaths, c.paths);
    }
}

// Casts raw numbers into the error enum, including 10 and 0xFFFFFFFF beyond the named codes, which
// map to an empty text like code 0.
TEST(AppConfigFileTest, ErrorTextsByCode) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "Cannot open config file"},
        {2, "Lacking Log-File parameter"},
        {3, "Lacking Device-Serial parameter"},
        {4, "Lacking Device-Path parameter"},
        {5, "Lacking Working-Mode parameter"},
        {6, "Invalid Name of Working-Mode"},
        {7, "Lacking Total-Testing-Time parameter"},
        {8, "Lacking Frequency parameter"},
        {9, "Frequency value should be greater than 0.0003 (at least one second)"},
        {10, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& c : cases) {
        AppConfigFile config;
        config.setErrorState(static_cast<Error>(c.code));
        EXPECT_EQ(config.toErrorString(), c.text) << c.code;
    }
}

// Flags are set only by the exact word TRUE, so True leaves verboseMode off. Serials are split on
// ';', trimmed, stripped of empty entries and sorted.
TEST(AppConfigFileTest, FlagsSerialsAndLogFileName) {
    AppConfigFile config;
    ASSERT_TRUE(config.loadContent(
        "CONFIG_LOGFILE =   \nCONFIG_MODE = JEDEC\nCONFIG_DEVPATH = /dev/sda\nCONFIG_SERIAL = B2 ; A1;;\n"
        "CONFIG_VERBOSE = True\nCONFIG_RAWOUTPUT = TRUE\nCONFIG_CONTINUE = TRUE\n"));
    ASSERT_TRUE(config.parseConfig());
    // A log name of blanks only is an empty name: the recording then writes nothing.
    EXPECT_EQ(config.logFile, "");
    EXPECT_FALSE(config.verboseMode);
    EXPECT_TRUE(config.rawOutput);
    EXPECT_TRUE(config.autoRestart);
    EXPECT_EQ(config.serialNumbers, (std::set<std::string>{"A1", "B2"}));
    // toString prints only the log file, both times, the restart flag and the serials, each serial
    // on its own indented line.
    EXPECT_EQ(config.toString(),
              "LogFile: \nUpdateTime: 360000\nUpdateCycle: 86400\nAutoRestart: True\nSerialNumber:\n  S/N A1\n"
              "  S/N B2\n");
}

// A second loadContent and parseConfig on the same object must clear the paths, serials and flags
// that the new text does not set.
TEST(AppConfigFileTest, SecondParseKeepsNothingOfTheFirst) {
    AppConfigFile config;
    ASSERT_TRUE(config.loadContent(kHead + "CONFIG_MODE = JEDEC\nCONFIG_VERBOSE = TRUE\nCONFIG_SERIAL = S1\n"));
    ASSERT_TRUE(config.parseConfig());
    ASSERT_TRUE(config.loadContent("CONFIG_LOGFILE = b\nCONFIG_MODE = JEDEC\nCONFIG_DEVPATH = /dev/sdc\n"));
    ASSERT_TRUE(config.parseConfig());
    EXPECT_EQ(config.devicePaths, (std::set<std::string>{"/dev/sdc"}));
    EXPECT_TRUE(config.serialNumbers.empty());
    EXPECT_FALSE(config.verboseMode);
}

// loadSelfConfig takes paths, cycle hours, total hours and log name directly, with no frequency
// check. Cycles of 0, negative or NaN give 0 seconds and a total of 1, infinity caps at 86400 and
// the 32-bit maximum, and the error state stays ERROR_NONE.
TEST(AppConfigFileTest, ArgumentSettingsAreTakenUntested) {
    const struct {
        double cycleHours;
        double totalHours;
        std::uint32_t cycle;
        std::uint32_t total;
    } cases[] = {
        {0.5, 2, 1800, 7200},    {0, 0, 0, 1},     {48, 100, 86400, 360000},
        {-1, -1, 0, 1},          {NAN, NAN, 0, 1}, {INFINITY, INFINITY, 86400, kMax32},
        {1, 1e12, 3600, kMax32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cycleHours) + " " + std::to_string(c.totalHours));
        AppConfigFile config;
        // The log name keeps its blanks, while the paths are split on ';', trimmed and sorted.
        config.loadSelfConfig(" /dev/sdb;;/dev/sda ", c.cycleHours, c.totalHours, " log name ");
        EXPECT_EQ(config.updateCycle, c.cycle);
        EXPECT_EQ(config.updateTime, c.total);
        EXPECT_EQ(config.logFile, " log name ");
        EXPECT_EQ(config.devicePaths, (std::set<std::string>{"/dev/sda", "/dev/sdb"}));
        EXPECT_EQ(config.getErrorState(), AppConfigFile::ERROR_NONE);
    }
    // Only separators and blanks leave no device path at all.
    AppConfigFile onlySeparators;
    onlySeparators.loadSelfConfig(";; ;", 1, 1, "log");
    EXPECT_TRUE(onlySeparators.devicePaths.empty());
}

// loadConfig fails for a path that does not exist and for a directory, and succeeds for a regular
// file written in the temporary directory.
TEST(AppConfigFileTest, FileMustExistAndBeWritable) {
    twtest::TempDir dir;
    AppConfigFile config;
    EXPECT_FALSE(config.loadConfig(dir.file("missing.txt")));
    EXPECT_FALSE(config.loadConfig(dir.path()));
    twtest::WriteFile(dir.file("ok.txt"), kHead + "CONFIG_MODE = JEDEC\n");
    ASSERT_TRUE(config.loadConfig(dir.file("ok.txt")));
    EXPECT_TRUE(config.parseConfig());
}

// The sample files as the program's users get them.
std::string Golden(const char* name) {
    // Locates the data folder beside this source file by cutting __FILE__ at its last slash.
    std::string dir = __FILE__;
    dir.erase(dir.rfind('/'));
    return twtest::ReadFile(dir + "/data/" + name);
}

// The generated sample must equal the stored file and have the given count of line breaks. Parsing
// it back gives a 6 h cycle (21600 s) and a 100 h total (360000 s), and only the debug sample
// turns the three flags on.
TEST(AppConfigFileTest, SampleFilesByteForByteAndReadBack) {
    const struct {
        bool debug;
        const char* golden;
        std::size_t lines;
        bool flags;
    } cases[] = {{false, "sample-config.txt", 56, false}, {true, "sample-config-debug.txt", 35, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string text = AppConfigFile::GenerateSampleFileString(c.debug);
        EXPECT_EQ(text, Golden(c.golden));
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines);

        AppConfigFile config;
        ASSERT_TRUE(config.loadContent(text));
        ASSERT_TRUE(config.parseConfig());
        EXPECT_EQ(config.updateCycle, 21600u);
        EXPECT_EQ(config.updateTime, 360000u);
        EXPECT_EQ(config.devicePaths, (std::set<std::string>{"/dev/nvme0n1"}));
        EXPECT_EQ(config.logFile, "./Orlasc-Smart-log-2018-date-time-test-name.txt");
        EXPECT_EQ(config.verboseMode, c.flags);
        EXPECT_EQ(config.rawOutput, c.flags);
        EXPECT_EQ(config.autoRestart, c.flags);
    }
}

}  // namespace
