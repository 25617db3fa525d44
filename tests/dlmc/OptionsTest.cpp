/*
 * Runs parse_options through a helper that builds a null-ended argv with "dlmc" in front, then
 * checks the dlmc_args it fills. One table checks which device, image and version values are kept
 * and how default_name and verify follow from them. The other checks that empty, missing, help,
 * unknown or oversized arguments make parsing fail, and that values at the longest allowed length
 * are kept whole.
 */
#include <getopt.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

struct Parsed {
    bool ok;
    dlmc_args args;
};

// Takes the words by value so the char pointers handed to parse_options stay valid for the whole
// call, and ends argv with a null entry as getopt expects.
Parsed Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "dlmc");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    Parsed p;
    p.ok = parse_options(static_cast<int>(words.size()), argv.data(), &p.args);
    return p;
}

TEST(OptionsTest, DeviceImageAndRevisionAreTaken) {
    // In this table default_name is true in every case without -f, and verify is true in every
    // case with -v (long form included).
    struct Case {
        std::vector<std::string> args;
        const char* dev;
        const char* bin;
        const char* fw;
        bool default_name;
        bool verify;
    } cases[] = {
        {{"-d", "/dev/sdb", "-f", "fw.bin"}, "/dev/sdb", "fw.bin", "", false, false},
        {{"-d", "/dev/sdb", "-v", "SIM10002"}, "/dev/sdb", "", "SIM10002", true, true},
        {{"-f", "a.bin", "-v", "X"}, "", "a.bin", "X", false, true},
        // A later value replaces the earlier one.
        {{"-d", "/dev/sdb", "-d", "/dev/sdc"}, "/dev/sdc", "", "", true, false},
        {{"--Device=/dev/sdd", "--fw version=R1"}, "/dev/sdd", "", "R1", true, true},
        {{"-d/dev/sde", "-ffw.bin"}, "/dev/sde", "fw.bin", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Parsed p = Parse(c.args);
        ASSERT_TRUE(p.ok);
        EXPECT_STREQ(p.args.dev_path, c.dev);
        EXPECT_STREQ(p.args.bin_path, c.bin);
        EXPECT_STREQ(p.args.verify_fw, c.fw);
        EXPECT_EQ(p.args.default_name, c.default_name);
        EXPECT_EQ(p.args.verify, c.verify);
    }
}

TEST(OptionsTest, UsageIsDueForEverythingElse) {
    // With opterr at zero getopt prints nothing about the bad options below; it is set back to 1
    // at the end.
    opterr = 0;
    // The limits: "/dev/" plus 58 characters is 63, the image name is 127, and the version is 8
    // ("12345678"); the failing cases add one character to each.
    const std::string dev63 = "/dev/" + std::string(58, 'x');
    const std::string bin127(127, 'b');
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-d"},
        {"-d/dev/sdb"},
        {"-t", "5", "-d", "/dev/sda"},
        {"-d", "/dev/sda", "-h"},
        {"-d", "/dev/sda", "-?"},
        {"-d", "/dev/sda", "-x"},
        {"-d", "/dev/sda", "--Help=1"},
        {"-d", "/dev/sda", "--cmd timeout=9"},
        {"-d", "/dev/sda", "--nosuch"},
        {"-d", "/dev/sda", "-f"},
        {"-d", dev63 + "y", "-f", "a"},
        {"-d", "/dev/sda", "-f", bin127 + "b"},
        {"-d", "/dev/sda", "-v", "123456789"},
    };
    for (const auto& args : cases) {
        std::string text;
        // Each word is cut to 20 characters so the failure message stays short for the oversized
        // cases.
        for (const auto& a : args) text += a.substr(0, 20) + " ";
        EXPECT_FALSE(Parse(args).ok) << text;
    }
    // The longest arguments that fit are taken whole.
    Parsed p = Parse({"-d", dev63, "-f", bin127, "-v", "12345678"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.args.dev_path, dev63);
    EXPECT_EQ(p.args.bin_path, bin127);
    EXPECT_STREQ(p.args.verify_fw, "12345678");
    opterr = 1;
}

}  // namespace
