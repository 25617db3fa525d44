/*
 * Tests how DeviceManager builds, looks up and deletes device objects, using a simulated set of
 * device nodes. The fixture installs two SATA drives and one NVMe node before each test and resets
 * the simulator afterwards, so every test starts from the same three nodes. Open descriptor counts
 * are the check that probe handles and deleted devices give their nodes back. Paths turns a device
 * list into its paths so a whole list can be compared in one assertion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NvmeController.h"
#include "SatDrive.h"
#include "utility/device/DeviceManager.h"
#include "utility/device/DeviceUtil.h"
#include "utility/device/TransportDevices.h"

namespace {

// Keeps list order, so comparisons also check the order the manager produced; every entry must be
// non-null.
std::vector<std::string> Paths(const DeviceList& devices) {
    std::vector<std::string> paths;
    for (BaseDevice* device : devices) paths.push_back(device->getDevicePath());
    return paths;
}

class DeviceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        sim::InstallSataDrive("/dev/sda");
        // The "wwn-group1" model carries the serial G1SERIAL0001 that the serial lookups below
        // expect to find at /dev/sdb.
        sim::InstallSataDrive("/dev/sdb", "wwn-group1");
        sim::InstallNvme("/dev/nvme0");
    }
    void TearDown() override { sim::Reset(); }
};

TEST_F(DeviceManagerTest, OneNodeGivesOneAtaDevice) {
    for (const char* path : {"/dev/sda", "/dev/nvme0"}) {
        SCOPED_TRACE(path);
        DeviceList devices;
        ASSERT_TRUE(DeviceManager::InitDevice(path, devices));
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_NE(dynamic_cast<ATADevice*>(devices[0]), nullptr);
        EXPECT_EQ(devices[0]->getDevicePath(), path);
        EXPECT_EQ(devices[0]->getCommandType(), CMD_TYPE_ATA);
        EXPECT_EQ(sim::OpenDescriptorCount(), 1);  // the probe handle is closed again
        DeviceManager::DeleteDeviceList(devices);
        EXPECT_TRUE(devices.empty());
        EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    }
}

TEST_F(DeviceManagerTest, AnUnopenableNodeGivesNoDeviceAndTheListIsOnlyEmptied) {
    // kept lives on the stack, so this only passes if a failed InitDevice clears the list without
    // deleting its entries.
    ATADevice kept;
    ASSERT_TRUE(kept.initDevice("/dev/sda"));
    DeviceList devices{&kept};
    EXPECT_FALSE(DeviceManager::InitDevice("/dev/sdq", devices));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(kept.getDevicePath(), "/dev/sda");  // dropped from the list, not destroyed
    EXPECT_NE(kept.getBufferPtr(), nullptr);
}

TEST_F(DeviceManagerTest, FindsADeviceBySerialAndDestroysTheRest) {
    std::unique_ptr<BaseDevice> found(DeviceManager::InitDevice("G1SERIAL0001"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getDevicePath(), "/dev/sdb");
    EXPECT_EQ(sim::OpenDescriptorCount(), 1);
    found.reset();

    // A prefix, a longer string, a string that is no installed drive's serial, and the empty
    // string must all return null, with every probed candidate closed again.
    for (const char* serial : {"G1SERIAL000", "G1SERIAL00011", "SIM0000000000001", ""}) {
        SCOPED_TRACE(serial);
        EXPECT_EQ(DeviceManager::InitDevice(serial), nullptr);
        EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    }
}

TEST_F(DeviceManagerTest, ARefusedIdentifyMatchesNoSerial) {
    sim::Reset();
    auto drive = sim::InstallSataDrive("/dev/sda", "empty-serial");
    sIdentifyInfo blank;
    // Parsing the simulator's identify sector directly confirms this model really yields a blank
    // serial, so the InitDevice("") match is to that drive.
    DeviceUtil::ParseIdentifyInfo(sim::BuildIdentifySector(drive->model()).data(), "DriveName", blank);
    ASSERT_EQ(blank.serial, "");
    std::unique_ptr<BaseDevice> found(DeviceManager::InitDevice(""));
    EXPECT_NE(found, nullptr);  // a drive whose serial words are blank
    found.reset();
    // Once IDENTIFY is refused no serial can be read, so even the empty serial no longer matches.
    drive->abortCommand(0xEC);
    EXPECT_EQ(DeviceManager::InitDevice(""), nullptr);
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
}

TEST_F(DeviceManagerTest, ListsOfNodes) {
    DeviceList devices;
    // An empty name list gives false.
    EXPECT_FALSE(DeviceManager::InitDeviceList(std::vector<std::string>{}, devices));
    // The unopenable /dev/sdq is skipped and the rest keep their given order; the call still
    // succeeds.
    ASSERT_TRUE(DeviceManager::InitDeviceList({"/dev/sdb", "/dev/sdq", "/dev/sda"}, devices));
    EXPECT_EQ(Paths(devices), (std::vector<std::string>{"/dev/sdb", "/dev/sda"}));

    DeviceList all;
    ASSERT_TRUE(DeviceManager::InitDeviceList(all));
    EXPECT_EQ(Paths(all), (std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/nvme0"}));
    // Five is two devices from the named list plus three from the full scan, each holding one
    // descriptor.
    EXPECT_EQ(sim::OpenDescriptorCount(), 5);
    DeviceManager::DeleteDeviceList(all);
    DeviceManager::DeleteDeviceList(devices);
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);

    // With no nodes the full scan fails and leaves the list empty.
    sim::Reset();
    EXPECT_FALSE(DeviceManager::InitDeviceList(all));
    EXPECT_TRUE(all.empty());
}

TEST_F(DeviceManagerTest, SearchMatchesWholePathsOnly) {
    DeviceList devices;
    ASSERT_TRUE(DeviceManager::InitDeviceList({"/dev/sda", "/dev/sdb"}, devices));
    // A leading null entry checks that SearchDevice steps over nulls; it shifts /dev/sdb to index
    // 2.
    devices.insert(devices.begin(), nullptr);
    EXPECT_EQ(DeviceManager::SearchDevice("/dev/sdb", devices), devices[2]);
    // A prefix, a longer name, a trailing space and the empty string: only an exact path matches.
    for (const char* path : {"/dev/sd", "/dev/sdbb", "/dev/sdb ", ""}) {
        EXPECT_EQ(DeviceManager::SearchDevice(path, devices), nullptr) << path;
    }
    DeviceManager::DeleteDeviceList(devices);
}

TEST(DeviceManagerPhyTest, AtMost32PhysAreWalked) {
    // Pairs of (bNumberOfPhys, expected walk count); the count is capped at 32, so 33 and 255 both
    // give 32.
    const std::pair<unsigned, unsigned> cases[] = {{0, 0}, {1, 1}, {31, 31}, {32, 32}, {33, 32}, {255, 32}};
    for (const auto& [count, walked] : cases) {
        CSMI_SAS_PHY_INFO info = {};
        info.bNumberOfPhys = static_cast<std::uint8_t>(count);
        EXPECT_EQ(DeviceManager::PhyWalkCount(info), walked) << count;
    }
}

}  // namespace
