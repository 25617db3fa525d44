/*
 * Checks AppLogger's partitioned text log inside a private working directory. A named logger
 * writes AppLogger.<name>.PartNN.txt, appending to the file and writing a banner when a dump opens
 * it. Every entry is stamped, and after 100000 entries the next one closes the part with a trailer
 * line and opens the following part. Contents are matched whole against regexes built from
 * kOpening and kStamp, so the time is checked by shape only. Death tests cover the consistency
 * check reached by logging after a close.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "ProcessRunner.h"
#include "utility/misc/AppLogger.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

// The banner written when a dump opens a partition: a newline, 100 '#' characters and a newline.
// Both line breaks count in the partition test.
const std::string kOpening = "\n" + std::string(100, '#') + "\n";
// Matches eight digits, a space and two-digit hours, minutes and seconds in brackets. The brackets
// are escaped because this text becomes part of a std::regex.
const std::string kStamp = "\\[[0-9]{8} [0-9]{2}:[0-9]{2}:[0-9]{2}\\] ";

// Partition files land in the working directory: each test gets its own.
class AppLoggerTest : public testing::Test {
protected:
    // getcwd saves the directory to come back to, and chdir moves into the fresh temp dir so
    // relative partition names resolve there.
    void SetUp() override {
        ASSERT_NE(getcwd(m_previous, sizeof m_previous), nullptr);
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(m_previous), 0); }

    static std::string Read(const std::string& name) { return twtest::ReadFile(name); }
    static bool Exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

    static void ExpectEntries(const std::string& content, const std::string& entries) {
        EXPECT_TRUE(std::regex_match(content, std::regex(entries))) << content;
    }

private:
    twtest::TempDir m_dir;
    // Working directory from before the test, restored in TearDown.
    char m_previous[4096];
};

TEST_F(AppLoggerTest, EntriesWithLabelsAndComments) {
    AppLogger logger("Run1");
    EXPECT_EQ(logger.getStreamName(), "AppLogger.Run1.Part00.txt");
    EXPECT_TRUE(logger.dumpLineLog("first", ""));
    EXPECT_TRUE(logger.dumpLineLog("second", "why"));
    EXPECT_TRUE(logger.dumpBlockLog("block", "c"));
    EXPECT_TRUE(logger.dumpLog("m", "L: ", ""));
    // A line log writes "TextLog: " and the text, adding " # comment" only when a comment is
    // given. A block log starts the block on a new line. dumpLog uses the given label in place of
    // "TextLog: ".
    ExpectEntries(Read("AppLogger.Run1.Part00.txt"), kOpening + kStamp + "TextLog: first\n" + kStamp +
                                                         "TextLog: second # why\n" + kStamp + "TextLog: \nblock # c\n" +
                                                         kStamp + "L: m\n");
}

TEST_F(AppLoggerTest, EmptyNameWritesNothing) {
    AppLogger logger;
    EXPECT_FALSE(logger.dumpLineLog("x", ""));
    EXPECT_FALSE(logger.dumpBlockLog("x", ""));
    EXPECT_FALSE(logger.dumpLog("x", "", "c"));
    // With no name, every dump fails and no file is created.
    EXPECT_FALSE(Exists("AppLogger..Part00.txt"));
    // The counters did not move: a named log still starts at Part00 without a check failing.
    logger.setLogName("Late");
    EXPECT_TRUE(logger.dumpLineLog("x", ""));
    EXPECT_TRUE(Exists("AppLogger.Late.Part00.txt"));
}

TEST_F(AppLoggerTest, OpeningAppendsAndCreateTruncates) {
    twtest::WriteFile("AppLogger.Run1.Part00.txt", "earlier\n");
    {
        AppLogger logger("Run1");
        logger.dumpLineLog("a", "");
    }
    ExpectEntries(Read("AppLogger.Run1.Part00.txt"), "earlier\n" + kOpening + kStamp + "TextLog: a\n");

    AppLogger created("Run1");
    // createLogStream truncates the file and leaves it open, so the next dump writes no banner.
    // openLogStream likewise writes none for Run2, and flushLogStream makes the entry readable
    // without closing.
    created.createLogStream();
    created.dumpLineLog("b", "");  // found open: no opening lines
    ExpectEntries(Read("AppLogger.Run1.Part00.txt"), kStamp + "TextLog: b\n");

    created.closeLogStream();
    created.reset();
    created.setLogName("Run2");
    created.openLogStream();
    created.dumpLineLog("c", "");
    created.flushLogStream();
    ExpectEntries(Read("AppLogger.Run2.Part00.txt"), kStamp + "TextLog: c\n");
}

TEST_F(AppLoggerTest, MovesToTheNextPartitionAfter100000Entries) {
    AppLogger logger("Big");
    // After exactly 100000 entries no new part exists yet; the switch happens on the next entry.
    for (int i = 0; i < 100000; ++i) logger.dumpLineLog("e", "");
    EXPECT_FALSE(Exists("AppLogger.Big.Part01.txt"));
    logger.dumpLineLog("next", "");
    const std::string first = Read("AppLogger.Big.Part00.txt");
    const std::string closing = "# End of stream partition \n";
    ASSERT_GE(first.size(), closing.size());
    EXPECT_EQ(first.substr(first.size() - closing.size()), closing);
    // The count is the 100000 entries plus the two banner line breaks plus the trailer line.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 100000 + 3);
    ExpectEntries(Read("AppLogger.Big.Part01.txt"), kOpening + kStamp + "TextLog: next\n");
}

TEST_F(AppLoggerTest, AFailedPartitionOpenIsReportedAndRetried) {
    // Part01 cannot be opened: a directory holds its name.
    ASSERT_EQ(mkdir("AppLogger.Full.Part01.txt", 0755), 0);
    AppLogger logger("Full");
    // The 100001st entry fails while Part01 cannot be opened, and each later dump tries the open
    // again. Part01 then holds only the banner and the entry that succeeded.
    for (int i = 0; i < 100000; ++i) ASSERT_TRUE(logger.dumpLineLog("e", ""));
    EXPECT_FALSE(logger.dumpLineLog("lost", ""));
    EXPECT_FALSE(logger.dumpLineLog("lost too", ""));
    ASSERT_EQ(rmdir("AppLogger.Full.Part01.txt"), 0);
    EXPECT_TRUE(logger.dumpLineLog("kept", ""));
    ExpectEntries(Read("AppLogger.Full.Part01.txt"), kOpening + kStamp + "TextLog: kept\n");

    AppLogger unopenable("no/such/dir");
    EXPECT_FALSE(unopenable.dumpLineLog("x", ""));
    EXPECT_FALSE(unopenable.dumpLineLog("x", ""));  // partition 0 is simply tried again
}

void LogAfterClosing(int entries) {
    // Flushing and redirecting stdout to stderr makes anything the child prints reach the stream
    // the death test matches.
    std::fflush(stdout);
    std::freopen("/dev/stderr", "w", stdout);
    AppLogger logger("Closed");
    for (int i = 0; i < entries; ++i) logger.dumpLineLog("x", "");
    logger.closeLogStream();
    logger.dumpLineLog("after close", "");
    // Exiting with 0 marks the child as passing when no check fires.
    std::exit(0);
}

TEST_F(AppLoggerTest, LoggingAfterCloseWithEntriesCountedFailsTheCheck) {
    // After one counted entry, a dump past the close still exits normally. After two entries, the
    // check CurrentLogLine == 0 fails and the process exits with kFailedCheckExitStatus.
    EXPECT_EXIT(LogAfterClosing(1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(LogAfterClosing(2), testing::ExitedWithCode(kFailedCheckExitStatus),
                "^\\[assert\\] expr\\(CurrentLogLine == 0\\)\n         file\\(\\./utility/misc/AppLogger\\)\n"
                "         line\\(95\\)\n$");
}

}  // namespace
