/*
 * Unit checks of Tarnwick without drives: which path strings count as NVMe, and what reset leaves
 * in place.
 */
#include <gtest/gtest.h>

#include "Tarnwick.h"

namespace {

// Only an exact, case-sensitive "/dev/nvm" prefix counts, so "/dev/nvm" alone passes while a
// leading space, upper case or "/dev/nv" fail.
TEST(TarnwickTest, NvmePathsBeginWithDevNvm) {
    const struct {
        const char* path;
        bool nvme;
    } cases[] = {
        {"/dev/nvme0n1", true},  {"/dev/nvme0", true}, {"/dev/nvm", true}, {"/dev/nv", false},
        {"/DEV/NVME0N1", false}, {"/dev/sda", false},  {"", false},        {" /dev/nvme0n1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Tarnwick::isNvmeDevice(c.path), c.nvme) << c.path;
}

TEST(TarnwickTest, ResetKeepsToolNameAndConfiguration) {
    Tarnwick tool;
    EXPECT_EQ(tool.getTestName(), "DefaultName");
    // The log file set here must survive reset, as must the default name.
    tool.dataLogging("/dev/sda", 1, 2, "log");
    tool.reset();
    EXPECT_EQ(tool.getConfig().logFile, "log");
    EXPECT_EQ(tool.getTestName(), "DefaultName");
}

}  // namespace
