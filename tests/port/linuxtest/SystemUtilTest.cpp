/*
 * Tests SystemUtil on Linux against the real system and the simulated device machine. It covers
 * whether the caller counts as administrator, checked in forked children that change their user
 * ids, and sleep lengths and boot time. It also covers file and directory existence through
 * symbolic links, which device paths count as drive nodes, and directory creation. The drive-node
 * test installs SilentNode entries into the simulated machine and resets it afterwards, while the
 * filesystem tests work inside a twtest::TempDir.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "ProcessRunner.h"
#include "SimMachine.h"
#include "utility/misc/SystemUtil.h"

namespace {

// Root keeps the test's ids. DroppedUser gives up root for the real, effective and saved ids.
// OnlyEffectiveRoot keeps effective and saved root with a non-root real id, which separates a
// check on the real id from one on the effective id.
enum class Identity { Root, DroppedUser, OnlyEffectiveRoot };

// The answer of IsAdministrator in a child running as the given identity:
// 1 true, 0 false, anything else a failed set-up.
int AdministratorAs(Identity identity) {
    // The ids change only in the child, so the test process keeps root for the cases that follow.
    const pid_t child = fork();
    if (child == 0) {
        bool ok = true;
        if (identity == Identity::DroppedUser) ok = setresuid(65534, 65534, 65534) == 0;
        // The geteuid check confirms the effective id really stayed 0; otherwise the case would
        // not test what it names.
        if (identity == Identity::OnlyEffectiveRoot) ok = setresuid(65534, 0, 0) == 0 && geteuid() == 0;
        // _exit skips the atexit handlers and stdio buffers inherited from the gtest parent. Exit
        // code 2 marks a failed set-up, distinct from the answers 0 and 1.
        if (!ok) _exit(2);
        _exit(SystemUtil::IsAdministrator() ? 1 : 0);
    }
    int status = 0;
    // A failed fork, a failed wait or a child ended by a signal all give -1, which never equals an
    // expected 0 or 1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SystemUtilLinuxTest, AdministratorIsTheRealUserIdZero) {
    // Switching to another user with setresuid needs root, so without root the identity cases
    // cannot be built.
    if (getuid() != 0) GTEST_SKIP() << "needs root";
    EXPECT_TRUE(SystemUtil::IsAdministrator());
    EXPECT_EQ(AdministratorAs(Identity::Root), 1);
    EXPECT_EQ(AdministratorAs(Identity::DroppedUser), 0);
    EXPECT_EQ(AdministratorAs(Identity::OnlyEffectiveRoot), 0);
}

TEST(SystemUtilLinuxTest, SleepsOfZeroReturnAtOnceAndShortSleepsLast) {
    const auto start = std::chrono::steady_clock::now();
    SystemUtil::SystemSleep(0);
    SystemUtil::SystemSleepMillisecond(0);
    // The 900 ms bound leaves margin on a loaded machine while still catching a zero that turns
    // into a whole second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    const auto before = std::chrono::steady_clock::now();
    SystemUtil::SystemSleepMillisecond(30);
    // Only a lower bound is checked: a sleep may overrun, but ending before 30 ms means the
    // milliseconds were not honoured.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

TEST(SystemUtilLinuxTest, BootTimeLiesInThePast) {
    const auto now = static_cast<unsigned int>(std::time(nullptr));
    const unsigned int boot = SystemUtil::GetBootTime();
    EXPECT_LE(boot, now);
    // Zero would show a failed lookup rather than a boot time.
    EXPECT_GT(boot, 0u);
}

TEST(SystemUtilLinuxTest, ExistenceTestsFollowLinks) {
    twtest::TempDir dir;
    const std::string file = dir.file("file"), sub = dir.file("sub");
    twtest::WriteFile(file, "x");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    ASSERT_EQ(symlink(file.c_str(), dir.file("to-file").c_str()), 0);
    ASSERT_EQ(symlink(sub.c_str(), dir.file("to-dir").c_str()), 0);
    // The target "gone" is never created, so this link dangles and both checks must report false
    // for it.
    ASSERT_EQ(symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
    const struct {
        std::string path;
        bool isDir, isFile;
    } cases[] = {
        {file, false, true},
        {sub, true, false},
        {dir.file("to-file"), false, true},
        {dir.file("to-dir"), true, false},
        {dir.file("dangling"), false, false},
        {dir.file("missing"), false, false},
        {"/dev/null", false, false},
        {"", false, false},
    };
    // Each path goes through both functions. The cases expect a link to count as what it points
    // to, and /dev/null, a character device, to count as neither a directory nor a file.
    for (const auto& c : cases) {
        EXPECT_EQ(SystemUtil::DirExists(c.path), c.isDir) << c.path;
        EXPECT_EQ(SystemUtil::FileExists(c.path), c.isFile) << c.path;
    }
}

// A simulated node that answers nothing; its kind and path give its class.
class SilentNode : public sim::Node {
public:
    explicit SilentNode(bool block) : m_block(block) {}
    // Failing every ioctl with ENOTTY means IsDriveNode can rely only on the node's kind and path,
    // never on a device answering.
    int ioctl(unsigned long, void*) override {
        errno = ENOTTY;
        return -1;
    }
    bool isBlockDevice() const override { return m_block; }

private:
    bool m_block;
};

TEST(SystemUtilLinuxTest, DriveNodesAreBlockDevicesAndPassThroughNodes) {
    twtest::TempDir dir;
    twtest::WriteFile(dir.file("file"), "x");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    enum Simulated { No, Block, Char };
    const struct {
        std::string path;
        Simulated simulated;
        bool drive;
    } cases[] = {
        {"/dev/sdb", Block, true},          {"/dev/nvme0n1", Block, true}, {"/dev/sg1", Char, true},
        {"/dev/bsg/1:0:0:0", Char, true},   {"/dev/nvme0", Char, true},    {"/dev/ng0n1", Char, true},
        {"/dev/nvme-fabrics", Char, false}, {"/dev/null", No, false},      {dir.file("fifo"), No, false},
        {dir.file("file"), No, false},      {dir.path(), No, false},       {dir.file("missing"), No, false},
    };
    for (const auto& c : cases) {
        // All simulated nodes are installed before any query, so each lookup sees the full set.
        // The fifo, file, directory and missing path are left to the real filesystem.
        if (c.simulated != No) sim::Install(c.path, std::make_shared<SilentNode>(c.simulated == Block));
    }
    for (const auto& c : cases) EXPECT_EQ(SystemUtil::IsDriveNode(c.path), c.drive) << c.path;
    // Reset removes the installed nodes so later tests see none; EXPECT failures do not return
    // early, so this line is always reached.
    sim::Reset();
}

TEST(SystemUtilLinuxTest, MakeDirCreatesOnlyTheLastMissingComponent) {
    twtest::TempDir dir;
    // Fixing the umask at 022 keeps the mode check independent of the environment; for example, a
    // requested 0777 is masked to 0755.
    const mode_t previous = umask(022);
    SystemUtil::MakeDir(dir.file("new"));
    umask(previous);
    struct stat info;
    ASSERT_EQ(stat(dir.file("new").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    // The parent "a" is missing, so MakeDir must create nothing, not even the parent.
    SystemUtil::MakeDir(dir.file("a/b"));
    EXPECT_FALSE(SystemUtil::DirExists(dir.file("a")));

    twtest::WriteFile(dir.file("file"), "keep");
    // MakeDir on an existing regular file must leave its contents untouched.
    SystemUtil::MakeDir(dir.file("file"));
    EXPECT_EQ(twtest::ReadFile(dir.file("file")), "keep");
}

}  // namespace
