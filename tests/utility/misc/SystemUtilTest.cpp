#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ProcessRunner.h"
#include "utility/misc/SystemUtil.h"

namespace {

// Paths a shell would read as something else if they were not quoted.
const char* const kAwkwardNames[] = {"with blank",  "it's",     "semi;colon", "$HOME",    "-leading",
                                     "back\\slash", "quote\"d", "*",          "new\nline"};

// The command runner's own output files in the temp folder.
std::set<std::string> TempEntries() {
    std::set<std::string> names;
    if (DIR* dir = opendir(P_tmpdir)) {
        while (dirent* entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, "twcmd", 5) == 0) names.insert(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

// Other tests run commands at the same time; their files come and go within
// moments, a file this test left behind stays.
bool TempEntriesReturnTo(const std::set<std::string>& before) {
    for (int i = 0; i < 40; ++i) {
        const auto now = TempEntries();
        if (std::includes(before.begin(), before.end(), now.begin(), now.end())) return true;
        usleep(50000);
    }
    return false;
}

TEST(SystemUtilTest, MillisecondClockIsWholeSeconds) {
    unsigned int seconds = 0, milliseconds = 99;
    SystemUtil::GetSystemTime(seconds, milliseconds);
    EXPECT_EQ(milliseconds, 0u);
    unsigned int count = 1;
    SystemUtil::GetSystemTime(count);
    EXPECT_EQ(count % 1000, 0u);
    EXPECT_LT(count, 1000000000u);
}

TEST(SystemUtilTest, ShellCommandsTakeThePathAsOneOperand) {
    EXPECT_EQ(SystemUtil::GetCmdMakeDir("a/b"), "mkdir -p -- 'a/b'");
    EXPECT_EQ(SystemUtil::GetCmdRemoveFile("it's"), "rm -rf -- 'it'\\''s'");

    twtest::TempDir dir;
    for (const char* name : kAwkwardNames) {
        const std::string path = dir.file(std::string("p ") + name) + "/sub";
        ASSERT_EQ(std::system(SystemUtil::GetCmdMakeDir(path).c_str()), 0) << name;
        EXPECT_TRUE(SystemUtil::DirExists(path)) << name;
        ASSERT_EQ(std::system(SystemUtil::GetCmdMakeDir(path).c_str()), 0) << "existing: " << name;
        const std::string top = dir.file(std::string("p ") + name);
        twtest::WriteFile(path + "/file", "x");
        ASSERT_EQ(std::system(SystemUtil::GetCmdRemoveFile(top).c_str()), 0) << name;
        EXPECT_FALSE(SystemUtil::DirExists(top)) << name;
    }
    // A missing path raises no error.
    EXPECT_EQ(std::system(SystemUtil::GetCmdRemoveFile(dir.file("missing")).c_str()), 0);
}

TEST(SystemUtilTest, ExecCommandCapturesStandardOutputAndCleansUp) {
    const auto before = TempEntries();
    std::string output = "stale";
    EXPECT_TRUE(SystemUtil::ExecCommand("printf 'one\\ntwo\\n'", {}, output));
    EXPECT_EQ(output, "one\ntwo\n");
    EXPECT_TRUE(SystemUtil::ExecCommand("sh -c 'echo err >&2' 2>/dev/null", {}, output));
    EXPECT_EQ(output, "");
    // A command that fails, or does not exist, still yields what reached the output.
    EXPECT_TRUE(SystemUtil::ExecCommand("sh -c", {"echo partial; exit 3"}, output));
    EXPECT_EQ(output, "partial\n");
    EXPECT_TRUE(SystemUtil::ExecCommand("/no/such/command 2>/dev/null", {}, output));
    EXPECT_EQ(output, "");
    EXPECT_TRUE(TempEntriesReturnTo(before));
}

// In a child that may start no further process, as an ordinary user (the
// process limit does not bind root): 1 when ExecCommand reported success, 0
// when it reported failure and left no output file, 2 when it left one.
int ExecWithoutNewProcesses() {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit none = {0, 0};
        if (setresuid(65534, 65534, 65534) != 0 || setrlimit(RLIMIT_NPROC, &none) != 0) _exit(3);
        const auto before = TempEntries();
        std::string output = "kept";
        const bool ran = SystemUtil::ExecCommand("echo hello", {}, output);
        if (ran) _exit(1);
        _exit(output == "kept" && TempEntriesReturnTo(before) ? 0 : 2);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SystemUtilTest, ExecCommandFailsWhenTheInterpreterCannotStart) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
    EXPECT_EQ(ExecWithoutNewProcesses(), 0);
}

TEST(SystemUtilTest, ExecCommandFailsWhenTheShellRejectsTheLine) {
    // The shell stops at the syntax error before it opens the redirection.
    const auto before = TempEntries();
    std::string output = "kept";
    EXPECT_FALSE(SystemUtil::ExecCommand("exec 2>/dev/null; echo 'unterminated", {}, output));
    EXPECT_EQ(output, "kept");
    EXPECT_TRUE(TempEntriesReturnTo(before));
}

TEST(SystemUtilTest, ExecCommandPassesArgumentsLiterally) {
    std::vector<std::string> arguments(std::begin(kAwkwardNames), std::end(kAwkwardNames));
    arguments.push_back("");
    std::string expected;
    for (const auto& argument : arguments) expected += "<" + argument + ">";
    std::string output;
    ASSERT_TRUE(SystemUtil::ExecCommand("printf '<%s>'", arguments, output));
    EXPECT_EQ(output, expected);
}

}  // namespace
