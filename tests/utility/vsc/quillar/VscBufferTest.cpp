/*
 * Covers three small helpers: the little-endian readers and writer over byte arrays, the bounds of
 * whole-sector buffer allocation, and the console progress lines printed on standard output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "utility/vsc/quillar/ConsoleProgress.h"
#include "utility/vsc/quillar/VscBuffer.h"
#include "utility/vsc/quillar/VscByteReader.h"

namespace {

// Offset 1 skips the leading 0xFF, and the 64-bit read takes the 0x88 as its top byte; writing the
// same value back gives bytes 1 to 8 again.
TEST(VscByteReaderTest, ReadsLittleEndian) {
    const unsigned char bytes[] = {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
    EXPECT_EQ(ByteToU16(bytes, 1), 0x0201);
    EXPECT_EQ(ByteToU32(bytes, 1), 0x04030201u);
    EXPECT_EQ(ByteToU64(bytes, 1), 0x8807060504030201ULL);
    unsigned char out[8] = {};
    U64ToByte(out, 0, 0x8807060504030201ULL);
    EXPECT_EQ(std::string(out, out + 8), std::string(bytes + 1, bytes + 9));
}

// Allocating n sectors gives n × 512 bytes, and zero sectors leaves a null pointer. A count above
// kMaxSectors fails with size zero, including 0xFFFFFFFF, whose product with 512 would not fit in
// 32 bits.
TEST(VscBufferTest, AllocatesWholeSectorsWithinTheBound) {
    sBuffer buffer;
    EXPECT_EQ(buffer.data, nullptr);
    ASSERT_TRUE(buffer.allocateSector(3));
    EXPECT_EQ(buffer.size, 1536u);
    EXPECT_EQ(buffer.sectors(), 3u);
    buffer.data[1535] = 9;
    ASSERT_TRUE(buffer.allocateSector(0));
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0u);
    // A count from drive data beyond what one data phase can carry.
    EXPECT_FALSE(buffer.allocateSector(sBuffer::kMaxSectors + 1));
    EXPECT_EQ(buffer.size, 0u);
    EXPECT_FALSE(buffer.allocateSector(0xFFFFFFFFu));
    ASSERT_TRUE(buffer.allocateSector(sBuffer::kMaxSectors));
    EXPECT_EQ(buffer.size, sBuffer::kMaxSectors * 512);
}

// Captures everything printed for steps 0 to total − 1.
std::string Progress(unsigned total) {
    testing::internal::CaptureStdout();
    for (unsigned step = 0; step < total; ++step) consoleProgressPercent(step, total);
    return testing::internal::GetCapturedStdout();
}

// A line is printed when the finished count (step + 1) is a multiple of a tenth of the total,
// found by integer division, and at the last step. For total 3 or 15 that tenth is 0 or 1, so
// every step prints; for total 0 nothing prints at all.
TEST(ConsoleProgressTest, PrintsEveryTenthAndTheLastStep) {
    std::string hundred;
    for (int p = 10; p <= 100; p += 10) hundred += "\nDone " + std::to_string(p) + ".0 %";
    EXPECT_EQ(Progress(100), hundred);
    // total 25: tenth 2, so steps 1, 3, ..., 23 and the last one.
    std::string quarter;
    for (unsigned done = 2; done <= 24; done += 2) {
        char line[32];
        std::snprintf(line, sizeof line, "\nDone %.1f %%", done * 4.0);
        quarter += line;
    }
    EXPECT_EQ(Progress(25), quarter + "\nDone 100.0 %");
    EXPECT_EQ(Progress(3), "\nDone 33.3 %\nDone 66.7 %\nDone 100.0 %");
    EXPECT_EQ(Progress(0), "");
    const std::string fifteen = Progress(15);
    EXPECT_EQ(std::count(fifteen.begin(), fifteen.end(), '\n'), 15);
}

}  // namespace
