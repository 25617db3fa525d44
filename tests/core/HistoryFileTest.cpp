/*
 * Checks that WriteHistoryFile replaces a file's whole contents, even with shorter or empty text,
 * and returns false when the target cannot be opened, written or closed.
 */
#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "core/HistoryFile.h"

namespace {

TEST(HistoryFileTest, ReplacesTheContents) {
    twtest::TempDir dir;
    const std::string path = dir.file("out.txt");
    twtest::WriteFile(path, "an older and longer text\n");
    // The old text is longer, so any leftover tail would show.
    ASSERT_TRUE(WriteHistoryFile(path, "new\n"));
    EXPECT_EQ(twtest::ReadFile(path), "new\n");
    ASSERT_TRUE(WriteHistoryFile(path, ""));
    EXPECT_EQ(twtest::ReadFile(path), "");
}

TEST(HistoryFileTest, FailuresAreReported) {
    twtest::TempDir dir;
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing directory", dir.file("missing/out.txt")},
        {"a directory", dir.path()},
        {"full device", "/dev/full"},  // opens, but the write or the close fails
    };
    for (const Case& c : cases) EXPECT_FALSE(WriteHistoryFile(c.path, std::string(8192, 'x'))) << c.what;
}

}  // namespace
