// The drive commands each one-shot command and each capture sends, in order,
// read back from the simulated drives' command log: a command added to or
// dropped from any of these paths by a later change shows here.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

// A generic SATA drive (vendor group 0, so the vendor test reads SMART) and an
// NVMe controller with three namespaces.
const char kMachine[] =
    "clock 1800000000\n"
    "node /dev/sda sata serial=SEQ0001 smart_ids=1,5,9,12,194\n"
    "node /dev/nvme0 nvme serial=SEQN\n"
    "node /dev/nvme0n1 nvme serial=SEQN\n"
    "node /dev/nvme0n2 nvme serial=SEQN\n"
    "node /dev/nvme0n3 nvme serial=SEQN\n";

std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// One logged command as "node name": ATA commands by their name, NVMe admin
// commands by opcode and the fields that tell them apart.
std::string Describe(const std::string& line) {
    std::istringstream in(line);
    std::string path, kind, hex;
    std::getline(in, path, '\t');
    std::getline(in, kind, '\t');
    std::getline(in, hex, '\t');
    const std::vector<uint8_t> cmd = Bytes(hex);
    std::string name = kind;
    if (kind == "SG_IO" && cmd.size() == 16 && cmd[0] == 0x85) {
        switch (cmd[14]) {
            case 0xEC:
                name = "IDENTIFY";
                break;
            case 0xC8:
                name = "READ DMA";
                break;
            case 0xB0:
                name = cmd[4] == 0xD0 ? "SMART READ DATA" : cmd[4] == 0xD1 ? "SMART READ THRESHOLD" : "SMART";
                break;
            default:
                name = "ATA " + std::to_string(cmd[14]);
        }
    } else if (kind == "NVME_ADMIN" && cmd.size() >= 44) {
        const uint32_t nsid = Le32(cmd, 4), cdw10 = Le32(cmd, 40);
        if (cmd[0] == 0x06)
            name = "identify cns " + std::to_string(cdw10 & 0xFF) + " nsid " + std::to_string(nsid);
        else if (cmd[0] == 0x02)
            name = "log " + std::to_string(cdw10 & 0xFF) + " nsid " + std::to_string(nsid);
        else
            name = "admin " + std::to_string(cmd[0]);
    }
    return path + " " + name;
}

std::vector<std::string> Sequence(const std::vector<std::string>& args) {
    twtest::TempDir dir;
    twtest::WriteFile(dir.file("fixture.txt"), kMachine);
    twtest::WriteFile(dir.file("log.txt"), "");
    twtest::ProcessOptions options;
    options.env = twtest::SimulatedDriveEnv(dir.file("fixture.txt"), dir.file("commands.txt"));
    options.workDir = dir.path();
    std::vector<std::string> argv = {TW_COLLECTOR_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    twtest::RunProgram(argv, options);
    std::vector<std::string> sequence;
    std::istringstream log(twtest::ReadFile(dir.file("commands.txt")));
    for (std::string line; std::getline(log, line);) sequence.push_back(Describe(line));
    return sequence;
}

using Seq = std::vector<std::string>;

Seq Join(std::initializer_list<Seq> parts) {
    Seq all;
    for (const Seq& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Opening the SATA drive: the transport probe (IDENTIFY, READ DMA), then the
// vendor test (IDENTIFY, and SMART READ DATA for a generic IDENTIFY).
const Seq kOpenSata = {"/dev/sda IDENTIFY", "/dev/sda READ DMA", "/dev/sda IDENTIFY", "/dev/sda SMART READ DATA"};
const Seq kSmartPair = {"/dev/sda SMART READ DATA", "/dev/sda SMART READ THRESHOLD"};
const Seq kIdentifySata = {"/dev/sda IDENTIFY"};
// Listing the NVMe namespaces: per namespace node, Identify Controller, its
// namespace ID and Identify Namespace.
const Seq kListNvme = {
    "/dev/nvme0n1 identify cns 1 nsid 0", "/dev/nvme0n1 NVME_IOCTL_ID", "/dev/nvme0n1 identify cns 0 nsid 1",
    "/dev/nvme0n2 identify cns 1 nsid 0", "/dev/nvme0n2 NVME_IOCTL_ID", "/dev/nvme0n2 identify cns 0 nsid 2",
    "/dev/nvme0n3 identify cns 1 nsid 0", "/dev/nvme0n3 NVME_IOCTL_ID", "/dev/nvme0n3 identify cns 0 nsid 3"};
const Seq kSmartLog = {"/dev/nvme0n2 log 2 nsid 4294967295"};
const Seq kSlotLog = {"/dev/nvme0n2 log 3 nsid 4294967295"};

TEST(CommandSequenceTest, EachCommandSendsItsDriveCommandsInOrder) {
    const struct {
        std::vector<std::string> args;
        Seq expected;
    } cases[] = {
        // The list opens every SATA candidate twice (listing, then the maker's marker) and lists NVMe.
        {{"-s"}, Join({kOpenSata, kIdentifySata, kSmartPair, kOpenSata, {"/dev/sda SMART READ DATA"}, kListNvme})},
        {{"-r", "/dev/sda"}, Join({kOpenSata, kIdentifySata, kSmartPair})},
        {{"-m", "/dev/sda"}, Join({kOpenSata, kSmartPair})},
        {{"-i", "/dev/sda"}, Join({kOpenSata, kIdentifySata})},
        {{"-sm", "/dev/sda"}, Join({kOpenSata, kSmartPair})},
        {{"-di", "/dev/sda"}, Join({kOpenSata, kIdentifySata})},
        {{"-dm", "/dev/sda"}, Join({kOpenSata, kSmartPair})},
        {{"-ln", "/dev/sda", "log.txt"}, Join({kOpenSata, kIdentifySata, kSmartPair})},
        {{"-r", "/dev/nvme0n2"}, Join({kListNvme, kSmartLog})},
        {{"-m", "/dev/nvme0n2"}, kSmartLog},
        {{"-i", "/dev/nvme0n2"}, kListNvme},
        {{"-sm", "/dev/nvme0n2"}, {}},
        {{"-di", "/dev/nvme0n2"}, kListNvme},
        {{"-dm", "/dev/nvme0n2"}, kSmartLog},
        // A controller without a known vendor gets no vendor log request.
        {{"-sv", "/dev/nvme0n2"}, kListNvme},
        {{"-dfs", "/dev/nvme0n2"}, kSlotLog},
        {{"-fs", "/dev/nvme0n2"}, kSlotLog},
        // One NVMe capture: the listing and identity, the SMART / Health log, then the
        // vendor log's own listing for the controller's vendor.
        {{"-ln", "/dev/nvme0n2", "log.txt"}, Join({kListNvme, kSmartLog, kListNvme})},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        SCOPED_TRACE(what);
        EXPECT_EQ(Sequence(c.args), c.expected);
    }
}

}  // namespace
