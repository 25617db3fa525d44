// The information commands over drives built for one point each: the life
// percent rules, the retention inputs, the NVMe temperatures, the model
// markers, the drive list's edges and an IDENTIFY that fails after the drive
// was opened.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MakerDrive.h"
#include "NvmeController.h"
#include "SatDrive.h"
#include "SimMachine.h"
#include "Tarnwick.h"
#include "core/DataRetention.h"
#include "utility/misc/MiscUtil.h"

namespace {

// Standard output and standard error of one command.
class Captured {
public:
    // Redirects std::cout and std::cerr into two private string streams and keeps the old buffers.
    // This works because m_out and m_err are declared before m_oldOut and m_oldErr, so they are
    // built before the initializers call rdbuf() on them.
    Captured() : m_oldOut(std::cout.rdbuf(m_out.rdbuf())), m_oldErr(std::cerr.rdbuf(m_err.rdbuf())) {}
    // Puts the saved buffers back before the members are destroyed, so neither stream is left
    // writing into a dead ostringstream. Captures nest: an inner Captured restores the outer one's
    // buffer, not the console.
    ~Captured() {
        std::cout.rdbuf(m_oldOut);
        std::cerr.rdbuf(m_oldErr);
    }
    // Returns a copy of everything written to standard output since construction.
    std::string out() const { return m_out.str(); }
    std::string err() const { return m_err.str(); }

private:
    std::ostringstream m_out;
    std::ostringstream m_err;
    std::streambuf* m_oldOut;
    std::streambuf* m_oldErr;
};

class TarnwickInfoDriveTest : public testing::Test {
protected:
    // Setting TZ and calling tzset() makes the C library format times in UTC. The virtual clock at
    // 1700000000 then prints as 11/14/2023, the date the retention rows are matched against.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        sim::UseVirtualClock(1700000000);  // 11/14/2023
    }
    // Clears every installed simulated drive so no node carries over into the next test.
    void TearDown() override { sim::Reset(); }

    // Replaces the preset's whole attribute list, so the drive reports only the attributes given,
    // and none of the preset's own.
    static sim::SataModel Drive(const char* preset, std::vector<sim::SmartAttribute> attributes) {
        sim::SataModel model = sim::SataModelNamed(preset);
        model.smart = std::move(attributes);
        return model;
    }

    // Runs the "-r" report with both streams captured. It requires an empty standard error and
    // returns standard output; the text is copied out before the capture is destroyed.
    std::string Report(const std::string& path) {
        Captured streams;
        tool.printUserIdentify(path);
        EXPECT_EQ(streams.err(), "");
        return streams.out();
    }

    Tarnwick tool;
};

// Builds one attribute from its id, normalized value and raw value; every other field keeps its
// default.
sim::SmartAttribute Attribute(uint8_t id, uint8_t value, uint64_t raw) {
    sim::SmartAttribute a;
    a.id = id;
    a.value = value;
    a.raw = raw;
    return a;
}

// Cuts out the "Life%: " line without its newline, or returns "" when there is none. For "Model:
// X\nLife%: 42 %\n" it gives "Life%: 42 %". With no newline after it, find() gives npos and substr
// runs to the end.
std::string LifeLine(const std::string& report) {
    const std::size_t at = report.find("Life%: ");
    return at == std::string::npos ? "" : report.substr(at, report.find('\n', at) - at);
}

