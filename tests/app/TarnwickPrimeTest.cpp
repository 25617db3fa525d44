// The maker's drive features run in this process against a simulated
// maker's drive: sampling rate, history export, workload statistics, and
// every error text with its stream.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MakerDrive.h"
#include "ProcessRunner.h"
#include "SatDrive.h"
#include "SimMachine.h"
#include "Tarnwick.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"
#include "utility/vsc/quillar/WorkLoadStatFile.h"

namespace {

namespace vc = VscQuillarConstant;

// kPrimeFile is the export name the program derives from kNow once SetUp has set TZ=UTC.
const char kPath[] = "/dev/sdq";
constexpr std::time_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC
const char kPrimeFile[] = "OrlascPrimeLog_20231114_221320.txt";

// Aborts IDENTIFY DEVICE from the n-th on (the drive opens with two).
void AbortIdentifyFrom(sim::SatDrive& drive, int n) {
    // The count is shared, so it persists across handler calls. With n = 3, the two opening
    // IDENTIFY DEVICE commands (ECh) pass, and the first one the command itself sends is aborted,
    // as are any later ones.
    auto count = std::make_shared<int>(0);
    drive.setHandler(0xEC, [count, n](const sim::AtaRequest&) {
        return ++*count >= n ? sim::AtaReply::Aborted() : sim::AtaReply::Pass();
    });
}

struct Output {
    std::string out;
    std::string err;
};

// Runs one command in a fresh working directory, both streams captured at
// the descriptors (the capture-line writer prints through stdio).
class TarnwickPrimeTest : public testing::Test {
protected:
    // tzset makes this process's local-time calls see UTC. The move into the temporary folder
    // makes every relative file name of the tool land there. The virtual clock fixes "now" at
    // kNow.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        // The old folder is saved so TearDown can return to it before dir removes the temporary
        // folder.
        ASSERT_NE(getcwd(m_oldDir, sizeof m_oldDir), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        sim::UseVirtualClock(kNow);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(m_oldDir), 0);
        // Clears the simulator state so the next test starts without the drives and clock
        // installed here.
        sim::Reset();
    }

    // Installs a maker drive at kPath and stores its node in drive. It returns the state a test
    // changes to shape the drive's replies and reads back to see what was sent.
    std::shared_ptr<sim::MakerState> Install(const std::string& modelName = "generic") {
        return sim::InstallMakerDrive(kPath, &drive, modelName);
    }

    // Both streams are captured at the descriptor level around the command, so output printed
    // through stdio or written straight to the descriptors is caught alike.
    Output Run(const std::function<void(Tarnwick&)>& command) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        command(tool);
        Output o;
        o.out = testing::internal::GetCapturedStdout();
        o.err = testing::internal::GetCapturedStderr();
        return o;
    }

    // The four commands by option, on path.
    Output RunOption(const std::string& option, const std::string& path, const char* rate = "60") {
        return Run([&](Tarnwick& t) {
            if (option == "--get-sampling-rate-info") t.getQuillarFwSamplingRateInfo(path);
            if (option == "--set-sampling-rate") t.setQuillarFwSamplingRateSmartLog(path, rate);
            if (option == "--get-orlasc-prime-log") t.saveQuillarPrimeLog(path);
            if (option == "--get-workload-stat") t.saveWorkloadLog(path);
        });
    }

    // The name is resolved against the temporary folder that SetUp made current.
    bool Exists(const std::string& name) const {
        struct stat st;
        return ::stat(name.c_str(), &st) == 0;
    }

    // dir is built before tool and destroyed after it.
    twtest::TempDir dir;
    std::shared_ptr<sim::SatDrive> drive;
    Tarnwick tool;

private:
    char m_oldDir[4096];
};

