// The dump and NVMe log commands as users run them: each dump must show the
// bytes the simulated drive really holds, and every failure its own line.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "NvmeController.h"
#include "ProcessRunner.h"
#include "SatDrive.h"
#include "core/NvmeFirmwareSlotListing.h"
#include "utility/misc/HexFormatter.h"

namespace {

const char kMachine[] = R"(node /dev/sda sata serial=DUMP0001 smart_ids=1,5,9
node /dev/sdb sata preset=usb-bridge
node /dev/sdc sata serial=NOTHRESH abort=B0/D1
node /dev/sdd sata serial=NOIDENT abort=EC
node /dev/nvme0n1 nvme vid=0x1179 serial=DUMPNVME0 nand=0x0102030405 temperature=310 afi=0x12 slots=FWA1,FWB2
node /dev/nvme1n1 nvme serial=DUMPNVME1
node /dev/nvme1n2 nvme serial=DUMPNVME1 fail=smart:-5,fw:0x4109
)";

twtest::ProcessResult RunCollector(std::vector<std::string> args) {
    static twtest::TempDir dir;
    static const std::string fixture = [] {
        twtest::WriteFile(dir.file("machine.txt"), kMachine);
        return dir.file("machine.txt");
    }();
    args.insert(args.begin(), TW_COLLECTOR_BIN);
    twtest::ProcessOptions options;
    options.env = twtest::SimulatedDriveEnv(fixture);
    return twtest::RunProgram(args, options);
}

std::string Dump(const std::vector<uint8_t>& bytes) {
    return HexFormatter::ToHexString(bytes.data(), static_cast<unsigned>(bytes.size()));
}

template <std::size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& page) {
    return std::vector<uint8_t>(page.begin(), page.end());
}

// The pages the fixture's nodes serve, built by the same simulator.
sim::SataModel DumpDrive() {
    sim::SataModel model = sim::SataModelNamed("generic");
    model.serial = "DUMP0001";
    std::vector<sim::SmartAttribute> kept;
    for (const sim::SmartAttribute& a : model.smart) {
        if (a.id == 1 || a.id == 5 || a.id == 9) kept.push_back(a);
    }
    model.smart = kept;
    return model;
}

sim::NvmeController FirstController() {
    sim::NvmeProfile profile;
    const bool ok = sim::NvmeProfileFromParams({{"vid", "0x1179"},
                                                {"serial", "DUMPNVME0"},
                                                {"nand", "0x0102030405"},
                                                {"temperature", "310"},
                                                {"afi", "0x12"},
                                                {"slots", "FWA1,FWB2"}},
                                               profile);
    EXPECT_TRUE(ok);
    return sim::NvmeController("/dev/nvme0n1", profile);
}

std::string Describe(const std::vector<std::string>& args) {
    std::string text = "zqTarnwick";
    for (const std::string& arg : args) text += " " + arg;
    return text;
}

struct DumpCase {
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

void RunCases(const std::vector<DumpCase>& cases) {
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(Describe(c.args));
        const twtest::ProcessResult result = RunCollector(c.args);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(TarnwickDumpTest, EachDumpShowsTheBytesTheDriveHolds) {
    const sim::SataModel drive = DumpDrive();
    // The pages are bigger than this test's stack likes, and the controller is not copyable cheaply.
    const auto controller = std::make_unique<sim::NvmeController>(FirstController());
    firmware_slot slot{};
    std::memcpy(&slot.data, controller->firmwareSlotLog.data(), sizeof slot.data);

    const std::vector<DumpCase> cases = {
        {{"-di", "/dev/sda"}, "Identify sector: \n" + Dump(sim::BuildIdentifySector(drive)) + "\n", ""},
        {{"-dm", "/dev/sda"},
         "SMART Data sector: \n" + Dump(sim::BuildSmartDataSector(drive.smart)) + "\nSMART Threshold sector: \n" +
             Dump(sim::BuildSmartThresholdSector(drive.smart)) + "\n",
         ""},
        {{"-di", "/dev/nvme0n1"}, "Identify sector:\n" + Dump(Bytes(controller->identifyController)) + "\n", ""},
        {{"-dm", "/dev/nvme0n1"}, "SMART Data sector: \n" + Dump(Bytes(controller->smartLog)) + "\n", ""},
        {{"-sv", "/dev/nvme0n1"}, "Vendor Specific log data:\n" + Dump(controller->vendorLogs.at(0xC0)) + "\n", ""},
        {{"-dfs", "/dev/nvme0n1"},
         "Firmware Slot information:\n" + Dump(Bytes(controller->firmwareSlotLog)) + "\n",
         ""},
        // decoded, with nothing added before or after
        {{"-fs", "/dev/nvme0n1"}, ParseNvmeFirmwareSlot(slot), ""},
    };
    RunCases(cases);
}

TEST(TarnwickDumpTest, DumpSizes) {
    // 512 bytes are 16 lines of 32, 4096 bytes 128; each dump closes with an empty line.
    struct SizeCase {
        std::vector<std::string> args;
        std::size_t lines;
    } cases[] = {
        {{"-di", "/dev/sdb"}, 1 + 16 + 1},
        {{"-dm", "/dev/sdb"}, 2 * (1 + 16 + 1)},
        {{"-di", "/dev/nvme1n2"}, 1 + 128 + 1},
        {{"-dm", "/dev/nvme1n1"}, 1 + 16 + 1},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(Describe(c.args));
        const twtest::ProcessResult result = RunCollector(c.args);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n')), c.lines);
        EXPECT_EQ(result.out.substr(result.out.size() - 2), "\n\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(TarnwickDumpTest, FailuresPrintNoPartialDump) {
    const std::vector<DumpCase> cases = {
        {{"-di", "/dev/sdz"}, "", "[Error] Cannot read device /dev/sdz\n"},
        {{"-dm", "/dev/sdz"}, "", "[Error] Cannot read device /dev/sdz\n"},
        // IDENTIFY is the probe: a drive that aborts it cannot be opened at all
        {{"-di", "/dev/sdd"}, "", "[Error] Cannot read device /dev/sdd\n"},
        // the data sector was read, the threshold sector not: neither is shown
        {{"-dm", "/dev/sdc"}, "", "[Error] Cannot read SMART information on device /dev/sdc\n"},
        // the NVMe heading comes before the search
        {{"-di", "/dev/nvme3n1"}, "Identify sector:\n[Error] Cannot read device /dev/nvme3n1\n", ""},
        {{"-dm", "/dev/nvme1n2"}, "[Error] Cannot read device/dev/nvme1n2\n", ""},
        {{"-dm", "/dev/nvme3n1"}, "[Error] Cannot read device/dev/nvme3n1\n", ""},
        // PCI vendor 1B36h has no vendor log
        {{"-sv", "/dev/nvme1n1"}, "[ERROR]: Cannot read device /dev/nvme1n1\n", ""},
        {{"-dfs", "/dev/nvme1n2"}, "[ERROR]: Cannot read device /dev/nvme1n2\n", ""},
        {{"-fs", "/dev/nvme1n2"}, "[ERROR]: Cannot read device /dev/nvme1n2\n", ""},
        // the NVMe log commands take any path to the NVMe layer
        {{"-sv", "/dev/sda"}, "[ERROR]: Cannot read device /dev/sda\n", ""},
        {{"-dfs", "/dev/sda"}, "[ERROR]: Cannot read device /dev/sda\n", ""},
        {{"-fs", "/dev/sdz"}, "[ERROR]: Cannot read device /dev/sdz\n", ""},
    };
    RunCases(cases);
}

}  // namespace
