/*
 * Tests the device history store, where sDeviceData keys each device by serial in deviceMap and
 * keeps its captures ordered by time. AddDrive files an adapted copy of a capture. RefineDrive
 * does the same, but a new whole-GiB capacity of a known serial gets its own key, built from
 * serialCounter and recorded in serialMap. UpdateDrive rebuilds the life and diff slots. LoadDrive
 * parses one semicolon line, LoadHistory and RefineHistory read whole files, and the Get accessors
 * find devices and captures by index or key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HistoryFixtures.h"
#include "ProcessRunner.h"
#include "core/DeviceHistory.h"

namespace {

using historytest::Capture;
using historytest::Complete;

// Keys come out in deviceMap's sorted order, so a device filed later can come first, as "A-SERIAL"
// does below.
std::vector<std::string> KeysOf(const sDeviceData& data) {
    std::vector<std::string> keys;
    for (const auto& entry : data.deviceMap) keys.push_back(entry.first);
    return keys;
}

TEST(DeviceHistoryTest, ResetEmptiesTheStoreAndRestartsTheCounter) {
    sDeviceData data;
    EXPECT_TRUE(data.deviceMap.empty());
    EXPECT_TRUE(data.serialMap.empty());
    EXPECT_EQ(data.serialCounter, 9999);

    // Capacities 100 and 200 differ, so the second capture takes a substitute key and the counter
    // falls from 9999 to 9998; reset must undo that as well as empty both maps.
    RefineDrive(data, Capture(1, {}, "SN", 100));
    RefineDrive(data, Capture(2, {}, "SN", 200));
    ASSERT_EQ(data.serialCounter, 9998);
    data.reset();
    EXPECT_TRUE(data.deviceMap.empty());
    EXPECT_TRUE(data.serialMap.empty());
    EXPECT_EQ(data.serialCounter, 9999);
}

TEST(DeviceHistoryTest, AdaptDriveNamesFromTheDefaultDictionary) {
    // Attribute 9 starts with a wrong name and 173 with a note, so the test can see which entries
    // AdaptDrive rewrites.
    sDriveInfo drive = Capture(1, {{9, 77}, {5, 1}, {173, 2}, {194, 40}});
    drive.smartInfo.attributes[9].name = "Power_On_Hours_Count";
    drive.smartInfo.attributes[173].note = "kept";
    AdaptDrive(drive);
    const auto& attrs = drive.smartInfo.attributes;
    // Adaptation replaces name and note from the dictionary but leaves the raw value, here 77, as
    // it was.
    EXPECT_EQ(attrs.at(9).name, "Power_On_Hours");
    EXPECT_EQ(attrs.at(9).note, "Life Cumulative");
    EXPECT_EQ(attrs.at(9).rawLow, 77u);
    EXPECT_EQ(attrs.at(194).name, "Temperature_Celsius");
    EXPECT_EQ(attrs.at(194).note, "");
    // 5 is a disabled row, 173 belongs to another vendor's table.
    EXPECT_EQ(attrs.at(5).name, "Reserved_Attribute");
    EXPECT_EQ(attrs.at(173).name, "Reserved_Attribute");
    // No dictionary row is applied to 173, so the note it came with survives.
    EXPECT_EQ(attrs.at(173).note, "kept");
}

TEST(DeviceHistoryTest, AddDriveFilesCopiesBySerial) {
    sDeviceData data;
    sDriveInfo first = Capture(100, {{250, 1}}, "B-SERIAL");
    AddDrive(data, first);
    AddDrive(data, Capture(200, {}, "B-SERIAL"));
    AddDrive(data, Capture(100, {{9, 5}}, "B-SERIAL"));  // same second: dropped
    AddDrive(data, Capture(50, {}, "A-SERIAL"));

    EXPECT_EQ(first.smartInfo.attributes.at(250).name, "Reserved_Attribute");  // caller's record untouched
    EXPECT_EQ(KeysOf(data), (std::vector<std::string>{"A-SERIAL", "B-SERIAL"}));
    const sDeviceInfo* device = GetDevicePtr(data, "B-SERIAL");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->key, "B-SERIAL");
    ASSERT_EQ(device->drives.size(), 2u);
    const sDriveInfo& kept = *device->drives.begin();
    // Captures sort by time, so begin is the one at 100: the first one added, with 250 renamed,
    // and not the later same-second capture carrying attribute 9.
    EXPECT_EQ(kept.smartInfo.attributes.at(250).name, "Total_Written_To_NAND");
    EXPECT_EQ(kept.smartInfo.attributes.count(9), 0u);
    EXPECT_TRUE(device->lifeInfo.slots.empty());  // slots wait for UpdateSlotInfo
}

TEST(DeviceHistoryTest, RefineDriveKeepsCapacitiesApart) {
    struct Step {
        const char* serial;
        double userCap;
        const char* key;
    } steps[] = {
        {"ABCDEFGH", 238.4, "ABCDEFGH"},
        {"ABCDEFGH", 119.2, "ABCD9999"},
        {"ABCDEFGH", 238.9, "ABCDEFGH"},
        {"SN1234567890", 0.4, "SN1234567890"},
        {"SN1234567890", 0.9, "SN1234567890"},  // both 0 whole GiB
        {"SN1234567890", 59.6, "SN1234569998"},
        {"ABCDEFGH", 119.7, "ABCD9999"},
        {"XY", 1, "XY"},
        {"XY", 2, "9997"},  // too short for the number: the number alone
        {"BIG", 3e12, "BIG"},
        {"BIG", 5e12, "BIG"},  // both beyond the integer range: one capacity
    };
    sDeviceData data;
    std::int64_t time = 1;
    // Whole-GiB capacity decides the key. 238.4 and 238.9 both truncate to 238 and share
    // "ABCDEFGH". 119.2 is new and gets the serial with its last four characters replaced by the
    // counter, "ABCD9999", and 119.7 later finds 119 in serialMap and reuses that key. In each
    // case the first capacity seen keeps the plain serial.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.serial) + " " + std::to_string(step.userCap));
        // Each step gets its own second, since a second capture of one device in the same second
        // would be dropped.
        RefineDrive(data, Capture(time, {}, step.serial, step.userCap));
        const sDeviceInfo* device = GetDevicePtr(data, step.key);
        ASSERT_NE(device, nullptr);
        // The stored capture's serial is rewritten to the key it was filed under.
        EXPECT_EQ(device->drives.rbegin()->identify.serial, step.key);
        EXPECT_EQ(device->drives.rbegin()->captureTime, time);
        ++time;
    }
    // Three substitutes used 9999, 9998 and 9997, so 9996 is next.
    EXPECT_EQ(data.serialCounter, 9996);
    EXPECT_EQ(data.serialMap.at("ABCDEFGH"), (std::map<int, std::string>{{119, "ABCD9999"}, {238, "ABCDEFGH"}}));
    // Only the 238.4 and 238.9 captures stay under the plain serial; both 119 captures went to
    // "ABCD9999".
    EXPECT_EQ(data.deviceMap.at("ABCDEFGH").drives.size(), 2u);
}

TEST(DeviceHistoryTest, SubstituteSerialFormsOfTheCounter) {
    struct Case {
        int counter;
        const char* key;
    } cases[] = {
        {9999, "SN1234569999"}, {7, "SN1234560007"},     {0, "SN1234560000"},
        {-1, "SN12345600-1"},   {-1000, "SN12345-1000"}, {12345, "SN1234512345"},
    };
    // The counter is written zero-padded to at least four characters and overwrites as many
    // trailing characters of the serial. 7 gives "0007" and -1 gives "00-1", while -1000 and 12345
    // take five characters each, leaving "SN12345" of "SN1234567890".
    for (const Case& c : cases) {
        sDeviceData data;
        data.serialCounter = c.counter;
        // Capacities 1 and 2 differ, so the second capture takes the substitute key and uses the
        // counter once.
        RefineDrive(data, Capture(1, {}, "SN1234567890", 1));
        RefineDrive(data, Capture(2, {}, "SN1234567890", 2));
        EXPECT_EQ(data.deviceMap.size(), 2u);
        EXPECT_NE(GetDevicePtr(data, c.key), nullptr) << c.counter;
        EXPECT_EQ(data.serialCounter, c.counter - 1);
    }
}

TEST(DeviceHistoryTest, UpdateDriveRebuildsTheSlots) {
    const historytest::sCounters a = {0, 0, 1, 2, 30};
    const historytest::sCounters b = {10, 3200, 2, 3, 31};
    const historytest::sCounters c = {20, 6400, 3, 4, 32};
    sDeviceData data;
    // One capture on its own leaves the slots empty.
    UpdateDrive(data, Complete(100, a));
    EXPECT_TRUE(GetDevicePtr(data, 0u)->lifeInfo.slots.empty());
    // The list may mix devices. SN0001 ends with captures at 100, 200 and 300 and gets two slots,
    // while OTHER's single capture at 50 gets none.
    UpdateDrive(data, std::list<sDriveInfo>{Complete(200, b), Complete(300, c), Complete(50, a, {}, "OTHER")});
    EXPECT_EQ(GetDevicePtr(data, "SN0001")->lifeInfo.slots.size(), 2u);
    EXPECT_EQ(GetDevicePtr(data, "SN0001")->diffInfo.slots.size(), 2u);
    EXPECT_TRUE(GetDevicePtr(data, "OTHER")->lifeInfo.slots.empty());
}

TEST(DeviceHistoryTest, LoadDriveReadsOneLine) {
    struct Case {
        const char* what;
        std::string line;
        bool accepted;
        std::int64_t time;
        double userCap;
        std::vector<int> ids;
    } cases[] = {
        {"own layout",
         "S1;1000;/dev/sda;M;S1;F1;238.4789;9;x;123;100;99;0;12;y;5;100;100;0;",
         true,
         1000,
         238.47,
         {9, 12}},
        {"no attribute group", "S1;1000;/dev/sda;M;S1;F1;238;", true, 1000, 238, {}},
        {"last group not closed", "S1;1;n;M;S1;F;1;9;x;1;2;3;4;12;y;1;2;3;4", true, 1, 1, {9}},
        {"group cut short", "S1;1;n;M;S1;F;1;9;x;1;2;3;4;12;y;1", true, 1, 1, {9}},
        {"time 2^31 - 1", "S1;2147483647;n;M;S1;F;1;", true, 2147483647, 1, {}},
        {"time 2^32 - 1", "S1;4294967295;n;M;S1;F;1;", true, -1, 1, {}},
        {"no digits in time or capacity", "S1;x;n;M;S1;F;y;", true, 0, 0, {}},
        {"capture line",
         "log;S1;1000;/dev/sda;M;S1;F1;59.6263;9;Power_On_Hours;7;123;100;99;0;",
         true,
         1000,
         59.62,
         {9}},
        {"immediate capture line", "logNow;S1;5;n;M;S1;F;1;12;x;0;1;2;3;4;", true, 5, 1, {12}},
        // Two decimals that binary cannot hold exactly read back as written.
        {"capacity 0.29", "S1;1;n;M;S1;F;0.29;", true, 1, 0.29, {}},
        {"capacity 1.15", "S1;1;n;M;S1;F;1.15;", true, 1, 1.15, {}},
        {"fifth field differs", "S1;1000;n;M;S2;F;1;", false, 0, 0, {}},
        {"last header field not closed", "S1;1000;n;M;S1;F;1", false, 0, 0, {}},
        {"short line", "S1;1000;n;", false, 0, 0, {}},
        {"empty line", "", false, 0, 0, {}},
        {"session header", "header;{\"session\":{}}", false, 0, 0, {}},
        {"NVMe capture line", "log;S1;5;/dev/nvme0n1;M;F;Capacity;256;Critical_Warning;0;", false, 0, 0, {}},
    };
    // The own layout is serial, time, name, model, serial again, firmware and capacity, each
    // closed by ';', then groups of id, name, raw, value, worst and threshold. A capture line
    // starts with "log" or "logNow" and adds a raw high part before the raw value. A header
    // missing its closing ';', or a fifth field unlike the first, is refused. A trailing group
    // that is cut short is dropped, and the line is still accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sDriveInfo out;
        ASSERT_EQ(LoadDrive(c.line, out, true), c.accepted);
        if (!c.accepted) continue;
        EXPECT_EQ(out.identify.serial, "S1");
        // 4294967295 comes back as -1 while 2147483647 is kept, and a time field with no digits
        // reads as 0.
        EXPECT_EQ(out.captureTime, c.time);
        // Capacity keeps two decimals by cutting, not rounding: 238.4789 reads as 238.47 and
        // 59.6263 as 59.62.
        EXPECT_DOUBLE_EQ(out.identify.userCap, c.userCap);
        std::vector<int> ids;
        for (const auto& entry : out.smartInfo.attributes) ids.push_back(entry.first);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(DeviceHistoryTest, LoadDriveFieldsOfBothLayouts) {
    sDriveInfo own;
    ASSERT_TRUE(LoadDrive("S1;1;/dev/sdb;Model;S1;FW;2;265;any;4294967295;1;2;3;194;t;511;9;8;7;", own, true));
    EXPECT_EQ(own.identify.name, "/dev/sdb");
    EXPECT_EQ(own.identify.model, "Model");
    EXPECT_EQ(own.identify.version, "FW");
    const sAttribute& nine = own.smartInfo.attributes.at(9);  // 265 keeps its low 8 bits
    EXPECT_EQ(nine.name, "Power_On_Hours");                   // the line's name does not survive
    EXPECT_EQ(nine.rawLow, 4294967295u);
    EXPECT_EQ(nine.rawHigh, 0u);
    EXPECT_EQ(nine.value, 1);
    EXPECT_EQ(nine.worst, 2);
    EXPECT_EQ(nine.threshold, 3);
    EXPECT_EQ(own.smartInfo.attributes.at(194).rawLow, 0xFFFFFFFFu);  // temperature byte 0xFF is -1

    sDriveInfo tagged;
    ASSERT_TRUE(LoadDrive("log;S1;1;/dev/sdb;Model;S1;FW;2;241;Total_LBAs_Written;3;70000;100;100;0;", tagged, true));
    const sAttribute& written = tagged.smartInfo.attributes.at(241);
    // The capture layout gives the raw value in two parts, high 3 and low 70000.
    EXPECT_EQ(written.rawHigh, 3u);
    EXPECT_EQ(written.rawLow, 70000u);
    EXPECT_EQ(written.value, 100);
    // The note comes from the dictionary entry for 241, not from the line.
    EXPECT_EQ(written.note, "Life Cumulative");
}

class DeviceHistoryFileTest : public testing::Test {
protected:
    twtest::TempDir dir;
    std::string path = dir.file("history.txt");
};

TEST_F(DeviceHistoryFileTest, LoadHistoryReadsTheSoundLines) {
    twtest::WriteFile(
        path, std::string("header;{\"session\":{\"testName\":\"t\"}}\n"
                          "log;SN0001;100;/dev/sda;M;SN0001;F;238.5;242;a;0;0;1;1;0;241;a;0;0;1;1;0;167;a;0;1;1;1;0;"
                          "165;a;0;2;1;1;0;194;a;0;30;1;1;0;\n"
                          "garbage;;;\n"
                          "SN0001;200;/dev/sda;M;SN0001;F;238.5;242;a;10;1;1;0;241;a;3200;1;1;0;167;a;2;1;1;0;"
                          "165;a;3;1;1;0;194;a;31;1;1;0;\n"
                          "log;SN0001;300;/dev/sda;M;SN0001;F;238.5;242;a;0;20;1;1;0;241;a;0;6400;1;1;0;167;a;0;3\n"
                          "\xff") +
                  std::string("\0;\r\n", 4) + "OTHER;5;/dev/sdb;M;OTHER;F;1;\n");
    sDeviceData data;
    AddDrive(data, Capture(1, {}, "STALE"));
    // The store already holds STALE, which LoadHistory drops. The header, the garbage line and the
    // line of stray bytes are refused, leaving three SN0001 captures and one OTHER.
    ASSERT_TRUE(LoadHistory(data, path));
    EXPECT_EQ(KeysOf(data), (std::vector<std::string>{"OTHER", "SN0001"}));
    const sDeviceInfo& device = data.deviceMap.at("SN0001");
    ASSERT_EQ(device.drives.size(), 3u);
    // The cut line still counts as a capture, only without its broken group,
    // so the estimator marks it.
    EXPECT_EQ(device.drives.rbegin()->error, DRIVE_ERROR_NO_167);
    // Only the captures at 100 and 200 form a slot, and its lbaWritten of 3200 is attribute 241's
    // rise from 0 to 3200 between them.
    ASSERT_EQ(device.lifeInfo.slots.size(), 1u);
    EXPECT_EQ(device.lifeInfo.slots[0].lbaWritten, 3200u);
    EXPECT_EQ(device.diffInfo.slots.size(), 1u);
}

TEST_F(DeviceHistoryFileTest, MissingFiles) {
    sDeviceData data;
    AddDrive(data, Capture(1, {}, "STALE"));
    // A missing file makes LoadHistory return false, yet the store is still left empty.
    EXPECT_FALSE(LoadHistory(data, dir.file("missing.txt")));
    EXPECT_TRUE(data.deviceMap.empty());

    AddDrive(data, Capture(1, {}, "STALE"));
    // RefineHistory treats a missing file as success, also leaving an empty store.
    EXPECT_TRUE(RefineHistory(data, dir.file("missing.txt")));
    EXPECT_TRUE(data.deviceMap.empty());
}

TEST_F(DeviceHistoryFileTest, RefineHistoryTwiceFindsTheSameKeys) {
    twtest::WriteFile(path,
                      "ABCDEFGH;1;n;M;ABCDEFGH;F;238.4;\n"
                      "ABCDEFGH;2;n;M;ABCDEFGH;F;119.2;\n"
                      "ABCDEFGH;3;n;M;ABCDEFGH;F;238.9;\n");
    sDeviceData data;
    // Reading the same file twice gives the same keys, capture counts and counter as reading it
    // once.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(RefineHistory(data, path));
        EXPECT_EQ(KeysOf(data), (std::vector<std::string>{"ABCD9999", "ABCDEFGH"}));
        EXPECT_EQ(data.deviceMap.at("ABCDEFGH").drives.size(), 2u);
        EXPECT_EQ(data.serialCounter, 9998);
    }
}

TEST(DeviceHistoryTest, Accessors) {
    sDeviceData data;
    // B's captures go in as 30, 10, 20, each with attribute 9 equal to its time, so each smart
    // pointer can be matched to its capture.
    for (std::int64_t time : {30, 10, 20}) AddDrive(data, Capture(time, {{9, static_cast<std::uint32_t>(time)}}, "B"));
    AddDrive(data, Capture(5, {}, "A"));

    // Device indexes follow key order, and key lookup is exact, so "b" does not find "B".
    EXPECT_EQ(GetDevicePtr(data, 0u)->key, "A");
    EXPECT_EQ(GetDevicePtr(data, 1u)->key, "B");
    EXPECT_EQ(GetDevicePtr(data, 2u), nullptr);
    EXPECT_EQ(GetDevicePtr(data, "C"), nullptr);
    EXPECT_EQ(GetDevicePtr(data, "b"), nullptr);

    const sDeviceInfo& device = *GetDevicePtr(data, "B");
    struct Case {
        unsigned int index;
        std::int64_t time;
    } cases[] = {{0, 10}, {1, 20}, {2, 30}, {3, 30}, {4, 30}, {0xFFFFFFFFu, 30}};
    // Capture indexes count from the oldest; any index past the last, up to 0xFFFFFFFF, gives the
    // newest capture.
    for (const Case& c : cases) {
        ASSERT_NE(GetDrivePtr(device, c.index), nullptr) << c.index;
        EXPECT_EQ(GetDrivePtr(device, c.index)->captureTime, c.time) << c.index;
        EXPECT_EQ(GetSmartPtr(device, c.index)->attributes.at(9).rawLow, c.time) << c.index;
        EXPECT_EQ(GetIdentifyPtr(device, c.index), &GetDrivePtr(device, c.index)->identify);
    }
    EXPECT_EQ(GetLastDrivePtr(device)->captureTime, 30);
    EXPECT_EQ(GetLastSmartPtr(device), &GetLastDrivePtr(device)->smartInfo);
    EXPECT_EQ(GetLastIdentifyPtr(device)->serial, "B");

    const sDeviceInfo empty;
    // With no captures every accessor returns null.
    EXPECT_EQ(GetDrivePtr(empty, 0u), nullptr);
    EXPECT_EQ(GetSmartPtr(empty, 0u), nullptr);
    EXPECT_EQ(GetIdentifyPtr(empty, 0u), nullptr);
    EXPECT_EQ(GetLastDrivePtr(empty), nullptr);
    EXPECT_EQ(GetLastSmartPtr(empty), nullptr);
    EXPECT_EQ(GetLastIdentifyPtr(empty), nullptr);
}

}  // namespace
