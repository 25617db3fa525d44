/*
 * Tests the capture log writers. The ToString overloads format an ATA drive, an NVMe device, raw
 * sectors and a session header as single-line ';' records or JSON. AppendHeader and AppendHistory
 * append those texts to a log file under a lock, with retries. Append tests run in a temporary
 * directory, on the simulator's virtual clock and write watcher, so waits and write system calls
 * can be counted exactly. RunInChild forks so that paths which print errors or exit can be
 * observed through their standard output and exit status. JsonReader checks that header lines stay
 * valid JSON.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>

#include "ProcessRunner.h"
#include "SimMachine.h"
#include "SmartSectors.h"
#include "WriteWatch.h"
#include "core/CaptureLog.h"
#include "nvme/NvmeData.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

using coretest::MakeAttribute;

// Header dates are formatted in local time, so TZ is set to UTC and tzset makes the change take
// effect before any formatting.
void FixTimeZone() {
    setenv("TZ", "UTC", 1);
    tzset();
}

// userCap works out to 59.626..., which the line prints as 59.6263.
sDriveInfo SampleDrive() {
    sDriveInfo drive;
    drive.captureTime = 1700000000;
    drive.identify.name = "/dev/sda";
    drive.identify.model = "MODEL X";
    drive.identify.serial = "SN123";
    drive.identify.version = "FW01";
    drive.identify.userCap = 125045424.0 / 2097152.0;
    drive.smartInfo.attributes[9] = MakeAttribute(9, "Power_On_Hours", 100, 100, 0, 123, 0);
    drive.smartInfo.attributes[12] = MakeAttribute(12, "Power_Cycle_Count", 100, 100, 0, 56, 0);
    return drive;
}

// After "log", the record holds the serial, time, name, model, serial again, version and capacity.
// Each attribute then writes the MakeAttribute arguments in the order 1, 2, 7, 6, 3, 4, 5: the
// call for attribute 9 gives "9;Power_On_Hours;0;123;100;100;0;".
const char* const kSampleLine =
    "log;SN123;1700000000;/dev/sda;MODEL X;SN123;FW01;59.6263;"
    "9;Power_On_Hours;0;123;100;100;0;12;Power_Cycle_Count;0;56;100;100;0;";

std::size_t Count(const std::string& text, char c) {
    std::size_t n = 0;
    for (char x : text) n += x == c ? 1 : 0;
    return n;
}

TEST(CaptureLogAta, GoldenLines) {
    const sDriveInfo drive = SampleDrive();
    EXPECT_EQ(ToString(drive, false), kSampleLine);
    // The true flag turns the leading "log" into "logNow"; kSampleLine + 3 skips the three letters
    // "log".
    EXPECT_EQ(ToString(drive, true), std::string("logNow") + (kSampleLine + 3));

    sDriveInfo bare = drive;
    bare.smartInfo.reset();
    bare.identify.userCap = 1000000.0;
    bare.captureTime = -5;  // written signed
    EXPECT_EQ(ToString(bare, false), "log;SN123;-5;/dev/sda;MODEL X;SN123;FW01;1e+06;");
    // With no attributes, only the eight head fields remain, each closed by ';'. 1000000.0 prints
    // in six-significant-digit form as 1e+06.
    EXPECT_EQ(Count(ToString(bare, false), ';'), 8u);

    // A separator inside a drive's text cannot shift the later fields.
    sDriveInfo odd = bare;
    odd.identify.model = "A;B";
    odd.smartInfo.attributes[255] = MakeAttribute(255, "Reserved_Attribute", 255, 254, 253, 4294967295u, 65535);
    // The ';' inside the model becomes '_', so the field count is unchanged. The widest values
    // print in full: 4294967295 and 65535.
    EXPECT_EQ(ToString(odd, false),
              "log;SN123;-5;/dev/sda;A_B;SN123;FW01;1e+06;255;Reserved_Attribute;65535;4294967295;255;254;253;");

    const std::list<sDriveInfo> two = {drive, bare};
    // A list gives one line per drive, each followed by "\n"; an empty list gives an empty text.
    EXPECT_EQ(ToString(two, false), std::string(kSampleLine) + "\n" + ToString(bare, false) + "\n");
    EXPECT_EQ(ToString(std::list<sDriveInfo>(), true), "");
}

// The map key 5 holds an attribute whose ID is 6. ToString checks that key and ID match and exits
// with kFailedCheckExitStatus when they differ.
TEST(CaptureLogAta, KeyMismatchIsAFailedCheck) {
    sSmartInfo smart;
    smart.attributes[5] = MakeAttribute(6, "x", 0, 0, 0, 0, 0);
    EXPECT_EXIT(ToString(smart), testing::ExitedWithCode(kFailedCheckExitStatus), "");
}

// A device whose every field has a known printed form: temperature bytes 0x3A, 0x01 make 0x013A =
// 314 K, printed as 314 - 273 = 41. num_err_log_entries is 2^70 = 1180591620717411303424. A zero
// sensor prints as NC, and 300, 273 and 4000 K print as 27, 0 and 3727.
NvmeDevice SampleNvme() {
    NvmeDevice device;
    device.err = 0;
    device.time = 4000000000u;  // written unsigned
    device.identity.serial = "NSN1";
    device.identity.node = "/dev/nvme0n1";
    device.identity.model = "NVMe Model";
    device.identity.firmware = "1.2.3";
    device.identity.capacity = 256060514304.0;
    smart_log_t& log = device.smartLog;
    log.critical_warning = 2;
    log.temperature[0] = 0x3A;  // 314 K
    log.temperature[1] = 0x01;
    log.avail_spare = 100;
    log.spare_thresh = 10;
    log.percent_used = 3;
    log.data_units_read = 123;
    log.data_units_written = 456;
    log.host_reads = 7;
    log.host_writes = 8;
    log.ctrl_busy_time = 9;
    log.power_cycles = 10;
    log.power_on_hours = 11;
    log.unsafe_shutdowns = 12;
    log.media_errors = 0;
    log.num_err_log_entries = std::ldexp(1.0L, 70);  // beyond 64 bits
    log.warning_temp_time = 13;
    log.critical_comp_time = 14;
    const std::uint16_t sensors[8] = {300, 0, 273, 0, 0, 0, 0, 4000};
    for (int i = 0; i < 8; ++i) log.temp_sensor[i] = sensors[i];
    log.thm_temp1_trans_count = 15;
    log.thm_temp2_trans_count = 16;
    log.thm_temp1_total_time = 17;
    log.thm_temp2_total_time = 4294967295u;
    log.nandwrite = 2.5L;
    return device;
}

TEST(CaptureLogNvme, GoldenLine) {
    // The capacity of 256060514304 bytes prints as 256, and nandwrite 2.5 prints as 2 under
    // Reversed_1. Unlike the ATA line, the NVMe line carries its own trailing "\n".
    const std::string expected =
        "log;NSN1;4000000000;/dev/nvme0n1;NVMe Model;1.2.3;"
        "Capacity;256;Critical_Warning;2;Temperature;41;Available_Spare;100;Available_Spare_Threshold;10;"
        "Percentage_Used;3;Data_Units_Read;123;Data_Units_Written;456;Host_Read_Commands;7;Host_Write_Commands;8;"
        "Controller_Busy_Time;9;Power_Cycles;10;Power_On_Hours;11;Unsafe_Shutdowns;12;Media_Errors;0;"
        "Num_Err_Log_Entries;1180591620717411303424;Warning_Temperature_Time;13;"
        "Critical_Composite_Temperature_Time;14;"
        "Temperature_Sensor_0;27;Temperature_Sensor_1;NC;Temperature_Sensor_2;0;Temperature_Sensor_3;NC;"
        "Temperature_Sensor_4;NC;Temperature_Sensor_5;NC;Temperature_Sensor_6;NC;Temperature_Sensor_7;3727;"
        "Thermal_Management_T1_Trans_Count;15;Thermal_Management_T2_Trans_Count;16;"
        "Thermal_Management_T1_Total_Time;17;Thermal_Management_T2_Total_Time;4294967295;Reversed_1;2;\n";
    const std::string line = ToString(SampleNvme(), false);
    EXPECT_EQ(line, expected);
    // 6 head fields plus 31 name/value pairs give 6 + 62 = 68 separators.
    EXPECT_EQ(Count(line, ';'), 68u);
    EXPECT_EQ(ToString(SampleNvme(), true).rfind("logNow;NSN1;", 0), 0u);
}

TEST(CaptureLogNvme, WholeNumbersAndTemperatures) {
    struct Case {
        double capacity;
        int kelvin;
        const char* capacityText;
        const char* temperatureText;
    };
    // Capacity is divided by 1e9 and rounded, so 2.5e9 gives 2, 3.5e9 gives 4 and 1e15 gives
    // 1000000. Temperature is a 16-bit kelvin value minus 273, so 0 gives -273 and 65535 gives
    // 65262.
    const Case cases[] = {
        {2500000000.0, 0, "2", "-273"},  // halfway cases go to the even neighbour
        {3500000000.0, 273, "4", "0"},
        {0.0, 65535, "0", "65262"},
        {1.0e15, 300, "1000000", "27"},
    };
    for (const Case& c : cases) {
        NvmeDevice device = SampleNvme();
        device.identity.capacity = c.capacity;
        // The kelvin value is split into a low byte and a high byte, in the order the sample uses
        // for 314.
        device.smartLog.temperature[0] = static_cast<std::uint8_t>(c.kelvin);
        device.smartLog.temperature[1] = static_cast<std::uint8_t>(c.kelvin >> 8);
        const std::string line = ToString(device, false);
        EXPECT_NE(line.find(std::string(";Capacity;") + c.capacityText + ";Critical_Warning;"), std::string::npos)
            << c.capacity << "\n"
            << line;
        EXPECT_NE(line.find(std::string(";Temperature;") + c.temperatureText + ";Available_Spare;"), std::string::npos)
            << c.kelvin << "\n"
            << line;
    }
}

// The identify bytes all equal fill, so each block shows which drive it came from. The SMART data
// bytes count up with their offset.
sRawDriveInfo SampleRaw(const char* source, unsigned char fill) {
    sRawDriveInfo raw;
    raw.source = source;
    raw.captureTime = 1700000001;
    for (std::size_t i = 0; i < kRawSectorSize; ++i) {
        raw.identify[i] = fill;
        raw.smartData[i] = static_cast<unsigned char>(i);
        raw.smartThreshold[i] = 0x0A;  // never a line break in the dump
    }
    return raw;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CaptureLogRaw, BlockLayout) {
    const std::list<sRawDriveInfo> raws = {SampleRaw("/dev/sda", 0x41), SampleRaw("/dev/sdb", 0x42)};
    const std::string text = ToString(raws);
    const std::vector<std::string> lines = Lines(text);
    // Each block is a "time;source;" line and three dumps of 16 rows plus a blank line (3 x 17 =
    // 51), then one blank line: 53 lines per block, 106 in all, each ending in '\n'.
    ASSERT_EQ(lines.size(), 106u);
    EXPECT_EQ(Count(text, '\n'), 106u);
    EXPECT_EQ(lines[0], "1700000001;/dev/sda;");
    EXPECT_EQ(lines[53], "1700000001;/dev/sdb;");
    for (std::size_t block : {0u, 53u}) {
        for (std::size_t dump = 0; dump < 3; ++dump) {
            const std::size_t first = block + 1 + 17 * dump;
            EXPECT_EQ(lines[first].substr(0, 10), "[00000000]");
            // The rows step by 0x20, so row 16 starts at 0x1E0.
            EXPECT_EQ(lines[first + 15].substr(0, 10), "[000001E0]");
            EXPECT_EQ(lines[first + 16], "");
        }
        EXPECT_EQ(lines[block + 52], "");
    }
    // The first dump is the identify sector, whose bytes start after the 11-character "[00000000]
    // " offset label.
    EXPECT_EQ(lines[1].substr(11, 3), "41 ");
    EXPECT_EQ(lines[54].substr(11, 3), "42 ");
    // Both blocks have the same length, so the first half of the text is the first block followed
    // by its separating line break.
    EXPECT_EQ(ToString(raws.front()) + "\n", text.substr(0, text.size() / 2));
}

TEST(CaptureLogHeader, GoldenLines) {
    FixTimeZone();
    sHeaderLogData header;
    header.dateTime = 1700000000;   // 2023-11-14 22:13:20 UTC
    // The date is formatted in the time zone FixTimeZone set. Each device takes its fields from
    // the same index of the six lists. An empty firmware slot still appears, as "".
    header.testName = "Run \"A\"";  // escaped as JSON requires
    header.model = {"M1", "M2"};
    header.port = {"/dev/sda", "/dev/nvme0n1"};
    header.SN = {"S1", "S2"};
    header.type = {"SATA", "NVMe"};
    header.identify = {"0A0B", "FFFF"};
    header.firmwareSlot = {"", "0102"};
    EXPECT_EQ(ToString(header),
              "header;{\"session\":{\"testName\":\"Run \\\"A\\\"\",\"dateTime\":\"2023-11-14 22:13:20\"},"
              "\"devices\":[{\"model\":\"M1\",\"port\":\"/dev/sda\",\"SN\":\"S1\",\"type\":\"SATA\","
              "\"identify\":\"0A0B\",\"firmwareSlot\":\"\"},"
              "{\"model\":\"M2\",\"port\":\"/dev/nvme0n1\",\"SN\":\"S2\",\"type\":\"NVMe\","
              "\"identify\":\"FFFF\",\"firmwareSlot\":\"0102\"}]}\n");

    sHeaderLogData none;
    none.testName = "DefaultName";
    // A default header has no devices and dateTime 0, which formats as the start of 1970.
    EXPECT_EQ(ToString(none),
              "header;{\"session\":{\"testName\":\"DefaultName\",\"dateTime\":\"1970-01-01 00:00:00\"},"
              "\"devices\":[]}\n");

    // Lists shorter than the model list give empty values, never a read past them.
    sHeaderLogData uneven = none;
    uneven.model = {"M1", "M2"};
    uneven.port = {"/dev/sda"};
    EXPECT_EQ(ToString(uneven),
              "header;{\"session\":{\"testName\":\"DefaultName\",\"dateTime\":\"1970-01-01 00:00:00\"},"
              "\"devices\":[{\"model\":\"M1\",\"port\":\"/dev/sda\",\"SN\":\"\",\"type\":\"\",\"identify\":\"\","
              "\"firmwareSlot\":\"\"},{\"model\":\"M2\",\"port\":\"\",\"SN\":\"\",\"type\":\"\",\"identify\":\"\","
              "\"firmwareSlot\":\"\"}]}\n");
}

// What a child process printed on standard output and how it ended.
struct ChildResult {
    // Stays -1 unless the child exited normally, for instance when it was killed by a signal or
    // the pipe could not be made.
    int exitStatus = -1;
    std::string out;
    bool returned = false;  // the function returned (exit status 0 then)
    bool result = false;
};

// Runs body in a forked child whose standard output feeds a pipe. The parent collects all output
// until end of file, then waits for the child. Exit codes 10 and 11 carry body's result, so any
// other status means the code under test ended the process itself.
ChildResult RunInChild(const std::function<bool()>& body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    // Anything still buffered would otherwise be copied into the child and printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output now goes to the pipe. The original descriptors are closed so that only
        // the duplicate keeps the write end open, and the parent sees end of file once the child
        // exits.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const bool result = body();
        std::fflush(stdout);
        // _exit ends the child at once, without running the parent process's exit handlers a
        // second time.
        _exit(result ? 10 : 11);  // distinct from the writer's own exit status 1
    }
    // The parent must drop its own write end, or read would never return 0.
    close(pipeFds[1]);
    ChildResult r;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) r.out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exitStatus = WEXITSTATUS(status);
    r.returned = r.exitStatus == 10 || r.exitStatus == 11;
    r.result = r.exitStatus == 10;
    return r;
}

// The report names the check, the source and the line on standard output.
TEST(CaptureLogAta, KeyMismatchReportText) {
    // The key at 12 holds ID 13, so the check fails and the child prints a report instead of
    // returning.
    const ChildResult r = RunInChild([] {
        sSmartInfo smart;
        smart.attributes[9] = MakeAttribute(9, "Power_On_Hours", 0, 0, 0, 0, 0);
        smart.attributes[12] = MakeAttribute(13, "x", 0, 0, 0, 0, 0);
        return !ToString(smart).empty();
    });
    EXPECT_EQ(r.exitStatus, kFailedCheckExitStatus);
    EXPECT_EQ(r.out,
              "[assert] expr(iter->first == attr.ID)\n"
              "         file(./core/CoreData)\n"
              "         line(1369)\n");
}

class CaptureLogAppend : public testing::Test {
protected:
    void SetUp() override {
        FixTimeZone();
        // With the virtual clock the retry waits cost no real time. TearDown resets the simulator
        // so that clock and watcher settings do not carry over into other tests.
        sim::UseVirtualClock(1700000000);  // the retry waits cost nothing
    }
    void TearDown() override { sim::Reset(); }

    twtest::TempDir m_dir;
};

TEST_F(CaptureLogAppend, AppendsAndKeepsWhatIsThere) {
    const std::string path = m_dir.file("capture.log");
    const std::list<sDriveInfo> drives = {SampleDrive(), SampleDrive()};

    // The first append creates the file; an empty list creates it too.
    const std::string empty = m_dir.file("empty.log");
    // An empty list still opens and creates the file, but writes nothing.
    EXPECT_TRUE(AppendHistory(std::list<sDriveInfo>(), empty, false));
    EXPECT_TRUE(access(empty.c_str(), F_OK) == 0);
    EXPECT_EQ(twtest::ReadFile(empty), "");

    // The existing text has no line break, so the first append must add one before the header.
    twtest::WriteFile(path, "earlier content without a line break");
    sHeaderLogData header;
    header.testName = "T";
    ASSERT_TRUE(AppendHeader(header, path));
    ASSERT_TRUE(AppendHistory(drives, path, false));
    ASSERT_TRUE(AppendHistory(SampleNvme(), path, true));
    ASSERT_TRUE(AppendHistory(std::list<sRawDriveInfo>{SampleRaw("/dev/sdc", 0)}, path));
    // Each append adds its text exactly once, in call order, after what was already there.
    EXPECT_EQ(twtest::ReadFile(path), "earlier content without a line break\n" + ToString(header) +
                                          ToString(drives, false) + ToString(SampleNvme(), true) +
                                          ToString(std::list<sRawDriveInfo>{SampleRaw("/dev/sdc", 0)}));
}

TEST_F(CaptureLogAppend, FailuresReportAndNeverClaimSuccess) {
    const std::string missingDir = m_dir.file("no/such/dir/capture.log");
    const std::list<sDriveInfo> drives = {SampleDrive()};
    const std::list<sRawDriveInfo> raws = {SampleRaw("/dev/sda", 0)};
    struct Case {
        const char* what;
        std::function<bool()> append;
        bool exitsWithOne;
    };
    // An unopenable path, a directory and /dev/full (where every write fails) all fail. With the
    // immediate flag true, the process exits with status 1; with it false, the call returns false.
    // The raw appender only ever returns false. Every case prints the same message.
    const Case cases[] = {
        {"ATA, unopenable, recording", [&] { return AppendHistory(drives, missingDir, false); }, false},
        {"ATA, unopenable, immediate", [&] { return AppendHistory(drives, missingDir, true); }, true},
        {"ATA, full device, recording", [&] { return AppendHistory(drives, "/dev/full", false); }, false},
        {"ATA, full device, immediate", [&] { return AppendHistory(drives, "/dev/full", true); }, true},
        {"NVMe, directory, recording", [&] { return AppendHistory(SampleNvme(), m_dir.path(), false); }, false},
        {"NVMe, full device, immediate", [&] { return AppendHistory(SampleNvme(), "/dev/full", true); }, true},
        {"raw, unopenable", [&] { return AppendHistory(raws, missingDir); }, false},
        {"raw, full device", [&] { return AppendHistory(raws, "/dev/full"); }, false},
    };
    for (const Case& c : cases) {
        const ChildResult r = RunInChild(c.append);
        EXPECT_EQ(r.out, "Error: Write log failed\n") << c.what;
        if (c.exitsWithOne) {
            EXPECT_EQ(r.exitStatus, 1) << c.what;
        } else {
            EXPECT_TRUE(r.returned) << c.what;
            EXPECT_FALSE(r.result) << c.what;
        }
    }
}

// The simulator's virtual clock counts the waits exactly, however busy the machine is.
TEST_F(CaptureLogAppend, OpenIsTriedTenTimesAHundredMillisecondsApart) {
    sim::UseVirtualClock(1000);
    testing::internal::CaptureStdout();
    // Ten failed opens separated by nine 100000-microsecond waits, then the error message.
    EXPECT_FALSE(AppendHistory(std::list<sDriveInfo>{}, m_dir.file("no/capture.log"), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Write log failed\n");
    EXPECT_EQ(sim::VirtualMicrosSlept(), 9 * 100000);  // nine waits between ten attempts
    sim::UseRealClock();
}

TEST_F(CaptureLogAppend, HeaderIsOneSilentAttempt) {
    sim::UseVirtualClock(1000);
    sHeaderLogData header;
    testing::internal::CaptureStdout();
    // AppendHeader tries to open only once and prints nothing on failure.
    EXPECT_FALSE(AppendHeader(header, m_dir.file("no/capture.log")));
    EXPECT_FALSE(AppendHeader(header, "/dev/full"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sim::VirtualMicrosSlept(), 0);
    sim::UseRealClock();
}

// Appenders lock the log for the last-byte check and the write. The test holds
// the lock from a descriptor of its own and lets it go after some of the
// appender's waits; once the attempts are used up the append goes out
// unlocked, so that a reader holding the lock cannot stop a recording.
TEST_F(CaptureLogAppend, WaitsForTheLockWithinItsAttempts) {
    const std::list<sDriveInfo> drives = {SampleDrive()};
    sHeaderLogData header;
    header.testName = "T";
    constexpr int kNotHeld = -1;
    constexpr int kHeldThroughout = 100;
    struct Case {
        const char* what;
        bool isHeader;
        int releaseAfter;  // the appender's waits before the test lets the lock go
        int waits;
        bool lockedAtWrite;  // someone (the appender, unless the test still does) holds the lock at the write
    };
    const Case cases[] = {
        {"not held", false, kNotHeld, 0, true},
        {"released after three waits", false, 3, 3, true},
        {"released after the last wait", false, 9, 9, true},
        {"held throughout", false, kHeldThroughout, 9, true},
        // One attempt to open, but the same turns for the lock.
        {"header, not held", true, kNotHeld, 0, true},
        {"header, released after three waits", true, 3, 3, true},
        {"header, held throughout", true, kHeldThroughout, 9, true},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir.file("capture.log");
        // The fixture's TempDir gives the same path each time, so rewriting the file resets it for
        // each case.
        twtest::WriteFile(path, "old\n");
        const int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        if (c.releaseAfter != kNotHeld) {
            ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0) << c.what;
        }
        sim::UseVirtualClock(1000);
        int waits = 0;
        // Counts the appender's virtual sleeps and drops the test's lock after the releaseAfter-th
        // one. kHeldThroughout is never reached, so that lock is kept until close below.
        sim::AfterEachVirtualSleep([&] {
            if (++waits == c.releaseAfter) flock(holder, LOCK_UN);
        });
        bool lockedAtWrite = false;
        sim::WatchWrites(path, [&] {
            // A fresh open gets its own lock, so the probe's non-blocking flock fails with
            // EWOULDBLOCK whenever any other descriptor holds the lock, the test's or the
            // appender's.
            const int probe = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            lockedAtWrite = flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            close(probe);
        });
        testing::internal::CaptureStdout();
        const bool ok = c.isHeader ? AppendHeader(header, path) : AppendHistory(drives, path, false);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        sim::StopWatchingWrites();
        sim::AfterEachVirtualSleep(nullptr);
        // Closing the holder drops its lock before the next case.
        close(holder);
        EXPECT_TRUE(ok) << c.what;
        // Waits stop at nine even when the lock is never released, and the append still succeeds.
        EXPECT_EQ(waits, c.waits) << c.what;
        EXPECT_EQ(lockedAtWrite, c.lockedAtWrite) << c.what;
        EXPECT_EQ(twtest::ReadFile(path), "old\n" + (c.isHeader ? ToString(header) : ToString(drives, false)))
            << c.what;
    }
    sim::UseRealClock();
}

// Just enough of JSON to tell whether a header line is valid: objects,
// arrays and strings, whose decoded values are collected in order.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_text(text) {}
    bool valid() {
        m_at = 0;
        // The whole text must be one value, with nothing left after it.
        return value() && m_at == m_text.size();
    }
    const std::vector<std::string>& strings() const { return m_strings; }

private:
    bool value() {
        if (m_at >= m_text.size()) return false;
        if (m_text[m_at] == '{') return members('}', true);
        if (m_text[m_at] == '[') return members(']', false);
        return string();
    }
    bool members(char close, bool keyed) {
        ++m_at;
        // An empty object or array is accepted when the closing character follows the opening one
        // directly.
        if (m_at < m_text.size() && m_text[m_at] == close) return ++m_at, true;
        for (;;) {
            // An object member is a key string, a colon and then a value. An array member is just
            // a value.
            if (keyed && !(string() && m_at < m_text.size() && m_text[m_at++] == ':')) return false;
            if (!value() || m_at >= m_text.size()) return false;
            // After each member comes either the closing character or a comma; anything else
            // fails.
            const char c = m_text[m_at++];
            if (c == close) return true;
            if (c != ',') return false;
        }
    }
    // Every string, keys included, is decoded and appended to m_strings in the order it appears.
    bool string() {
        if (m_at >= m_text.size() || m_text[m_at++] != '"') return false;
        std::string decoded;
        while (m_at < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_at++]);
            if (c == '"') {
                m_strings.push_back(decoded);
                return true;
            }
            // Raw control bytes are invalid in JSON strings, so a newline the writer did not
            // escape fails here.
            if (c < 0x20) return false;
            if (c != '\\') {
                decoded += static_cast<char>(c);
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            // The two strings run in parallel: the position of the escape letter in simple picks
            // the byte in meaning, so 'n' (position 5) gives a newline.
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (simple.find(e) != std::string::npos) {
                decoded += meaning[simple.find(e)];
            } else if (e == 'u' && m_at + 4 <= m_text.size()) {
                const std::string hex = m_text.substr(m_at, 4);
                if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
                const long code = std::strtol(hex.c_str(), nullptr, 16);
                if (code > 0x7F) return false;  // the writer escapes control bytes only
                decoded += static_cast<char>(code);
                m_at += 4;
            } else {
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    std::vector<std::string> m_strings;
};

TEST(CaptureLogText, OutsideTextsKeepTheStructure) {
    // The text mixes a quote, a backslash, a separator, a newline and a tab.
    const std::string nasty = "Q\"B\\S;N\nE\tnd";
    FixTimeZone();
    sHeaderLogData header;
    header.testName = nasty;
    header.model = {nasty, "M2"};
    header.port = {"/dev/sda", "/dev/sdb"};
    header.SN = {nasty, "S2"};
    header.type = {"SATA", "SATA"};
    header.identify = {"0A0B", "0C0D"};
    header.firmwareSlot = {"", std::string(1, '\x01')};
    const std::string line = ToString(header);
    ASSERT_EQ(line.rfind("header;", 0), 0u);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    // Dropping the 7 characters of "header;" and the final '\n' leaves only the JSON.
    const std::string json = line.substr(7, line.size() - 8);
    JsonReader reader(json);
    ASSERT_TRUE(reader.valid()) << json;
    // Each decoded string must come back byte for byte, including the raw 0x01, which must have
    // been escaped to pass the reader.
    const std::vector<std::string> expected = {"session", "testName",     nasty,  "dateTime",     "1970-01-01 00:00:00",
                                               "devices", "model",        nasty,  "port",         "/dev/sda",
                                               "SN",      nasty,          "type", "SATA",         "identify",
                                               "0A0B",    "firmwareSlot", "",     "model",        "M2",
                                               "port",    "/dev/sdb",     "SN",   "S2",           "type",
                                               "SATA",    "identify",     "0C0D", "firmwareSlot", "\x01"};
    EXPECT_EQ(reader.strings(), expected);
    // Plain texts come out as they always did.
    EXPECT_NE(
        json.find("{\"model\":\"M2\",\"port\":\"/dev/sdb\",\"SN\":\"S2\",\"type\":\"SATA\",\"identify\":\"0C0D\""),
        std::string::npos)
        << json;

    // A configured path is cut at its NUL when opened; the line shows it whole but tame.
    const std::string path = std::string("/dev/sda\0\x01X\n;", 13);
    sDriveInfo drive = SampleDrive();
    drive.identify.name = path;
    drive.identify.model = nasty;
    drive.identify.serial = "S;1\r\n";
    drive.identify.version = "F\x1f;";
    const std::string ata = ToString(drive, false);
    // Eight head separators plus 7 per attribute for the two sample attributes. Every NUL, control
    // byte and ';' inside a text becomes '_', as in "S;1\r\n" giving "S_1__".
    EXPECT_EQ(Count(ata, ';'), 8u + 7u * 2u) << ata;
    EXPECT_EQ(ata.find('\n'), std::string::npos);
    EXPECT_EQ(ata.rfind("log;S_1__;1700000000;/dev/sda__X__;Q\"B\\S_N_E_nd;S_1__;F__;59.6263;9;", 0), 0u) << ata;

    NvmeDevice nvme = SampleNvme();
    // The node is 15 bytes, so its NUL, newline and ';' become the three trailing '_'.
    nvme.identity.node = std::string("/dev/nvme0n1\0\n;", 15);
    nvme.identity.model = nasty;
    nvme.identity.serial = "N;\n";
    nvme.identity.firmware = ";";
    const std::string nvmeLine = ToString(nvme, false);
    EXPECT_EQ(Count(nvmeLine, ';'), 68u);
    // The only line break left is the NVMe line's own terminator.
    EXPECT_EQ(Count(nvmeLine, '\n'), 1u);
    EXPECT_EQ(nvmeLine.rfind("log;N__;4000000000;/dev/nvme0n1___;Q\"B\\S_N_E_nd;_;Capacity;", 0), 0u) << nvmeLine;

    sRawDriveInfo raw = SampleRaw("", 0);
    raw.source = path;
    const std::string block = ToString(raw);
    // The raw block header cleans its source the same way, and the block keeps its 52 lines.
    EXPECT_EQ(block.substr(0, block.find('\n') + 1), "1700000001;/dev/sda__X__;\n");
    EXPECT_EQ(Lines(block).size(), 52u);
}

// One append over the states a log file can be in. Each case runs in a child,
// which may lower its file-size limit (SIGXFSZ ignored, so that an append past
// it is a short write) and counts its writes at the system-call boundary.
TEST_F(CaptureLogAppend, OneWritePerCallOverFileStates) {
    const std::list<sDriveInfo> drives = {SampleDrive(), SampleDrive()};
    const std::string text = ToString(drives, false);
    const std::string other = "other;writer\n";
    struct Case {
        const char* what;
        bool exists;
        std::string before;
        long limit;         // bytes the file may grow to; 0: no limit
        bool otherWriter;   // another process appends just before our write
        std::string after;  // the whole file afterwards
        bool ok;
    };
    // The limits count bytes: 4 + 10 lets "old\n" and 10 bytes of the append fit, so the short
    // write is cut back to "old\n". In the last case, "other;writer\n" (13 bytes) arrives first
    // and 20 bytes of the text fit. The file has grown past its size before the append, so nothing
    // is cut back.
    const Case cases[] = {
        {"missing", false, "", 0, false, text, true},
        {"empty", true, "", 0, false, text, true},
        {"ending in a line break", true, "old\n", 0, false, "old\n" + text, true},
        {"ending mid-line", true, "old", 0, false, "old\n" + text, true},
        {"another writer between", true, "old\n", 0, true, "old\n" + other + text, true},
        {"full: short write taken back", true, "old\n", 4 + 10, false, "old\n", false},
        {"full: line break and short write taken back", true, "old", 3 + 10, false, "old", false},
        {"full: nothing fits", true, "old\n", 4, false, "old\n", false},
        // The file grew meanwhile: cutting back would cut the other writer's text.
        {"full, another writer between", true, "old\n", 4 + 13 + 20, true, "old\n" + other + text.substr(0, 20), false},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir.file("capture.log");
        // Each case starts with no file, or with one holding exactly before.
        std::remove(path.c_str());
        if (c.exists) twtest::WriteFile(path, c.before);
        const ChildResult r = RunInChild([&] {
            // Without ignoring SIGXFSZ, growing past the limit would kill the child instead of
            // returning a short write.
            std::signal(SIGXFSZ, SIG_IGN);
            if (c.limit != 0) {
                const rlimit limit{static_cast<rlim_t>(c.limit), static_cast<rlim_t>(c.limit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
            }
            // The callback runs before the watched write, so the other writer's text lands between
            // the appender's checks and its own write.
            sim::WatchWrites(path, c.otherWriter ? std::function<void()>([&] {
                                 FILE* file = std::fopen(path.c_str(), "a");
                                 std::fputs(other.c_str(), file);
                                 std::fclose(file);
                             })
                                                 : nullptr);
            const bool result = AppendHistory(drives, path, false);
            // The count is printed, since the child's state is gone once it exits. Every case
            // expects exactly one write, so the line break added after "old" travels in the same
            // write as the records.
            std::printf("writes=%d\n", sim::WatchedWriteCount());
            return result;
        });
        EXPECT_TRUE(r.returned) << c.what;
        EXPECT_EQ(r.result, c.ok) << c.what;
        EXPECT_EQ(r.out, std::string(c.ok ? "" : "Error: Write log failed\n") + "writes=1\n") << c.what;
        EXPECT_EQ(twtest::ReadFile(path), c.after) << c.what;
    }
}

// Every writer, header included, appends its whole text at once and starts
// a fresh line after an unterminated one.
TEST_F(CaptureLogAppend, EveryWriterAppendsOnceOnAFreshLine) {
    FixTimeZone();
    sHeaderLogData header;
    header.testName = "T";
    const std::list<sRawDriveInfo> raws = {SampleRaw("/dev/sda", 1), SampleRaw("/dev/sdb", 2)};
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> append;
        std::string text;
    };
    const Case cases[] = {
        {"header", [&](const std::string& p) { return AppendHeader(header, p); }, ToString(header)},
        {"NVMe", [&](const std::string& p) { return AppendHistory(SampleNvme(), p, true); },
         ToString(SampleNvme(), true)},
        {"raw", [&](const std::string& p) { return AppendHistory(raws, p); }, ToString(raws)},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir.file(std::string(c.what) + ".log");
        // The file ends mid-line, so each writer must add a line break first and still use a
        // single write.
        twtest::WriteFile(path, "torn fragm");
        sim::WatchWrites(path);
        EXPECT_TRUE(c.append(path)) << c.what;
        EXPECT_EQ(sim::WatchedWriteCount(), 1) << c.what;
        sim::StopWatchingWrites();
        EXPECT_EQ(twtest::ReadFile(path), "torn fragm\n" + c.text) << c.what;
    }
}

}  // namespace
