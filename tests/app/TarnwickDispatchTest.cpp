// The dispatcher as users meet it: argv in, the two streams and the exit status out.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppConfigFile.h"
#include "ProcessRunner.h"
#include "utility/misc/MiscUtil.h"

namespace {

// Reads an expected-output file from the data folder next to this source file.
std::string DataFile(const char* name) {
    std::string dir = __FILE__;
    dir.erase(dir.rfind('/'));
    return twtest::ReadFile(dir + "/data/" + name);
}

// Read at static initialization; rows compare the whole standard output against these texts.
const std::string kHelp = DataFile("help.txt");
const std::string kPrimeHelp = DataFile("prime-help.txt");
// Standard-error text of every refused argument list, with a blank line after it.
const std::string kInvalid = "[Error] Invalid arguments\n\n";

// A machine without drives: the program never reaches a real one.
const std::string& NoDrives() {
    // Static so the directory outlives every run in the process; the lambda writes the empty
    // machine description only once.
    static twtest::TempDir dir;
    static const std::string path = [] {
        twtest::WriteFile(dir.file("none.txt"), "# no drives\n");
        // Readable by the unprivileged runs too.
        chmod(dir.path().c_str(), 0755);
        chmod(dir.file("none.txt").c_str(), 0644);
        return dir.file("none.txt");
    }();
    return path;
}

// Runs the built program with the drive simulation pointed at the empty machine, optionally
// without administrator rights and in a chosen working directory, and collects both streams and
// the exit status.
twtest::ProcessResult RunTool(std::vector<std::string> args, bool dropRoot = false, const std::string& workDir = "") {
    args.insert(args.begin(), TW_COLLECTOR_BIN);
    twtest::ProcessOptions options;
    options.env = twtest::SimulatedDriveEnv(NoDrives());
    options.dropRoot = dropRoot;
    options.workDir = workDir;
    return twtest::RunProgram(args, options);
}

struct DispatchCase {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// Rows whose whole output is fixed; the drive commands appear only with
// argument counts that their rows refuse.
std::vector<DispatchCase> FixedCases() {
    // The expected version text comes from MiscUtil for the program's name rather than from a
    // stored file.
    const std::string about = MiscUtil::GetAboutString("zqTarnwick", true);
    // Rows with extra or too few words print help with kInvalid and exit 1; help, version and
    // license alone exit 0. Less regular rows are fixed as well: -f or -lo with two trailing words
    // prints help with no error line, and -ln to a missing log prints its message on standard
    // output with status 0.
    std::vector<DispatchCase> cases = {
        {{}, kHelp, "", 1},
        {{"-h"}, kHelp, "", 0},
        {{"-h", "x"}, kHelp, kInvalid, 1},
        {{"-ph"}, kPrimeHelp, "", 0},
        {{"-ph", "x"}, kHelp, kInvalid, 1},
        {{"-v"}, about + "\n\n", "", 0},
        {{"-v", "x"}, kHelp, kInvalid, 1},
        {{"-l"}, MiscUtil::GetLicenseString() + "\n", "", 0},
        {{"-l", "x"}, kHelp, kInvalid, 1},
        {{"-x"}, kHelp, kInvalid, 1},
        {{"-H"}, kHelp, kInvalid, 1},
        {{"--help"}, kHelp, kInvalid, 1},
        {{"--set-sampling-rate", "5"}, kPrimeHelp, kInvalid, 1},
        {{"--set-sampling-rate", "5", "/dev/sda", "x"}, kPrimeHelp, kInvalid, 1},
        {{"--get-orlasc-prime-log"}, kPrimeHelp, kInvalid, 1},
        {{"--get-workload-stat", "a", "b"}, kPrimeHelp, kInvalid, 1},
        {{"--get-sampling-rate-info"}, kPrimeHelp, kInvalid, 1},
        {{"-g"}, kHelp, kInvalid, 1},
        {{"-dg", "a", "b"}, kHelp, kInvalid, 1},
        {{"-s", "x"}, kHelp, kInvalid, 1},
        {{"-ln", "/dev/sda"}, kHelp, kInvalid, 1},
        {{"-ln", "/dev/sda", "log", "x"}, kHelp, kInvalid, 1},
        {{"-f"}, kHelp, kInvalid, 1},
        {{"-f", "cfg", "-tn"}, kHelp, kInvalid, 1},
        {{"-f", "cfg", "extra", "words"}, kHelp, "", 1},
        {{"-f", "/nonexistent/cfg"}, "", "[Error] Cannot open config file\n\n", 1},
        {{"-f", "/nonexistent/cfg", "-tn", "name"}, "", "[Error] Cannot open config file\n\n", 1},
        {{"-lo"}, kHelp, kInvalid, 1},
        {{"-lo", "/dev/sda", "1", "1"}, kHelp, kInvalid, 1},
        {{"-lo", "/dev/sda", "1", "1", "log", "-tn"}, kHelp, kInvalid, 1},
        {{"-lo", "/dev/sda", "1", "1", "log", "x", "name"}, kHelp, "", 1},
        {{"-lo", "/dev/sda", "1", "1", "log", "-tn", "two", "words"}, kHelp, kInvalid, 1},
        {{"-ln", "/dev/sda", "/nonexistent/log"}, "Error: Log file does not exist\n", "", 0},
    };
    // Every command that takes one device refuses both other counts.
    for (const char* option : {"-r", "-m", "-i", "-sm", "-di", "-dm", "-sv", "-dfs", "-fs"}) {
        // No device at all and two words after the option must both be refused.
        cases.push_back({{option}, kHelp, kInvalid, 1});
        cases.push_back({{option, "/dev/sda", "x"}, kHelp, kInvalid, 1});
    }
    return cases;
}

std::string Describe(const std::vector<std::string>& args) {
    std::string text = "zqTarnwick";
    for (const std::string& arg : args) text += " '" + arg + "'";
    return text;
}

// Each row's exit status and both streams must match exactly.
TEST(TarnwickDispatchTest, OptionTableAsRoot) {
    for (const DispatchCase& c : FixedCases()) {
        SCOPED_TRACE(Describe(c.args));
        const twtest::ProcessResult result = RunTool(c.args);
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// With dropRoot, every argument list, help and version included, gives only the administrator
// message on standard output and status 1; the -g row must also leave its file unwritten.
TEST(TarnwickDispatchTest, EveryRowRefusedWithoutAdministratorRights) {
    std::vector<std::vector<std::string>> rows = {{},
                                                  {"-h"},
                                                  {"-v"},
                                                  {"-g", "/tmp/never-written.txt"},
                                                  {"-f", "cfg"},
                                                  {"-lo", "/dev/sda", "1", "1", "log"},
                                                  {"-ln", "/dev/sda", "log"},
                                                  {"--set-sampling-rate", "5"}};
    for (const DispatchCase& c : FixedCases()) rows.push_back(c.args);
    for (const auto& args : rows) {
        SCOPED_TRACE(Describe(args));
        const twtest::ProcessResult result = RunTool(args, true);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, "Please run program as administrator\n");
        EXPECT_EQ(result.err, "");
    }
    EXPECT_NE(access("/tmp/never-written.txt", F_OK), 0);
}

// A symlink with another name runs the same binary, and the help text must use the link's file
// name, without its ./bin/ directory, wherever the built name appears.
TEST(TarnwickDispatchTest, ProgramNamesItselfByItsFileName) {
    twtest::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
    ASSERT_EQ(symlink(TW_COLLECTOR_BIN, dir.file("bin/tw-renamed").c_str()), 0);
    twtest::ProcessOptions options;
    options.env = twtest::SimulatedDriveEnv(NoDrives());
    options.workDir = dir.path();
    const twtest::ProcessResult result = twtest::RunProgram({"./bin/tw-renamed", "-h"}, options);
    EXPECT_EQ(result.exitStatus, 0);
    std::string expected = kHelp;
    for (std::size_t at = expected.find("zqTarnwick"); at != std::string::npos; at = expected.find("zqTarnwick", at))
        expected.replace(at, 10, "tw-renamed");
    EXPECT_EQ(result.out, expected);
}

// Each sample option must replace an existing file wholly with the GenerateSampleFileString
// output; only -g adds a line break after its message.
TEST(TarnwickDispatchTest, SampleFilesWrittenOnlyWhenWhole) {
    twtest::TempDir dir;
    const struct {
        const char* option;
        bool debug;
        const char* after;  // the line break that "-g" adds
    } rows[] = {{"-g", false, "\n"}, {"-dg", true, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        const std::string file = dir.file(std::string("sample") + row.option + ".txt");
        twtest::WriteFile(file, "old text that must go\n");
        twtest::ProcessResult result = RunTool({row.option, file});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, "Generated sample config file successfully (" + file + ").\nPlease open " + file +
                                  " with a text editor to set recording condition.\n" + row.after);
        EXPECT_EQ(twtest::ReadFile(file), AppConfigFile::GenerateSampleFileString(row.debug));

        // Read back by "-f": it gets past the configuration to the recording,
        // whose first step asks for the sample's NVMe drive, absent here.
        result = RunTool({"-f", file}, false, dir.path());
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.out.find("Drives list: /dev/nvme0n1 \nTime to run: 100 hour(s)\n"), std::string::npos);
        EXPECT_NE(result.out.find("[Error] Cannot read identify information from devices\n"), std::string::npos);

        const std::string missingDir = dir.file("no-such-dir/sample.txt");
        // For a target in a directory that does not exist, the error goes to standard error, yet
        // the status stays 0.
        result = RunTool({row.option, missingDir});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, row.after);
        EXPECT_EQ(result.err, "[Error] Cannot open file " + missingDir + " for writting.\n");

        // A device that takes no data: the open works, the write does not.
        result = RunTool({row.option, "/dev/full"});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, row.after);
        EXPECT_EQ(result.err, "[Error] Cannot open file /dev/full for writting.\n");
    }
}

