// The IDENTIFY sectors and Identify Controller pages of the emulated
// machine's disks, as "-di" printed them there, served again by simulated
// drives: "-di" must give the same dump back and "-i" the decoded text that
// the emulated machine printed, byte for byte.

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "NvmeController.h"
#include "ProcessRunner.h"
#include "SatDrive.h"
#include "SimMachine.h"
#include "Tarnwick.h"

namespace {

std::string Golden(const std::string& name) {
    return twtest::ReadFile(std::string(TW_TEST_DATA_DIR) + "/decoders/" + name);
}

// The bytes of a dump: "[offset] " then 32 two-digit values a line.
std::vector<uint8_t> DumpBytes(const std::string& dump) {
    std::vector<uint8_t> bytes;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 11 || line[0] != '[') continue;
        std::istringstream values(line.substr(11, 32 * 3 + 3));
        unsigned value = 0;
        for (int i = 0; i < 32 && values >> std::hex >> value; ++i) bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

class Captured {
public:
    Captured() : m_old(std::cout.rdbuf(m_out.rdbuf())) {}
    ~Captured() { std::cout.rdbuf(m_old); }
    std::string out() const { return m_out.str(); }

private:
    std::ostringstream m_out;
    std::streambuf* m_old;
};

class TarnwickInfoLabTest : public testing::Test {
protected:
    void TearDown() override { sim::Reset(); }

    void ExpectSameText(void (Tarnwick::*command)(const std::string&), const std::string& path,
                        const std::string& golden) {
        Captured streams;
        (tool.*command)(path);
        EXPECT_EQ(streams.out(), golden);
    }

    Tarnwick tool;
};

TEST_F(TarnwickInfoLabTest, SataIdentifyOfTheEmulatedDisks) {
    for (const char* disk : {"sda", "sdc"}) {
        SCOPED_TRACE(disk);
        const std::string dump = Golden(std::string("lab_") + disk + "_identify_dump.txt");
        const std::vector<uint8_t> sector = DumpBytes(dump);
        ASSERT_EQ(sector.size(), 512u);
        auto drive = sim::InstallSataDrive("/dev/sda");
        drive->setHandler(0xEC, [sector](const sim::AtaRequest&) { return sim::AtaReply::Data(sector); });
        ExpectSameText(&Tarnwick::printDebugIdentify, "/dev/sda", dump);
        ExpectSameText(&Tarnwick::PrintDetailIdentify, "/dev/sda",
                       Golden(std::string("lab_") + disk + "_identify_decoded.txt"));
    }
}

TEST_F(TarnwickInfoLabTest, NvmeIdentifyControllerOfTheEmulatedController) {
    const std::string dump = Golden("lab_nvme0n1_identify_dump.txt");
    const std::vector<uint8_t> page = DumpBytes(dump);
    ASSERT_EQ(page.size(), 4096u);
    auto node = sim::InstallNvme("/dev/nvme0n1");
    std::memcpy(node->identifyController.data(), page.data(), page.size());
    ExpectSameText(&Tarnwick::printDebugIdentify, "/dev/nvme0n1", dump);
    ExpectSameText(&Tarnwick::PrintDetailIdentify, "/dev/nvme0n1", Golden("lab_nvme0n1_identify_decoded.txt"));
}

}  // namespace
