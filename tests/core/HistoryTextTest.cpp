/*
 * Checks the text forms of the history store. ToString writes one tagged capture line per capture,
 * ToShortString lists the serial map or a device's capture table, ToVerboseString writes readable
 * reports, and the Save functions write those texts to files. The round trip feeds capture-log
 * lines through LoadHistory, SaveHistory and SaveLifeInfo.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <list>
#include <sstream>
#include <vector>

#include "HistoryFixtures.h"
#include "ProcessRunner.h"
#include "core/CaptureLog.h"
#include "core/HistoryText.h"
#include "core/LifeSeries.h"
#include "core/SmartView.h"

namespace {

using historytest::Capture;

class HistoryTextTest : public testing::Test {
protected:
    // Fixing the zone to UTC makes formatted times such as "1970-01-02 01:01:01" the same on any
    // machine.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Rule line that separates the sections of a verbose report.
const std::string kRule(55, '-');
const std::string kRowsHeader =
    "No CaptureTime         RecordStatus\n"
    "-- ------------------- --------------------------------\n";

// Fills the capture set directly, so no dictionary adaptation takes place.
sDeviceInfo DeviceOf(std::initializer_list<sDriveInfo> drives) {
    sDeviceInfo device;
    device.key = "SN0001";
    for (const sDriveInfo& drive : drives) device.drives.insert(drive);
    return device;
}

TEST_F(HistoryTextTest, CaptureLines) {
    sDeviceData data;
    AddDrive(data, Capture(200, {{12, 3}}, "B"));
    AddDrive(data, Capture(100, {{9, 5}}, "B"));
    AddDrive(data, Capture(300, {}, "A"));
    // Within a device, lines follow capture time, so 100 comes before 200 though added later. Each
    // attribute group is id, dictionary name, raw high 0, raw low, value, worst and threshold.
    EXPECT_EQ(ToString(data.deviceMap.at("B")),
              "log;B;100;/dev/sda;Model X;B;FW01;238.47;9;Power_On_Hours;0;5;100;100;0;\n"
              "log;B;200;/dev/sda;Model X;B;FW01;238.47;12;Power_Cycle_Count;0;3;100;100;0;\n");
    // Devices follow key order, A before B, and an empty store or device gives empty text.
    EXPECT_EQ(ToString(data), "log;A;300;/dev/sda;Model X;A;FW01;238.47;\n" + ToString(data.deviceMap.at("B")));
    EXPECT_EQ(ToString(sDeviceInfo()), "");
    EXPECT_EQ(ToString(sDeviceData()), "");
}

TEST_F(HistoryTextTest, SerialMapListing) {
    const std::string longSerial = "A_SERIAL_OF_25_CHARACTER";
    tSerialMap serialMap = {
        {"ABCDEFGH", {{238, "ABCDEFGH"}, {119, "ABCD9999"}}},
        {longSerial, {{-1, longSerial}}},
    };
    // Each serial is padded to 21 columns (8 characters plus 13 spaces), so the 24-character one
    // runs straight into the next label. Entries follow ascending capacity, and each group ends
    // with a blank line.
    EXPECT_EQ(ToShortString(serialMap), "OldSerial: ABCDEFGH" + std::string(13, ' ') + "MapCount: 2\n" +
                                            "NewSerial: ABCD9999" + std::string(13, ' ') + "Capacity: 119\n" +
                                            "NewSerial: ABCDEFGH" + std::string(13, ' ') + "Capacity: 238\n" + "\n" +
                                            "OldSerial: " + longSerial + "MapCount: 1\n" + "NewSerial: " + longSerial +
                                            "Capacity: -1\n" + "\n");
    EXPECT_EQ(ToShortString(tSerialMap()), "");
}

TEST_F(HistoryTextTest, DeviceSummary) {
    sDriveInfo invalid = Capture(86400 + 3661, {}, "SN0001");
    invalid.error = DRIVE_ERROR_TIME_ORDER;
    invalid.identify.model = "Newer Model";
    // Last Update and Device Model come from the newest capture, 86400 + 3661 seconds, that is
    // 1970-01-02 01:01:01. Its error mark shows as "Invalid record".
    EXPECT_EQ(ToShortString(DeviceOf({Capture(0, {}), invalid})),
              "Last Update: 1970-01-02 01:01:01\n"
              "Device Model: Newer Model\n"
              "Serial Number: SN0001\n"
              "Number of Records: 2\n"
              "\n" +
                  kRowsHeader +
                  "0  1970-01-01 00:00:00 \n"
                  "1  1970-01-02 01:01:01 Invalid record \n");

    EXPECT_EQ(ToShortString(sDeviceInfo()),
              "Last Update: \nDevice Model: \nSerial Number: \nNumber of Records: 0\n\n" + kRowsHeader);
}

TEST_F(HistoryTextTest, DeviceSummaryRowNumbersGrow) {
    sDeviceInfo device;
    for (std::int64_t time = 1; time <= 101; ++time) device.drives.insert(Capture(time, {}));
    // Seven lines precede the rows, so row n is lines[7 + n]. The number column is two wide plus a
    // space, and from 100 on the number takes three characters with one space after.
    std::istringstream rows(ToShortString(device));
    std::vector<std::string> lines;
    for (std::string line; std::getline(rows, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u + 101u);
    EXPECT_EQ(lines[7 + 9], "9  1970-01-01 00:00:10 ");
    EXPECT_EQ(lines[7 + 100], "100 1970-01-01 00:01:41 ");
}

TEST_F(HistoryTextTest, VerboseReports) {
    sDriveInfo drive = Capture(60, {{9, 5}}, "SN0001", 59.626304626);
    const std::string identity = "Name: /dev/sda\nModel: Model X\nSerial: SN0001\nVersion: FW01\nUserCap: 59.6263\n";
    // The capacity 59.626304626 is printed as 59.6263.
    EXPECT_EQ(ToVerboseString(drive.identify), identity);

    const std::string valid = "Capture Time: 1970-01-01 00:01:00\nStatus: This is a valid record\n" + kRule + "\n" +
                              identity + kRule + "\n" + ToVerboseString(drive.smartInfo) + kRule + "\n";
    EXPECT_EQ(ToVerboseString(drive), valid);

    sDriveInfo marked = drive;
    marked.captureTime = 120;
    // Error 0x20 turns the status line into the invalid wording.
    marked.error = 0x20;
    const std::string invalid = ToVerboseString(marked);
    EXPECT_EQ(invalid.substr(0, invalid.find(kRule)),
              "Capture Time: 1970-01-01 00:02:00\nStatus: This is an invalid record\n");

    // A device report lists captures oldest first, 60 before 120 though passed the other way
    // round, each followed by a blank line.
    EXPECT_EQ(ToVerboseString(DeviceOf({marked, drive})), valid + "\n" + invalid + "\n");
    EXPECT_EQ(ToVerboseString(sDeviceInfo()), "");
}

TEST_F(HistoryTextTest, SaversWriteTheirTexts) {
    twtest::TempDir dir;
    sDeviceData data;
    AddDrive(data, Capture(100, {{9, 5}}));
    const sDeviceInfo& device = data.deviceMap.at("SN0001");
    const sDriveInfo& drive = *device.drives.begin();

    const std::string path = dir.file("out.txt");
    // Each saver's file holds exactly the matching text form, and an empty store leaves an empty
    // file.
    ASSERT_TRUE(SaveHistory(data, path));
    EXPECT_EQ(twtest::ReadFile(path), ToString(data));
    ASSERT_TRUE(SaveDriveInfo(drive, path));
    EXPECT_EQ(twtest::ReadFile(path), ToVerboseString(drive));
    ASSERT_TRUE(SaveDeviceInfo(device, path));
    EXPECT_EQ(twtest::ReadFile(path), ToVerboseString(device));
    ASSERT_TRUE(SaveHistory(sDeviceData(), path));
    EXPECT_EQ(twtest::ReadFile(path), "");

    // A full device or a missing directory makes the saver return false.
    EXPECT_FALSE(SaveHistory(data, "/dev/full"));
    EXPECT_FALSE(SaveDriveInfo(drive, dir.file("no/such/dir")));
    EXPECT_FALSE(SaveDeviceInfo(device, "/dev/full"));
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    // Lines keep their newline so they can be joined back into file text.
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

// What the capture-log writers append comes back through the store and its
// files unchanged (the store groups by device, and an immediate capture is
// saved with the recording's tag).
TEST_F(HistoryTextTest, CaptureLogRoundTrip) {
    twtest::TempDir dir;
    const std::string log = dir.file("capture.log");
    // Day n of a drive that writes 100 GiB a day.
    auto capture = [](std::uint32_t day, const std::string& serial) {
        // Day n reads 10n and writes 3200n, erase counts are 100 + n and 150 + n, temperature 40,
        // attribute 9 is 1000 + n and 248 is 90.
        sDriveInfo drive = historytest::Complete(day * 86400, {10 * day, 3200 * day, 100 + day, 150 + day, 40},
                                                 {{9, 1000 + day}, {248, 90}}, serial);
        drive.identify.userCap = 238.5;
        drive.smartInfo.attributes[9].rawHigh = 2;
        for (auto& entry : drive.smartInfo.attributes) {
            // Names and notes are set from the dictionary, as loading sets them.
            CoreUtil::LookupAttributeText(entry.first, entry.second.name, entry.second.note);
        }
        return drive;
    };
    sHeaderLogData header;
    header.dateTime = 1;
    header.testName = "round trip";
    ASSERT_TRUE(AppendHeader(header, log));
    ASSERT_TRUE(AppendHistory(std::list<sDriveInfo>{capture(1, "B-2"), capture(1, "A-1")}, log, false));
    ASSERT_TRUE(AppendHistory(std::list<sDriveInfo>{capture(2, "B-2"), capture(2, "A-1")}, log, false));
    ASSERT_TRUE(AppendHistory(std::list<sDriveInfo>{capture(3, "A-1")}, log, true));
    const std::vector<std::string> logLines = LinesOf(twtest::ReadFile(log));
    // One header line and five capture lines.
    ASSERT_EQ(logLines.size(), 6u);
    ASSERT_EQ(logLines[5].compare(0, 7, "logNow;"), 0);

    sDeviceData data;
    ASSERT_TRUE(LoadHistory(data, log));
    ASSERT_EQ(data.deviceMap.size(), 2u);
    const std::string saved = dir.file("saved.txt");
    ASSERT_TRUE(SaveHistory(data, saved));
    // Saved lines go by device key, A-1 then B-2, each oldest first. A-1's day 3 line has its
    // "logNow" tag turned into "log", since substr(6) keeps the text from the ';' on.
    EXPECT_EQ(twtest::ReadFile(saved),
              logLines[2] + logLines[4] + "log" + logLines[5].substr(6) + logLines[1] + logLines[3]);

    // The saved file reads back into the same store.
    sDeviceData again;
    ASSERT_TRUE(LoadHistory(again, saved));
    // Reading the saved file back gives a store with the same text.
    EXPECT_EQ(ToString(again), ToString(data));

    const sDeviceInfo& device = data.deviceMap.at("A-1");
    // Three captures of A-1 give two slots.
    EXPECT_EQ(device.lifeInfo.slots.size(), 2u);
    ASSERT_TRUE(SaveLifeInfo(device, saved));
    const std::vector<std::string> life = LinesOf(twtest::ReadFile(saved));
    ASSERT_EQ(life.size(), 6u);
    EXPECT_EQ(life[0], "Device: A-1\n");
    EXPECT_EQ(life[3], "Time;Duration;RawCap(G);LBA(32M);AveEr;MaxEr;Temp(C);Life(%);Spare(%);WriteAmp;\n");
    // The last slot is day 3: time 259200, duration 86400, 3200 written since day 2, erase counts
    // 103 and 153, temperature 40, life 90 and an empty spare column, all in fixed zero-padded
    // widths.
    EXPECT_EQ(life[5], "259200;00086400;000000256;00003200;00103;00153;0000040;0000090;;00002.56;\n");
    ASSERT_TRUE(SaveDeviceInfo(device, saved));
    EXPECT_EQ(twtest::ReadFile(saved), ToVerboseString(device));
}

}  // namespace
