/*
 * Tests Device, which opens one node, probes it with ATA commands, detects its transport and
 * vendor, and then runs reads, writes and SMART through its own data buffer. Sent turns the
 * simulator's command log into short opcode names, so each test can assert exactly which commands
 * a step issued. ReadyDeviceTest opens a generic drive without 48-bit addressing and clears the
 * log in SetUp, so its tests see only their own commands. Death tests cover command lookup on an
 * undetermined transport, resource preparation without a transport and write fills larger than the
 * data area.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SatDrive.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/device/Device.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

using cmdconst::kSectorSize;

// The ATA commands a node received, as "EC", "C8", "B0/D0" (opcode, and the
// feature for SMART), from the simulator's log of command blocks.
std::vector<std::string> Sent() {
    std::vector<std::string> names;
    for (const sim::LoggedCommand& c : sim::CommandLog()) {
        char text[16];
        // Only 16-byte blocks starting with 0x85 are decoded. Byte 14 gives the opcode and, for
        // B0, byte 4 gives the feature; anything else is shown as "?" plus its first byte.
        if (c.command.size() == 16 && c.command[0] == 0x85) {
            if (c.command[14] == 0xB0) {
                std::snprintf(text, sizeof text, "B0/%02X", c.command[4]);
            } else {
                std::snprintf(text, sizeof text, "%02X", c.command[14]);
            }
        } else {
            std::snprintf(text, sizeof text, "?%02X", c.command.empty() ? 0 : c.command[0]);
        }
        names.push_back(text);
    }
    return names;
}

using Names = std::vector<std::string>;

class DeviceTest : public testing::Test {
protected:
    void TearDown() override { sim::Reset(); }
};

// Before initDevice there are no buffers, every type is undetermined and the error status is
// CMD_ERROR_OPEN; IDENTIFY and raw commands are refused.
TEST_F(DeviceTest, NewDeviceHoldsNothing) {
    Device device;
    EXPECT_EQ(device.getBufferPtr(), nullptr);
    EXPECT_EQ(device.getStructPtr(), nullptr);
    EXPECT_EQ(device.getOutputTaskfilePtr(), nullptr);
    EXPECT_EQ(device.getCommandType(), CMD_TYPE_UNDETERMINED);
    EXPECT_EQ(device.getDeviceType(), DEVICE_TYPE_UNDETERMINED);
    EXPECT_EQ(device.getVendorCode(), VENDOR_CODE_DEFAULT);
    EXPECT_EQ(device.getErrorStatus(), CMD_ERROR_OPEN);
    EXPECT_FALSE(device.readIdentify());
    EXPECT_FALSE(device.executeCommand(0, 1, 0x250000EC));
}

TEST_F(DeviceTest, OpenProbeAndVendorDetectionByDriveModel) {
    struct Case {
        const char* model;
        bool opened;
        eDeviceType type;
        eVendorCode vendor;
        Names sent;
    };
    // For each model: whether the open succeeds, the transport and vendor found, and the commands
    // sent. For the two wwn groups, vendor detection stops after IDENTIFY with no SMART read.
    // scsi-disk fails after IDENTIFY, and not-sg is refused before any command.
    const Case cases[] = {
        {"generic", true, DEVICE_TYPE_NATIVE, VENDOR_CODE_DEFAULT, {"EC", "C8", "EC", "B0/D0"}},
        {"wwn-group1", true, DEVICE_TYPE_NATIVE, VENDOR_CODE_REALTEK, {"EC", "C8", "EC"}},
        {"wwn-group2", true, DEVICE_TYPE_NATIVE, VENDOR_CODE_TOSHIBA, {"EC", "C8", "EC"}},
        {"sm2259", true, DEVICE_TYPE_NATIVE, VENDOR_CODE_SM2259, {"EC", "C8", "EC", "B0/D0"}},
        {"sm2259-near-miss", true, DEVICE_TYPE_NATIVE, VENDOR_CODE_DEFAULT, {"EC", "C8", "EC", "B0/D0"}},
        {"usb-bridge", true, DEVICE_TYPE_USB, VENDOR_CODE_DEFAULT, {"EC", "C8", "EC", "B0/D0"}},
        {"scsi-disk", false, DEVICE_TYPE_UNDETERMINED, VENDOR_CODE_DEFAULT, {"EC"}},
        {"not-sg", false, DEVICE_TYPE_UNDETERMINED, VENDOR_CODE_DEFAULT, {}},
        {"empty-serial", true, DEVICE_TYPE_NATIVE, VENDOR_CODE_DEFAULT, {"EC", "C8", "EC", "B0/D0"}},
        {"smart-disabled", true, DEVICE_TYPE_NATIVE, VENDOR_CODE_DEFAULT, {"EC", "C8", "EC", "B0/D0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        sim::Reset();
        sim::InstallSataDrive("/dev/sda", c.model);
        {
            Device device;
            EXPECT_EQ(device.initDevice("/dev/sda"), c.opened);
            EXPECT_EQ(device.getDeviceType(), c.type);
            EXPECT_EQ(device.getVendorCode(), c.vendor);
            EXPECT_EQ(device.getCommandType(), CMD_TYPE_ATA);
            // The maximum transfer is 128 sectors for every model, opened or not.
            EXPECT_EQ(device.getMaxTransferSize(), 128u);
            EXPECT_EQ(device.getBufferPtr() != nullptr, c.opened);
            EXPECT_EQ(Sent(), c.sent);
            EXPECT_EQ(sim::OpenDescriptorCount(), 1);  // a failed probe keeps the node open
        }
        // Destroying the Device closes its descriptor, whether or not the probe succeeded.
        EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    }
}

TEST_F(DeviceTest, ProbeTakesOnlyACleanIdentify) {
    struct Case {
        const char* what;
        sim::AtaReply reply;
    };
    // Each way IDENTIFY can fail must fail initDevice after that single command and leave the
    // transport undetermined.
    const Case cases[] = {
        {"aborted", sim::AtaReply::Aborted()},
        {"transport failure", sim::AtaReply::TransportFailure(0x07)},
        {"ioctl failure", sim::AtaReply::IoctlFailure(EIO)},
    };
    for (const Case& c : cases) {
        sim::Reset();
        auto drive = sim::InstallSataDrive("/dev/sda");
        drive->setHandler(0xEC, [&c](const sim::AtaRequest&) { return c.reply; });
        Device device;
        EXPECT_FALSE(device.initDevice("/dev/sda")) << c.what;
        EXPECT_EQ(Sent(), Names{"EC"}) << c.what;
        EXPECT_EQ(device.getDeviceType(), DEVICE_TYPE_UNDETERMINED);
    }
}

TEST_F(DeviceTest, NoCommandClassForAnUndeterminedTransport) {
    // With no transport there is no command class to build, so prepareResource stops at the check.
    Device undetermined;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            undetermined.prepareResource();
        },
        testing::ExitedWithCode(kFailedCheckExitStatus),
        "\\[assert\\] expr\\(0\\)\n         file\\(\\./utility/device/DeviceCommon\\)\n         line\\(139\\)\n");
}

TEST_F(DeviceTest, MissingNodeFailsTheOpen) {
    Device device;
    // A missing node leaves handle -1 and no command object, but the name is still recorded.
    EXPECT_FALSE(device.initDevice("/dev/sdq"));
    EXPECT_EQ(device.getHandle(), -1);
    EXPECT_EQ(device.getCommandPtr(), nullptr);
    EXPECT_EQ(device.getDriveName(), "/dev/sdq");
}

TEST_F(DeviceTest, SecondInitReleasesTheFirstNode) {
    sim::InstallSataDrive("/dev/sda");
    sim::InstallSataDrive("/dev/sdb", "wwn-group2");
    Device device;
    ASSERT_TRUE(device.initDevice("/dev/sda"));
    ASSERT_TRUE(device.initDevice("/dev/sdb"));
    // A second initDevice closes the first node, so only one descriptor stays open, and the vendor
    // now reflects /dev/sdb.
    EXPECT_EQ(sim::OpenDescriptorCount(), 1);
    EXPECT_EQ(device.getVendorCode(), VENDOR_CODE_TOSHIBA);
}

class ReadyDeviceTest : public DeviceTest {
protected:
    // The sector count 0x00ABCDEF fits in 28 bits, and with lba48 off the capacity and transfers
    // take the 28-bit path; clearing the log hides the probe commands.
    void SetUp() override {
        sim::SataModel model = sim::SataModelNamed("generic");
        model.lba48 = false;
        model.sectors = 0x00ABCDEF;
        m_drive = sim::InstallSataDrive("/dev/sda", model);
        ASSERT_TRUE(m_device.initDevice("/dev/sda"));
        sim::ClearCommandLog();
    }
    std::shared_ptr<sim::SatDrive> m_drive;
    Device m_device;
};

TEST_F(ReadyDeviceTest, CommandTableOfTheAtaTransport) {
    // One code per eCommonCommandCode in enum order, so this table must follow any change to that
    // order. An undetermined device fails the cmdIndex < cmdCount check instead.
    const std::uint32_t expected[] = {0x250000EC, 0x2500D0B0, 0x2500D1B0, 0x260000C8,
                                      0x2A0000CA, 0x25000020, 0x29000030};
    for (std::uint32_t op = 0; op < kCommonCommandCount; ++op) {
        EXPECT_EQ(m_device.resolveCommandCode(static_cast<eCommonCommandCode>(op)), expected[op]) << op;
    }
    Device undetermined;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            undetermined.resolveCommandCode(COMMON_IDENTIFY);
        },
        testing::ExitedWithCode(kFailedCheckExitStatus),
        "expr\\(cmdIndex < cmdCount\\)\n         file\\(\\./utility/device/DeviceCommon\\)\n         line\\(126\\)");
}

TEST_F(ReadyDeviceTest, NamedReadsAndTheirStatusTests) {
    unsigned char identify[kSectorSize];
    // The raw form returns the simulator's sector unchanged; the parsed form takes its name from
    // the node path.
    ASSERT_TRUE(m_device.readIdentify(identify));
    EXPECT_EQ(std::vector<unsigned char>(identify, identify + kSectorSize), sim::BuildIdentifySector(m_drive->model()));

    sIdentifyInfo info;
    ASSERT_TRUE(m_device.readIdentify(info));
    EXPECT_EQ(info.name, "/dev/sda");
    EXPECT_EQ(info.serial, "SIM0000000001");

    sSmartInfo smart;
    // Two EC entries come from the two readIdentify calls; readSmart then sends the data read
    // followed by the threshold read.
    ASSERT_TRUE(m_device.readSmart(smart));
    EXPECT_EQ(smart.attributes.size(), m_drive->model().smart.size());
    EXPECT_EQ(smart.attributes.at(9).rawLow, 9007u);
    EXPECT_EQ(Sent(), (Names{"EC", "EC", "B0/D0", "B0/D1"}));

    // The 0x77 fill shows that a refused threshold read leaves its buffer untouched, while the
    // data buffer was already filled.
    m_drive->abortCommand(0xB0, 0xD1);
    unsigned char data[kSectorSize] = {};
    unsigned char threshold[kSectorSize];
    std::memset(threshold, 0x77, sizeof threshold);
    EXPECT_FALSE(m_device.readSmart(data, threshold));
    EXPECT_EQ(data[2], m_drive->model().smart[0].id);  // filled before the threshold failed
    EXPECT_EQ(threshold[0], 0x77);
}

TEST_F(ReadyDeviceTest, StaleDataIsNeverTakenForANewSector) {
    sIdentifyInfo info;
    info.model = "untouched";
    // A transport failure must not let stale buffer contents be parsed or copied: the model string
    // stays as set and the sector stays zero.
    m_drive->setHandler(0xEC, [](const sim::AtaRequest&) { return sim::AtaReply::TransportFailure(0x03); });
    EXPECT_FALSE(m_device.readIdentify(info));
    EXPECT_EQ(info.model, "untouched");
    m_drive->setHandler(0xEC, [](const sim::AtaRequest&) { return sim::AtaReply::TransportFailure(0, 0x06); });
    unsigned char sector[kSectorSize] = {};
    EXPECT_FALSE(m_device.readIdentify(sector));
    EXPECT_EQ(sector[20], 0);
}

TEST_F(ReadyDeviceTest, TransfersStayWithinTheDataArea) {
    // The data area holds 256 sectors: 256 is accepted, while 257, or 300 through executeCommand,
    // is refused before sending, so only one READ reaches the drive.
    EXPECT_TRUE(m_device.read(0, 256));
    EXPECT_FALSE(m_device.read(0, 257));
    EXPECT_FALSE(m_device.executeCommand(0, 300, 0x2500D5B0));
    EXPECT_EQ(Sent(), Names{"C8"});
}

// A 28-bit READ or WRITE takes a count of 0 for 256 sectors, which nobody
// moves: such a transfer is refused before it is sent.
TEST_F(ReadyDeviceTest, ZeroSectorTransfersSendNothing) {
    // Both write opcodes get a handler that reports success, so the one-sector writes can pass.
    for (std::uint8_t opcode : {0xCA, 0x30}) {
        m_drive->setHandler(opcode, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    }
    struct Case {
        const char* opcode;
        // A member pointer lets one loop cover read, write, readSector and writeSector.
        bool (Device::*transfer)(std::uint32_t, std::uint32_t);
    };
    const Case cases[] = {
        {"C8", &Device::read}, {"CA", &Device::write}, {"20", &Device::readSector}, {"30", &Device::writeSector}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        sim::ClearCommandLog();
        // A count of 0 is refused with nothing sent; a count of 1 sends exactly one command with
        // the matching opcode.
        EXPECT_FALSE((m_device.*c.transfer)(100, 0));
        EXPECT_EQ(Sent(), Names{});
        EXPECT_TRUE((m_device.*c.transfer)(100, 1));
        EXPECT_EQ(Sent(), Names{c.opcode});
    }
}

TEST_F(ReadyDeviceTest, WriteSendsWhatWasPlacedInTheDataArea) {
    std::vector<unsigned char> bytes(2 * kSectorSize);
    // 251 does not divide 512, so the pattern does not repeat with the sector size and a misplaced
    // sector would show up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i % 251);
    m_device.fillWriteBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    m_drive->setHandler(0xCA, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    EXPECT_TRUE(m_device.write(100, 2));
    auto log = sim::CommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].dataOut, bytes);
    // The block carries LBA 100 (0x64) and a count of 2.
    EXPECT_EQ(sim::ToHex(log[0].command), sim::ToHex(sim::FromHex("85 0C 06 00 00 00 02 00 64 00 00 00 00 40 CA 00")));

    // A fill of exactly 256 sectors is accepted up to its last byte; one more byte fails the
    // check.
    std::vector<unsigned char> full(256 * kSectorSize, 0x5E);
    m_device.fillWriteBuffer(full.data(), static_cast<std::uint32_t>(full.size()));
    EXPECT_EQ(m_device.getBufferPtr()[256 * kSectorSize - 1], 0x5E);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::vector<unsigned char> tooMuch(256 * kSectorSize + 1);
            m_device.fillWriteBuffer(tooMuch.data(), static_cast<std::uint32_t>(tooMuch.size()));
        },
        testing::ExitedWithCode(kFailedCheckExitStatus), "line\\(415\\)");
}

TEST_F(ReadyDeviceTest, CapacityAndText) {
    // high starts at 7 to show that a 28-bit drive overwrites it with 0; low gets the model's
    // sector count.
    std::uint32_t low = 0, high = 7;
    ASSERT_TRUE(m_device.readCapacity(low, high));
    EXPECT_EQ(low, 0x00ABCDEFu);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(m_device.toString(), "Name: /dev/sda\nHandle: " + std::to_string(m_device.getHandle()) +
                                       "\nMaxTransfer(sector): 128\nCommandType: ATA\n");
}

TEST_F(ReadyDeviceTest, BufferHelpersWorkOnTheDataArea) {
    const unsigned char pattern[] = {0xAB, 0xCD};
    m_drive->setHandler(0x30, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    ASSERT_TRUE(m_device.writeSector(0, 2));  // the pattern covers the last command's sectors
    m_device.fillWritePattern(pattern, 2);
    // The two-byte pattern repeats over both sectors, so byte 1023, an odd offset, holds 0xCD.
    EXPECT_EQ(m_device.getBufferPtr()[1023], 0xCD);
    m_device.formatBufferHeader(16, 1, 3, 1);
    // LBA 16 appears as 00000010h in the header at the start of the second sector.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m_device.getBufferPtr() + kSectorSize), 14), "#LBA:00000010h");
    EXPECT_TRUE(m_device.encryptBuffer(2));
    EXPECT_TRUE(m_device.verifyBuffer(2));
}

TEST_F(DeviceTest, InitBySerialNumberPicksTheMatchingCandidate) {
    sim::InstallSataDrive("/dev/sda");
    sim::InstallSataDrive("/dev/sdb", "wwn-group1");
    Device device;
    // A prefix of a serial matches nothing and leaves no name, no command object and no open node.
    // The exact serial leaves only the chosen node open, with its vendor detected.
    EXPECT_FALSE(device.initDeviceWithSerialNumber("G1SERIAL000"));
    EXPECT_EQ(device.getDriveName(), "");
    EXPECT_EQ(device.getCommandPtr(), nullptr);
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    ASSERT_TRUE(device.initDeviceWithSerialNumber("G1SERIAL0001"));
    EXPECT_EQ(device.getDriveName(), "/dev/sdb");
    EXPECT_EQ(device.getVendorCode(), VENDOR_CODE_REALTEK);
    EXPECT_EQ(sim::OpenDescriptorCount(), 1);
}

}  // namespace
