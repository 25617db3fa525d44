/*
 * Tests FileUtil's path splitting and joining, its whole-file text and binary reads and writes,
 * and its size and existence queries. Path cases run from tables, with each output first set to a
 * stale value so an overwrite, even with an empty string, is seen. File tests use a fresh
 * temporary directory per test from the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ProcessRunner.h"
#include "utility/misc/FileUtil.h"

namespace {

// Either separator splits the path at its last occurrence; the extension is the text after the
// last dot anywhere in the path, so "a.b/c" gives "b/c" while its base stays "c".
TEST(FileUtilTest, PathPiecesWithBothSeparators) {
    const struct {
        std::string path, directory, name, base, extension;
    } cases[] = {
        {"dir/sub/file.txt", "dir/sub", "file.txt", "file", "txt"},
        {"dir\\sub\\file.txt", "dir\\sub", "file.txt", "file", "txt"},
        {"dir/sub\\file.txt", "dir/sub", "file.txt", "file", "txt"},
        {"dir/", "dir", "", "", ""},
        {"file", "", "file", "file", ""},
        {"/file", "", "file", "file", ""},
        {"dir/archive.tar.gz", "dir", "archive.tar.gz", "archive.tar", "gz"},
        {"a.b/c", "a.b", "c", "c", "b/c"},
        {"dir/.profile", "dir", ".profile", "", "profile"},
        {"file.", "", "file.", "file", ""},
        {"dir.d/file", "dir.d", "file", "file", "d/file"},
        {"README", "", "README", "README", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        std::string directory = "stale", name = "stale", base = "stale", extension = "stale";
        FileUtil::SplitPathName(c.path, directory, name);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        FileUtil::GetBaseName(c.path, base);
        EXPECT_EQ(base, c.base) << c.path;
        FileUtil::GetExtName(c.path, extension);
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

// GetAbsName always inserts '/' and GetFileName always inserts '.', even when that doubles a
// separator or leaves a bare dot.
TEST(FileUtilTest, PathsPutTogether) {
    std::string path;
    FileUtil::GetAbsName("dir/", "x", path);
    EXPECT_EQ(path, "dir//x");
    FileUtil::GetAbsName("", "x", path);
    EXPECT_EQ(path, "/x");
    FileUtil::GetFileName("log", "", path);
    EXPECT_EQ(path, "log.");
    FileUtil::GetFileName("log", "txt", path);
    EXPECT_EQ(path, "log.txt");
}

// Leading "./" and "/" go, spaces around components are trimmed, and the file name is dropped. An
// empty piece from "//" disappears, but a blank piece such as " " still yields an empty component,
// giving two backslashes in a row.
TEST(FileUtilTest, DirectoryAsBackslashComponents) {
    const struct {
        std::string path, directory;
    } cases[] = {
        {"./logs/2020/run.txt", "logs\\2020\\"},
        {"/var/log/x.txt", "var\\log\\"},
        {"a\\b\\c.txt", "a\\b\\"},
        {" a / b /c", "a\\b\\"},
        {"file.txt", ""},
        {"a/ /b/c", "a\\\\b\\"},
        {"../up/x", "..\\up\\"},
        {"a//b/c", "a\\b\\"},
    };
    for (const auto& c : cases) {
        std::string directory = "stale";
        FileUtil::GetDirectory(c.path, directory);
        EXPECT_EQ(directory, c.directory) << c.path;
    }
}

class FileUtilFiles : public testing::Test {
protected:
    twtest::TempDir dir;
};

// The 18-byte text holds CR LF, a NUL and 0xFF, so the round trip must be byte-exact; each later
// write replaces the earlier, longer content.
TEST_F(FileUtilFiles, TextRoundTripKeepsEveryByte) {
    const std::string path = dir.file("t.txt");
    const std::string text("line\r\nzero\0byte\n\xFF", 18);
    ASSERT_TRUE(FileUtil::WriteText(path, text));
    std::string back = "stale";
    ASSERT_TRUE(FileUtil::ReadText(path, back));
    EXPECT_EQ(back, text);
    ASSERT_TRUE(FileUtil::WriteText(path, "short"));
    ASSERT_TRUE(FileUtil::ReadText(path, back));
    EXPECT_EQ(back, "short");
    ASSERT_TRUE(FileUtil::WriteText(path, ""));
    ASSERT_TRUE(FileUtil::ReadText(path, back));
    EXPECT_EQ(back, "");
}

// Every failing read leaves its output untouched.
TEST_F(FileUtilFiles, MissingFilesLeaveOutputsAlone) {
    const std::string missing = dir.file("missing");
    std::string text = "kept";
    EXPECT_FALSE(FileUtil::ReadText(missing, text));
    EXPECT_EQ(text, "kept");
    unsigned char data[2] = {7, 7};
    EXPECT_FALSE(FileUtil::ReadData(missing, 0, data, 2));
    EXPECT_EQ(data[0], 7);
    unsigned int size = 5;
    EXPECT_FALSE(FileUtil::ReadSize(missing, size));
    EXPECT_EQ(size, 5u);
    // A missing file reports the largest 32-bit unsigned value as its size.
    EXPECT_EQ(FileUtil::GetFileSize(missing), 4294967295u);
    // Writes into a missing directory fail and create nothing.
    const std::string nowhere = dir.file("no/such.txt");
    EXPECT_FALSE(FileUtil::WriteText(nowhere, "x"));
    EXPECT_FALSE(FileUtil::WriteData(nowhere, data, 2));
    EXPECT_FALSE(FileUtil::AppendData(nowhere, data, 2));
    EXPECT_FALSE(FileUtil::DirExists(dir.file("no")));
}

TEST_F(FileUtilFiles, BinaryReadsWritesAndSizes) {
    const std::string path = dir.file("d.bin");
    const unsigned char first[3] = {1, 2, 3};
    const unsigned char second[2] = {0, 0xFF};
    ASSERT_TRUE(FileUtil::AppendData(path, first, 3));
    ASSERT_TRUE(FileUtil::AppendData(path, second, 2));
    EXPECT_EQ(FileUtil::GetFileSize(path), 5u);

    unsigned char data[4] = {9, 9, 9, 9};
    // Asking 4 bytes at offset 2 of a 5-byte file copies the 3 that exist, leaves data[3] alone,
    // and still succeeds.
    ASSERT_TRUE(FileUtil::ReadData(path, 2, data, 4));  // only 3 bytes are left
    EXPECT_EQ(data[0], 3);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[2], 0xFF);
    EXPECT_EQ(data[3], 9);

    unsigned char untouched[2] = {9, 9};
    // An offset past the end succeeds and copies nothing.
    ASSERT_TRUE(FileUtil::ReadData(path, 100, untouched, 2));
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(untouched[1], 9);

    ASSERT_TRUE(FileUtil::WriteData(path, second, 2));
    unsigned int size = 0;
    ASSERT_TRUE(FileUtil::ReadSize(path, size));
    EXPECT_EQ(size, 2u);

    // A zero-length write empties the file.
    ASSERT_TRUE(FileUtil::WriteData(path, second, 0));
    EXPECT_EQ(FileUtil::GetFileSize(path), 0u);
    ASSERT_TRUE(FileUtil::ReadSize(path, size));
    EXPECT_EQ(size, 0u);
}

// A sparse file of 2^32 + 5 bytes is reported as 5, the size modulo 2^32; the test skips where
// truncate cannot make it.
TEST_F(FileUtilFiles, SizesPast4GiBWrapModulo2To32) {
    const std::string path = dir.file("sparse.bin");
    twtest::WriteFile(path, "");
    if (truncate(path.c_str(), (1LL << 32) + 5) != 0) GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(FileUtil::GetFileSize(path), 5u);
    unsigned int size = 0;
    ASSERT_TRUE(FileUtil::ReadSize(path, size));
    EXPECT_EQ(size, 5u);
}

// FileExists is false for a directory and DirExists is false for a plain file.
TEST_F(FileUtilFiles, ExistenceTests) {
    const std::string file = dir.file("f");
    twtest::WriteFile(file, "x");
    EXPECT_TRUE(FileUtil::FileExists(file));
    EXPECT_FALSE(FileUtil::DirExists(file));
    EXPECT_TRUE(FileUtil::DirExists(dir.path()));
    EXPECT_FALSE(FileUtil::FileExists(dir.path()));
}

// Two calls give different names under P_tmpdir, and neither call creates a file.
TEST(FileUtilTest, TempFileNameIsFreshAndLeavesNoFile) {
    const std::string first = FileUtil::GetTempFile();
    const std::string second = FileUtil::GetTempFile();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(P_tmpdir, 0), 0u);
    struct stat info;
    EXPECT_NE(stat(first.c_str(), &info), 0);
}

}  // namespace
