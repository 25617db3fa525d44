/*
 * Self-tests of the simulated machine. A node installed at a device path answers open, ioctl,
 * fstat and close. Drive paths that are not simulated look absent, and /dev lists only the
 * simulated nodes. A virtual clock moves with sleeps, and fixture text builds nodes through
 * registered kinds. EchoNode is a minimal node whose ioctl echoes its request, and the echo kind
 * lets fixtures create it. The fixture resets the simulation after each test, so nodes and clock
 * settings do not carry over.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "ProcessRunner.h"
#include "SimMachine.h"

namespace {

// Answers every ioctl with its request number and logs it.
class EchoNode : public sim::Node {
public:
    explicit EchoNode(int openError = 0) : m_openError(openError) {}
    // Stores the full request in the caller's word and logs only its low byte, giving one log
    // entry per ioctl.
    int ioctl(unsigned long request, void* arg) override {
        *static_cast<unsigned long*>(arg) = request;
        sim::Record({path(), "ECHO", {static_cast<uint8_t>(request)}, {}});
        return 0;
    }
    int openError() const override { return m_openError; }

private:
    int m_openError;
};

// A bad parameter makes the factory return null, which LoadFixture must reject. open_error is read
// with atoi, so a non-numeric value gives 0.
sim::KindRegistrar echoKind("echo", [](const std::string&, const sim::Params& params) -> std::shared_ptr<sim::Node> {
    if (params.count("bad")) return nullptr;
    return std::make_shared<EchoNode>(params.count("open_error") ? std::atoi(params.at("open_error").c_str()) : 0);
});

class SimMachineTest : public testing::Test {
protected:
    void TearDown() override { sim::Reset(); }
};

TEST_F(SimMachineTest, SimulatedNodeAnswersOpenIoctlStatAndClose) {
    sim::Install("/dev/sdb", std::make_shared<EchoNode>());
    int fd = open("/dev/sdb", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    unsigned long answer = 0;
    EXPECT_EQ(ioctl(fd, 0x2285UL, &answer), 0);
    EXPECT_EQ(answer, 0x2285UL);
    struct stat st {};
    EXPECT_EQ(fstat(fd, &st), 0);
    // The simulated node reports itself as a block device through fstat.
    EXPECT_TRUE(S_ISBLK(st.st_mode));
    // The descriptor count follows simulated opens: one after open, zero after close.
    EXPECT_EQ(sim::OpenDescriptorCount(), 1);
    EXPECT_EQ(close(fd), 0);
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
    auto log = sim::CommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/dev/sdb");
    EXPECT_EQ(log[0].kind, "ECHO");
}

TEST_F(SimMachineTest, DrivePathsThatAreNotSimulatedDoNotExist) {
    for (const char* path : {"/dev/sda", "/dev/sg0", "/dev/nvme0", "/dev/nvme0n1", "/dev/hda"}) {
        errno = 0;
        EXPECT_EQ(open(path, O_RDONLY), -1) << path;
        EXPECT_EQ(errno, ENOENT) << path;
        struct stat st {};
        EXPECT_EQ(stat(path, &st), -1) << path;
        EXPECT_EQ(access(path, F_OK), -1) << path;
    }
    int fd = open("/dev/null", O_RDONLY);  // other paths reach the system
    EXPECT_GE(fd, 0);
    close(fd);
}

TEST_F(SimMachineTest, OpenErrorOfANodeIsReported) {
    sim::Install("/dev/nvme1n1", std::make_shared<EchoNode>(EACCES));
    errno = 0;
    EXPECT_EQ(open("/dev/nvme1n1", O_RDONLY), -1);
    EXPECT_EQ(errno, EACCES);
}

TEST_F(SimMachineTest, DevListsExactlyTheSimulatedNodes) {
    sim::Install("/dev/nvme1n1", std::make_shared<EchoNode>());
    sim::Install("/dev/nvme0n1", std::make_shared<EchoNode>());
    sim::Install("/dev/disk/by-id/x", std::make_shared<EchoNode>());
    struct dirent** list = nullptr;
    // Dot entries are filtered out. The node under /dev/disk/by-id is not a direct entry of /dev,
    // and alphasort puts nvme0n1 before nvme1n1.
    int n = scandir("/dev", &list, [](const struct dirent* e) { return e->d_name[0] != '.' ? 1 : 0; }, alphasort);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(list[0]->d_name, "nvme0n1");
    EXPECT_STREQ(list[1]->d_name, "nvme1n1");
    for (int i = 0; i < n; ++i) free(list[i]);
    free(list);
}

TEST_F(SimMachineTest, VirtualClockAdvancesWithSleeps) {
    sim::UseVirtualClock(1000);
    EXPECT_EQ(time(nullptr), 1000);
    sleep(3600);
    usleep(1500000);
    // The sleeps total 3601.5 seconds; time() reports whole seconds, so the half second does not
    // show.
    EXPECT_EQ(time(nullptr), 1000 + 3600 + 1);
    sim::UseRealClock();
    // After switching back, time() reads the system clock, far past the virtual start.
    EXPECT_GT(time(nullptr), 1600000000);
}

TEST_F(SimMachineTest, FixtureLinesBuildNodes) {
    std::string error;
    EXPECT_TRUE(sim::LoadFixture("# two nodes\nnode /dev/sdc echo\nnode \"/dev/sdd\" echo open_error=13\nclock 42\n",
                                 error))
        << error;
    EXPECT_NE(sim::Find("/dev/sdc"), nullptr);
    EXPECT_EQ(sim::Find("/dev/sdd")->openError(), 13);
    EXPECT_EQ(time(nullptr), 42);
    struct Bad {
        const char* text;
    } bad[] = {{"node /dev/sde nosuchkind\n"}, {"node /dev/sde echo bad=1\n"}, {"node /dev/sde echo novalue\n"},
               {"node \"/dev/sde echo\n"}, {"frobnicate\n"}};
    for (const auto& c : bad) EXPECT_FALSE(sim::LoadFixture(c.text, error)) << c.text;
}

TEST_F(SimMachineTest, HexRoundTrip) {
    std::vector<uint8_t> bytes = {0x00, 0x85, 0xff, 0x1a};
    EXPECT_EQ(sim::ToHex(bytes), "0085ff1a");
    // FromHex accepts either letter case, while ToHex writes lowercase.
    EXPECT_EQ(sim::FromHex("0085FF1a"), bytes);
}

}  // namespace