TEST_F(TarnwickPrimeTest, SamplingRateInformation) {
    auto state = Install();
    // A non-zero rate is reported as enabled, and 0 as disabled with the singular "minute".
    state->samplingRate = 60;
    Output o = RunOption("--get-sampling-rate-info", kPath);
    EXPECT_EQ(o.out,
              "Orlasc Prime = enabled\nSampling Rate = 60 minutes\nTo disable Orlasc Prime, set Sampling Rate = 0\n\n");
    EXPECT_EQ(o.err, "");
    state->samplingRate = 0;
    o = RunOption("--get-sampling-rate-info", kPath);
    EXPECT_EQ(o.out,
              "Orlasc Prime = disabled\nSampling Rate = 0 minute\n"
              "To enable Orlasc Prime, set Sampling Rate to value between 15 to 1440 minutes\n\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(TarnwickPrimeTest, SettingTheSamplingRate) {
    const std::string refused = "Set sampling rate failed\n  * Minimum = 15, Maximum = 1440\n  * Set 0 to disable\n\n";
    struct Case {
        const char* text;
        std::string out;
        std::string err;
        // An empty list means no rate command may reach the drive.
        std::vector<uint32_t> sent;  // LBA of the SET FEATURES command
    };
    const Case cases[] = {
        {"0", "Set sampling rate to 0 minute successfully\nOrlasc Prime is disabled\n\n", "", {0}},
        {"15", "Set sampling rate to 15 minutes successfully\n\n", "", {15}},
        {"1440", "Set sampling rate to 1440 minutes successfully\n\n", "", {1440}},
        {"14", "", refused, {}},
        {"1441", "", refused, {}},
        {"4294967295", "", refused, {}},
        {"15m", "", "[Error] Parameter \"15m\" isn't decimal number\n\n", {}},
        {"-5", "", "[Error] Parameter \"-5\" isn't decimal number\n\n", {}},
        {"", "", "[Error] Parameter \"\" isn't decimal number\n\n", {}},
        // 2^32 + 15 would be 15 once cut to 32 bits.
        {"4294967311", "", "[Error] Parameter \"4294967311\" isn't decimal number\n\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case installs anew, so rateCommands holds only this case's commands.
        auto state = Install();
        const Output o = RunOption("--set-sampling-rate", kPath, c.text);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(state->rateCommands, c.sent);
        if (!c.sent.empty()) {
            // The drive's stored rate follows the value sent.
            EXPECT_EQ(state->samplingRate, c.sent[0]);
        }
    }
    // A drive that aborts the command.
    Install();
    // SET FEATURES (EFh) is aborted, so the rate command itself fails after the drive has been
    // read.
    drive->abortCommand(0xEF);
    const Output o = RunOption("--set-sampling-rate", kPath, "30");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "[Error] Cannot set sampling rate to device /dev/sdq\n\n");
}

TEST_F(TarnwickPrimeTest, DriveFailuresAndTheirTexts) {
    const std::string open = "[Error] Cannot open device ";
    const std::string smart = "[Error] Cannot read SMART information on device /dev/sdq\n\n";
    const std::string workloadFail = "\n\n[Error] Read workload statistics fail on device /dev/sdq\n\n";
    struct Case {
        const char* name;
        const char* option;
        std::function<void(sim::SatDrive&, sim::MakerState&)> setup;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"rate info: SMART data aborted", "--get-sampling-rate-info",
         [](sim::SatDrive& d, sim::MakerState&) { d.abortCommand(0xB0, 0xD0); }, "", smart},
        {"set rate: SMART data aborted", "--set-sampling-rate",
         [](sim::SatDrive& d, sim::MakerState&) { d.abortCommand(0xB0, 0xD0); }, "", smart},
        {"history: SMART data aborted", "--get-orlasc-prime-log",
         [](sim::SatDrive& d, sim::MakerState&) { d.abortCommand(0xB0, 0xD0); }, "", smart},
        {"rate info: no marker", "--get-sampling-rate-info",
         [](sim::SatDrive&, sim::MakerState& s) { s.marker = false; }, "",
         "[Error] --get-sampling-rate-info is not supported on this SSD\n\n"},
        {"set rate: no marker", "--set-sampling-rate", [](sim::SatDrive&, sim::MakerState& s) { s.marker = false; }, "",
         "[Error] --set-sampling-rate is not supported on this SSD\n\n"},
        {"history: no marker", "--get-orlasc-prime-log", [](sim::SatDrive&, sim::MakerState& s) { s.marker = false; },
         "", "[Error] --get-orlasc-prime-log is not supported on this SSD\n\n"},
        {"rate info: second SMART read aborted", "--get-sampling-rate-info",
         [](sim::SatDrive&, sim::MakerState& s) { s.abortSmartDataFrom = 3; }, "",
         "[Error] Cannot retrieve sampling rate on device /dev/sdq\n\n"},
        {"history: identity aborted", "--get-orlasc-prime-log",
         [](sim::SatDrive& d, sim::MakerState&) { AbortIdentifyFrom(d, 3); }, "",
         "[Error] Cannot read identify information on device /dev/sdq\n\n"},
        {"history: thresholds aborted", "--get-orlasc-prime-log",
         [](sim::SatDrive& d, sim::MakerState&) { d.abortCommand(0xB0, 0xD1); }, "", smart},
        {"history: third log read aborted", "--get-orlasc-prime-log",
         [](sim::SatDrive&, sim::MakerState& s) { s.abortLogReads = {2}; }, "",
         "[Error] Cannot execute command Read SMART Log on device /dev/sdq\n\n"},
        {"history: no pages per read", "--get-orlasc-prime-log",
         [](sim::SatDrive&, sim::MakerState& s) { s.pagesPerRead = 0; }, "",
         "[Error] Cannot execute command Read SMART Log on device /dev/sdq\n\n"},
        {"history: more reads than the read index carries", "--get-orlasc-prime-log",
         [](sim::SatDrive&, sim::MakerState& s) { s.logPages = 200, s.pagesPerRead = 10; }, "",
         "[Error] Cannot execute command Read SMART Log on device /dev/sdq\n\n"},
        {"history: empty log", "--get-orlasc-prime-log", [](sim::SatDrive&, sim::MakerState&) {},
         "There is no Orlasc Prime log at this time\n\n", ""},
        {"workload: a drive that does not speak the protocol", "--get-workload-stat",
         [](sim::SatDrive& d, sim::MakerState&) { d.abortCommand(0xE8); }, "Reading workload statistics ...",
         workloadFail},
        {"workload: a stuck drive", "--get-workload-stat",
         [](sim::SatDrive&, sim::MakerState& s) { s.pollDefault.stuck = true; }, "Reading workload statistics ...",
         workloadFail},
        {"workload: hostile table", "--get-workload-stat",
         [](sim::SatDrive&, sim::MakerState& s) { s.workload.itemBytes = 3; }, "Reading workload statistics ...",
         workloadFail},
        {"workload: identity for the file name aborted", "--get-workload-stat",
         [](sim::SatDrive& d, sim::MakerState&) { AbortIdentifyFrom(d, 3); },
         "Reading workload statistics ...\nDone 100.0 %\n\nSaving workload statistics ...\n",
         "[Error] Create file name\n\n"},
        {"workload: the file cannot be opened", "--get-workload-stat",
         [](sim::SatDrive&, sim::MakerState&) { mkdir("WS_Debug_SIM0000000001.bin", 0755); },
         "Reading workload statistics ...\nDone 100.0 %\n\nSaving workload statistics ...\n",
         "[Error] Open file WS_Debug_SIM0000000001.bin\n\n"},
        // A full file system: the file may grow to 100 bytes (the captured
        // texts stay below that), SIGXFSZ ignored; the limit goes after the case.
        {"workload: the file takes no data", "--get-workload-stat",
         [](sim::SatDrive&, sim::MakerState&) {
             rmdir("WS_Debug_SIM0000000001.bin");  // left by the case before
             // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
             // the test process. The captured streams are files too, so the limit must stay above
             // their size.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
             limit.rlim_cur = 100;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
         },
         "Reading workload statistics ...\nDone 100.0 %\n\nSaving workload statistics ...\n",
         "[Error] Write file WS_Debug_SIM0000000001.bin\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = Install();
        // A small non-empty workload table for every case. Cases that need another table overwrite
        // it in setup.
        state->workload = sim::BuildWorkLoad(1, 1, 0, 1, 1);
        // Saved before setup, so the limit one case lowers is restored for the next one.
        rlimit fileSize{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &fileSize), 0);
        c.setup(*drive, *state);
        const Output o = RunOption(c.option, kPath);
        // The limit is restored before any assertion can end the case early.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fileSize), 0);
        std::signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        // No failing case may leave a history export behind.
        EXPECT_FALSE(Exists(kPrimeFile));
    }
    for (const char* option :
         {"--get-sampling-rate-info", "--set-sampling-rate", "--get-orlasc-prime-log", "--get-workload-stat"}) {
        // /dev/sdz is not installed, so every command fails at the open.
        const Output o = RunOption(option, "/dev/sdz");
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, open + "/dev/sdz\n\n") << option;
    }
}