TEST_F(TarnwickInfoDriveTest, LifePercentFollowsTheVendorGroup) {
    struct Case {
        const char* preset;
        std::vector<sim::SmartAttribute> attributes;
        const char* life;
    } cases[] = {
        {"generic", {Attribute(9, 100, 5), Attribute(248, 100, 42)}, "Life%: 42 %"},
        {"generic", {Attribute(169, 100, 17)}, "Life%: 17 %"},
        {"generic", {Attribute(248, 100, 42), Attribute(169, 100, 17)}, "Life%: 42 %"},
        {"generic", {Attribute(9, 100, 5), Attribute(173, 199, 3)}, "Life%: 0 %"},
        // group 2: half the normalized value of 173, whatever 248 says
        {"wwn-group2", {Attribute(173, 199, 3)}, "Life%: 99 %"},
        {"wwn-group2", {Attribute(173, 1, 3)}, "Life%: 0 %"},
        {"wwn-group2", {Attribute(248, 100, 42)}, "Life%: 0 %"},
    };
    // The table requires these rules. On a generic drive, 248's raw value wins over 169. 169 alone
    // gives its raw value, and 173 alone gives 0. On a group-2 drive, half of 173's normalized
    // value is used with integer division: 199 gives 99 and 1 gives 0. A group-2 drive with only
    // 248 gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.life);
        sim::InstallSataDrive("/dev/sda", Drive(c.preset, c.attributes));
        EXPECT_EQ(LifeLine(Report("/dev/sda")), c.life);
    }
}

TEST_F(TarnwickInfoDriveTest, RetentionUsesEraseCountAndNandClass) {
    // 168 rates the endurance: 3000 cycles is the low class, 30000 the high one.
    std::string previous;
    // Both runs use erase count 2500 (raw 165). Only 168's raw value changes, and the expectation
    // uses the same 10000 cut-off to choose the NAND class.
    for (uint64_t endurance : {3000u, 30000u}) {
        SCOPED_TRACE(endurance);
        sim::InstallSataDrive("/dev/sda",
                              Drive("generic", {Attribute(165, 100, 2500), Attribute(168, 100, endurance)}));
        sDataRetentionInfo expected;
        GetPowerOffDataRetentionEstimate(endurance <= 10000 ? NAND_TYPE_LOW_ENDURANCE : NAND_TYPE_HIGH_ENDURANCE, 2500,
                                         expected);
        const std::string report = Report("/dev/sda");
        const char* rows[] = {" 77 F (25 C)    ", "104 F (40 C)    ", "131 F (55 C)    ", "158 F (70 C)    ",
                              "185 F (85 C)    "};
        // Each of the five temperature rows must appear with the estimated days for its index,
        // formatted by ToTimeString and followed by the virtual clock's date.
        for (std::size_t i = 0; i < 5; ++i) {
            const std::string row =
                rows[i] + MiscUtil::ToTimeString(static_cast<int>(expected.days[i]), true) + " from 11/14/2023\n";
            EXPECT_NE(report.find(row), std::string::npos) << row << report;
        }
        // In the first pass, previous is empty, so this check only has force in the second pass,
        // where the two classes' reports are compared.
        EXPECT_NE(report, previous);  // the two classes give different estimates
        previous = report;
    }
}

TEST_F(TarnwickInfoDriveTest, NvmeLifeNeverGoesBelowZero) {
    struct Case {
        uint64_t used;
        const char* life;
    } cases[] = {
        {0, "Life%: 100 %"}, {3, "Life%: 97 %"}, {100, "Life%: 0 %"}, {101, "Life%: 0 %"}, {255, "Life%: 0 %"}};
    // Life is 100 minus percent_used, floored at zero: 3 gives 97, while 100, 101 and 255 all give
    // 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        sim::NvmeProfile profile;
        profile.smart["percent_used"] = c.used;
        sim::InstallNvme("/dev/nvme0n1", profile);
        EXPECT_EQ(LifeLine(Report("/dev/nvme0n1")), c.life);
    }
}

