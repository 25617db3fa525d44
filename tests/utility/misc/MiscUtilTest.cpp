/*
 * Tests MiscUtil helpers: day counts split into years, months and days and worded, numeric
 * rounding and bit counts, time formatting, random temporary names, fixed about and licence texts,
 * log writes, and the administrator check. The fixture forces the UTC zone so formatted times
 * match on any host.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "ProcessRunner.h"
#include "utility/misc/MiscUtil.h"

namespace {

class MiscUtilTime : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// A year counts as 365 days and a month as 30: 400 is 1 year, 35 left, so 1 month and 5 days.
// Negative counts split into negative parts.
TEST(MiscUtilTest, DayCountSplit) {
    const struct {
        int total, years, months, days;
    } cases[] = {{400, 1, 1, 5}, {364, 0, 12, 4}, {29, 0, 0, 29}, {0, 0, 0, 0}, {-400, -1, -1, -5}};
    for (const auto& c : cases) {
        int years = 9, months = 9, days = 9;
        MiscUtil::GetTimeInfo(c.total, years, months, days);
        EXPECT_EQ(years, c.years) << c.total;
        EXPECT_EQ(months, c.months) << c.total;
        EXPECT_EQ(days, c.days) << c.total;
    }
}

// Zero parts are left out and one unit is singular. The short form drops days once both years and
// months are present, so 396 becomes "1 year 1 month"; a negative count keeps the singular word.
TEST(MiscUtilTest, DurationWording) {
    const struct {
        int days;
        std::string longForm, shortForm;
    } cases[] = {
        {0, "less than 1 day", "less than 1 day"},
        {1, "1 day", "1 day"},
        {2, "2 days", "2 days"},
        {45, "1 month 15 days", "1 month 15 days"},
        {365, "1 year", "1 year"},
        {366, "1 year 1 day", "1 year 1 day"},
        {370, "1 year 5 days", "1 year 5 days"},
        {395, "1 year 1 month", "1 year 1 month"},
        {396, "1 year 1 month 1 day", "1 year 1 month"},
        {400, "1 year 1 month 5 days", "1 year 1 month"},
        {730, "2 years", "2 years"},
        {790, "2 years 2 months", "2 years 2 months"},
        {-5, "-5 day", "-5 day"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MiscUtil::ToTimeString(c.days, false), c.longForm) << c.days;
        EXPECT_EQ(MiscUtil::ToTimeString(c.days, true), c.shortForm) << c.days;
    }
}

TEST(MiscUtilTest, NumericHelpers) {
    const struct {
        unsigned int x;
        int bits;
    } bitCases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {0x80000000u, 32}, {0xFFFFFFFFu, 32}};
    // BitCount gives the number of bits up to the highest set one, so 4 needs 3 and 0 needs none.
    for (const auto& c : bitCases) EXPECT_EQ(MiscUtil::BitCount(c.x), c.bits) << c.x;

    const struct {
        double x;
        int rounded;
    } upCases[] = {{-3.0, 1},
                   {0.3, 1},
                   {1.0, 1},
                   {1.5, 2},
                   {3.0, 4},
                   {4.0, 4},
                   {4.2, 8},
                   {5.0, 8},
                   {1024.0, 1024},
                   {1024.5, 2048},
                   {1073741823.0, 1073741824}};
    // RoundUp gives the smallest power of two not below x, and at least 1: 4.2 gives 8.
    for (const auto& c : upCases) EXPECT_EQ(MiscUtil::RoundUp(c.x), c.rounded) << c.x;

    const struct {
        double x, truncated;
    } precisionCases[] = {{2.3456, 2.34}, {-2.3456, -2.34}, {0.999, 0.99}, {0.29, 0.29},
                          {0.57, 0.57},   {-0.29, -0.29},   {1.0, 1.0},    {0.0, 0.0},
                          // The guard is absolute: a product 0.001 or 0.01 below a whole number still truncates.
                          {10000.00999, 10000.0}, {199999.9999, 199999.99}, {1.15, 1.15},
                          {123456.78, 123456.78}, {9999999.99, 9999999.99}};
    // RoundPrecision truncates toward zero at two decimals, yet 0.29 stays 0.29 although 0.29 *
    // 100 lands just below 29 in binary.
    for (const auto& c : precisionCases) EXPECT_DOUBLE_EQ(MiscUtil::RoundPrecision(c.x), c.truncated) << c.x;
}

TEST(MiscUtilTest, HexTextOfAnInteger) {
    // Uppercase digits with no leading zeros; -1 shows as its 32-bit pattern.
    EXPECT_EQ(MiscUtil::ToHexString(255), "FF");
    EXPECT_EQ(MiscUtil::ToHexString(0), "0");
    EXPECT_EQ(MiscUtil::ToHexString(26), "1A");
    EXPECT_EQ(MiscUtil::ToHexString(-1), "FFFFFFFF");
}

TEST_F(MiscUtilTime, FormatTimePlacesTheTimeIntoTheFormat) {
    const long time = 1706745599;  // 2024-01-31 23:59:59 UTC
    // The time is formatted with the second pattern and put in place of the first %s; "%%" becomes
    // "%".
    EXPECT_EQ(MiscUtil::FormatTime("%s", "%Y-%m-%d %X", time), "2024-01-31 23:59:59");
    EXPECT_EQ(MiscUtil::FormatTime("DATA_%s", "%Y%m%d_%H%M%S", time), "DATA_20240131_235959");
    EXPECT_EQ(MiscUtil::FormatTime("[%s]", "%Y%m%d %H:%M:%S", time), "[20240131 23:59:59]");
    EXPECT_EQ(MiscUtil::FormatTime("100%% at %s", "%H", time), "100% at 23");
    // A stray conversion reads nothing that was not passed.
    EXPECT_EQ(MiscUtil::FormatTime("%d %s %s", "%H", time), "%d 23 %s");
}

TEST_F(MiscUtilTime, FormatTimeBoundsOverLongPatterns) {
    const long time = 0;
    EXPECT_EQ(MiscUtil::FormatTime("%s", std::string(79, 'x').c_str(), time), std::string(79, 'x'));
    // A time text past 79 characters does not fit: it is left empty.
    EXPECT_EQ(MiscUtil::FormatTime("<%s>", std::string(80, 'x').c_str(), time), "<>");
    EXPECT_EQ(MiscUtil::FormatTime("<%s>", std::string(4000, 'y').c_str(), time), "<>");
    const std::string longFormat = std::string(600, 'f') + "%s";
    EXPECT_EQ(MiscUtil::FormatTime(longFormat.c_str(), "%Y", time), std::string(511, 'f'));
    EXPECT_EQ(MiscUtil::FormatTime("%s", "%Y", time).size(), 4u);
}

TEST_F(MiscUtilTime, RandomTempFileName) {
    EXPECT_EQ(MiscUtil::GetRandTempName(0), "");
    // Each piece is five zero-padded digits, so 4 pieces give 20 digits; the file name adds a
    // date, a time and 3 pieces.
    EXPECT_TRUE(std::regex_match(MiscUtil::GetRandTempName(4), std::regex("[0-9]{20}")));
    const std::string name = MiscUtil::GetRandTempFile();
    EXPECT_TRUE(std::regex_match(name, std::regex("DATA_[0-9]{8}_[0-9]{6}_[0-9]{15}\\.TMP"))) << name;
    // Each piece is a value below 65536.
    const std::string pieces = MiscUtil::GetRandTempName(50);
    for (std::size_t i = 0; i < pieces.size(); i += 5) EXPECT_LT(std::stoi(pieces.substr(i, 5)), 65536);
}

TEST(MiscUtilTest, VersionAboutAndLicenceTexts) {
    EXPECT_EQ(MiscUtil::GetCurrentVersion(), "1.0.2437");
    const std::string sameLine = MiscUtil::GetAboutString("zqTarnwick", true);
    const std::string ownLine = MiscUtil::GetAboutString("zqTarnwick", false);
    // The name and version lines take 28 characters, which the notice line below starts after.
    EXPECT_EQ(sameLine.rfind("zqTarnwick\nVersion 1.0.2437\n", 0), 0u);
    const std::string tail = "\nAll rights reserved.\n\nFor support or question, contact ";
    const auto at = sameLine.find(tail);
    ASSERT_NE(at, std::string::npos);
    const std::string address = sameLine.substr(at + tail.size());
    EXPECT_FALSE(address.empty());
    EXPECT_EQ(address.find('\n'), std::string::npos);
    // With false, the contact goes on its own line after an extra line break.
    EXPECT_EQ(ownLine, sameLine.substr(0, at + tail.size()) + "\n" + address);
    // One notice line between the version and the rights line.
    const std::string notice = sameLine.substr(28, at - 28);
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(notice.find('\n'), std::string::npos);

    const std::string licence = MiscUtil::GetLicenseString();
    EXPECT_GT(licence.size(), 5000u);
    EXPECT_NE(licence.back(), '\n');
}

TEST(MiscUtilTest, WriteAndAppendLogs) {
    twtest::TempDir dir;
    const std::string path = dir.file("log.txt");
    // AppendLog adds text without a line break and WriteLog replaces the file.
    MiscUtil::AppendLog(path, "a");
    MiscUtil::AppendLog(path, "b\n");
    EXPECT_EQ(twtest::ReadFile(path), "ab\n");
    MiscUtil::WriteLog(path, "new");
    EXPECT_EQ(twtest::ReadFile(path), "new");
    MiscUtil::WriteLog(dir.file("no/such"), "x");  // reports nothing
}

// Routes the report to standard error, drops root with setuid, exiting 99 if that fails, and
// reaches _Exit(0) only if the request returns.
void RequestAsDroppedUser() {
    std::fflush(stdout);
    std::freopen("/dev/stderr", "w", stdout);
    if (setuid(65534) != 0) std::_Exit(99);
    MiscUtil::RequestAdminPermission();
    std::_Exit(0);
}

TEST(MiscUtilTest, AdministratorRequest) {
    // A non-root caller is told to run as administrator and the process ends with status 1.
    if (getuid() != 0) GTEST_SKIP() << "needs root";
    MiscUtil::RequestAdminPermission();  // returns as root
    EXPECT_EXIT(RequestAsDroppedUser(), testing::ExitedWithCode(1), "^Please run program as administrator\n$");
}

}  // namespace
