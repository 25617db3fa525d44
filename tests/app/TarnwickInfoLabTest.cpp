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

#include "IdentifyDumpBytes.h"
#include "NvmeController.h"
#include "ProcessRunner.h"
#include "SatDrive.h"
#include "SimMachine.h"
#include "Tarnwick.h"

namespace {

// Reads a stored expected output from the decoders directory under the test data root.
std::string Golden(const std::string& name) {
    return twtest::ReadFile(std::string(TW_TEST_DATA_DIR) + "/decoders/" + name);
}

using twtest::IdentifyDumpBytes;

// Captures standard output only; standard error still reaches the console.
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

    // Runs the command on the path with standard output captured and compares the whole text with
    // the stored one.
    void ExpectSameText(void (Tarnwick::*command)(const std::string&), const std::string& path,
                        const std::string& golden) {
        Captured streams;
        (tool.*command)(path);
        EXPECT_EQ(streams.out(), golden);
    }

    Tarnwick tool;
};

TEST_F(TarnwickInfoLabTest, SataIdentifyOfTheEmulatedDisks) {
    // Both sectors are served in turn at /dev/sda. The handler copies the parsed sector by value,
    // so it answers every IDENTIFY with those bytes.
    for (const char* disk : {"sda", "sdc"}) {
        SCOPED_TRACE(disk);
        const std::string dump = Golden(std::string("lab_") + disk + "_identify_dump.txt");
        const std::vector<uint8_t> sector = IdentifyDumpBytes(dump);
        // One IDENTIFY sector is 512 bytes. The ASSERT stops the test before a short or long parse
        // is installed.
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
    const std::vector<uint8_t> page = IdentifyDumpBytes(dump);
    ASSERT_EQ(page.size(), 4096u);
    auto node = sim::InstallNvme("/dev/nvme0n1");
    // Overwrites the whole 4096-byte Identify Controller page of the installed namespace.
    std::memcpy(node->identifyController.data(), page.data(), page.size());
    ExpectSameText(&Tarnwick::printDebugIdentify, "/dev/nvme0n1", dump);
    ExpectSameText(&Tarnwick::PrintDetailIdentify, "/dev/nvme0n1", Golden("lab_nvme0n1_identify_decoded.txt"));
}

}  // namespace
