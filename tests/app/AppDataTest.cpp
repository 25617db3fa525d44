/*
 * Tests the shared application data record: its verbose banner text, which configured drives lack
 * a raw capture, what reset clears and the full diagnostic text. It also checks that the core data
 * is created once and reached through its accessor functions.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AppData.h"
#include "core/HistoryText.h"

namespace {

// The run time prints as updateTime / 3600 at default stream precision of six significant digits:
// 4800 s gives 1.33333 and 2 s gives 0.000555556. Totals of 0 and 1 print no time line. Drives
// come out sorted, each followed by a blank.
TEST(AppDataTest, BannerMiddleShowsDrivesRunTimeAndLog) {
    const struct {
        std::uint32_t total;
        const char* timeLine;
    } cases[] = {
        {360000, "Time to run: 100 hour(s)\n"},
        {1800, "Time to run: 0.5 hour(s)\n"},
        {4800, "Time to run: 1.33333 hour(s)\n"},
        {2, "Time to run: 0.000555556 hour(s)\n"},
        {1, ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        sAppData data;
        data.deviceSet = {"/dev/sdb", "/dev/nvme0n1"};
        data.historyFile = "log.txt";
        data.updateTime = c.total;
        EXPECT_EQ(data.toVerboseString(),
                  std::string("Drives list: /dev/nvme0n1 /dev/sdb \n") + c.timeLine + "Log: log.txt\n")
            << c.total;
    }
    sAppData empty;
    empty.updateTime = 0;
    EXPECT_EQ(empty.toVerboseString(), "Drives list: \nLog: \n");
}

// getHiddenDevice replaces the set passed in with the configured paths that no rawInfo source
// matches and returns whether any remain; a capture for an unconfigured path adds nothing.
TEST(AppDataTest, HiddenDevicesAreConfiguredPathsWithoutRawCapture) {
    const struct {
        std::set<std::string> paths;
        std::set<std::string> captured;
        std::set<std::string> missing;
    } cases[] = {
        {{"/dev/sda", "/dev/sdb"}, {"/dev/sda", "/dev/sdb"}, {}},
        {{"/dev/sda", "/dev/sdb"}, {"/dev/sdb"}, {"/dev/sda"}},
        {{"/dev/sda", "/dev/sdb"}, {}, {"/dev/sda", "/dev/sdb"}},
        {{}, {"/dev/sda"}, {}},
    };
    for (const auto& c : cases) {
        sAppData data;
        data.deviceSet = c.paths;
        for (const std::string& path : c.captured) {
            sRawDriveInfo raw;
            raw.source = path;
            data.rawInfo.push_back(raw);
        }
        // Seeded with a stale entry to show the set is emptied, not added to.
        std::set<std::string> missing = {"left over"};
        EXPECT_EQ(data.getHiddenDevice(missing), !c.missing.empty());
        EXPECT_EQ(missing, c.missing);
    }
}

// reset clears the history name, device lists, captures, cycle and both flags, so toString shows
// every field empty, zero or False.
TEST(AppDataTest, ResetEmptiesTheRecordingState) {
    sAppData data;
    data.historyFile = "log";
    data.deviceSet = {"/dev/sda"};
    data.validDevice = {"S1"};
    data.liveInfo.emplace_back();
    data.updateCycle = 5;
    data.rawOutput = data.verboseMode = true;
    data.reset();
    EXPECT_FALSE(data.isValidHistory());
    EXPECT_TRUE(data.deviceSet.empty() && data.validDevice.empty() && data.liveInfo.empty());
    EXPECT_EQ(data.updateCycle, 0u);
    EXPECT_FALSE(data.rawOutput || data.verboseMode);
    EXPECT_EQ(data.toString(),
              "HistoryFile: \nLiveInfo: \nValidDevice: \nDeviceSet: \nUpdateTime: 0\nUpdateCycle: 0\n"
              "VerboseMode: False\n");
}

TEST(AppDataTest, DiagnosticTextEmbedsEachCaptureAsItsVerboseText) {
    sAppData data;
    data.historyFile = "log.txt";
    data.validDevice = {"S1"};
    data.deviceSet = {"/dev/sda"};
    data.updateTime = 7200;
    data.updateCycle = 3600;
    sDriveInfo drive;
    drive.identify.name = "/dev/sda";
    drive.identify.serial = "S1";
    data.liveInfo.push_back(drive);
    // The capture's text ends in its own line break: no empty line follows it.
    EXPECT_EQ(data.toString(), "HistoryFile: log.txt\nLiveInfo: \n" + ToVerboseString(drive) +
                                   "ValidDevice: \n- S1\nDeviceSet: \n- /dev/sda\nUpdateTime: 7200\nUpdateCycle: 3600\n"
                                   "VerboseMode: False\n");
}

// Calling LoadCoreData again keeps the same object, and the application data holder points at it.
TEST(AppDataTest, CreatedOnceAndReachableThroughTheAccessors) {
    LoadCoreData();
    sAppData* data = GetAppDataPtr();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(GetAppConfigPtr(), nullptr);
    LoadCoreData();
    EXPECT_EQ(GetAppDataPtr(), data);
    EXPECT_EQ(GetApplicationDataPtr()->appData, data);
}

}  // namespace
