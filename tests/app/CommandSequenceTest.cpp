// The drive commands each one-shot command and each capture sends, in order,
// read back from the simulated drives' command log: a command added to or
// dropped from any of these paths by a later change shows here.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "SimMachine.h"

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
    const std::vector<uint8_t> cmd = sim::FromHex(hex);
    std::string name = kind;
    if (kind == "SG_IO" && cmd.size() == 16 && cmd[0] == 0x85) {
        // ATA commands by opcode, the SMART ones by their feature.
        static const std::map<int, const char*> kNames = {{0xEC, "IDENTIFY"},
                                                          {0xC8, "READ DMA"},
                                                          {0xE4, "READ BUFFER"},
                                                          {0xE8, "WRITE BUFFER"},
                                                          {0xEF, "SET FEATURES"},
                                                          {0xB0D0, "SMART READ DATA"},
                                                          {0xB0D1, "SMART READ THRESHOLD"},
                                                          {0xB0D5, "SMART READ LOG"}};
        const int key = cmd[14] == 0xB0 ? 0xB000 | cmd[4] : cmd[14];
        const auto found = kNames.find(key);
        name = found != kNames.end() ? found->second : "ATA " + std::to_string(key);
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

// A maker's drive with a short self-recorded log and two workload sessions.
const char kMakerMachine[] =
    "clock 1800000000\n"
    "node /dev/sda sata serial=MK0001\n"
    "node /dev/sda maker log_entries=2 log_start=0 ws_capacity=2 ws_valid=2 ws_oldest=0 ws_items=1 "
    "ws_live_items=1\n";

std::vector<std::string> Sequence(const std::vector<std::string>& args, const char* machine = kMachine) {
    twtest::TempDir dir;
    twtest::WriteFile(dir.file("fixture.txt"), machine);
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
        // The list opens every candidate node (the NVMe controller node refuses the SATA probe), then opens
        // the SATA drives again for the maker's marker, then lists the NVMe namespaces.
        {{"-s"},
         Join({kOpenSata,
               kIdentifySata,
               kSmartPair,
               {"/dev/nvme0 IDENTIFY"},
               kOpenSata,
               {"/dev/sda SMART READ DATA"},
               kListNvme})},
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
        // No NVMe form: the SATA probe, which the namespace refuses.
        {{"-sm", "/dev/nvme0n2"}, {"/dev/nvme0n2 IDENTIFY"}},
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

// Runs of one command as "N x name", so that a long protocol exchange reads as its steps.
Seq RunLengths(const Seq& sequence) {
    Seq runs;
    for (std::size_t i = 0; i < sequence.size();) {
        std::size_t n = 1;
        while (i + n < sequence.size() && sequence[i + n] == sequence[i]) ++n;
        runs.push_back(std::to_string(n) + " x " + sequence[i]);
        i += n;
    }
    return runs;
}

TEST(CommandSequenceTest, TheMakersFeaturesSendTheirDriveCommandsInOrder) {
    const Seq open = {"1 x /dev/sda IDENTIFY", "1 x /dev/sda READ DMA", "1 x /dev/sda IDENTIFY"};
    const auto W = [](int n) { return std::to_string(n) + " x /dev/sda WRITE BUFFER"; };
    const auto R = [](int n) { return std::to_string(n) + " x /dev/sda READ BUFFER"; };
    const struct {
        std::vector<std::string> args;
        Seq expected;
    } cases[] = {
        {{"--get-sampling-rate-info", "/dev/sda"}, Join({open, {"3 x /dev/sda SMART READ DATA"}})},
        {{"--set-sampling-rate", "60", "/dev/sda"},
         Join({open, {"2 x /dev/sda SMART READ DATA", "1 x /dev/sda SET FEATURES"}})},
        {{"--get-orlasc-prime-log", "/dev/sda"},
         Join({open,
               {"1 x /dev/sda SMART READ DATA", "1 x /dev/sda IDENTIFY", "2 x /dev/sda SMART READ DATA",
                "1 x /dev/sda SMART READ THRESHOLD", "5 x /dev/sda SMART READ LOG"}})},
        // The table information (open, open, command, poll, transfer, one sector in, close), then per stored
        // session the header table and session loads (open, open, command, poll, close each) and the
        // memory reads, then the identity for the file name.
        {{"--get-workload-stat", "/dev/sda"},
         Join({open,
               {"1 x /dev/sda SMART READ DATA",
                W(3),
                R(1),
                W(1),
                R(1),
                W(4),
                R(1),
                W(4),
                R(1),
                W(4),
                R(1),
                W(1),
                R(2),
                W(4),
                R(1),
                W(4),
                R(1),
                W(1),
                R(2),
                W(4),
                R(1),
                W(1),
                R(2),
                W(1),
                "1 x /dev/sda IDENTIFY"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(RunLengths(Sequence(c.args, kMakerMachine)), c.expected);
    }
}

}  // namespace
