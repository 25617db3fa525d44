// The recording's members in process against simulated drives that change
// while the recording runs, on the simulator's virtual clock.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppData.h"
#include "ChildRun.h"
#include "NvmeController.h"
#include "SatDrive.h"
#include "Tarnwick.h"
#include "WriteWatch.h"

namespace {

constexpr std::time_t kStart = 1800000000;
constexpr std::time_t kHour = 3600;

// A drive whose node is gone from a given moment of the virtual clock on.
class VanishingSata : public sim::SatDrive {
public:
    explicit VanishingSata(std::time_t gone) : m_gone(gone) {}
    int openError() const override { return sim::VirtualNow() >= m_gone ? ENOENT : 0; }

private:
    std::time_t m_gone;
};

class VanishingNvme : public sim::NvmeController {
public:
    VanishingNvme(const std::string& path, std::time_t gone) : NvmeController(path, sim::NvmeProfile()), m_gone(gone) {}
    int openError() const override { return sim::VirtualNow() >= m_gone ? ENOENT : 0; }

private:
    std::time_t m_gone;
};

class TarnwickSessionTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        sim::Reset();
        sim::UseVirtualClock(kStart);
        LoadCoreData();
        GetAppDataPtr()->reset();
        GetAppDataPtr()->rawInfo.clear();
        log = dir.file("log.txt");
    }
    void TearDown() override { sim::Reset(); }

    // A quiet "-lo devices period hours log" recording in a child.
    apptest::ChildResult record(const char* devices, double hours, double period = 1) const {
        return apptest::RunInChild([this, devices, hours, period] {
            Tarnwick tool;
            tool.dataLogging(devices, period, hours, log);
            tool.syncConfig(true);
            tool.scanDrive();
            return 0;
        });
    }

    // "path +seconds" of every capture line or raw block in the log.
    std::vector<std::string> captures() const {
        std::vector<std::string> found;
        std::istringstream in(twtest::ReadFile(log));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, ';');) f.push_back(field);
            if (f.size() >= 4 && f[0] == "log") {
                found.push_back(f[3] + " +" + std::to_string(std::stol(f[2]) - kStart));
            } else if (f.size() == 2 && !f[0].empty() && f[0].find_first_not_of("0123456789") == std::string::npos) {
                found.push_back(f[1] + " +" + std::to_string(std::stol(f[0]) - kStart));
            }
        }
        return found;
    }

    twtest::TempDir dir;
    std::string log;
};

using Captures = std::vector<std::string>;

