// The maker's drive features as a user runs them: the built program against
// fixture drives, the files it leaves in its working directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "SimMachine.h"

namespace {

const std::string kNowLine = "clock 1700000000\n";  // 2023-11-14 22:13:20 UTC
constexpr long long kNow = 1700000000;

struct ToolRun {
    twtest::ProcessResult result;
    std::string log;  // the simulator's command log
};

// Writes the fixture to drives.txt and runs the built program with it as the working directory, so
// every file the program names relatively lands in dir. The command log is read only after the
// process has ended, so it holds each command the program sent. The 60-second timeout turns a hung
// run into a timedOut result instead of a stuck test.
ToolRun RunTool(const twtest::TempDir& dir, const std::string& fixture, const std::vector<std::string>& args) {
    twtest::WriteFile(dir.file("drives.txt"), fixture);
    std::vector<std::string> argv = {TW_COLLECTOR_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    twtest::ProcessOptions options;
    options.env = twtest::SimulatedDriveEnv(dir.file("drives.txt"), dir.file("commands.log"));
    // File names such as OrlascPrimeLog_20231114_221320.txt come from the clock in local time, so
    // the zone is fixed to keep them predictable.
    options.env.push_back("TZ=UTC");
    options.workDir = dir.path();
    options.timeoutSeconds = 60;
    ToolRun run;
    run.result = twtest::RunProgram(argv, options);
    run.log = twtest::ReadFile(dir.file("commands.log"));
    return run;
}

// Splits on '\n'. A trailing newline gives no empty last element, and empty text gives an empty
// vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Returns the index-th ';'-separated field by reading index + 1 fields and keeping the last, e.g.
// Field("log;HIST01;1700000000", 1) is "HIST01".
std::string Field(const std::string& line, int index) {
    std::istringstream in(line);
    std::string field;
    for (int i = 0; i <= index; ++i) std::getline(in, field, ';');
    return field;
}

const std::string kWorkloadDrive =
    "node /dev/sda sata serial=ABC123\n"
    "node /dev/sda maker ws_capacity=4 ws_valid=4 ws_oldest=1 ws_items=2 ws_live_items=3\n";

// The fixture drive is a SATA node with serial ABC123 whose maker state shapes a workload ring of
// four slots, all four valid, the oldest at slot 1, two items per stored session and three live
// items.
TEST(TarnwickPrimeProgramTest, WorkloadStatisticsFile) {
    twtest::TempDir dir;
    const ToolRun run = RunTool(dir, kNowLine + kWorkloadDrive, {"--get-workload-stat", "/dev/sda"});
    // The expected output shows progress in four steps of 25 %, then the save. Exit status 0 and
    // an empty error stream mark a full success.
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.result.out,
              "Reading workload statistics ...\nDone 25.0 %\nDone 50.0 %\nDone 75.0 %\nDone 100.0 %\n\n"
              "Saving workload statistics ...\n\n"
              "Save workload statistics to file WS_Debug_ABC123.bin successfully\n"
              "Please send WS_Debug_ABC123.bin to Quillar FAE for analysis\n\n");
    EXPECT_EQ(run.result.err, "");
    const std::string file = twtest::ReadFile(dir.file("WS_Debug_ABC123.bin"));
    // The file is a 136-byte head plus 11 records of 16 bytes. The four stored sessions of two
    // items give 8 records, and the live session gives 3.
    ASSERT_EQ(file.size(), 136u + 16 * 11);
    // Byte 132 of the head holds the record count, 11 here.
    EXPECT_EQ(static_cast<unsigned char>(file[132]), 11);
    // Oldest stored session first (slot 1 of a full ring), then the live one.
    std::vector<int> kinds;
    // The first byte of each 16-byte record is taken as its kind.
    for (size_t at = 136; at < file.size(); at += 16) kinds.push_back(static_cast<unsigned char>(file[at]));
    // The ring is read from slot 1 onward, so slots 1, 2, 3 and then 0 appear as kinds 2, 3, 4, 1,
    // two records each. The three live items follow as kind 100.
    EXPECT_EQ(kinds, (std::vector<int>{2, 2, 3, 3, 4, 4, 1, 1, 100, 100, 100}));
}

// The statistics file has a predictable name in the working folder: a link
// planted there is refused, never written through.
TEST(TarnwickPrimeProgramTest, WorkloadStatisticsFileIsNotWrittenThroughALink) {
    twtest::TempDir dir;
    twtest::WriteFile(dir.file("victim"), "keep\n");
    // The link sits at the exact name the program derives from serial ABC123, pointing at a file
    // whose content is checked afterwards.
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("WS_Debug_ABC123.bin").c_str()), 0);
    const ToolRun run = RunTool(dir, kNowLine + kWorkloadDrive, {"--get-workload-stat", "/dev/sda"});
    EXPECT_FALSE(run.result.timedOut);
    // A refused file still ends with status 0; only the error stream tells the user.
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.result.err, "[Error] Open file WS_Debug_ABC123.bin\n\n");
    // Unchanged content shows that nothing was written through the link.
    EXPECT_EQ(twtest::ReadFile(dir.file("victim")), "keep\n");
}

