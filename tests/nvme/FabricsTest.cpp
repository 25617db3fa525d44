/*
 * Runs connect, discover and disconnect end to end against a simulated kernel. Fabric makes
 * temporary sys and etc roots, points the tool at them, and installs a /dev/nvme-fabrics whose
 * writes go to Fabric::create. That call makes an nvmeN sysfs directory, and for the Discovery NQN
 * it also installs a Discovery controller serving the pages stored for that traddr. Each case runs
 * in InChild because the commands keep their options in process-wide state, and tests about that
 * state make several calls inside one child. Results are checked through the option strings
 * written, which delete_controller files read "1", and the captured output and complaint text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CapturedStreams.h"
#include "FabricsHost.h"
#include "SimMachine.h"
#include "TestArgv.h"
#include "nvme/fabrics-host.h"
#include "nvme/fabrics.h"

namespace {

namespace fs = std::filesystem;
using nvmetest::CapturedStreams;
using nvmetest::InChild;
using sim::DiscoveryRecord;

// Passed to every command as its description; no test checks it.
const char kDesc[] = "fabrics test";

using Args = twtest::Argv;

// A path that cannot be opened reads as an empty string, which is how deleted() sees a missing
// delete_controller file as not deleted.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parent directories are created first, so a test can write into an nvmeN or etc directory that
// does not exist yet; an existing file is overwritten.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// The kernel's side: a control device that creates controller nvmeN for
// each option string, with its sysfs directory; a string for the Discovery
// NQN gets a Discovery controller serving the log set for its traddr.
class Fabric {
public:
    // mkdtemp fills in dir, which is copied into m_root before dir goes out of scope. The roots
    // are set before any command runs. The control device's callback captures this, which is why
    // copying is deleted.
    Fabric() {
        char dir[] = "/tmp/fabrics-test-XXXXXX";
        m_root = mkdtemp(dir);
        fs::create_directories(sys());
        fs::create_directories(etc());
        nvmetool::set_fabrics_roots(sys().c_str(), etc().c_str());
        control = std::make_shared<sim::FabricsControl>([this](const std::string& o) { return create(o); });
        sim::Install("/dev/nvme-fabrics", control);
    }
    // The simulated devices are reset before the tool's roots are cleared and the directory tree
    // is removed.
    ~Fabric() {
        sim::Reset();
        nvmetool::set_fabrics_roots(nullptr, nullptr);
        fs::remove_all(m_root);
    }
    Fabric(const Fabric&) = delete;
    Fabric& operator=(const Fabric&) = delete;

    std::string sys() const { return m_root + "/sys"; }
    std::string etc() const { return m_root + "/etc"; }
    // create writes each delete_controller file empty, so only a "1" written by the tool, with no
    // line end, counts as a deletion.
    bool deleted(int instance) const {
        return ReadFile(sys() + "/nvme" + std::to_string(instance) + "/delete_controller") == "1";
    }
    // Option strings written, in order.
    const std::vector<std::string>& written() const { return control->written; }

    // Tests set writeErrno, readErrno and writeShort on it to make writes and reads to the control
    // device fail.
    std::shared_ptr<sim::FabricsControl> control;
    // Pages are copied into a Discovery controller when it is created, so a test must fill this in
    // before running the command.
    std::map<std::string, std::vector<std::vector<uint8_t>>> logs;  // by traddr
    // Statuses handed to the Discovery controller for its reads; like logs, they are copied when
    // the controller is created.
    std::map<std::string, std::vector<int>> results;                // by traddr
    // Every Discovery controller made, by instance, so tests can count how many discovery
    // controllers were visited.
    std::map<int, std::shared_ptr<sim::DiscoveryController>> discovery;
    // The first "%d" is replaced by the new instance number before the reply is returned to the
    // tool.
    std::string reply = "instance=%d,cntlid=1\n";
    // Copied into each new Discovery controller at creation, like logs and results.
    int busyOpens = 0;  // of each new Discovery controller

private:
    // Instance numbers start at 0 for each Fabric and rise by one for every option string written,
    // whether or not it names the Discovery NQN.
    std::string create(const std::string& options) {
        int instance = m_next++;
        WriteFile(sys() + "/nvme" + std::to_string(instance) + "/delete_controller", "");
        // Only a string that begins with the Discovery NQN followed by a comma gets a Discovery
        // controller; any other connect only gets its sysfs directory.
        if (options.rfind("nqn=nqn.2014-08.org.nvmexpress.discovery,", 0) == 0) {
            size_t at = options.find(",traddr=");
            std::string traddr =
                at == std::string::npos ? "" : options.substr(at + 8, options.find(',', at + 8) - at - 8);
            // Using operator[] on an unknown traddr creates an empty entry, so that controller
            // serves no pages.
            auto node = std::make_shared<sim::DiscoveryController>(logs[traddr]);
            node->results = results[traddr];
            node->busyOpens = busyOpens;
            discovery[instance] = node;
            sim::Install("/dev/nvme" + std::to_string(instance), node);
        }
        std::string text = reply;
        size_t at = text.find("%d");
        if (at != std::string::npos) text.replace(at, 2, std::to_string(instance));
        return text;
    }
    std::string m_root;
    int m_next = 0;
};

// Subtype 2 is the kind that connect-all pastes into a new option string; a different subtype is
// skipped.
DiscoveryRecord Subsystem(uint8_t trtype, uint8_t adrfam, const std::string& nqn, const std::string& traddr,
                          const std::string& trsvcid = "4420") {
    DiscoveryRecord r;
    r.trtype = trtype;
    r.adrfam = adrfam;
    r.subtype = 2;
    r.subnqn = nqn;
    r.traddr = traddr;
    r.trsvcid = trsvcid;
    return r;
}

// Subtype 1 makes discover with connect-all follow the entry to another Discovery controller at
// its traddr.
DiscoveryRecord Referral(const std::string& traddr, const std::string& trsvcid = "4420") {
    DiscoveryRecord r = Subsystem(1, 1, "nqn.2014-08.org.nvmexpress.discovery", traddr, trsvcid);
    r.subtype = 1;
    return r;
}

// ---- option strings ------------------------------------------------------------

TEST(FabricsTest, ConnectOptionStrings) {
    // Each case checks the single option string written or, on failure, that nothing was written,
    // plus the complaint. The pieces follow a fixed order whatever the order of the arguments. The
    // hostnqn file's line end is kept, while the hostid is cut to 36 characters, which drops its
    // newline. A 4080-character traddr pushes the string past 4095 bytes, so the connect is
    // refused with -22 rather than cut.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string hostnqnFile;  // "" : none
        std::string hostidFile;
        int result;
        std::string written;  // "" : nothing written
        std::string err;
    } cases[] = {
        {"every option, in the kernel's order",
         {"connect", "-t",  "rdma", "-n", "nqn.a", "-a", "10.0.0.1", "-s", "4420", "-w", "10.0.0.2", "-q", "hq",
          "-I",      "hid", "-i",   "4",  "-Q",    "64", "-k",       "5",  "-c",   "6",  "-l",       "7",  "-D"},
         "",
         "",
         0,
         "nqn=nqn.a,transport=rdma,traddr=10.0.0.1,host_traddr=10.0.0.2,trsvcid=4420,hostnqn=hq,hostid=hid,"
         "nr_io_queues=4,queue_size=64,keep_alive_tmo=5,reconnect_delay=6,ctrl_loss_tmo=7,duplicate_connect",
         ""},
        {"long option names",
         {"connect", "--transport=fc", "--nqn=nqn.b", "--traddr=nn-1:pn-2", "--host-traddr=nn-3:pn-4",
          "--duplicate_connect"},
         "",
         "",
         0,
         "nqn=nqn.b,transport=fc,traddr=nn-1:pn-2,host_traddr=nn-3:pn-4,duplicate_connect",
         ""},
        {"loop needs no address", {"connect", "-t", "loop", "-n", "nqn.c"}, "", "", 0, "nqn=nqn.c,transport=loop", ""},
        {"host files, line end kept",
         {"connect", "-t", "loop", "-n", "nqn.d"},
         "nqn.2014-08.org.nvmexpress:uuid:host\n",
         "4f6e5c2a-0000-4000-8000-000000000001\n",
         0,
         "nqn=nqn.d,transport=loop,hostnqn=nqn.2014-08.org.nvmexpress:uuid:host\n,"
         "hostid=4f6e5c2a-0000-4000-8000-000000000001",
         ""},
        {"an option beats the host file",
         {"connect", "-t", "loop", "-n", "nqn.e", "-q", "mine"},
         "from-file\n",
         "",
         0,
         "nqn=nqn.e,transport=loop,hostnqn=mine",
         ""},
        {"empty host file adds nothing",
         {"connect", "-t", "loop", "-n", "nqn.f"},
         "<empty>",
         "",
         0,
         "nqn=nqn.f,transport=loop",
         ""},
        {"no transport",
         {"connect", "-n", "nqn.g", "-a", "1.2.3.4"},
         "",
         "",
         -22,
         "",
         "need a transport (-t) argument\n"},
        {"no address", {"connect", "-t", "tcp", "-n", "nqn.h"}, "", "", -22, "", "need a address (-a) argument\n"},
        {"no nqn", {"connect", "-t", "tcp", "-a", "127.0.0.1"}, "", "", -22, "", "need a -n argument\n"},
        {"too long for the kernel's buffer is refused, not cut",
         {"connect", "-t", "tcp", "-n", "nqn.i", "-a", std::string(4080, '7')},
         "",
         "",
         -22,
         "",
         "option string longer than 4095 bytes\n"},
    };
    // Each case gets its own child process, so options parsed in one case cannot leak into the
    // next.
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            // "<empty>" stands for a host file that exists but holds nothing, since an empty
            // hostnqnFile means no file at all.
            if (!c.hostnqnFile.empty())
                WriteFile(fabric.etc() + "/hostnqn", c.hostnqnFile == "<empty>" ? "" : c.hostnqnFile);
            if (!c.hostidFile.empty()) WriteFile(fabric.etc() + "/hostid", c.hostidFile);
            Args args(c.args);
            CapturedStreams streams;
            EXPECT_EQ(nvmetool::connect(kDesc, args.argc(), args.argv()), c.result);
            if (c.written.empty()) {
                EXPECT_TRUE(fabric.written().empty());
            } else {
                // ASSERT only leaves the lambda, but the failure still makes the child exit with 1
                // and so fails the test.
                ASSERT_EQ(fabric.written().size(), 1u);
                EXPECT_EQ(fabric.written()[0], c.written);
            }
            EXPECT_EQ(streams.err(), c.err);
        });
    }
}

// The host files are read only once, and what is read is bounded in length. The second connect
// gives neither -t nor a host option, yet it must reuse everything from the first connect.
TEST(FabricsTest, HostFilesAreReadOnceAndBounded) {
    InChild("hostnqn", [] {
        Fabric fabric;
        WriteFile(fabric.etc() + "/hostnqn", std::string(300, 'h') + "\n");
        WriteFile(fabric.etc() + "/hostid", std::string(40, 'i'));
        Args first({"connect", "-t", "loop", "-n", "nqn.a"});
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::connect(kDesc, first.argc(), first.argv()), 0);
        fs::remove(fabric.etc() + "/hostnqn");
        Args second({"connect", "-n", "nqn.b"});
        EXPECT_EQ(nvmetool::connect(kDesc, second.argc(), second.argv()), 0);
        ASSERT_EQ(fabric.written().size(), 2u);
        // The 300 h's are cut to 222, so the newline after them never appears, and the 40 i's are
        // cut to 36.
        std::string pieces = ",hostnqn=" + std::string(222, 'h') + ",hostid=" + std::string(36, 'i');
        EXPECT_EQ(fabric.written()[0], "nqn=nqn.a,transport=loop" + pieces);
        // Options and the host NQN stay for the rest of the process.
        EXPECT_EQ(fabric.written()[1], "nqn=nqn.b,transport=loop" + pieces);
    });
}

// ---- the control device ----------------------------------------------------------

TEST(FabricsTest, ControlDeviceReplies) {
    // The reply is split into pieces at commas and line ends, and it needs an instance= piece with
    // a number that fits. At most 4096 bytes are read. 4086 commas plus "instance=7" is exactly
    // 4096 bytes and parses, but with 4090 commas the read stops at "instan", so no instance is
    // found and -22 results. A short write of 4 bytes counts as a failure and gives -5.
    struct Case {
        const char* what;
        std::string reply;
        int writeErrno, readErrno;
        size_t writeShort;
        int result;
        std::string err;
    } cases[] = {
        {"instance", "instance=3,cntlid=1\n", 0, 0, 0, 0, ""},
        {"empty pieces skipped", ",,\ncntlid=9,instance=0\n", 0, 0, 0, 0, ""},
        {"no instance", "cntlid=1\n", 0, 0, 0, -22, "Failed to parse ctrl info for \"nqn=n,transport=loop\"\n"},
        {"instance not a number", "instance=x3\n", 0, 0, 0, -22,
         "Failed to parse ctrl info for \"nqn=n,transport=loop\"\n"},
        {"instance too large", "instance=99999999999\n", 0, 0, 0, -22,
         "Failed to parse ctrl info for \"nqn=n,transport=loop\"\n"},
        {"empty reply", "", 0, 0, 0, -22, "Failed to parse ctrl info for \"nqn=n,transport=loop\"\n"},
        {"a reply of the whole 4096 bytes", std::string(4086, ',') + "instance=7", 0, 0, 0, 0, ""},
        {"no more than 4096 bytes are read", std::string(4090, ',') + "instance=7\n", 0, 0, 0, -22,
         "Failed to parse ctrl info for \"nqn=n,transport=loop\"\n"},
        {"write refused", "", 22, 0, 0, -22, "Failed to write to /dev/nvme-fabrics: Invalid argument\n"},
        {"short write is a failure", "instance=1\n", 0, 0, 4, -5,
         "Failed to write to /dev/nvme-fabrics: Input/output error\n"},
        {"read fails", "", 0, 5, 0, -5, "Failed to read from /dev/nvme-fabrics: Input/output error\n"},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            fabric.reply = c.reply;
            fabric.control->writeErrno = c.writeErrno;
            fabric.control->readErrno = c.readErrno;
            fabric.control->writeShort = c.writeShort;
            Args args({"connect", "-t", "loop", "-n", "n"});
            CapturedStreams streams;
            EXPECT_EQ(nvmetool::connect(kDesc, args.argc(), args.argv()), c.result);
            EXPECT_EQ(streams.err(), c.err);
        });
    }
}

// Opening a missing control device gives -2. The second case swaps in a read-only complaint stream
// so printing the complaint fails, and the result must not change.
TEST(FabricsTest, ControlDeviceMissing) {
    struct Case {
        const char* what;
        bool complaintFails;  // the message cannot be printed
        std::string err;
    } cases[] = {
        {"missing", false, "Failed to open /dev/nvme-fabrics: No such file or directory\n"},
        {"missing, and the message cannot be printed", true, ""},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            sim::Remove("/dev/nvme-fabrics");
            Args args({"connect", "-t", "loop", "-n", "n"});
            CapturedStreams streams;
            FILE* readOnly = nullptr;
            if (c.complaintFails) {
                WriteFile(fabric.etc() + "/read-only", "");
                readOnly = std::fopen((fabric.etc() + "/read-only").c_str(), "r");
                ASSERT_NE(readOnly, nullptr);
                // This replaces the stream CapturedStreams installed, so the captured complaint
                // text stays empty.
                nvmetool::set_complaint_stream(readOnly);
            }
            EXPECT_EQ(nvmetool::connect(kDesc, args.argc(), args.argv()), -2);
            EXPECT_EQ(streams.err(), c.err);
            if (readOnly != nullptr) std::fclose(readOnly);
        });
    }
}

// ---- discover -----------------------------------------------------------------------

TEST(FabricsTest, DiscoverPrintsAndDeletesTheDiscoveryController) {
    // One discover writes one option string made of the Discovery NQN, transport, traddr and
    // trsvcid, prints the listing, and deletes nvme0.
    InChild("print", [] {
        Fabric fabric;
        fabric.logs["10.0.0.1"] = {sim::DiscoveryLogPage(7, 1, {Subsystem(1, 1, "nqn.x", "10.0.0.9")})};
        Args args({"discover", "-t", "rdma", "-a", "10.0.0.1", "-s", "4420"});
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::discover(kDesc, args.argc(), args.argv(), false), 0);
        ASSERT_EQ(fabric.written().size(), 1u);
        EXPECT_EQ(fabric.written()[0],
                  "nqn=nqn.2014-08.org.nvmexpress.discovery,transport=rdma,traddr=10.0.0.1,"
                  "trsvcid=4420");
        EXPECT_NE(streams.out().find("Discovery Log Number of Records 1, Generation counter 7\n"), std::string::npos);
        EXPECT_NE(streams.out().find("subnqn:  nqn.x\n"), std::string::npos);
        EXPECT_TRUE(fabric.deleted(0));
        // Header first, then header and entries.
        std::vector<sim::LoggedCommand> log;
        for (const auto& logged : sim::CommandLog()) {
            if (logged.kind == "NVME_ADMIN") log.push_back(logged);
        }
        ASSERT_EQ(log.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            nvme_passthru_cmd cmd;
            std::memcpy(&cmd, log[i].command.data(), sizeof cmd);
            EXPECT_EQ(cmd.opcode, 0x02);
            EXPECT_EQ(cmd.cdw10 & 0xFF, 0x70u);
            // The first transfer reads 16 bytes; the second reads the 1024-byte header plus one
            // 1024-byte entry, 2048 bytes.
            EXPECT_EQ(cmd.data_len, i == 0 ? 16u : 2048u);
        }
        // Every descriptor the tool opened on the simulated devices must be closed again, both the
        // control device and the controller node.
        EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    });
}

// The new controller's node fails busyOpens opens before it can be opened. Two busy opens cost
// 1,000,000 µs of virtual sleep and four cost 2,000,000. Five use up the attempts, and discover
// returns -11 after the same 2,000,000 µs. In all three cases the controller is still deleted.
TEST(FabricsTest, WaitForTheNewControllersNode) {
    struct Case {
        int busyOpens;
        int result;
        long long slept;
        std::string err;
    } cases[] = {
        {2, 0, 1000000, ""},
        {4, 0, 2000000, ""},  // the fourth attempt pauses too
        {5, -11, 2000000, "Get discovery log page failed: -11\n"},
    };
    for (const Case& c : cases) {
        InChild(std::to_string(c.busyOpens) + " busy opens", [&] {
            Fabric fabric;
            fabric.busyOpens = c.busyOpens;
            fabric.logs["a"] = {sim::DiscoveryLogPage(7, 1, {Subsystem(1, 1, "nqn.x", "b")})};
            sim::UseVirtualClock(1000);
            Args args({"discover", "-t", "rdma", "-a", "a"});
            CapturedStreams streams;
            EXPECT_EQ(nvmetool::discover(kDesc, args.argc(), args.argv(), false), c.result);
            EXPECT_EQ(sim::VirtualMicrosSlept(), c.slept);
            EXPECT_EQ(streams.err(), c.err);
            EXPECT_TRUE(fabric.deleted(0));
        });
    }
}

// With -r, the page is saved instead of printed: the output holds only the saved message, and the
// file matches the served page byte for byte. The path lies under the Fabric root, so the
// destructor removes it.
TEST(FabricsTest, DiscoverRawSave) {
    InChild("raw", [] {
        Fabric fabric;
        std::vector<uint8_t> page = sim::DiscoveryLogPage(7, 2, {Referral("x"), Subsystem(254, 0, "l", "")});
        fabric.logs["10.0.0.1"] = {page};
        std::string raw = fabric.sys() + "/../saved.raw";
        Args args({"discover", "-t", "rdma", "-a", "10.0.0.1", "-r", raw});
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::discover(kDesc, args.argc(), args.argv(), false), 0);
        EXPECT_EQ(streams.out(), "Discovery log is saved to " + raw + "\n");
        EXPECT_EQ(ReadFile(raw), std::string(page.begin(), page.end()));
    });
}

// Each failure stage has its own result: 1 when there are no records, 2 when the header read
// fails, 3 when the entries read fails or is refused, and 4 when a second read no longer matches
// the first. reads counts the transfers made. A changed generation counter gets the same numrec
// message. A huge count, or one whose size wraps 32 bits, is refused after the header alone. The
// controller is deleted and nothing is printed in any case.
TEST(FabricsTest, DiscoveryOutcomes) {
    auto one = sim::DiscoveryLogPage(7, 1, {Subsystem(1, 1, "nqn.x", "a")});
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> pages;
        std::vector<int> results;
        int expected;
        int reads;
        std::string err;
    } cases[] = {
        {"no records", {sim::DiscoveryLogPage(7, 0, {})}, {}, 1, 1, "No discovery log entries to fetch.\n"},
        {"header fails", {one}, {0x4002}, 2, 1, "Get number of discovery log entries failed.\n"},
        {"entries fail", {one}, {0, -5}, 3, 2, "Get discovery log entries failed.\n"},
        {"numrec changes",
         {one, sim::DiscoveryLogPage(7, 2, {})},
         {},
         4,
         2,
         "Numrec values of last two get discovery log page not equal\n"},
        {"genctr changes",
         {one, sim::DiscoveryLogPage(8, 1, {})},
         {},
         4,
         2,
         "Numrec values of last two get discovery log page not equal\n"},
        {"huge count is refused before any transfer",
         {sim::DiscoveryLogPage(7, 0xFFFFFFFF, {})},
         {},
         3,
         1,
         "Get discovery log entries failed.\n"},
        {"a count whose size wraps 32 bits",
         {sim::DiscoveryLogPage(7, 0x400000, {})},
         {},
         3,
         1,
         "Get discovery log entries failed.\n"},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            fabric.logs["a"] = c.pages;
            fabric.results["a"] = c.results;
            Args args({"discover", "-t", "rdma", "-a", "a"});
            CapturedStreams streams;
            EXPECT_EQ(nvmetool::discover(kDesc, args.argc(), args.argv(), false), c.expected);
            ASSERT_EQ(fabric.discovery.size(), 1u);
            EXPECT_EQ(fabric.discovery[0]->reads, c.reads);
            EXPECT_EQ(streams.err(), c.err);
            EXPECT_EQ(streams.out(), "");
            EXPECT_TRUE(fabric.deleted(0));
        });
    }
}

// Connect-all pastes each usable entry into a new option string after the host options given to
// discover: nqn, hostnqn, queue_size, then transport, traddr and trsvcid. Loop entries get no
// traddr, and an empty trsvcid is left out. The complaints follow log order: rdma with adrfam 3,
// transport 3, subtype 3, fc with adrfam 1, a comma in the subnqn, and a newline in the traddr.
// The unterminated 256-character subnqn is pasted in full.
TEST(FabricsTest, ConnectAllSkipsWhatItCannotOrMustNotPaste) {
    InChild("connect all", [] {
        Fabric fabric;
        DiscoveryRecord otherSubtype = Subsystem(1, 1, "nqn.s", "10.0.0.2");
        otherSubtype.subtype = 3;
        DiscoveryRecord fcWrongFamily = Subsystem(2, 1, "nqn.f", "nn-1");
        fabric.logs["d"] = {sim::DiscoveryLogPage(
            1, 10,
            {Subsystem(1, 1, "nqn.rdma4", "10.0.0.5", "4420"), Subsystem(1, 3, "nqn.ib", "10.0.0.6"),
             Subsystem(2, 4, "nqn.fc", "nn-0x1:pn-0x2", ""), Subsystem(254, 0, "nqn.loop", "ignored"),
             Subsystem(3, 1, "nqn.tcp", "127.0.0.1"), otherSubtype, fcWrongFamily,
             Subsystem(1, 2, "nqn.evil,transport=loop", "fe80::1"),
             Subsystem(1, 1, "nqn.ok", "10.0.0.7\nhostnqn=x", "1"), Subsystem(254, 0, std::string(256, 'n'), "")})};
        Args args({"discover", "-t", "rdma", "-a", "d", "-q", "host.nqn", "-Q", "32"});
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::discover(kDesc, args.argc(), args.argv(), true), 0);
        std::vector<std::string> expected = {
            "nqn=nqn.2014-08.org.nvmexpress.discovery,transport=rdma,traddr=d,hostnqn=host.nqn,queue_size=32",
            "nqn=nqn.rdma4,hostnqn=host.nqn,queue_size=32,transport=rdma,traddr=10.0.0.5,trsvcid=4420",
            "nqn=nqn.fc,hostnqn=host.nqn,queue_size=32,transport=fc,traddr=nn-0x1:pn-0x2",
            "nqn=nqn.loop,hostnqn=host.nqn,queue_size=32,transport=loop",
            "nqn=" + std::string(256, 'n') + ",hostnqn=host.nqn,queue_size=32,transport=loop",
        };
        EXPECT_EQ(fabric.written(), expected);
        EXPECT_EQ(streams.err(),
                  "skipping unsupported adrfam\n"
                  "skipping unsupported transport 3\n"
                  "skipping unsupported subtype 3\n"
                  "skipping unsupported adrfam\n"
                  "skipping entry with unsafe subnqn\n"
                  "skipping entry with unsafe traddr\n");
        EXPECT_TRUE(fabric.deleted(0));
    });
}

// A referral opens a Discovery controller at its traddr unless that traddr was already visited. In
// the deep chain, controllers a and r1 through r8 are created, nine in all, and r8's referral to
// r9 is skipped. Every controller that was created is deleted.
TEST(FabricsTest, ReferralsAreFollowedButNeverInCircles) {
    struct Case {
        const char* what;
        std::map<std::string, std::vector<DiscoveryRecord>> logs;
        size_t discoveries;
        std::string err;
    } cases[] = {
        {"a referral is followed", {{"a", {Referral("b")}}, {"b", {Subsystem(254, 0, "nqn.end", "")}}}, 2, ""},
        {"self-referral", {{"a", {Referral("a")}}}, 1, "skipping referral to a discovery controller already visited\n"},
        {"loop of two",
         {{"a", {Referral("b")}}, {"b", {Referral("a")}}},
         2,
         "skipping referral to a discovery controller already visited\n"},
        {"chain deeper than the bound",
         {{"a", {Referral("r1")}},
          {"r1", {Referral("r2")}},
          {"r2", {Referral("r3")}},
          {"r3", {Referral("r4")}},
          {"r4", {Referral("r5")}},
          {"r5", {Referral("r6")}},
          {"r6", {Referral("r7")}},
          {"r7", {Referral("r8")}},
          {"r8", {Referral("r9")}},
          {"r9", {Referral("r10")}}},
         9,
         "skipping referral deeper than 8 discovery controllers\n"},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            for (const auto& log : c.logs) {
                // numrec equals the number of records given, so each page is consistent with its
                // entries.
                fabric.logs[log.first] = {sim::DiscoveryLogPage(1, log.second.size(), log.second)};
            }
            Args args({"discover", "-t", "rdma", "-a", "a", "-s", "4420"});
            CapturedStreams streams;
            EXPECT_EQ(nvmetool::discover(kDesc, args.argc(), args.argv(), true), 0);
            EXPECT_EQ(fabric.discovery.size(), c.discoveries);
            for (const auto& d : fabric.discovery) EXPECT_TRUE(fabric.deleted(d.first));
            EXPECT_EQ(streams.err(), c.err);
        });
    }
}

// With no arguments, discover runs each line of etc/discovery.conf that is not empty and not a
// comment. A later line keeps the values set by earlier lines. A failing line does not stop the
// rest, but its result is returned: a, empty, b gives 1. The tooLong case still returns -22
// although its next line succeeds.
TEST(FabricsTest, DiscoverFromConfigurationFile) {
    // Host NQNs reach 223 characters, so a line passes 255 with them.
    const std::string hostnqn = "nqn.2014-08.org.nvmexpress:uuid:" + std::string(191, 'h');
    const std::string hostid = std::string(36, 'i');
    const std::string hostTraddr = std::string(100, 'w');
    // This line is 24 + 223 + 4 + 36 + 4 + 100 + 6 = 397 characters, well past 255, and it must
    // still give one discovery.
    const std::string longLine =
        "-t rdma -a a -s 4420 -q " + hostnqn + " -I " + hostid + " -w " + hostTraddr + " -k 5\n";
    const std::string tooLong = "-t rdma -a " + std::string(4100, 'x') + "\n-t rdma -a b\n";
    const std::string discovery = "nqn=nqn.2014-08.org.nvmexpress.discovery,transport=rdma";
    struct Case {
        const char* what;
        const char* conf;  // nullptr: no file
        int result;
        size_t discoveries;
        std::string err;
        std::vector<std::string> written;  // empty: not checked
    } cases[] = {
        {"no file", nullptr, -22, 0, "No discover params given and no %s/discovery.conf conf\n", {}},
        {"comments and empty lines only", "# nothing\n\n#-t rdma -a x\n", 0, 0, "", {}},
        {"two lines, the second keeping the first one's values",
         "-t rdma -a a -s 4420\n# skip\n--traddr=b\n",
         0,
         2,
         "",
         {}},
        {"a failing line does not stop the others",
         "-t rdma -a a\n-t rdma -a empty\n-t rdma -a b\n",
         1,
         3,
         "No discovery log entries to fetch.\n",
         {}},
        {"a line longer than 255 characters is one line",
         longLine.c_str(),
         0,
         1,
         "",
         {discovery + ",traddr=a,host_traddr=" + hostTraddr + ",trsvcid=4420,hostnqn=" + hostnqn + ",hostid=" + hostid +
          ",keep_alive_tmo=5"}},
        {"a line too long for the option string is refused, the next one read",
         tooLong.c_str(),
         -22,
         1,
         "option string longer than 4095 bytes\n",
         {discovery + ",traddr=b"}},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            fabric.logs["a"] = {sim::DiscoveryLogPage(1, 1, {Subsystem(1, 1, "n", "x")})};
            fabric.logs["b"] = fabric.logs["a"];
            fabric.logs["empty"] = {sim::DiscoveryLogPage(1, 0, {})};
            if (c.conf != nullptr) WriteFile(fabric.etc() + "/discovery.conf", c.conf);
            Args args({"discover"});
            CapturedStreams streams;
            EXPECT_EQ(nvmetool::discover(kDesc, args.argc(), args.argv(), false), c.result);
            EXPECT_EQ(fabric.discovery.size(), c.discoveries);
            // The expected complaint names the etc root, which is only known once the Fabric
            // exists.
            std::string err = c.err;
            size_t at = err.find("%s");
            if (at != std::string::npos) err.replace(at, 2, fabric.etc());
            EXPECT_EQ(streams.err(), err);
            if (!c.written.empty()) {
                EXPECT_EQ(fabric.written(), c.written);
            }
            // The "--traddr=b" line set only the address, yet the second option string keeps
            // transport rdma and trsvcid 4420 from the line before.
            if (c.discoveries == 2) {
                ASSERT_EQ(fabric.written().size(), 2u);
                EXPECT_EQ(fabric.written()[1],
                          "nqn=nqn.2014-08.org.nvmexpress.discovery,transport=rdma,traddr=b,"
                          "trsvcid=4420");
            }
        });
    }
}

TEST(FabricsTest, DiscoverLeavesTheSubsystemNqnAsItFoundIt) {
    const std::string discoveryA = "nqn=nqn.2014-08.org.nvmexpress.discovery,transport=rdma,traddr=A";
    struct Case {
        const char* what;
        const char* conf;                 // nullptr: no file
        std::vector<std::string> before;  // a connect first; empty: none
        std::vector<std::string> discover;
        int result;
        std::vector<std::string> written;
        std::string err;
    } cases[] = {
        {"options on the command line",
         nullptr,
         {},
         {"discover", "-t", "rdma", "-a", "A"},
         -22,
         {discoveryA},
         "need a -n argument\n"},
        {"options from the configuration file",
         "-t rdma -a A\n",
         {},
         {"discover"},
         -22,
         {discoveryA},
         "need a -n argument\n"},
        {"a discovery that fails",
         nullptr,
         {},
         {"discover", "-t", "rdma", "-a", "empty"},
         -22,
         {"nqn=nqn.2014-08.org.nvmexpress.discovery,transport=rdma,traddr=empty"},
         "No discovery log entries to fetch.\nneed a -n argument\n"},
        {"an nqn given before stays",
         nullptr,
         {"connect", "-t", "rdma", "-a", "P", "-n", "nqn.y"},
         {"discover", "-a", "A"},
         0,
         {"nqn=nqn.y,transport=rdma,traddr=P", discoveryA, "nqn=nqn.y,transport=rdma,traddr=B"},
         ""},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            fabric.logs["A"] = {sim::DiscoveryLogPage(1, 1, {Subsystem(1, 1, "nqn.x", "10.0.0.9")})};
            fabric.logs["empty"] = {sim::DiscoveryLogPage(1, 0, {})};
            if (c.conf != nullptr) WriteFile(fabric.etc() + "/discovery.conf", c.conf);
            CapturedStreams streams;
            Args before(c.before);  // cfg keeps pointers into every argv
            if (!c.before.empty()) {
                EXPECT_EQ(nvmetool::connect(kDesc, before.argc(), before.argv()), 0);
            }
            Args discover(c.discover);
            // Only discover's effect on the shared options matters here, so its result is not
            // checked.
            nvmetool::discover(kDesc, discover.argc(), discover.argv(), false);
            Args connect({"connect", "-a", "B"});
            EXPECT_EQ(nvmetool::connect(kDesc, connect.argc(), connect.argv()), c.result);
            EXPECT_EQ(fabric.written(), c.written);
            EXPECT_EQ(streams.err(), c.err);
        });
    }
}

// ---- disconnect ------------------------------------------------------------------------

TEST(FabricsTest, Disconnect) {
    // nvme0 to nvme3 hold the subsystem NQNs below. Matching takes the whole file with its line
    // end dropped, so "nqn.b" without a newline matches and the prefix "nqn." matches nothing. A
    // device name may be a namespace path like /dev/nvme3n1 or a bare controller name. When -n and
    // -d are both given, the NQN part still runs and prints, but the device result is returned. A
    // 224-character NQN is refused with -22.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int result;
        std::vector<int> deleted;
        std::string out, err;
    } cases[] = {
        {"by nqn", {"disconnect", "-n", "nqn.a"}, 0, {0, 2}, "NQN:nqn.a disconnected 2 controller(s)\n", ""},
        {"by nqn, none", {"disconnect", "-n", "nqn.none"}, 0, {}, "NQN:nqn.none disconnected 0 controller(s)\n", ""},
        {"a prefix is not the nqn", {"disconnect", "-n", "nqn."}, 0, {}, "NQN:nqn. disconnected 0 controller(s)\n", ""},
        {"by namespace device", {"disconnect", "-d", "/dev/nvme3n1"}, 0, {3}, "", ""},
        {"by controller name", {"disconnect", "--device=nvme1"}, 0, {1}, "", ""},
        {"not an nvme device",
         {"disconnect", "-d", "/dev/sda"},
         -1,
         {},
         "",
         "Failed to disconnect by device name: /dev/sda\n"},
        {"a controller that is not there",
         {"disconnect", "-d", "nvme9"},
         2,
         {},
         "",
         "Failed to disconnect by device name: nvme9\n"},
        {"both: the device result wins",
         {"disconnect", "-n", "nqn.b", "-d", "sdb"},
         -1,
         {1},
         "NQN:nqn.b disconnected 1 controller(s)\n",
         "Failed to disconnect by device name: sdb\n"},
        {"nqn too long",
         {"disconnect", "-n", std::string(224, 'n')},
         -22,
         {},
         "",
         "Failed to disconnect by NQN: " + std::string(224, 'n') + "\n"},
        {"neither", {"disconnect"}, -22, {}, "", "need a -n or -d argument\n"},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            const char* nqns[] = {"nqn.a\n", "nqn.b", "nqn.a\n", "nqn.c\n"};
            for (int i = 0; i < 4; ++i) {
                WriteFile(fabric.sys() + "/nvme" + std::to_string(i) + "/subsysnqn", nqns[i]);
                WriteFile(fabric.sys() + "/nvme" + std::to_string(i) + "/delete_controller", "");
            }
            Args args(c.args);
            CapturedStreams streams;
            EXPECT_EQ(nvmetool::disconnect(kDesc, args.argc(), args.argv()), c.result);
            for (int i = 0; i < 4; ++i) {
                bool expected = std::find(c.deleted.begin(), c.deleted.end(), i) != c.deleted.end();
                EXPECT_EQ(fabric.deleted(i), expected) << "nvme" << i;
            }
            EXPECT_EQ(streams.out(), c.out);
            EXPECT_EQ(streams.err(), c.err);
        });
    }
}

// ---- help and bad options ------------------------------------------------------------

TEST(FabricsTest, HelpAndBadOptionsDoNothingElse) {
    // Help, an unknown option, or an option without its argument must return -22 before any other
    // work. A configuration file, a served log and matching sysfs entries are all in place, so
    // running on past option parsing would write an option string or delete a controller.
    enum Entry { kDiscover, kConnect, kDisconnect };
    struct Case {
        const char* what;
        Entry entry;
        std::vector<std::string> args;
    } cases[] = {
        {"discover help, with a configuration file", kDiscover, {"discover", "--help"}},
        {"discover help after its options", kDiscover, {"discover", "-t", "rdma", "-a", "a", "-h"}},
        {"discover, an option it does not know", kDiscover, {"discover", "-t", "rdma", "-a", "a", "-c", "5"}},
        {"connect help", kConnect, {"connect", "-t", "loop", "-n", "nqn.x", "--help"}},
        {"connect, an option it does not know", kConnect, {"connect", "-t", "loop", "-n", "nqn.x", "--bogus"}},
        {"connect, an option without its argument", kConnect, {"connect", "-t", "loop", "-n", "nqn.x", "-a"}},
        {"disconnect help", kDisconnect, {"disconnect", "-n", "nqn.a", "-d", "nvme1", "-?"}},
        {"disconnect, an option it does not know", kDisconnect, {"disconnect", "-n", "nqn.a", "-t", "rdma"}},
    };
    for (const Case& c : cases) {
        InChild(c.what, [&] {
            Fabric fabric;
            fabric.logs["a"] = {sim::DiscoveryLogPage(1, 1, {Subsystem(254, 0, "nqn.x", "")})};
            WriteFile(fabric.etc() + "/discovery.conf", "-t rdma -a a\n");
            for (int i = 0; i < 2; ++i) {
                WriteFile(fabric.sys() + "/nvme" + std::to_string(i) + "/subsysnqn", "nqn.a\n");
                WriteFile(fabric.sys() + "/nvme" + std::to_string(i) + "/delete_controller", "");
            }
            Args args(c.args);
            CapturedStreams streams;
            int result = c.entry == kDiscover  ? nvmetool::discover(kDesc, args.argc(), args.argv(), true)
                         : c.entry == kConnect ? nvmetool::connect(kDesc, args.argc(), args.argv())
                                               : nvmetool::disconnect(kDesc, args.argc(), args.argv());
            EXPECT_EQ(result, -22);
            EXPECT_TRUE(fabric.written().empty());
            for (int i = 0; i < 2; ++i) EXPECT_FALSE(fabric.deleted(i)) << "nvme" << i;
        });
    }
}

// Fabric::create recognises a Discovery connect by this same string at the start of the options.
TEST(FabricsTest, DiscoveryNqnIsTheWellKnownOne) {
    EXPECT_STREQ(nvmetool::kDiscoveryNqn, "nqn.2014-08.org.nvmexpress.discovery");
}

}  // namespace
