// Recordings and immediate captures of the built program against simulated
// drives on the simulator's virtual clock, so that hours pass at once.

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

// Expected capture times are given as offsets from this virtual start.
constexpr long kStart = 1800000000;  // 2027-01-15 08:00:00 UTC

// A machine of simulated drives with a working folder for configuration and log.
class Machine {
public:
    // Without the clock line the simulator runs on the real clock, so sleeps take real time.
    explicit Machine(const std::string& nodes, bool virtualClock = true) {
        twtest::WriteFile(dir.file("fixture.txt"),
                          (virtualClock ? "clock " + std::to_string(kStart) + "\n" : std::string()) + nodes);
    }
    // With a wrapper, the shell runs it first and then execs the program, which appears as $0 with
    // the arguments as "$@". Limits and traps set by the wrapper, such as ulimit -f, thus apply to
    // the program. A wrapper may also be a whole script that calls "$0" itself.
    twtest::ProcessResult run(std::vector<std::string> args, const std::string& wrapper = "") const {
        args.insert(args.begin(), TW_COLLECTOR_BIN);
        if (!wrapper.empty()) args.insert(args.begin(), {"/bin/sh", "-c", wrapper + "; exec \"$0\" \"$@\""});
        twtest::ProcessOptions options;
        options.env = twtest::SimulatedDriveEnv(dir.file("fixture.txt"), dir.file("commands.txt"));
        options.env.push_back("TZ=UTC");
        options.workDir = dir.path();
        return twtest::RunProgram(args, options);
    }
    // Writes the configuration to cfg.txt and runs the program with -f, followed by any extra
    // arguments.
    twtest::ProcessResult record(const std::string& config, std::vector<std::string> extra = {}) const {
        twtest::WriteFile(dir.file("cfg.txt"), config);
        std::vector<std::string> args = {"-f", "cfg.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }
    std::string log() const { return twtest::ReadFile(dir.file("log.txt")); }
    std::string commands() const { return twtest::ReadFile(dir.file("commands.txt")); }

    twtest::TempDir dir;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A trailing ';' adds no empty last field, and an empty line gives no fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
    return fields;
}

// "tag path +seconds" for every capture line of a log, in file order.
std::vector<std::string> Captures(const std::string& log) {
    std::vector<std::string> captures;
    for (const std::string& line : Lines(log)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 4 || (f[0] != "log" && f[0] != "logNow")) continue;
        captures.push_back(f[0] + " " + f[3] + " +" + std::to_string(std::stol(f[2]) - kStart));
    }
    return captures;
}

// "path +seconds" for the first line of every raw block.
std::vector<std::string> RawCaptures(const std::string& log) {
    std::vector<std::string> captures;
    for (const std::string& line : Lines(log)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() == 2 && !f[0].empty() && f[0].find_first_not_of("0123456789") == std::string::npos)
            captures.push_back(f[1] + " +" + std::to_string(std::stol(f[0]) - kStart));
    }
    return captures;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search restarts one character after each hit, so overlapping occurrences are counted
    // too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A SATA drive, an NVMe namespace, and its controller node with block=0, which shares the
// namespace's serial.
const char kMixedDrives[] =
    "node /dev/sdb sata serial=SATA0002\n"
    "node /dev/nvme0n1 nvme serial=NVME0001\n"
    "node /dev/nvme0 nvme serial=NVME0001 block=0\n";

// Frequency and time are given in hours. The log goes to log.txt in the working folder, and more
// adds further keys.
std::string Manual(const std::string& paths, const std::string& freq, const std::string& time,
                   const std::string& more = "") {
    return "CONFIG_MODE = MANUAL\nCONFIG_FREQ = " + freq + "\nCONFIG_TIME = " + time + "\nCONFIG_DEVPATH = " + paths +
           "\nCONFIG_LOGFILE = log.txt\n" + more;
}

TEST(TarnwickRecordingTest, ArgumentRecordingOfMixedDrivesInPathOrder) {
    Machine machine(kMixedDrives);
    const twtest::ProcessResult result = machine.run({"-lo", "/dev/sdb;/dev/nvme0n1", "0.5", "2", "log.txt"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // The drives are listed in path order, not in the order given: /dev/nvme0n1 comes before
    // /dev/sdb.
    EXPECT_EQ(result.out,
              "zqTarnwick is running ... \nDrives list: /dev/nvme0n1 /dev/sdb \nTime to run: 2 hour(s)\n"
              "Log: log.txt\n\nTo see more detail, set VERBOSE_MODE = TRUE in config file\n\n");
    const std::vector<std::string> lines = Lines(machine.log());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(
        lines[0].rfind("header;{\"session\":{\"testName\":\"DefaultName\",\"dateTime\":\"2027-01-15 08:00:00\"}", 0),
        0u);
    EXPECT_NE(lines[0].find("\"port\":\"/dev/nvme0n1\",\"SN\":\"NVME0001\",\"type\":\"NVMe\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"port\":\"/dev/sdb\",\"SN\":\"SATA0002\",\"type\":\"SATA\""), std::string::npos);
    EXPECT_LT(lines[0].find("/dev/nvme0n1"), lines[0].find("/dev/sdb"));
    std::vector<std::string> expected;
    // A 0.5-hour period is 1800 s. Over 2 hours, captures fall at 0, 1800, 3600, 5400 and 7200,
    // both ends included.
    for (int second : {0, 1800, 3600, 5400, 7200}) {
        expected.push_back("log /dev/nvme0n1 +" + std::to_string(second));
        expected.push_back("log /dev/sdb +" + std::to_string(second));
    }
    EXPECT_EQ(Captures(machine.log()), expected);
    // One header line plus ten capture lines, with nothing else in the log.
    EXPECT_EQ(lines.size(), 1 + expected.size());
}

TEST(TarnwickRecordingTest, VerboseRecordingStopsAtOrJustAfterTheEnd) {
    // 60 s cycles for 150 s: captures at 0, 60 and 120 s, the last sleep
    // lowered to 30 s, and one more capture at the end.
    Machine machine("node /dev/sda sata serial=SATA0001\n");
    // 0.0166667 h is about 60 s and 0.0416667 h about 150 s. The words after -tn up to the next
    // option form the test name, so -x ends "Night Run".
    const twtest::ProcessResult result =
        machine.record(Manual("/dev/sda", "0.0166667", "0.0416667", "CONFIG_VERBOSE = TRUE\n"),
                       {"-tn", "Night", "Run", "-x", "later"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "zqTarnwick is running ... \nDrives list: /dev/sda \nTime to run: 0.0416667 hour(s)\nLog: log.txt\n\n"
              "[Last Update] 2027-01-15 08:00:00 [Record] 1    \n"
              "[Last Update] 2027-01-15 08:01:00 [Record] 2    \n"
              "[Last Update] 2027-01-15 08:02:00 [Record] 3    \n"
              "[Last Update] 2027-01-15 08:02:30 [Record] 4    \n\n");
    EXPECT_EQ(Captures(machine.log()), (std::vector<std::string>{"log /dev/sda +0", "log /dev/sda +60",
                                                                 "log /dev/sda +120", "log /dev/sda +150"}));
    EXPECT_NE(machine.log().find("\"testName\":\"Night Run\""), std::string::npos);
}

TEST(TarnwickRecordingTest, TestNamesFromTheCommandLine) {
    const struct {
        std::vector<std::string> extra;
        const char* name;
    } cases[] = {
        {{}, "DefaultName"},
        {{"-tn", "-x"}, ""},
        {{"-tn", "Night", "Run"}, "Night Run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine("node /dev/sda sata\n");
        EXPECT_EQ(machine.record(Manual("/dev/sda", "1", "1"), c.extra).exitStatus, 0);
        EXPECT_NE(machine.log().find(std::string("\"testName\":\"") + c.name + "\""), std::string::npos);
    }
    Machine machine("node /dev/sda sata\n");
    // A single argument with a space is kept as one name.
    EXPECT_EQ(machine.run({"-lo", "/dev/sda", "1", "1", "log.txt", "-tn", "two words"}).exitStatus, 0);
    EXPECT_NE(machine.log().find("\"testName\":\"two words\""), std::string::npos);
}

TEST(TarnwickRecordingTest, JedecRunsHundredHoursInDailyCycles) {
    Machine machine("node /dev/sda sata\n");
    const twtest::ProcessResult result =
        machine.record("CONFIG_MODE = JEDEC\nCONFIG_DEVPATH = /dev/sda\nCONFIG_LOGFILE = log.txt\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("Time to run: 100 hour(s)\n"), std::string::npos);
    // Daily cycles of 86400 s give captures at day 0 through day 4 (345600 s). The last capture is
    // at 360000 s, which is 100 × 3600.
    EXPECT_EQ(Captures(machine.log()),
              (std::vector<std::string>{"log /dev/sda +0", "log /dev/sda +86400", "log /dev/sda +172800",
                                        "log /dev/sda +259200", "log /dev/sda +345600", "log /dev/sda +360000"}));
}

TEST(TarnwickRecordingTest, ZeroPeriodCapturesWithoutSleepingUntilTheEnd) {
    // Only the real clock moves without sleeps: this run takes one or two seconds.
    Machine machine("node /dev/sda sata\n", false);
    // The end is one second after the program's first clock reading, which
    // comes no earlier than this one; the header is read before the first
    // capture, so that capture may already lie at the end.
    const long started = static_cast<long>(std::time(nullptr));
    // The frequency "abc" is no number and gives the zero period this test checks. The total "0"
    // gives the one-second run described above.
    const twtest::ProcessResult result = machine.run({"-lo", "/dev/sda", "abc", "0", "log.txt"});
    EXPECT_EQ(result.exitStatus, 0);
    // A one-second total shows no run time.
    EXPECT_EQ(result.out.find("Time to run"), std::string::npos);
    std::vector<long> times;
    for (const std::string& line : Lines(machine.log())) {
        if (line.rfind("log;", 0) == 0) times.push_back(std::stol(Fields(line).at(2)));
    }
    ASSERT_FALSE(times.empty());
    // The final capture lies at or after the end, which is at least one second after started.
    EXPECT_GE(times.back() - started, 1);
    // The run spans one or two seconds of real time.
    EXPECT_LE(times.back() - times.front(), 2);
}

TEST(TarnwickRecordingTest, HeaderTypesOfSataUsbAndCardDrives) {
    Machine machine(
        "node /dev/sda sata serial=A model=\"PXRA USB STICK\"\n"
        "node /dev/sdb sata serial=B model=\"CARD PXRB 8GB\"\n"
        "node /dev/sdc sata serial=C model=\"DISK PXRA INSIDE\"\n"
        "node /dev/sdd sata serial=D usb=1\n"
        "node /dev/sde sata serial=E preset=sm2259\n");
    // The paths are given in reverse. The header still lists them by path, as the growing offsets
    // below check.
    const twtest::ProcessResult result =
        machine.run({"-lo", "/dev/sde;/dev/sdd;/dev/sdc;/dev/sdb;/dev/sda", "1", "1", "log.txt"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::string header = Lines(machine.log()).at(0);
    const char* const expected[][2] = {{"/dev/sda", "USB"},
                                       {"/dev/sdb", "CF"},
                                       {"/dev/sdc", "SATA"},
                                       {"/dev/sdd", "USB"},
                                       {"/dev/sde", "SATA_SM2259"}};
    std::size_t last = 0;
    for (const auto& row : expected) {
        SCOPED_TRACE(row[0]);
        const std::size_t at = header.find(std::string("\"port\":\"") + row[0] + "\"");
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(at, last);
        last = at;
        // The first "type" after each port must be the expected one. Here a model text containing
        // "USB" or starting with "CARD" decides the type, as do the usb flag and the preset.
        EXPECT_EQ(header.find(std::string("\"type\":\"") + row[1] + "\"", at), header.find("\"type\"", at));
    }
    // A total of one cycle becomes one cycle and a second: three captures of each drive.
    EXPECT_EQ(Count(machine.log(), "\nlog;"), 15u);
}

// A drive the recording cannot use ends it with status 1 and its message on the stream users watch.
TEST(TarnwickRecordingTest, UnreadableDrivesEndTheRecording) {
    const struct {
        const char* name;
        const char* nodes;
        const char* path;
        const char* out;  // after the banner
        const char* err;
        std::size_t logLines;
    } cases[] = {
        {"SATA drive that cannot be opened", "node /dev/sda sata open_error=13\n", "/dev/sda",
         "[Error] Cannot read device /dev/sda\n", "", 0},
        {"SATA drive that answers no IDENTIFY", "node /dev/sda sata abort=EC\n", "/dev/sda",
         "[Error] Cannot read device /dev/sda\n", "", 0},
        {"SATA drive without SMART", "node /dev/sda sata abort=B0/D0\n", "/dev/sda", "\n",
         "[Error] Cannot read information from devices\n", 1},
        {"NVMe path without a namespace", "", "/dev/nvme0n1", "[Error] Cannot read identify information from devices\n",
         "", 0},
        {"NVMe firmware slot log unreadable", "node /dev/nvme0n1 nvme fail=fw:-5\n", "/dev/nvme0n1",
         "[Error] Cannot read firmware slot information from devices\n", "", 0},
        {"NVMe SMART log unreadable", "node /dev/nvme0n1 nvme fail=smart:-5\n", "/dev/nvme0n1",
         "[Error] Cannot read information from: /dev/nvme0n1\n", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.nodes);
        const twtest::ProcessResult result = machine.run({"-lo", c.path, "1", "2", "log.txt"});
        EXPECT_EQ(result.exitStatus, 1);
        const std::string banner = "zqTarnwick is running ... \nDrives list: " + std::string(c.path) +
                                   " \nTime to run: 2 hour(s)\nLog: log.txt\n\n"
                                   "To see more detail, set VERBOSE_MODE = TRUE in config file\n";
        EXPECT_EQ(result.out, banner + c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(Lines(machine.log()).size(), c.logLines);
    }
}

// /dev/sdb aborts SMART READ THRESHOLDS, so it is reported missing at each of the three hourly
// cycles while /dev/sda is still dumped.
TEST(TarnwickRecordingTest, RawModeWarnsOfMissingDrivesAndGoesOn) {
    Machine machine(
        "node /dev/sda sata serial=A\n"
        "node /dev/sdb sata serial=B abort=B0/D1\n");
    const twtest::ProcessResult result =
        machine.record(Manual("/dev/sdb;/dev/sda", "1", "2", "CONFIG_RAWOUTPUT = TRUE\n"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err,
              "[Warning] Missing drive(s) /dev/sdb \n[Warning] Missing drive(s) /dev/sdb \n"
              "[Warning] Missing drive(s) /dev/sdb \n");
    EXPECT_EQ(RawCaptures(machine.log()),
              (std::vector<std::string>{"/dev/sda +0", "/dev/sda +3600", "/dev/sda +7200"}));
    // Each block dumps three sectors.
    EXPECT_EQ(Count(machine.log(), "\n[00000000] "), 9u);
    EXPECT_EQ(Count(machine.log(), "header;"), 1u);
}

TEST(TarnwickRecordingTest, RawModeEndsWhenNothingCanBeRead) {
    const struct {
        const char* name;
        const char* paths;
        const char* err;
    } cases[] = {
        {"no drive readable", "/dev/sda", "[Error] Cannot read information from devices\n"},
        {"no path configured", " ; ", "[Error] Invalid device names\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine("node /dev/sda sata abort=B0/D0\n");
        const twtest::ProcessResult result = machine.record(Manual(c.paths, "1", "2", "CONFIG_RAWOUTPUT = TRUE\n"));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out.substr(result.out.size() - 2), "\n\n");
        // Only the header reaches the log before the run ends.
        EXPECT_EQ(Lines(machine.log()).size(), 1u);
    }
}

TEST(TarnwickRecordingTest, EmptyDeviceListRecordsOnlyTheHeader) {
    Machine machine("node /dev/sda sata\n");
    // ";" names no drive. The recording writes the header with an empty device list and nothing
    // more.
    const twtest::ProcessResult result = machine.record(Manual(";", "1", "3"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(machine.log(),
              "header;{\"session\":{\"testName\":\"DefaultName\",\"dateTime\":\"2027-01-15 08:00:00\"},"
              "\"devices\":[]}\n");
}

TEST(TarnwickRecordingTest, EmptyLogNameRecordsNothingAndSendsNoCommand) {
    Machine machine("node /dev/sda sata\n");
    twtest::WriteFile(machine.dir.file("cfg.txt"),
                      "CONFIG_MODE = JEDEC\nCONFIG_DEVPATH = /dev/sda\nCONFIG_LOGFILE =    \n");
    const twtest::ProcessResult result = machine.run({"-f", "cfg.txt"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out,
              "zqTarnwick is running ... \nDrives list: /dev/sda \nTime to run: 100 hour(s)\nLog: \n\n"
              "To see more detail, set VERBOSE_MODE = TRUE in config file\n");
    // No command at all reaches the simulated drive.
    EXPECT_EQ(machine.commands(), "");
}

// A recording whose session header cannot be written ends at once: no
// capture of it could be written either. A drive node as the log is refused
// before a byte reaches it: it would take the text as data or as a command.
TEST(TarnwickRecordingTest, LogThatTakesNoHeaderEndsTheRecordingAtOnce) {
    const struct {
        const char* name;
        const char* log;
        const char* wrapper;
    } cases[] = {
        {"missing folder", "missing-dir/log.txt", ""},
        {"a directory", ".", ""},
        {"full file system", "log.txt", "trap '' XFSZ; ulimit -f 0"},
        {"block device", "/dev/sdb", ""},
        {"SCSI generic node", "/dev/sg1", ""},
        {"bsg node", "/dev/bsg/1:0:0:0", ""},
        {"NVMe controller node", "/dev/nvme0", ""},
        {"NVMe generic node", "/dev/ng0n1", ""},
    };
    const char nodes[] =
        "node /dev/sda sata\nnode /dev/sdb sata\nnode /dev/sg1 sata\nnode /dev/bsg/1:0:0:0 sata\n"
        "node /dev/nvme0 nvme block=0\nnode /dev/ng0n1 nvme block=0\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(nodes);
        const twtest::ProcessResult result = machine.run({"-lo", "/dev/sda", "1", "2", c.log}, c.wrapper);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out,
                  std::string("zqTarnwick is running ... \nDrives list: /dev/sda \nTime to run: 2 hour(s)\n") +
                      "Log: " + c.log +
                      "\n\nTo see more detail, set VERBOSE_MODE = TRUE in config file\n"
                      "Error: Write log failed\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(Count(machine.commands(), "\twrite\t"), 0u);
    }
    Machine machine(nodes);
    // A configuration file gets the same refusal as the command line.
    const twtest::ProcessResult result = machine.record(Manual("/dev/sda", "1", "2", "CONFIG_LOGFILE = /dev/sg1\n"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out,
              "zqTarnwick is running ... \nDrives list: /dev/sda \nTime to run: 2 hour(s)\nLog: /dev/sg1\n\n"
              "To see more detail, set VERBOSE_MODE = TRUE in config file\nError: Write log failed\n");
    EXPECT_EQ(Count(machine.commands(), "\twrite\t"), 0u);
}

TEST(TarnwickRecordingTest, LogThatFillsUpKeepsEveryLineWrittenBefore) {
    Machine machine("node /dev/sda sata\n");
    // A first run tells the size of the header and of each line.
    ASSERT_EQ(machine.run({"-lo", "/dev/sda", "1", "1", "log.txt"}).exitStatus, 0);
    const std::string whole = machine.log();
    const std::vector<std::string> lines = Lines(whole);
    ASSERT_EQ(lines.size(), 4u);
    // The file may grow to the header and one capture line, rounded up to
    // 512-byte blocks; the second capture line does not fit into the rest.
    const std::size_t room = lines[0].size() + lines[1].size() + 2;
    const std::size_t blocks = (room + 511) / 512;
    ASSERT_GT(lines[2].size(), blocks * 512 - room);
    // The second run must start from an empty log so the limit counts only its own lines.
    std::remove(machine.dir.file("log.txt").c_str());

    const twtest::ProcessResult result =
        machine.run({"-lo", "/dev/sda", "1", "2", "log.txt"}, "trap '' XFSZ; ulimit -f " + std::to_string(blocks));
    // The recording goes on (space may come back) but tells that captures were lost.
    EXPECT_EQ(result.exitStatus, 1);
    // The second and third captures each fail and each report it.
    EXPECT_EQ(Count(result.out, "Error: Write log failed\n"), 2u);
    // The short write of the second line was taken back: only whole lines stay.
    EXPECT_EQ(machine.log(), lines[0] + "\n" + lines[1] + "\n");
}

TEST(TarnwickRecordingTest, ImmediateCapture) {
    const std::string oldLine = "earlier text\n";
    const struct {
        const char* name;
        const char* devices;
        std::vector<std::string> captures;
    } cases[] = {
        {"one drive", "/dev/sda", {"logNow /dev/sda +0"}},
        {"two drives", "/dev/sdb;/dev/nvme0n1", {"logNow /dev/nvme0n1 +0", "logNow /dev/sdb +0"}},
        {"only separators", ";;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(std::string("node /dev/sda sata\n") + kMixedDrives);
        twtest::WriteFile(machine.dir.file("log.txt"), oldLine);
        // -ln appends one immediate capture per drive without a header. The lines follow path
        // order and take the virtual start as their time.
        const twtest::ProcessResult result = machine.run({"-ln", c.devices, "log.txt"});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, "Success: Write log success\n");
        EXPECT_EQ(result.err, "");
        // The earlier text is kept at the start of the file.
        EXPECT_EQ(machine.log().substr(0, oldLine.size()), oldLine);
        EXPECT_EQ(Captures(machine.log()), c.captures);
        EXPECT_EQ(Count(machine.log(), "header;"), 0u);
    }
}

TEST(TarnwickRecordingTest, ImmediateCaptureFailures) {
    const struct {
        const char* name;
        const char* devices;
        const char* wrapper;
        const char* out;
        const char* err;
    } cases[] = {
        {"unreadable SATA drive", "/dev/sda;/dev/sdb", "", "\n", "[Error] Cannot read information from devices\n"},
        {"missing NVMe namespace", "/dev/nvme3n1", "", "[Error] Cannot read information from: /dev/nvme3n1\n", ""},
        // A controller node answers the SMART / Health log but is no listed namespace: no identity to log.
        {"NVMe controller node", "/dev/nvme0", "", "[Error] Cannot read information from: /dev/nvme0\n", ""},
        {"full disk", "/dev/sdb", "trap '' XFSZ; ulimit -f 0", "Error: Write log failed\n", ""},
        // Good status, no SMART data delivered: nothing to log.
        {"SATA drive whose SMART data never comes", "/dev/sdc", "", "\n",
         "[Error] Cannot read information from devices\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(std::string("node /dev/sda sata abort=B0/D0\nnode /dev/sdb sata\n") + kMixedDrives +
                        "node /dev/sdc sata short_reply=B0/D0:0\n");
        // The log starts empty, and every case must leave it empty.
        twtest::WriteFile(machine.dir.file("log.txt"), "");
        const twtest::ProcessResult result = machine.run({"-ln", c.devices, "log.txt"}, c.wrapper);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(machine.log(), "");
    }
}

// The capture line fits only in part: the part is taken back, the capture fails.
TEST(TarnwickRecordingTest, ImmediateCaptureShortWriteLeavesTheLogAsItWas) {
    Machine machine("node /dev/sda sata\n");
    // With 501 bytes already there, a 512-byte limit leaves room for only 11 bytes of the new
    // line.
    const std::string old = std::string(500, 'x') + "\n";
    twtest::WriteFile(machine.dir.file("log.txt"), old);
    const twtest::ProcessResult result = machine.run({"-ln", "/dev/sda", "log.txt"}, "trap '' XFSZ; ulimit -f 1");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "Error: Write log failed\n");
    EXPECT_EQ(machine.log(), old);
}

// Two recordings and a loop of immediate captures append to one log at once,
// on the real clock: zero-period recordings capture without pause for their
// one-second total. Calls of about 5 KiB (five drives of 30 attributes) make
// another appender's half-done write easy to catch.
TEST(TarnwickRecordingTest, ConcurrentWritersLeaveOnlyWholeLines) {
    std::string nodes;
    std::string ids = "1";
    // Thirty attribute IDs per drive, so each capture line is long.
    for (int id = 2; id <= 30; ++id) ids += "," + std::to_string(id);
    const std::vector<std::string> serials = {"CONC0001", "CONC0002", "CONC0003", "CONC0004", "CONC0005"};
    std::string devices;
    for (std::size_t i = 0; i < serials.size(); ++i) {
        const std::string path = std::string("/dev/sd") + static_cast<char>('a' + i);
        nodes += "node " + path + " sata serial=" + serials[i] + " smart_ids=" + ids + "\n";
        devices += (i == 0 ? "" : ";") + path;
    }
    Machine machine(nodes, false);
    twtest::WriteFile(machine.dir.file("log.txt"), "");
    // "$@" is the immediate capture; its count goes to runs.txt.
    const std::string script =
        "for r in 1 2; do (\"$0\" -lo \"$2\" 0 0 log.txt >/dev/null; echo $? >rec$r.txt) & done; n=0; f=0; "
        "while [ ! -s rec1.txt ] || [ ! -s rec2.txt ]; do "
        "if \"$0\" \"$@\" >/dev/null; then n=$((n+1)); else f=$((f+1)); fi; done; "
        "echo $n $f >runs.txt; wait";
    const twtest::ProcessResult result = machine.run({"-ln", devices, "log.txt"}, script);
    // The status is that of the final immediate capture.
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(twtest::ReadFile(machine.dir.file("rec1.txt")), "0\n");
    EXPECT_EQ(twtest::ReadFile(machine.dir.file("rec2.txt")), "0\n");
    long runs = 0;
    long failed = -1;
    std::istringstream(twtest::ReadFile(machine.dir.file("runs.txt"))) >> runs >> failed;
    // No immediate capture in the loop may fail while the recordings append.
    EXPECT_EQ(failed, 0);

    const std::string log = machine.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    std::size_t headers = 0;
    std::size_t empty = 0;
    std::size_t torn = 0;
    std::map<std::string, long> counts;  // "tag serial"
    for (const std::string& line : Lines(log)) {
        if (line.empty()) {
            ++empty;
        } else if (line.rfind("header;{", 0) == 0 && line.compare(line.size() - 2, 2, "]}") == 0) {
            ++headers;
        } else {
            const std::vector<std::string> f = Fields(line);
            // A whole capture line has 8 + 7 × 30 = 218 fields and ends in ';'. Its serial appears
            // both in field 1 and in field 5. Any other line counts as torn.
            if (f.size() == 8 + 7 * 30 && line.back() == ';' && (f[0] == "log" || f[0] == "logNow") && f[1] == f[5]) {
                ++counts[f[0] + " " + f[1]];
            } else {
                ++torn;
            }
        }
    }
    EXPECT_EQ(empty, 0u);
    EXPECT_EQ(torn, 0u);
    // Each of the two recordings writes one header.
    EXPECT_EQ(headers, 2u);
    // Every call wrote the lines of all drives; the last capture ran after the loop.
    for (const std::string& serial : serials) {
        // Successes of the loop plus the final capture after it.
        EXPECT_EQ(counts["logNow " + serial], runs + 1) << serial;
        // Every drive shows the same number of recording lines as the first drive.
        EXPECT_EQ(counts["log " + serial], counts["log " + serials[0]]) << serial;
    }
    // Each recording captures at least once, and only once when reading the
    // header took it into the second its run ends in.
    EXPECT_GE(counts["log " + serials[0]], 2);
}

// A bridge that aborts SMART READ DATA and drops the sense: the buffer still
// holds the IDENTIFY sector, which must never be shown or logged as SMART data.
TEST(TarnwickRecordingTest, SmartReadAbortedWithoutSenseIsNoCapture) {
    Machine machine("node /dev/sda sata abort_nosense=B0/D0\n");
    twtest::WriteFile(machine.dir.file("log.txt"), "");
    twtest::ProcessResult result = machine.run({"-ln", "/dev/sda", "log.txt"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "\n");
    EXPECT_EQ(result.err, "[Error] Cannot read information from devices\n");
    EXPECT_EQ(machine.log(), "");

    // -m shows SMART data. Its refusal goes to the error stream, yet the status stays 0, unlike
    // the capture above, which ends with status 1.
    result = machine.run({"-m", "/dev/sda"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "\n");
    EXPECT_EQ(result.err, "[Error] Cannot read SMART information on device /dev/sda\n");
}

}  // namespace