TEST_F(TarnwickSessionTest, DriveThatDisappearsEndsTheRecordingAfterItsLastLine) {
    const struct {
        const char* name;
        bool nvmeGoes;
        const char* out;
        const char* err;
        Captures captures;
    } cases[] = {
        {"SATA drive gone in cycle 3",
         false,
         "\n",
         "[Error] Cannot read information from devices\n",
         {"/dev/nvme0n1 +0", "/dev/sda +0", "/dev/nvme0n1 +3600", "/dev/sda +3600", "/dev/nvme0n1 +7200"}},
        {"NVMe namespace gone in cycle 3",
         true,
         "[Error] Cannot read information from: /dev/nvme0n1\n",
         "",
         {"/dev/nvme0n1 +0", "/dev/sda +0", "/dev/nvme0n1 +3600", "/dev/sda +3600"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::UseVirtualClock(kStart);
        std::remove(log.c_str());
        const std::time_t gone = kStart + 2 * kHour;
        if (c.nvmeGoes) {
            sim::Install("/dev/nvme0n1", std::make_shared<VanishingNvme>("/dev/nvme0n1", gone));
            sim::InstallSataDrive("/dev/sda");
        } else {
            sim::InstallNvme("/dev/nvme0n1");
            sim::Install("/dev/sda", std::make_shared<VanishingSata>(gone));
        }
        const apptest::ChildResult result = record("/dev/sda;/dev/nvme0n1", 5);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(captures(), c.captures);
    }
}

TEST_F(TarnwickSessionTest, LongestTotalTimeDoesNotWrapTheEndTime) {
    // The total takes the largest 32-bit value; the recording must still go
    // on past its first cycle, here until the drive goes on the third day.
    sim::Install("/dev/sda", std::make_shared<VanishingSata>(kStart + 2 * 24 * kHour));
    const apptest::ChildResult result = record("/dev/sda", 1e12, 24);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(captures(), (Captures{"/dev/sda +0", "/dev/sda +86400"}));
}

TEST_F(TarnwickSessionTest, RawRecordingGoesOnWithoutAVanishedDrive) {
    sim::InstallSataDrive("/dev/sda");
    sim::Install("/dev/sdb", std::make_shared<VanishingSata>(kStart + kHour));
    const apptest::ChildResult result = apptest::RunInChild([this] {
        twtest::WriteFile(dir.file("cfg.txt"),
                          "CONFIG_MODE = MANUAL\nCONFIG_FREQ = 1\nCONFIG_TIME = 3\n"
                          "CONFIG_DEVPATH = /dev/sda;/dev/sdb\nCONFIG_LOGFILE = " +
                              log + "\nCONFIG_RAWOUTPUT = TRUE\n");
        std::string args[] = {"zqTarnwick", "-f", dir.file("cfg.txt")};
        char* argv[] = {&args[0][0], &args[1][0], &args[2][0]};
        Tarnwick tool;
        tool.setToolInfo(3, argv);
        tool.syncConfig(true);
        tool.scanDrive();
        return 0;
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "[Warning] Missing drive(s) /dev/sdb \n[Warning] Missing drive(s) /dev/sdb \n"
              "[Warning] Missing drive(s) /dev/sdb \n");
    EXPECT_EQ(captures(),
              (Captures{"/dev/sda +0", "/dev/sdb +0", "/dev/sda +3600", "/dev/sda +7200", "/dev/sda +10800"}));
}

TEST_F(TarnwickSessionTest, HeaderNeedsTheIdentityOfEveryDrive) {
    // The probe's IDENTIFY answers, every later one is refused.
    std::shared_ptr<sim::SatDrive> drive = sim::InstallSataDrive("/dev/sda");
    int identifies = 0;
    drive->setHandler(0xEC, [&identifies](const sim::AtaRequest&) {
        return ++identifies == 1 ? sim::AtaReply::Pass() : sim::AtaReply::Aborted();
    });
    const apptest::ChildResult result = record("/dev/sda", 1);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "[Error] Cannot read identify information on device /dev/sda\n");
    EXPECT_EQ(result.err, "");
    EXPECT_NE(access(log.c_str(), F_OK), 0);
}

int OpenDescriptors() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
    return count;
}

// Another writer of the log can land between cycles, never inside one: each
// cycle's lines, of every drive, are one write.
TEST_F(TarnwickSessionTest, EachCycleOfSeveralDrivesIsOneWrite) {
    sim::InstallSataDrive("/dev/sda");
    sim::InstallSataDrive("/dev/sdb");
    sim::InstallNvme("/dev/nvme0n1");
    const apptest::ChildResult result = apptest::RunInChild([this] {
        sim::WatchWrites(log);
        Tarnwick tool;
        tool.dataLogging("/dev/sda;/dev/sdb;/dev/nvme0n1", 1.0 / 3600, 2.0 / 3600, log);
        tool.syncConfig(true);
        tool.scanDrive();
        return sim::WatchedWriteCount();
    });
    // The header, then cycles at +0, +1 and +2 s.
    EXPECT_EQ(result.status, 4) << result.err;
    EXPECT_EQ(captures(), (Captures{"/dev/nvme0n1 +0", "/dev/sda +0", "/dev/sdb +0", "/dev/nvme0n1 +1", "/dev/sda +1",
                                    "/dev/sdb +1", "/dev/nvme0n1 +2", "/dev/sda +2", "/dev/sdb +2"}));
}

TEST_F(TarnwickSessionTest, DescriptorsAndStateStayFlatOverManyCycles) {
    sim::InstallSataDrive("/dev/sda");
    sim::InstallSataDrive("/dev/sdb", "usb-bridge");
    sim::InstallNvme("/dev/nvme0n1");
    // 40 one-second cycles in a child. The simulated drives keep every
    // request they saw, so heap growth is left to the leak check of the
    // sanitizer build (at the child's exit); what the program itself holds
    // between cycles is checked here.
    const apptest::ChildResult result = apptest::RunInChild([this] {
        Tarnwick tool;
        tool.dataLogging("/dev/sda;/dev/sdb;/dev/nvme0n1", 1.0 / 3600, 40.0 / 3600, log);
        tool.syncConfig(true);
        tool.updateDriveState(false);
        const int descriptors = OpenDescriptors();
        tool.scanDrive();
        tool.updateRawState();
        tool.updateRawState();
        if (OpenDescriptors() != descriptors || sim::OpenDescriptorCount() != 0) return 10;
        const sAppData& data = *GetAppDataPtr();
        if (data.liveInfo.size() != 1 || data.rawInfo.size() != 2 || data.deviceSet.size() != 3) return 11;
        return 0;
    });
    EXPECT_EQ(result.status, 0) << result.err;
    // Three drives in 42 cycles, then two raw captures of the two SATA drives (a namespace has none).
    EXPECT_EQ(captures().size(), 3u * 42 + 2 * 2);
    EXPECT_EQ(result.err, "[Warning] Missing drive(s) /dev/nvme0n1 \n[Warning] Missing drive(s) /dev/nvme0n1 \n");
}

}  // namespace
