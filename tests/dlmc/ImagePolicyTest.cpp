/*
 * Tests two image rules: the default image path built from the drive's revision and capacity, and
 * the size check for each download mode. A path keeps the revision as its eight characters,
 * padding included, under "./", with the capacity cut to whole gigabytes in MICROCODE_M<n>.bin. A
 * separator, "..", a control or non-ASCII byte, a revision of another length, or a negative, NaN
 * or huge capacity gives no path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "image_policy.h"

namespace {

TEST(ImagePolicyTest, DefaultPathComesOnlyFromASafeRevision) {
    struct Case {
        const char* fw;
        float gb;
        const char* path;  // nullptr: no image chosen
    } cases[] = {
        {"AB12CD  ", 256.060516f, "./AB12CD  /MICROCODE_M256.bin"},
        {"SIM10001", 0.5f, "./SIM10001/MICROCODE_M0.bin"},
        {"V1.2.3.4", 1000.9f, "./V1.2.3.4/MICROCODE_M1000.bin"},
        {"../../x ", 256.0f, nullptr},
        {"ab/cd   ", 256.0f, nullptr},
        {"AB..CD  ", 256.0f, nullptr},
        {"AB\tCD   ", 256.0f, nullptr},
        {"AB\x7f"
         "CD   ",
         256.0f, nullptr},
        {"AB\xc3\xa9"
         "CD  ",
         256.0f, nullptr},
        {"", 256.0f, nullptr},
        {"SHORT", 256.0f, nullptr},
        {"SIM10001", -1.0f, nullptr},
        {"SIM10001", NAN, nullptr},
        {"SIM10001", 3.0e9f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.fw << "\" " << c.gb);
        // Filled beforehand, so a refusal is seen to empty the buffer rather than leave old text.
        char out[128] = "left over";
        bool chosen = make_default_bin_path(c.fw, c.gb, out, sizeof out);
        EXPECT_EQ(chosen, c.path != nullptr);
        EXPECT_STREQ(out, c.path != nullptr ? c.path : "");
    }
}

TEST(ImagePolicyTest, ImagesTheCommandCannotCarryAreRefused) {
    struct Case {
        int mode;
        uint32_t size;
        image_check expected;
    } cases[] = {
        {3, 0, IMAGE_EMPTY},
        {7, 0, IMAGE_EMPTY},
        {3, 5000, IMAGE_PARTIAL_BLOCK},
        {7, 511, IMAGE_PARTIAL_BLOCK},
        {3, 512, IMAGE_OK},
        {3, 8192, IMAGE_OK},
        // Segments of 8 blocks: the last offset must fit 16 bits.
        {3, 65536u * 512, IMAGE_OK},
        {3, 65537u * 512, IMAGE_TOO_LARGE},
        // One command: the block count must fit 16 bits.
        {7, 65535u * 512, IMAGE_OK},
        {7, 65536u * 512, IMAGE_TOO_LARGE},
        {7, 0xFFFFFE00u, IMAGE_TOO_LARGE},
    };
    // Mode 3 goes up to 65536 blocks and mode 7 up to 65535. An empty size is IMAGE_EMPTY, not a
    // partial block.
    for (const auto& c : cases) {
        EXPECT_EQ(check_image_size(c.mode, c.size), c.expected) << "mode " << c.mode << " size " << c.size;
    }
}

}  // namespace
