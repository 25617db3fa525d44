// Controllers described by fixture lines, as black-box tests of the
// programs describe them, read back through the facade.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "NvmeController.h"
#include "SimMachine.h"
#include "nvme/NvmeData.h"

namespace {

// Each test loads fixture text into the simulated machine and reset clears it afterwards.
class NvmeFixtureTest : public testing::Test {
protected:
    void TearDown() override { sim::Reset(); }
    // Stops the test at the failing line and prints the parser's message.
    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(sim::LoadFixture(text, error)) << error;
    }
};

// One fixture line sets identity, namespace size, SMART, firmware slots and vendor data. Size 1000
// and used 10 blocks with lbads 12 give 4096000 and 40960 bytes.
TEST_F(NvmeFixtureTest, ParametersReachEveryPageTheFacadeReads) {
    load(
        "clock 1600000000\n"
        "node /dev/nvme0 nvme serial=CTRL\n"
        "node /dev/nvme0n1 nvme serial=SN-FIX-1 model=\"Fixture Disk 1TB\" fw=FX01 vid=0x10EC size=1000 "
        "used=10 lbads=12 flbas=2 percent_used=5 temperature=300 power_on_hours=77 data_units_written=0x10 "
        "afi=2 slots=A1,B2 vendor_rev=10 nand249=11,22\n");
    struct stat st;
    // The controller node must exist as a character device.
    ASSERT_EQ(stat("/dev/nvme0", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    NvmeDevice device = NvmeData::NvmeDiviceScan("/dev/nvme0n1");
    ASSERT_EQ(device.err, 0);
    EXPECT_EQ(device.time, 1600000000u);
    EXPECT_EQ(device.identity.serial, "SN-FIX-1");
    EXPECT_EQ(device.identity.model, "Fixture Disk 1TB");
    EXPECT_EQ(device.identity.firmware, "FX01    ");
    EXPECT_EQ(device.identity.vid, 0x10EC);
    EXPECT_EQ(device.identity.capacity, 4096000.0);
    EXPECT_EQ(device.identity.used, 40960.0);
    EXPECT_EQ(device.identity.index, 0);
    EXPECT_EQ(device.smartLog.percent_used, 5);
    // Temperature is two little-endian bytes: 300 is 0x2C then 0x01.
    EXPECT_EQ(device.smartLog.temperature[0] | device.smartLog.temperature[1] << 8, 300);
    EXPECT_EQ(device.smartLog.power_on_hours, 77);
    // Hex values are accepted, so 0x10 reads back as 16.
    EXPECT_EQ(device.smartLog.data_units_written, 16);
    // With nand249=11,22 the scan reports 22, the last listed value.
    EXPECT_EQ(device.smartLog.nandwrite, 22);

    firmware_slot_t slot = NvmeData::GetNvmeFwSlot("/dev/nvme0n1");
    EXPECT_EQ(slot.data.afi, 2);
    // Slot text is blank-padded to eight bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&slot.data.frs[1]), 8), "B2      ");
}

// fail= maps commands to status codes. Both the SMART and vendor reads fail here, so a scan of the
// same node fails too.
TEST_F(NvmeFixtureTest, FailuresAndLockedNodesComeFromTheFixture) {
    load("node /dev/nvme0n1 nvme vid=0x1179 nand=9 fail=smart:0x4002,vendor:-5\n");
    EXPECT_EQ(NvmeData::GetNvmeSmartInfo("/dev/nvme0n1").err, 1);
    vendor_log_t vendor = NvmeData::GetNvmeVendorSpecLog("/dev/nvme0n1");
    EXPECT_EQ(vendor.err, 1);
    EXPECT_TRUE(std::isnan(vendor.nandwrite));
    std::free(vendor.data);
    EXPECT_EQ(NvmeData::NvmeDiviceScan("/dev/nvme0n1").err, 1);

    // Added on top of the first load, since no reset runs between the two loads.
    load("node /dev/nvme1n1 nvme open_error=13\n");
    device_list_t list = NvmeData::GetNvmeListDevice();
    // The list is expected to be empty after both loads.
    EXPECT_EQ(list.cnt, 0u);
    std::free(list.lst);
}

// Each line must be refused whole: unknown key, non-number, negative size, unknown command,
// missing or zero failure code, or a bad list element.
TEST_F(NvmeFixtureTest, BadParametersRefuseTheLine) {
    std::string error;
    for (const char* line : {"node /dev/nvme0n1 nvme colour=blue\n", "node /dev/nvme0n1 nvme size=many\n",
                             "node /dev/nvme0n1 nvme size=-1\n", "node /dev/nvme0n1 nvme fail=format:1\n",
                             "node /dev/nvme0n1 nvme fail=smart\n", "node /dev/nvme0n1 nvme fail=smart:0\n",
                             "node /dev/nvme0n1 nvme nand249=1,x\n"}) {
        EXPECT_FALSE(sim::LoadFixture(line, error)) << line;
    }
    // A refused line must leave no node installed.
    EXPECT_EQ(sim::Find("/dev/nvme0n1"), nullptr);
}

}  // namespace
