/*
 * Tests DeviceUtil's discovery and scanning against the simulator, with a virtual clock fixed at
 * 1700000000 so capture times are known. GetNameList and OpenDevice build candidate lists.
 * ScanDriveByPath and ScanDriveBySerial open each candidate, read IDENTIFY and SMART, and fill
 * either parsed sDriveInfo or raw sRawDriveInfo records, returning an eScanError. The tests check
 * which drives survive, the exact command blocks sent, and that no handle stays open. Death tests
 * check that an out-of-range enum value stops at the consistency check with
 * kFailedCheckExitStatus.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "SatDrive.h"
#include "utility/device/DeviceUtil.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

class DeviceScanTest : public testing::Test {
protected:
    void SetUp() override { sim::UseVirtualClock(1700000000); }
    void TearDown() override { sim::Reset(); }
};

// Parsed records keep the node name in identify.name.
std::vector<std::string> Paths(const std::list<sDriveInfo>& drives) {
    std::vector<std::string> paths;
    for (const sDriveInfo& d : drives) paths.push_back(d.identify.name);
    return paths;
}

// Raw records keep the node name in source.
std::vector<std::string> Paths(const std::list<sRawDriveInfo>& drives) {
    std::vector<std::string> paths;
    for (const sRawDriveInfo& d : drives) paths.push_back(d.source);
    return paths;
}

using Names = std::vector<std::string>;

// Nodes the listing tests see; /dev/sdb is absent, /dev/sdd is a SCSI disk,
// /dev/sde an empty serial, /dev/nvme0 a node that is not SCSI generic.
void InstallMachine() {
    sim::InstallSataDrive("/dev/sda");
    sim::InstallSataDrive("/dev/sdc", "wwn-group1");
    sim::InstallSataDrive("/dev/sdd", "scsi-disk");
    sim::InstallSataDrive("/dev/sde", "empty-serial");
    sim::InstallSataDrive("/dev/sg0", "wwn-group2");
    sim::InstallSataDrive("/dev/nvme0", "not-sg");
}

TEST_F(DeviceScanTest, CandidateNamesInProbingOrder) {
    InstallMachine();
    // The stale entry shows that GetNameList replaces the vector rather than appending to it.
    std::vector<std::string> names = {"stale"};
    ASSERT_TRUE(DeviceUtil::GetNameList(names));
    EXPECT_EQ(names, (Names{"/dev/sda", "/dev/sdc", "/dev/sdd", "/dev/sde", "/dev/nvme0"}));  // no /dev/sg*
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    EXPECT_TRUE(sim::CommandLog().empty());  // opening is all it does

    // Once no /dev/sd* node remains, /dev/sg0 is listed, ahead of /dev/nvme0.
    for (const char* path : {"/dev/sda", "/dev/sdc", "/dev/sdd", "/dev/sde"}) sim::Remove(path);
    ASSERT_TRUE(DeviceUtil::GetNameList(names));
    EXPECT_EQ(names, (Names{"/dev/sg0", "/dev/nvme0"}));

    sim::Reset();
    // With no nodes at all the call fails and still clears the vector.
    EXPECT_FALSE(DeviceUtil::GetNameList(names));
    EXPECT_TRUE(names.empty());
}

TEST_F(DeviceScanTest, UnknownNameFormatStopsAtTheCheck) {
    sim::InstallSataDrive("/dev/sda");
    // dup2 sends stdout to stderr so the check message reaches the pattern, which gtest matches
    // against stderr; a format value of 2 is one the name builder does not handle.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::vector<std::string> names;
            DeviceUtil::OpenDevice(names, 1, "/dev/sd%c", static_cast<DeviceUtil::eDevNameFormat>(2));
        },
        testing::ExitedWithCode(kFailedCheckExitStatus),
        "\\[assert\\] expr\\(0\\)\n         file\\(\\./utility/device/DeviceUtilCommon\\)\n         line\\(183\\)\n");
}

TEST_F(DeviceScanTest, CandidateListKeepsPositionsAndHandles) {
    InstallMachine();
    // A copy of the generic model whose open fails with EACCES, so /dev/sdf exists but is left out
    // and five candidates remain.
    sim::SataModel locked = sim::SataModelNamed("generic");
    locked.openError = EACCES;
    sim::InstallSataDrive("/dev/sdf", locked);  // listed only when it opens
    std::vector<sPhysicalDriveInfo> list;
    DeviceUtil::OpenDevice(list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1].path, "/dev/sdc");
    // index records the candidate's position in the list.
    EXPECT_EQ(list[1].index, 1u);
    EXPECT_EQ(list[4].path, "/dev/nvme0");
    // OpenDevice leaves each candidate open; CloseDevice closes them but keeps the entries, so the
    // size stays 5.
    EXPECT_EQ(sim::OpenDescriptorCount(), 5);
    DeviceUtil::CloseDevice(list);
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(DeviceScanTest, PathScanKeepsReadableDrivesInPathOrder) {
    InstallMachine();
    // Two default entries show that the scan clears the list before filling it.
    std::list<sDriveInfo> drives(2);
    // /dev/sdb is absent, /dev/sdd fails the probe and /dev/sde has a blank serial, so two drives
    // remain, sorted by path rather than by argument order. Skipped drives do not make the result
    // an error.
    EXPECT_EQ(DeviceUtil::ScanDriveByPath(drives, true, {"/dev/sdc", "/dev/sda", "/dev/sdb", "/dev/sdd", "/dev/sde"}),
              SCAN_ERROR_NONE);
    EXPECT_EQ(Paths(drives), (Names{"/dev/sda", "/dev/sdc"}));
    // The capture time comes from the virtual clock.
    EXPECT_EQ(drives.front().captureTime, 1700000000);
    EXPECT_EQ(drives.front().error, 0u);
    EXPECT_EQ(drives.front().identify.serial, "SIM0000000001");
    EXPECT_FALSE(drives.front().smartInfo.attributes.empty());
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);

    // An empty path set gives SCAN_ERROR_NO_DEVICE_NAME; a set that yields no drive gives
    // SCAN_ERROR_NO_VALID_DRIVE; both leave the list empty.
    EXPECT_EQ(DeviceUtil::ScanDriveByPath(drives, true, {}), SCAN_ERROR_NO_DEVICE_NAME);
    EXPECT_TRUE(drives.empty());
    drives.resize(1);
    EXPECT_EQ(DeviceUtil::ScanDriveByPath(drives, true, {"/dev/sdb"}), SCAN_ERROR_NO_VALID_DRIVE);
    EXPECT_TRUE(drives.empty());
}

TEST_F(DeviceScanTest, OneCaptureSendsExactlyTheseCommands) {
    sim::InstallSataDrive("/dev/sda");
    std::list<sDriveInfo> drives;
    ASSERT_EQ(DeviceUtil::ScanDriveByPath(drives, true, {"/dev/sda"}), SCAN_ERROR_NONE);
    std::vector<std::string> sent;
    for (const sim::LoggedCommand& c : sim::CommandLog()) sent.push_back(sim::ToHex(c.command));
    const char* const expected[] = {
        "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00",  // probe: IDENTIFY DEVICE
        "85 0C 0E 00 00 00 01 00 00 00 00 00 00 40 C8 00",  // probe: READ DMA
        "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00",  // vendor group from IDENTIFY
        "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00",  // vendor group from SMART
        "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00",  // the capture's IDENTIFY
        "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00",  // SMART READ DATA
        "85 08 0E 00 D1 00 01 00 00 00 4F 00 C2 00 B0 00",  // SMART READ THRESHOLD
    };
    ASSERT_EQ(sent.size(), sizeof expected / sizeof expected[0]);
    // The expected text goes through FromHex and back, so spacing and letter case match ToHex's
    // format before comparing.
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], sim::ToHex(sim::FromHex(expected[i]))) << i;
}

TEST_F(DeviceScanTest, SmartRequirementDecidesForAFailingThreshold) {
    auto drive = sim::InstallSataDrive("/dev/sda");
    // This refuses SMART READ THRESHOLD. When SMART is required the only drive is dropped; when it
    // is not, the drive is kept with no attributes.
    drive->abortCommand(0xB0, 0xD1);
    std::list<sDriveInfo> drives;
    EXPECT_EQ(DeviceUtil::ScanDriveByPath(drives, true, {"/dev/sda"}), SCAN_ERROR_NO_VALID_DRIVE);
    EXPECT_EQ(DeviceUtil::ScanDriveByPath(drives, false, {"/dev/sda"}), SCAN_ERROR_NONE);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_TRUE(drives.front().smartInfo.attributes.empty());
}

// Raw scans copy the identify and both SMART sectors byte for byte; /dev/sde is not installed here
// and is skipped.
TEST_F(DeviceScanTest, RawPathScanCopiesTheSectors) {
    auto drive = sim::InstallSataDrive("/dev/sda", "sm2259");
    std::list<sRawDriveInfo> raw;
    ASSERT_EQ(DeviceUtil::ScanDriveByPath(raw, true, {"/dev/sda", "/dev/sde"}), SCAN_ERROR_NONE);
    ASSERT_EQ(Paths(raw), Names{"/dev/sda"});
    const sRawDriveInfo& r = raw.front();
    EXPECT_EQ(r.captureTime, 1700000000);
    EXPECT_EQ(std::vector<std::uint8_t>(r.identify, r.identify + 512), sim::BuildIdentifySector(drive->model()));
    EXPECT_EQ(std::vector<std::uint8_t>(r.smartData, r.smartData + 512),
              sim::BuildSmartDataSector(drive->model().smart));
    EXPECT_EQ(std::vector<std::uint8_t>(r.smartThreshold, r.smartThreshold + 512),
              sim::BuildSmartThresholdSector(drive->model().smart));

    // With the flag false, both SMART sectors come back all zero even though this drive answers
    // SMART.
    ASSERT_EQ(DeviceUtil::ScanDriveByPath(raw, false, {"/dev/sda"}), SCAN_ERROR_NONE);
    const std::vector<std::uint8_t> zero(512, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(raw.front().smartData, raw.front().smartData + 512), zero);
    EXPECT_EQ(std::vector<std::uint8_t>(raw.front().smartThreshold, raw.front().smartThreshold + 512), zero);
}

TEST_F(DeviceScanTest, SerialScanOverCandidates) {
    InstallMachine();
    std::list<sDriveInfo> drives;
    // An empty serial set accepts any drive with a non-empty serial, so the blank-serial /dev/sde
    // and the SCSI disk /dev/sdd drop out.
    EXPECT_EQ(DeviceUtil::ScanDriveBySerial(drives, true, {}), SCAN_ERROR_NONE);
    EXPECT_EQ(Paths(drives), (Names{"/dev/sda", "/dev/sdc"}));
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);

    struct Case {
        std::set<std::string> serials;
        Names kept;
        eScanError result;
    };
    // Matching is exact and case-sensitive, with no prefix match. Several serials keep several
    // drives in path order. Each call refills the same list.
    const Case cases[] = {
        {{"G1SERIAL0001"}, {"/dev/sdc"}, SCAN_ERROR_NONE},
        {{"g1serial0001"}, {}, SCAN_ERROR_NO_VALID_DRIVE},
        {{"G1SERIAL00011"}, {}, SCAN_ERROR_NO_VALID_DRIVE},
        {{"SIM0000000001", "G1SERIAL0001"}, {"/dev/sda", "/dev/sdc"}, SCAN_ERROR_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceUtil::ScanDriveBySerial(drives, false, c.serials), c.result);
        EXPECT_EQ(Paths(drives), c.kept);
    }

    std::list<sRawDriveInfo> raw;
    EXPECT_EQ(DeviceUtil::ScanDriveBySerial(raw, false, {"G1SERIAL0001"}), SCAN_ERROR_NONE);
    EXPECT_EQ(Paths(raw), Names{"/dev/sdc"});

    // With no nodes, both record kinds report SCAN_ERROR_NO_DEVICE; a single node whose serial is
    // blank reports SCAN_ERROR_NO_VALID_DRIVE instead.
    sim::Reset();
    EXPECT_EQ(DeviceUtil::ScanDriveBySerial(drives, true, {}), SCAN_ERROR_NO_DEVICE);
    EXPECT_EQ(DeviceUtil::ScanDriveBySerial(raw, true, {}), SCAN_ERROR_NO_DEVICE);
    sim::InstallSataDrive("/dev/sda", "empty-serial");
    EXPECT_EQ(DeviceUtil::ScanDriveBySerial(drives, true, {}), SCAN_ERROR_NO_VALID_DRIVE);
}

TEST_F(DeviceScanTest, SerialTestAndMessages) {
    // An empty serial is never valid. An empty set accepts any other serial; otherwise the serial
    // must be in the set exactly.
    EXPECT_TRUE(DeviceUtil::IsValidSerial("ABC", {}));
    EXPECT_FALSE(DeviceUtil::IsValidSerial("", {}));
    EXPECT_TRUE(DeviceUtil::IsValidSerial("ABC", {"ABC"}));
    EXPECT_FALSE(DeviceUtil::IsValidSerial("abc", {"ABC"}));
    EXPECT_FALSE(DeviceUtil::IsValidSerial("", {"ABC"}));
    EXPECT_EQ(DeviceUtil::GetErrorMessage(SCAN_ERROR_NONE), "");
    EXPECT_EQ(DeviceUtil::GetErrorMessage(SCAN_ERROR_NO_VALID_DRIVE), "Some valid drives are skipped");
    EXPECT_EQ(DeviceUtil::GetErrorMessage(SCAN_ERROR_NO_DEVICE), "Please run this program as administrator");
    EXPECT_EQ(DeviceUtil::GetErrorMessage(SCAN_ERROR_NO_DEVICE_NAME), "Please specify device name");
    // Value 4 lies past the message table and fails the scanError < messageCount check.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            DeviceUtil::GetErrorMessage(static_cast<eScanError>(4));
        },
        testing::ExitedWithCode(kFailedCheckExitStatus),
        "expr\\(scanError < messageCount\\)\n         file\\(\\./utility/device/DeviceUtilCommon\\)\n         "
        "line\\(409\\)");
}

TEST_F(DeviceScanTest, IdentifyReadAndSecurityStateByPath) {
    sim::InstallSataDrive("/dev/sda");
    // ATA serial text starts at word 10 and stores each pair of characters swapped within the
    // word, so the first character 'S' is at byte 2*10+1.
    unsigned char sector[512] = {};
    ASSERT_TRUE(DeviceUtil::ReadIdentifyData("/dev/sda", sector));
    EXPECT_EQ(sector[2 * 10 + 1], 'S');
    EXPECT_EQ(DeviceUtil::ReadSecurrityState("/dev/sda"), SECURITY_STATE_NOT_SUPPORTED);
    // A missing node reports SECURITY_STATE_INVALID, which is kept apart from
    // SECURITY_STATE_NOT_SUPPORTED on a drive that opened.
    EXPECT_EQ(DeviceUtil::ReadSecurrityState("/dev/sdb"), SECURITY_STATE_INVALID);
    EXPECT_FALSE(DeviceUtil::ReadIdentifyData("/dev/sdb", sector));
}

}  // namespace