TEST_F(TarnwickPrimeTest, HistoryExportThatCannotBeWritten) {
    auto state = Install();
    // One history entry padded to 133 pages of 512 bytes, the full log size read in 32-page steps.
    state->selfLog = sim::BuildSelfLogEntry(1, 10, {{9, 100, 5}});
    state->selfLog.resize(133 * 512);
    // A directory at the export's name makes the file impossible to write.
    ASSERT_EQ(mkdir(kPrimeFile, 0755), 0);
    const Output o = RunOption("--get-orlasc-prime-log", kPath);
    EXPECT_EQ(o.out,
              std::string("Orlasc Prime log is saved to file ") + kPrimeFile + "Error: Write log failed\n fail\n\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(TarnwickPrimeTest, WorkloadFileNameNeverLeavesTheWorkingDirectory) {
    sim::SataModel model = sim::SataModelNamed("generic");
    // The split keeps "d" out of the hex escape: "\x01d" would be read as the single character
    // 1Dh.
    model.serial = std::string("../a/b\\c\x01") + "d";
    auto node = sim::InstallSataDrive(kPath, model);
    auto state = sim::AttachMaker(*node);
    // An empty table, so the file is only its 136-byte head.
    state->workload = sim::BuildWorkLoad(0, 0, 0, 0, 0);
    const Output o = RunOption("--get-workload-stat", kPath);
    EXPECT_EQ(o.err, "");
    // Each '/', '\\' and control character of the serial becomes '_', while the dots stay. So
    // "../a/b\\c\x01d" gives ".._a_b_c_d", and the name has no path separator.
    const std::string name = "WS_Debug_.._a_b_c_d.bin";
    EXPECT_NE(o.out.find("Save workload statistics to file " + name + " successfully\n"), std::string::npos) << o.out;
    EXPECT_TRUE(Exists(name));
    EXPECT_EQ(twtest::ReadFile(name).size(), 136u);
}

}  // namespace