TEST_F(TarnwickInfoDriveTest, NvmeTemperatureSensors) {
    auto node = sim::InstallNvme("/dev/nvme0n1");
    const uint16_t kelvin[8] = {0, 300, 273, 250, 0, 0, 0, 65535};
    // Stores sensor i as a little-endian 16-bit value at bytes 200+2i (low) and 201+2i (high) of
    // the SMART log page.
    for (int i = 0; i < 8; ++i) {
        node->smartLog[200 + 2 * i] = static_cast<uint8_t>(kelvin[i]);
        node->smartLog[201 + 2 * i] = static_cast<uint8_t>(kelvin[i] >> 8);
    }
    Captured streams;
    tool.printUserSmart("/dev/nvme0n1");
    const std::string out = streams.out();
    // A reading of 0 prints NC, and any other reading is shown as kelvin minus 273. For example,
    // 300 gives 27, 273 gives 0, 250 gives -23 and 65535 gives 65262. Sensors 5 and 6 are not
    // checked.
    const char* expected[] = {
        "Temperature Sensor 0                   :  NC\n",  "Temperature Sensor 1                   :  27 C\n",
        "Temperature Sensor 2                   :  0 C\n", "Temperature Sensor 3                   :  -23 C\n",
        "Temperature Sensor 4                   :  NC\n",  "Temperature Sensor 7                   :  65262 C\n",
    };
    for (const char* line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST_F(TarnwickInfoDriveTest, ModelMarkersOfTheMakersUsbDrivesAndCards) {
    struct Case {
        const char* model;
        bool usb;
        bool cf;
    } cases[] = {
        {"PXRA", true, false},      {"QUILLAR PXRA 64GB", true, false},
        {"64GB-PXRB", false, true}, {"pxra pxrb", false, false},
        {"PXR A", false, false},    {"", false, false},
        {"PXRAPXRB", true, true},
    };
    // The cases require a case-sensitive match of the unbroken marker anywhere in the model. "PXR
    // A" and the lower-case pair match nothing, and a model holding both markers is both kinds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(tool.isQuillarUsbDevice(c.model), c.usb);
        EXPECT_EQ(tool.isQuillarCfDevice(c.model), c.cf);
    }
}

TEST_F(TarnwickInfoDriveTest, DetailIdentifyOfTheMakersDrivesIsTheLifeReport) {
    // For a model that carries either marker, "-i" must print exactly the "-r" report. A plain
    // model must get the decoded text that opens with "{\n".
    for (const char* model : {"SIM PXRA USB", "SIM PXRB CF", "SIM PLAIN"}) {
        SCOPED_TRACE(model);
        sim::SataModel drive = Drive("generic", {Attribute(248, 100, 77)});
        drive.model = model;
        sim::InstallSataDrive("/dev/sdb", drive);
        Captured streams;
        tool.PrintDetailIdentify("/dev/sdb");
        const bool marked = std::string(model) != "SIM PLAIN";
        // Report() installs its own nested capture, so its output never lands in streams and the
        // comparison sees two separate texts.
        EXPECT_EQ(streams.out() == Report("/dev/sdb"), marked);
        EXPECT_EQ(streams.out().rfind("{\n", 0) == 0, !marked);
        EXPECT_EQ(streams.err(), "");
    }
}

TEST_F(TarnwickInfoDriveTest, DriveListKeepsADriveThatFailsTheSecondLook) {
    // The scan's own commands pass; the drive refuses what "-s" sends it after
    // the scan: it is still listed, only without the suffix.
    const std::string plain = "List of SMART devices: \n01. Path:         /dev/sda Model: SIM SATA SSD 512GB";
    const std::string suffix =
        "    * This SSD supports Orlasc Prime. Use \"zqTarnwick -ph\" to list Orlasc Prime usage.";
    struct Case {
        const char* name;
        bool refuseOpen;       // the probe's IDENTIFY is aborted: cannot be opened again
        bool refuseSmartData;  // SMART READ DATA is aborted
        std::string line;
    } cases[] = {
        {"reads again", false, false, plain + suffix},
        {"cannot be opened again", true, false, plain},
        {"SMART data cannot be read again", false, true, plain},
    };
    // Each case installs a fresh maker drive, and the loop ends with sim::Reset(), so counters and
    // handlers never leak into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<sim::SatDrive> drive;
        const auto maker = sim::InstallMakerDrive("/dev/sda", &drive);
        unsigned identifies = 0;
        // ~0u means no limit, so the first scan's IDENTIFY commands all pass and identifies
        // records how many one scan sends.
        unsigned allowedIdentifies = ~0u;
        // Counts every IDENTIFY (0xEC) and aborts each one numbered above allowedIdentifies. The
        // lambda reads the limit by reference, so raising or lowering it later takes effect at
        // once.
        drive->setHandler(0xEC, [&](const sim::AtaRequest&) {
            return ++identifies > allowedIdentifies ? sim::AtaReply::Aborted() : sim::AtaReply::Pass();
        });
        std::list<sDriveInfo> drives;
        ASSERT_EQ(DeviceUtil::ScanDriveBySerial(drives, true, std::set<std::string>()), SCAN_ERROR_NONE);
        // "-s" scans again the same way, then opens the drive once more.
        if (c.refuseOpen) allowedIdentifies = 2 * identifies;
        // Allowing two scans' worth of reads means the first SMART READ DATA after the second scan
        // is the one aborted. For example, 3 reads in the first scan set the abort from read 7.
        if (c.refuseSmartData) maker->abortSmartDataFrom = 2 * maker->smartDataReads + 1;
        Captured streams;
        tool.printDevice();
        EXPECT_EQ(streams.out(), c.line + "\n");
        EXPECT_EQ(streams.err(), "");
        // Proves the refused path was really taken, and that the short line is not an accident of
        // some other difference.
        if (c.refuseOpen) {
            EXPECT_GT(identifies, allowedIdentifies);
        }
        if (c.refuseSmartData) {
            EXPECT_GE(maker->smartDataReads, maker->abortSmartDataFrom);
        }
        sim::Reset();
    }
}