// Paths that are no regular file: "-f" reads only regular files and ends
// with its open failure at once; "-g" and "-dg" never write through a link.
TEST(TarnwickDispatchTest, SpecialFilesAndLinks) {
    // Builds a fifo, a symlink to a file that must stay untouched, and a dangling symlink whose
    // target must never be created.
    twtest::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string victim = dir.file("victim.txt");
    twtest::WriteFile(victim, "not to be touched\n");
    const std::string link = dir.file("link.txt");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    const std::string dangling = dir.file("dangling.txt");
    ASSERT_EQ(symlink(dir.file("made-through-link.txt").c_str(), dangling.c_str()), 0);

    struct Case {
        std::vector<std::string> args;
        std::string out, err;
        int status;
    };
    const std::string noConfig = "[Error] Cannot open config file\n\n";
    auto noSample = [](const std::string& path) { return "[Error] Cannot open file " + path + " for writting.\n"; };
    const Case cases[] = {
        {{"-f", fifo}, "", noConfig, 1},
        {{"-f", "/dev/zero"}, "", noConfig, 1},
        {{"-f", dir.path()}, "", noConfig, 1},
        {{"-g", link}, "\n", noSample(link), 0},
        {{"-dg", dangling}, "", noSample(dangling), 0},
        {{"-g", fifo}, "\n", noSample(fifo), 0},  // no reader: refused, not waited for
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), TW_COLLECTOR_BIN);
        twtest::ProcessOptions options;
        options.env = twtest::SimulatedDriveEnv(NoDrives());
        // The time limit turns an open that blocks on the fifo into a timedOut failure instead of
        // a test that hangs.
        options.timeoutSeconds = 10;
        const twtest::ProcessResult result = twtest::RunProgram(argv, options);
        EXPECT_FALSE(result.timedOut) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(result.exitStatus, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(result.out, c.out) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(result.err, c.err) << c.args[0] << " " << c.args[1];
    }
    // After all rows, the link target keeps its text and the dangling link's target still does not
    // exist.
    EXPECT_EQ(twtest::ReadFile(victim), "not to be touched\n");
    EXPECT_NE(access(dir.file("made-through-link.txt").c_str(), F_OK), 0);
}

}  // namespace