TEST(TarnwickPrimeProgramTest, HistoryExportAppendsCaptureLines) {
    twtest::TempDir dir;
    // The name comes from kNow under TZ=UTC, which RunTool sets.
    const std::string name = "OrlascPrimeLog_20231114_221320.txt";
    // The export appends, so this line must survive as the first line of the file.
    twtest::WriteFile(dir.file(name), "earlier line\n");
    // Five entries whose ring begins at position 2: read as stamps 4, 5, 1, 2, 3.
    const ToolRun run =
        RunTool(dir, kNowLine + "node /dev/sda sata serial=HIST01\nnode /dev/sda maker log_entries=5 log_start=2\n",
                {"--get-orlasc-prime-log", "/dev/sda"});
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.result.out, "Orlasc Prime log is saved to file " + name + " successfully\n\n");
    EXPECT_EQ(run.result.err, "");
    const std::vector<std::string> lines = Lines(twtest::ReadFile(dir.file(name)));
    // One earlier line plus the five exported entries.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "earlier line");
    for (int i = 0; i < 5; ++i) {
        const std::string& line = lines[1 + i];
        EXPECT_EQ(Field(line, 0), "log");
        EXPECT_EQ(Field(line, 1), "HIST01");
        // Ten minutes apart, the newest at the time of the export.
        EXPECT_EQ(Field(line, 2), std::to_string(kNow - 600 * (4 - i)));
        // Entry i logged raw values 1000 * (i + 1) + ID.
        EXPECT_NE(line.find(std::to_string(1000 * (i + 1) + 9)), std::string::npos) << line;
    }
    // 133 pages, 32 at a time: read indices 0 to 4 in LBA bits 24-27.
    std::vector<std::string> reads;
    for (const std::string& entry : Lines(run.log)) {
        // Each log entry holds tab-separated fields. The CDB starts after the second tab as 32 hex
        // characters, two per byte, so byte k sits at characters 2k and 2k + 1.
        const std::string cdb = entry.substr(entry.find('\t', entry.find('\t') + 1) + 1, 32);
        // Keeps only commands with opcode B0h in byte 14 and feature D5h in byte 4, the ATA SMART
        // READ LOG. It records byte 6, the page count, and byte 13, the read index.
        if (cdb.substr(28, 2) == "b0" && cdb.substr(8, 2) == "d5")
            reads.push_back(cdb.substr(12, 2) + cdb.substr(26, 2));
    }
    // 133 pages at 32 per read take four reads of 20h pages (128 pages) with indices 0 to 3. The
    // fifth read fetches the remaining 5 pages with index 4, giving "0504".
    EXPECT_EQ(reads, (std::vector<std::string>{"2000", "2001", "2002", "2003", "0504"}));
}

