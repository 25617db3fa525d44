// A long recording keeps its memory flat: the built program records a
// simulated SATA drive on the virtual clock for 2,000 and for 20,000 one-second
// cycles, and the longer run may not end with a larger peak resident size
// beyond the noise of page mapping.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ProcessRunner.h"

namespace {

struct Recording {
    twtest::ProcessResult result;
    long captures = 0;
};

Recording Record(long cycles) {
    twtest::TempDir dir;
    twtest::WriteFile(dir.file("fixture.txt"),
                      "clock 1800000000\nnode /dev/sda sata serial=SOAK0001 smart_ids=1,5,9,12,194\n");
    twtest::ProcessOptions options;
    options.env = twtest::SimulatedDriveEnv(dir.file("fixture.txt"));
    options.env.push_back("TZ=UTC");
    options.workDir = dir.path();
    options.timeoutSeconds = 600;
    // Randomised layouts move the peak by a few hundred KiB from run to run.
    options.fixedLayout = true;
    // A cycle of 0.0002778 h is one whole second; the total in hours is the cycle count.
    std::ostringstream hours;
    hours.precision(12);
    hours << (static_cast<double>(cycles) + 0.5) / 3600.0;
    Recording recording;
    recording.result =
        twtest::RunProgram({TW_COLLECTOR_BIN, "-lo", "/dev/sda", "0.0002778", hours.str(), "log.txt"}, options);
    std::istringstream log(twtest::ReadFile(dir.file("log.txt")));
    for (std::string line; std::getline(log, line);) recording.captures += line.rfind("log;", 0) == 0;
    return recording;
}

TEST(RecordingSoakTest, PeakMemoryDoesNotGrowWithTheNumberOfCycles) {
    const Recording shortRun = Record(2000);
    const Recording longRun = Record(20000);
    ASSERT_EQ(shortRun.result.exitStatus, 0) << shortRun.result.err;
    ASSERT_EQ(longRun.result.exitStatus, 0) << longRun.result.err;
    EXPECT_EQ(shortRun.captures, 2001);
    EXPECT_EQ(longRun.captures, 20001);
    // The peak moves by up to a few dozen pages between runs of the same
    // length on a loaded machine, as file pages are mapped in. A leak of even
    // the smallest heap block (32 bytes) a cycle adds over 500 KiB in the
    // 18,000 extra cycles.
    constexpr long kPageNoiseKiB = 256;
    EXPECT_LE(longRun.result.maxResidentKiB, shortRun.result.maxResidentKiB + kPageNoiseKiB)
        << "2,000 cycles: " << shortRun.result.maxResidentKiB
        << " KiB, 20,000 cycles: " << longRun.result.maxResidentKiB << " KiB";
}

}  // namespace