// One SATA drive plus 98 NVMe namespaces plus nvme1000n1000 makes 100 entries, enough to pass
// two-digit numbering.
TEST_F(TarnwickInfoDriveTest, DriveListPastTwoDigitsAndSixteenCharacters) {
    sim::InstallSataDrive("/dev/sda");
    sim::NvmeProfile profile;
    profile.model = "M";
    // The expected order matches plain string order of the paths: "/dev/nvme1000n1000" sorts
    // before "/dev/nvme10n1", and "/dev/nvme9n1" sorts last.
    for (int i = 0; i < 98; ++i) sim::InstallNvme("/dev/nvme" + std::to_string(i) + "n1", profile);
    sim::InstallNvme("/dev/nvme1000n1000", profile);  // listed right after nvme0n1
    Captured streams;
    tool.printDevice();
    const std::string out = streams.out();
    // Model "M" is padded with 38 blanks to 39 characters.
    const std::string model = " Model: M" + std::string(38, ' ') + "\n";
    // a wider number or path is printed whole, not cut
    EXPECT_NE(out.find("\n02. Path:     /dev/nvme0n1" + model + "03. Path: /dev/nvme1000n1000" + model),
              std::string::npos)
        << out;
    // Entry 100 must be /dev/nvme9n1, and nothing may follow it in the captured output.
    EXPECT_EQ(out.substr(out.find("\n100.") + 1), "100. Path:     /dev/nvme9n1" + model);
}

TEST_F(TarnwickInfoDriveTest, IdentifyFailingAfterTheProbe) {
    // The probe's IDENTIFY answers; every later one is aborted.
    auto drive = sim::InstallSataDrive("/dev/sda");
    int identifies = 0;
    // Only the first IDENTIFY after each reset passes. That is the probe's, so any IDENTIFY the
    // command sends after opening the drive is aborted.
    drive->setHandler(0xEC, [&identifies](const sim::AtaRequest&) {
        return ++identifies == 1 ? sim::AtaReply::Pass() : sim::AtaReply::Aborted();
    });
    struct Case {
        // A pointer to member lets the three commands run through identical steps.
        void (Tarnwick::*command)(const std::string&);
        const char* name;
    } cases[] = {{&Tarnwick::printUserIdentify, "-r"},
                 {&Tarnwick::PrintDetailIdentify, "-i"},
                 {&Tarnwick::printDebugIdentify, "-di"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the count lets each command's own probe pass again.
        identifies = 0;
        Captured streams;
        (tool.*c.command)("/dev/sda");
        // At least two IDENTIFY commands prove the failure came after the probe, not from the
        // probe itself.
        EXPECT_GE(identifies, 2);
        EXPECT_EQ(streams.out(), "");
        EXPECT_EQ(streams.err(), "[Error] Cannot read identify information on device /dev/sda\n");
    }
    // After all three failures, no simulated descriptor may still be open.
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
}

}  // namespace
