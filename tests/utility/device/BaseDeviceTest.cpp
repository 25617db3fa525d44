/*
 * Runs the device classes against simulated drives. SetUp installs a SATA drive at /dev/sda and an
 * NVMe controller at /dev/nvme0, and TearDown resets the simulator. Each test checks what a device
 * reports and which commands reached the simulator's log. Sent turns that log into short opcode
 * names, so a test can state the exact command sequence a call produces, or that it produces none.
 * The death tests run calls that end the process through a failed check and match its message with
 * DeathText.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NvmeController.h"
#include "SatDrive.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/device/BaseDevice.h"
#include "utility/device/TransportDevices.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

using cmdconst::kSectorSize;
using Names = std::vector<std::string>;

// The commands of the log: ATA opcodes ("EC", "B0/D0"), SCSI opcodes
// ("scsi 12") and NVMe admin opcodes with the log page or CNS ("nvme 02/02").
Names Sent() {
    // A 16-byte block beginning 85h is named by its opcode in byte 14, plus the feature in byte 4
    // when the opcode is B0h. An NVMe admin entry of at least 44 bytes gives bytes 0 and 40.
    // Anything else is named by its first byte, or 0 when empty.
    Names names;
    for (const sim::LoggedCommand& c : sim::CommandLog()) {
        const std::vector<uint8_t>& b = c.command;
        char text[32];
        if (c.kind == "NVME_ADMIN" && b.size() >= 44) {
            std::snprintf(text, sizeof text, "nvme %02X/%02X", b[0], b[40]);
        } else if (b.size() == 16 && b[0] == 0x85) {
            if (b[14] == 0xB0) {
                std::snprintf(text, sizeof text, "B0/%02X", b[4]);
            } else {
                std::snprintf(text, sizeof text, "%02X", b[14]);
            }
        } else {
            std::snprintf(text, sizeof text, "scsi %02X", b.empty() ? 0 : b[0]);
        }
        names.push_back(text);
    }
    return names;
}

// Builds an anchored pattern for the whole three-line check message. Every regex metacharacter in
// the expression or path is escaped, so parentheses, dots and brackets match literally.
std::string DeathText(const char* expression, const char* file, int line) {
    std::string text = std::string("[assert] expr(") + expression + ")\n         file(" + file + ")\n         line(" +
                       std::to_string(line) + ")\n";
    std::string pattern;
    for (char ch : text) {
        if (std::string("()[].*\\+?{}|^$").find(ch) != std::string::npos) pattern += '\\';
        pattern += ch;
    }
    return "^" + pattern + "$";
}

// A device whose transport says CSMI: no class of the model has that type.
class CsmiTypedDevice : public ATADevice {
public:
    // Prepares as an ATA device and only then replaces the type. The device therefore holds a
    // command and a buffer but has a type no reading path handles.
    bool prepareResource() override {
        ATADevice::prepareResource();
        m_CommandType = CMD_TYPE_CSMI;
        return true;
    }
};

class BaseDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        m_sata = sim::InstallSataDrive("/dev/sda");
        m_nvme = sim::InstallNvme("/dev/nvme0");
    }
    void TearDown() override { sim::Reset(); }
    std::shared_ptr<sim::SatDrive> m_sata;
    std::shared_ptr<sim::NvmeController> m_nvme;
};

// A device never initialised has no buffer and reports the open error. Every read fails without
// sending anything, and toString shows an empty name with handle -1 and no type line.
TEST_F(BaseDeviceTest, NewDeviceIsUndeterminedAndHoldsNothing) {
    ATADevice device;
    EXPECT_EQ(device.getCommandType(), CMD_TYPE_UNDETERMINED);
    EXPECT_EQ(device.getMaxTransferSize(), 0u);
    EXPECT_EQ(device.getBufferPtr(), nullptr);
    EXPECT_EQ(device.getErrorStatus(), CMD_ERROR_OPEN);
    EXPECT_EQ(device.toString(), "Name: \nHandle: -1\nMaxTransfer: 0\n");
    sSmartInfo smart;
    sIdentifyInfo identify;
    EXPECT_FALSE(device.readSmart(smart));
    EXPECT_FALSE(device.readIdentify(identify));
    EXPECT_FALSE(device.readIdentify());
    EXPECT_FALSE(device.BaseDevice::prepareResource());  // the base form needs a command object
    EXPECT_EQ(Sent(), Names{});
}

// initDevice alone sets the type and maximum transfer, expected here as 256 for NVMe and 128 for
// the rest. Every command object gets a 256-sector buffer, and the type line is appended to
// toString.
TEST_F(BaseDeviceTest, EachClassSetsItsTransportWhenInitialised) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<BaseDevice>()> make;
        const char* path;
        eCommandType type;
        std::uint32_t maxTransfer;
        const char* typeLine;
    };
    const Case cases[] = {
        {"ATA", [] { return std::make_unique<ATADevice>(); }, "/dev/sda", CMD_TYPE_ATA, 128, "CommandType: ATA"},
        {"SAT", [] { return std::make_unique<SATDevice>(); }, "/dev/sda", CMD_TYPE_SAT, 128, "CommandType: SAT"},
        {"SCSI", [] { return std::make_unique<SCSIDevice>(); }, "/dev/sda", CMD_TYPE_SCSI, 128, "CommandType: SCSI"},
        {"HYP", [] { return std::make_unique<HYPDevice>(); }, "/dev/sda", CMD_TYPE_HYP, 128, "CommandType: HYP"},
        {"NVME", [] { return std::make_unique<NVMEDevice>(); }, "/dev/nvme0", CMD_TYPE_NVME, 256, "CommandType: NVME"},
        {"CSMI", [] { return std::make_unique<CsmiTypedDevice>(); }, "/dev/sda", CMD_TYPE_CSMI, 128,
         "CommandType: CSMI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BaseDevice> device = c.make();
        ASSERT_TRUE(device->initDevice(c.path));
        EXPECT_EQ(device->getCommandType(), c.type);
        EXPECT_EQ(device->getMaxTransferSize(), c.maxTransfer);
        EXPECT_NE(device->getBufferPtr(), nullptr);
        EXPECT_EQ(device->getCommandPtr()->getBufferSectors(), 256u);
        EXPECT_EQ(device->toString(), std::string("Name: ") + c.path +
                                          "\nHandle: " + std::to_string(device->getHandle()) +
                                          "\nMaxTransfer: " + std::to_string(c.maxTransfer) + "\n" + c.typeLine + "\n");
        // Destroying the device must close its descriptor, so the open count drops back to zero
        // after every case.
        device.reset();
        EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    }
    EXPECT_EQ(Sent(), Names{});  // initialising sends nothing
}

// ATADevice serves identify and SMART through ATA commands and has no inquiry.
TEST_F(BaseDeviceTest, AtaReadsThroughTheAtaHalf) {
    ATADevice device;
    ASSERT_TRUE(device.initDevice("/dev/sda"));
    sIdentifyInfo identify;
    ASSERT_TRUE(device.readIdentify(identify));
    EXPECT_EQ(identify.name, "/dev/sda");
    EXPECT_EQ(identify.serial, "SIM0000000001");
    sSmartInfo smart;
    ASSERT_TRUE(device.readSmart(smart));
    EXPECT_EQ(smart.attributes.size(), m_sata->model().smart.size());
    EXPECT_EQ(smart.attributes.at(9).rawLow, 9007u);
    sInquiryInfo inquiry;
    EXPECT_FALSE(device.readInquiry(inquiry));
    // A handler for CAh makes the simulated drive complete WRITE DMA.
    m_sata->setHandler(0xCA, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    EXPECT_TRUE(device.read(100, 2));
    EXPECT_TRUE(device.write(100, 2));
    EXPECT_FALSE(device.read(0, 257));  // beyond the data area: nothing sent
    // readSmart sends SMART READ DATA and then READ THRESHOLDS. The failed inquiry and the
    // 257-sector read add nothing.
    EXPECT_EQ(Sent(), (Names{"EC", "B0/D0", "B0/D1", "C8", "CA"}));

    // A refused sector is not taken for an answer.
    sim::ClearCommandLog();
    // With thresholds refused, readSmart fails even though SMART READ DATA still went out first. A
    // refused IDENTIFY leaves the caller's structure as it was.
    m_sata->abortCommand(0xB0, 0xD1);
    EXPECT_FALSE(device.readSmart(smart));
    m_sata->abortCommand(0xEC);
    identify.model = "untouched";
    EXPECT_FALSE(device.readIdentify(identify));
    EXPECT_EQ(identify.model, "untouched");
    EXPECT_EQ(Sent(), (Names{"B0/D0", "B0/D1", "EC"}));
}

// readSmart is one SMART log page read and readIdentify one Identify. The threshold read, read,
// write and inquiry fail without sending, so the log holds exactly two admin commands, in that
// order.
TEST_F(BaseDeviceTest, NvmeReadsTheSmartLogAndIdentifyController) {
    NVMEDevice device;
    ASSERT_TRUE(device.initDevice("/dev/nvme0"));
    sSmartInfo smart;
    ASSERT_TRUE(device.readSmart(smart));
    EXPECT_EQ(smart.attributes.at(194).rawLow, 37u);  // 310 K
    EXPECT_EQ(smart.attributes.at(249).rawLow, 100u);
    sIdentifyInfo identify;
    ASSERT_TRUE(device.readIdentify(identify));
    EXPECT_EQ(identify.serial, "SIM0000000000001    ");  // the field as the controller pads it
    EXPECT_EQ(identify.name, "/dev/nvme0");
    EXPECT_FALSE(device.readSmartThreshold());
    EXPECT_FALSE(device.read(0, 1));
    EXPECT_FALSE(device.write(0, 1));
    sInquiryInfo inquiry;
    EXPECT_FALSE(device.readInquiry(inquiry));
    EXPECT_EQ(Sent(), (Names{"nvme 02/02", "nvme 06/01"}));
    auto log = sim::CommandLog();
    // Bytes 36 and 37 are read as the little-endian data length of each admin command.
    EXPECT_EQ(log[0].command[36] | log[0].command[37] << 8, 512);   // one sector of the log page
    EXPECT_EQ(log[1].command[36] | log[1].command[37] << 8, 4096);  // eight sectors of Identify
}

// Each call succeeds once and then fails after the simulator refuses that command. The result thus
// follows the status the device returns, not the mere fact that a command went out.
TEST_F(BaseDeviceTest, ACommandTheDriveRefusesIsNoSuccess) {
    m_sata->setHandler(0xCA, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    ATADevice ata;
    ASSERT_TRUE(ata.initDevice("/dev/sda"));
    NVMEDevice nvme;
    ASSERT_TRUE(nvme.initDevice("/dev/nvme0"));
    struct Case {
        const char* name;
        std::function<void()> refuse;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"READ DMA", [this] { m_sata->abortCommand(0xC8); }, [&ata] { return ata.read(100, 2); }},
        {"WRITE DMA", [this] { m_sata->abortCommand(0xCA); }, [&ata] { return ata.write(100, 2); }},
        {"IDENTIFY", [this] { m_sata->abortCommand(0xEC); }, [&ata] { return ata.readIdentify(); }},
        {"SMART READ DATA", [this] { m_sata->abortCommand(0xB0, 0xD0); }, [&ata] { return ata.readSmartData(); }},
        {"SMART READ THRESHOLDS", [this] { m_sata->abortCommand(0xB0, 0xD1); },
         [&ata] { return ata.readSmartThreshold(); }},
        {"NVMe Identify",
         [this] {
             m_nvme->setFault(sim::NvmeCommand::IdentifyCtrl, {sim::kNvmeInvalidField, 0});
         },
         [&nvme] { return nvme.readIdentify(); }},
        {"NVMe SMART log",
         [this] {
             m_nvme->setFault(sim::NvmeCommand::Smart, {sim::kNvmeInvalidLogPage, 0});
         },
         [&nvme] { return nvme.readSmartData(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.run());
        c.refuse();
        EXPECT_FALSE(c.run());
    }
}

// A 28-bit READ or WRITE DMA takes a count of 0 for 256 sectors.
TEST_F(BaseDeviceTest, ZeroSectorTransfersSendNothing) {
    m_sata->setHandler(0xCA, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    ATADevice ata;
    ASSERT_TRUE(ata.initDevice("/dev/sda"));
    struct Case {
        const char* opcode;
        bool (ATADevice::*transfer)(std::uint32_t, std::uint32_t);
    };
    const Case cases[] = {{"C8", &ATADevice::read}, {"CA", &ATADevice::write}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        sim::ClearCommandLog();
        // Zero sectors fails with an empty log, instead of going out as a 256-sector count. One
        // sector sends a single command with the expected opcode.
        EXPECT_FALSE((ata.*c.transfer)(100, 0));
        EXPECT_EQ(Sent(), Names{});
        EXPECT_TRUE((ata.*c.transfer)(100, 1));
        EXPECT_EQ(Sent(), Names{c.opcode});
    }
}

// The SCSI device, the CSMI-typed one and one never initialised all fail SMART and identify
// without sending. SCSI also fails the separate SMART data and threshold reads.
TEST_F(BaseDeviceTest, TypesWithoutAnAtaOrNvmeHalfReadNothing) {
    SCSIDevice scsi;
    ASSERT_TRUE(scsi.initDevice("/dev/sda"));
    CsmiTypedDevice csmi;
    ASSERT_TRUE(csmi.initDevice("/dev/sda"));
    ATADevice undetermined;
    for (BaseDevice* device : std::vector<BaseDevice*>{&scsi, &csmi, &undetermined}) {
        SCOPED_TRACE(device->getCommandType());
        sSmartInfo smart;
        sIdentifyInfo identify;
        EXPECT_FALSE(device->readSmart(smart));
        EXPECT_FALSE(device->readIdentify(identify));
    }
    EXPECT_FALSE(scsi.readSmartData());
    EXPECT_FALSE(scsi.readSmartThreshold());
    EXPECT_EQ(Sent(), Names{});
}

// A second initDevice closes the first descriptor before opening the new node. A failed open
// closes it too and clears command and buffer, yet still records the path it was given.
TEST_F(BaseDeviceTest, SecondInitReleasesTheFirstNodeAndAFailedOpenLeavesNoCommand) {
    sim::InstallSataDrive("/dev/sdb");
    ATADevice device;
    ASSERT_TRUE(device.initDevice("/dev/sda"));
    ASSERT_TRUE(device.initDevice("/dev/sdb"));
    EXPECT_EQ(sim::OpenDescriptorCount(), 1);
    EXPECT_EQ(device.getDevicePath(), "/dev/sdb");
    EXPECT_FALSE(device.initDevice("/dev/sdq"));
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    EXPECT_EQ(device.getCommandPtr(), nullptr);
    EXPECT_EQ(device.getBufferPtr(), nullptr);
    EXPECT_EQ(device.getDevicePath(), "/dev/sdq");
}

// Each call fails a check in its port source, which ends the process with kFailedCheckExitStatus
// and prints expression, file and line. In the child, stdout is pointed at stderr so the death
// matcher sees that text.
TEST_F(BaseDeviceTest, TransportsWithoutLinuxCarriageEndTheProcess) {
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string text;
    };
    const Case cases[] = {
        {"SAT read",
         [] {
             SATDevice d;
             d.initDevice("/dev/sda");
             sSmartInfo s;
             d.readSmart(s);
         },
         DeathText("0", "./port/linuxtest/SATCommand", 32)},
        {"HYP inquiry",
         [] {
             HYPDevice d;
             d.initDevice("/dev/sda");
             sInquiryInfo i;
             d.readInquiry(i);
         },
         DeathText("0", "./port/linuxtest/HYPCommand", 28)},
        {"SCSI inquiry",
         [] {
             SCSIDevice d;
             d.initDevice("/dev/sda");
             sInquiryInfo i;
             d.readInquiry(i);
         },
         DeathText("0", "./port/linuxtest/SCSICommand", 28)},
        {"STP init",
         [] {
             STPDevice d;
             d.initDevice("/dev/sda");
         },
         DeathText("0", "./port/linuxtest/STPCommand", 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.run();
            },
            testing::ExitedWithCode(kFailedCheckExitStatus), c.text);
    }
    // An STP device never initialised cannot fill a phy entity.
    STPDevice unopened;
    CSMI_SAS_PHY_ENTITY entity = {};
    EXPECT_FALSE(unopened.initPhyEntity(entity));
}

// fillWriteBuffer takes up to 256 full sectors. The distinct last byte shows the whole length
// arrived. One byte more fails the size check and ends the process.
TEST_F(BaseDeviceTest, WriteBufferTakesAtMost256Sectors) {
    ATADevice device;
    ASSERT_TRUE(device.initDevice("/dev/sda"));
    std::vector<unsigned char> full(256 * kSectorSize, 0x5E);
    full.back() = 0x6F;
    device.fillWriteBuffer(full.data(), static_cast<std::uint32_t>(full.size()));
    EXPECT_EQ(device.getBufferPtr()[0], 0x5E);
    EXPECT_EQ(device.getBufferPtr()[256 * kSectorSize - 1], 0x6F);

    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::vector<unsigned char> tooMuch(256 * kSectorSize + 1);
            device.fillWriteBuffer(tooMuch.data(), static_cast<std::uint32_t>(tooMuch.size()));
        },
        testing::ExitedWithCode(kFailedCheckExitStatus),
        DeathText("buffSizeInByte <= 256 * 512", "./utility/device/BaseDeviceCommon", 70));
    EXPECT_EXIT(
        {
            dup2(2, 1);
            device.initDeviceWithSerialNumber("SIM0000000001");
        },
        testing::ExitedWithCode(kFailedCheckExitStatus), DeathText("0", "./utility/device/BaseDeviceCommon", 141));
}

TEST_F(BaseDeviceTest, BufferHelpersWorkOnTheDataArea) {
    ATADevice device;
    ASSERT_TRUE(device.initDevice("/dev/sda"));
    m_sata->setHandler(0xCA, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    // write(0, 2) leaves the last command at two sectors. fillWritePattern therefore repeats the
    // two bytes over 1024 bytes, so byte 1023 is CDh.
    ASSERT_TRUE(device.write(0, 2));  // the pattern covers the last command's sectors
    const unsigned char pattern[] = {0xAB, 0xCD};
    device.fillWritePattern(pattern, 2);
    EXPECT_EQ(device.getBufferPtr()[1023], 0xCD);
    device.formatBufferHeader(16, 1, 3, 1);
    // With 16 as the first argument, the second sector begins with #LBA: and 16 as eight hex
    // digits.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(device.getBufferPtr() + kSectorSize), 14), "#LBA:00000010h");
    EXPECT_TRUE(device.encryptBuffer(2));
    EXPECT_TRUE(device.verifyBuffer(2));
    // A device without a buffer fails both encrypt and verify.
    ATADevice empty;
    EXPECT_FALSE(empty.encryptBuffer(1));
    EXPECT_FALSE(empty.verifyBuffer(1));
}

}  // namespace
