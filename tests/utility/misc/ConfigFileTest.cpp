/*
 * Tests ConfigFile through TestConfig, a subclass that exposes the stored key-value map and path.
 * parseString splits one line into a key and a value, and loadContent and loadConfig apply it to
 * each line of a string or a file. readConfig converts a stored value to bool, unsigned, double or
 * string. Later lines replace earlier values for the same key, and lookups match keys exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "ProcessRunner.h"
#include "utility/misc/ConfigFile.h"

namespace {

class TestConfig : public ConfigFile {
public:
    // parseConfig just returns true, so only the base class's loading and lookups are exercised.
    bool parseConfig() override { return true; }
    const std::map<std::string, std::string>& entries() const { return m_ConfigMap; }
    const std::string& path() const { return m_ConfigPath; }
};

using Entries = std::map<std::string, std::string>;

// Blanks, tabs, \v, \f and \r are trimmed at both ends and around '='. A '#' starts a comment only
// as the first non-blank character; elsewhere it stays in the key or value.
TEST(ConfigFileTest, LineGrammar) {
    const struct {
        std::string line;
        bool accepted;
        std::string key, value;
    } cases[] = {
        {"CONFIG_MODE = JEDEC", true, "CONFIG_MODE", "JEDEC"},
        {"CONFIG_MODE=JEDEC", true, "CONFIG_MODE", "JEDEC"},
        {"  CONFIG_MODE   =   JEDEC  ", true, "CONFIG_MODE", "JEDEC"},
        {"CONFIG_MODE = JEDEC\r", true, "CONFIG_MODE", "JEDEC"},
        {"\t\v\fKEY=V", true, "KEY", "V"},
        {"KEY==VALUE", true, "KEY", "VALUE"},
        {"KEY= ", true, "KEY", ""},
        {"KEY = VALUE # note", true, "KEY", "VALUE # note"},
        {"KEY# = V", true, "KEY#", "V"},
        {"KEY=", false, "", ""},
        {"=VALUE", false, "", ""},
        {"A=B=C", false, "", ""},
        {"# KEY = V", false, "", ""},
        {"   # KEY = V", false, "", ""},
        {"", false, "", ""},
        {" \r", false, "", ""},
        {"no equals sign", false, "", ""},
        // A0h is not whitespace: it stays in the key.
        {"\xA0KEY=V", true, "\xA0KEY", "V"},
    };
    // A fresh config is used per row. key and value start as "unchanged" so a rejected line can be
    // seen to leave both outputs alone.
    for (const auto& c : cases) {
        TestConfig config;
        std::string key = "unchanged", value = "unchanged";
        EXPECT_EQ(config.parseString(c.line, key, value), c.accepted) << c.line;
        EXPECT_EQ(key, c.accepted ? c.key : "unchanged") << c.line;
        EXPECT_EQ(value, c.accepted ? c.value : "unchanged") << c.line;
    }
}

TEST(ConfigFileTest, ContentWithCommentsDuplicatesAndCrLf) {
    TestConfig config;
    // Blank and comment lines are skipped and the trailing \r is trimmed. Keys are case-sensitive,
    // so config_mode is a separate entry, and the last CONFIG_MODE wins.
    ASSERT_TRUE(
        config.loadContent("# sample\r\n"
                           "\r\n"
                           "CONFIG_MODE = MANUAL\r\n"
                           "config_mode = lower\r\n"
                           "CONFIG_FREQ = 1\r\n"
                           "CONFIG_MODE = JEDEC\r\n"
                           "CONFIG_TIME = 100"));  // last line without a line feed
    EXPECT_EQ(
        config.entries(),
        (Entries{{"CONFIG_FREQ", "1"}, {"CONFIG_MODE", "JEDEC"}, {"CONFIG_TIME", "100"}, {"config_mode", "lower"}}));
    // Loading from a string sets no path.
    EXPECT_EQ(config.path(), "");
    // Empty content still succeeds and clears the earlier entries.
    ASSERT_TRUE(config.loadContent(""));
    EXPECT_TRUE(config.entries().empty());
}

TEST(ConfigFileTest, TypedLookups) {
    TestConfig config;
    config.loadContent(
        "YES = TRUE\nLOWER = true\nONE = 1\nEMPTY = \nNUM = 12abc\nNEG = -1\nWORD = abc\nHUGE = 99999999999999999999\n"
        "HALF = 0.5h\nHEX = 0x10\nINF = inf\nNAN = nan\n");

    // bool is true only for the exact text TRUE. The unsigned value is a 64-bit signed conversion
    // cut to 32 bits: -1 gives 4294967295, and HUGE saturates at the 64-bit maximum, whose low 32
    // bits are all ones. The double conversion accepts hex, so "0x10" gives 16 there but 0 as
    // unsigned, and "0.5h" gives 0.5.
    const struct {
        std::string key;
        bool flag;
        unsigned int number;
        double real;
    } cases[] = {
        {"YES", true, 0, 0.0},    {"LOWER", false, 0, 0.0},           {"ONE", false, 1, 1.0},  {"EMPTY", false, 0, 0.0},
        {"NUM", false, 12, 12.0}, {"NEG", false, 4294967295u, -1.0},  {"WORD", false, 0, 0.0}, {"HALF", false, 0, 0.5},
        {"HEX", false, 0, 16.0},  {"HUGE", false, 0xFFFFFFFFu, 1e20},  // strtoll stops at the 64-bit limit
    };
    for (const auto& c : cases) {
        bool flag = !c.flag;
        unsigned int number = 77;
        double real = -77.0;
        std::string text;
        // readConfig succeeds for any present key. A value that does not convert gives 0 or false
        // rather than a failure.
        EXPECT_TRUE(config.readConfig(c.key, flag));
        EXPECT_TRUE(config.readConfig(c.key, number));
        EXPECT_TRUE(config.readConfig(c.key, real));
        EXPECT_TRUE(config.readConfig(c.key, text));
        EXPECT_EQ(flag, c.flag) << c.key;
        EXPECT_EQ(number, c.number) << c.key;
        EXPECT_DOUBLE_EQ(real, c.real) << c.key;
        EXPECT_EQ(text, config.entries().at(c.key));
    }
    double real = 0.0;
    EXPECT_TRUE(config.readConfig("INF", real));
    EXPECT_TRUE(std::isinf(real));
    EXPECT_TRUE(config.readConfig("NAN", real));
    EXPECT_TRUE(std::isnan(real));
}

TEST(ConfigFileTest, MissingKeyLeavesEveryOutputAlone) {
    TestConfig config;
    config.loadContent("CONFIG_MODE = JEDEC\n");
    bool flag = true;
    unsigned int number = 5;
    double real = 2.5;
    std::string text = "kept";
    // A lookup that differs in case or has a surrounding space misses, and each output keeps its
    // prior value.
    EXPECT_FALSE(config.readConfig("config_mode", flag));
    EXPECT_FALSE(config.readConfig(" CONFIG_MODE", number));
    EXPECT_FALSE(config.readConfig("CONFIG_MODE ", real));
    EXPECT_FALSE(config.readConfig("MISSING", text));
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 5u);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(text, "kept");
}

TEST(ConfigFileTest, AddResetAndText) {
    TestConfig config;
    EXPECT_EQ(config.toString(), "");
    // addConfig replaces an existing key's value. toString lists keys sorted and right-aligned to
    // 16 characters, printing longer keys in full.
    config.addConfig("CONFIG_MODE", "JEDEC");
    config.addConfig("A_KEY_LONGER_THAN_16", "v");
    config.addConfig("CONFIG_MODE", "MANUAL");
    EXPECT_EQ(config.toString(),
              "Key: A_KEY_LONGER_THAN_16 Value: v \n"
              "Key:      CONFIG_MODE Value: MANUAL \n");
    config.reset();
    EXPECT_TRUE(config.entries().empty());
}

class ConfigFileOnDisk : public testing::Test {
protected:
    // A fresh temp directory per test holds the config files.
    twtest::TempDir dir;
};

TEST_F(ConfigFileOnDisk, LoadsAFile) {
    const std::string path = dir.file("app.cfg");
    // The comment, the blank and space-only lines and the rejected "A=B=C" are all skipped, and
    // the trailing blank after TRUE is trimmed.
    twtest::WriteFile(path, "# comment\n\n   \nCONFIG_VERBOSE = TRUE \nCONFIG_LOGFILE = log.txt\nA=B=C\n");
    TestConfig config;
    ASSERT_TRUE(config.loadConfig(path));
    EXPECT_EQ(config.path(), path);
    EXPECT_EQ(config.entries(), (Entries{{"CONFIG_LOGFILE", "log.txt"}, {"CONFIG_VERBOSE", "TRUE"}}));
    bool verbose = false;
    EXPECT_TRUE(config.readConfig("CONFIG_VERBOSE", verbose));
    EXPECT_TRUE(verbose);
    // The file is never written.
    EXPECT_EQ(twtest::ReadFile(path), "# comment\n\n   \nCONFIG_VERBOSE = TRUE \nCONFIG_LOGFILE = log.txt\nA=B=C\n");

    twtest::WriteFile(dir.file("empty.cfg"), "");
    EXPECT_TRUE(config.loadConfig(dir.file("empty.cfg")));
    EXPECT_TRUE(config.entries().empty());
}

TEST_F(ConfigFileOnDisk, RefusesWhatItCannotOpenForReadingAndWriting) {
    TestConfig config;
    config.addConfig("OLD", "x");
    // A failed load still records the path and clears the earlier entries.
    EXPECT_FALSE(config.loadConfig(dir.file("missing.cfg")));
    EXPECT_EQ(config.path(), dir.file("missing.cfg"));
    EXPECT_TRUE(config.entries().empty());
    // A directory cannot be loaded.
    EXPECT_FALSE(config.loadConfig(dir.path()));  // a directory

    // A file the process may read but not write: as an ordinary user.
    const std::string path = dir.file("readonly.cfg");
    twtest::WriteFile(path, "KEY = V\n");
    // The file is read-only, and the directory is opened to other users so a non-root user can
    // reach it. loadConfig opens the file for both reading and writing, so it is expected to
    // refuse.
    chmod(path.c_str(), 0444);
    chmod(dir.path().c_str(), 0755);
    // Root could open a 0444 file for writing, so the direct check runs only for ordinary users,
    // and root forks a child instead.
    if (getuid() != 0) {
        EXPECT_FALSE(config.loadConfig(path));
        return;
    }
    // The child gives up root through setuid to 65534, then exits with 0 if the load is refused, 1
    // if it is accepted and 2 if setuid fails. The parent expects 0.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setuid(65534) != 0) _exit(2);
        TestConfig other;
        _exit(other.loadConfig(path) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