// The export file's name is predictable too: a link or a FIFO planted there is
// refused, never written through nor waited on.
TEST(TarnwickPrimeProgramTest, HistoryExportRefusesPlantedLinksAndFifos) {
    const std::string name = "OrlascPrimeLog_20231114_221320.txt";
    struct Case {
        const char* what;
        // Plants the file in the folder; returns a reader kept open on a FIFO, or -1.
        std::function<int(const twtest::TempDir&)> plant;
    };
    // For the link and plain FIFO cases, a call that succeeds returns 0 and so gives -1, while a
    // failure gives -2. ASSERT_GE(reader, -1) therefore stops a case whose planting failed.
    const Case cases[] = {
        {"link to a file",
         [&](const twtest::TempDir& d) { return symlink(d.file("victim").c_str(), d.file(name).c_str()) - 1; }},
        {"link to a missing file",
         [&](const twtest::TempDir& d) { return symlink(d.file("missing").c_str(), d.file(name).c_str()) - 1; }},
        {"FIFO without a reader", [&](const twtest::TempDir& d) { return mkfifo(d.file(name).c_str(), 0600) - 1; }},
        {"FIFO with a reader",
         [&](const twtest::TempDir& d) {
             // O_NONBLOCK lets this reader open the FIFO without waiting for a writer. O_CLOEXEC
             // keeps the descriptor out of the child program.
             return mkfifo(d.file(name).c_str(), 0600) == 0
                        ? open(d.file(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                        : -2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so no plant from an earlier case remains.
        twtest::TempDir dir;
        twtest::WriteFile(dir.file("victim"), "keep\n");
        const int reader = c.plant(dir);
        ASSERT_GE(reader, -1);
        const ToolRun run =
            RunTool(dir, kNowLine + "node /dev/sda sata serial=HIST01\nnode /dev/sda maker log_entries=2\n",
                    {"--get-orlasc-prime-log", "/dev/sda"});
        // Opening a FIFO without a reader for writing can block. The run's 60-second timeout would
        // show such a wait here.
        EXPECT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.exitStatus, 0);
        // The refusal is reported on standard output and the status stays 0.
        EXPECT_EQ(run.result.out, "Orlasc Prime log is saved to file " + name + "Error: Write log failed\n fail\n\n");
        EXPECT_EQ(twtest::ReadFile(dir.file("victim")), "keep\n");
        // A dangling link must not lead to its target being created.
        EXPECT_NE(access(dir.file("missing").c_str(), F_OK), 0);
        if (reader >= 0) {
            char byte = 0;
            // On an empty FIFO whose writers are all gone, read returns 0. Any byte the program
            // had written would still be queued and read here.
            EXPECT_EQ(read(reader, &byte, 1), 0);  // nothing went into the FIFO
            close(reader);
        }
    }
}

TEST(TarnwickPrimeProgramTest, SettingTheRateSendsSetFeatures) {
    twtest::TempDir dir;
    // The fixture drive carries the maker features, so the command reaches the drive.
    const ToolRun run = RunTool(dir, kNowLine + "node /dev/sda maker\n", {"--set-sampling-rate", "300", "/dev/sda"});
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.result.out, "Set sampling rate to 300 minutes successfully\n\n");
    const std::vector<std::string> lines = Lines(run.log);
    ASSERT_FALSE(lines.empty());
    // The rate command is expected to be the last command the program sends.
    const std::string& last = lines.back();
    const std::string cdb = last.substr(last.find('\t', last.find('\t') + 1) + 1, 32);
    // Feature 56h, count 1, LBA 300 (2Ch, 01h), opcode EFh.
    EXPECT_EQ(cdb.substr(8, 2), "56");
    EXPECT_EQ(cdb.substr(12, 2), "01");
    // 300 is 012Ch, so the low LBA byte 2Ch comes first and 01h second.
    EXPECT_EQ(cdb.substr(16, 2) + cdb.substr(20, 2), "2c01");
    EXPECT_EQ(cdb.substr(28, 2), "ef");
}

TEST(TarnwickPrimeProgramTest, DrivesWithoutTheFeaturesEndWithStatusZero) {
    // A plain SATA node without the maker features.
    const std::string generic = kNowLine + "node /dev/sda sata\n";
    const std::string workloadFail = "\n\n[Error] Read workload statistics fail on device /dev/sda\n\n";
    struct Case {
        std::string fixture;
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {generic,
         {"--get-sampling-rate-info", "/dev/sda"},
         "",
         "[Error] --get-sampling-rate-info is not supported on this SSD\n\n"},
        {generic,
         {"--set-sampling-rate", "60", "/dev/sda"},
         "",
         "[Error] --set-sampling-rate is not supported on this SSD\n\n"},
        {generic,
         {"--get-orlasc-prime-log", "/dev/sda"},
         "",
         "[Error] --get-orlasc-prime-log is not supported on this SSD\n\n"},
        {generic, {"--get-workload-stat", "/dev/sda"}, "Reading workload statistics ...", workloadFail},
        {generic, {"--get-workload-stat", "/dev/sdz"}, "", "[Error] Cannot open device /dev/sdz\n\n"},
        {kNowLine + "node /dev/sda maker poll_stuck=1\n",
         {"--get-workload-stat", "/dev/sda"},
         "Reading workload statistics ...",
         workloadFail},
        {kNowLine + "node /dev/sda maker\n",
         {"--set-sampling-rate", "1441", "/dev/sda"},
         "",
         "Set sampling rate failed\n  * Minimum = 15, Maximum = 1440\n  * Set 0 to disable\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.fixture);
        twtest::TempDir dir;
        const auto start = std::chrono::steady_clock::now();
        const ToolRun run = RunTool(dir, c.fixture, c.args);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        // Every case, feature missing or failing, ends with status 0.
        EXPECT_EQ(run.result.exitStatus, 0);
        EXPECT_EQ(run.result.out, c.out);
        EXPECT_EQ(run.result.err, c.err);
        EXPECT_LT(seconds.count(), 20);  // a stuck drive costs the virtual clock two minutes, not the user
    }
}

}  // namespace
