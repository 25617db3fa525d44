/*
 * Table-driven tests of the unit-suffix helpers. Three of them take a value in place, rewrite it
 * to a scaled magnitude and return the suffix they used. suffix_binary_parse goes the other way:
 * it turns text with an optional binary suffix into a byte count and reports failures through
 * errno.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "nvme/suffix.h"

namespace {

using nvmetool::suffix_binary_get;
using nvmetool::suffix_binary_parse;
using nvmetool::suffix_dbinary_get;
using nvmetool::suffix_si_get;

// The value is compared signed, so negatives are never scaled (-3e6 stays as it is). Values past
// the largest unit stay in that unit (5e18 becomes 5000 P). Values below the smallest unit are
// left unchanged (1e-16 has no suffix).
TEST(SuffixTest, SiScalesByTheFirstMagnitudeNotAboveTheValue) {
    struct Case {
        double in;
        double out;
        std::string suffix;
    } cases[] = {
        {1500000, 1.5, "M"}, {999, 999, ""},   {1000, 1, "k"},        {2e15, 2, "P"},
        {5e18, 5000, "P"},   {0.5, 500, "m"},  {1e-15, 1, "f"},       {1e-16, 1e-16, ""},
        {0, 0, ""},          {-3e6, -3e6, ""}, {512000000, 512, "M"},
    };
    for (const auto& c : cases) {
        double value = c.in;
        EXPECT_EQ(suffix_si_get(&value), c.suffix) << c.in;
        EXPECT_DOUBLE_EQ(value, c.out) << c.in;
    }
}

// Rounds by adding half a unit before dividing. For 1536: (1536 + 512) / 1024 = 2. For 1535: 2047
// / 1024 = 1. For -1536: -1024 / 1024 = -1. The largest unit is Pi, so INT64_MAX gives 2^63 / 2^50
// = 8192.
TEST(SuffixTest, BinaryRoundsHalfAUnitUpAndNeverOverflows) {
    struct Case {
        int64_t in;
        int64_t out;
        std::string suffix;
    } cases[] = {
        {1536, 2, "Ki"},
        {1535, 1, "Ki"},
        {1000, 1000, ""},
        {1024, 1, "Ki"},
        {0, 0, ""},
        {int64_t{3} << 20, 3, "Mi"},
        {(int64_t{1} << 30) - 1, 1024, "Mi"},  // rounds up into the next unit, still named by the first row that fit
        {-1536, -1, "Ki"},                     // the half is added before the truncating division
        {-1000, -1000, ""},
        {INT64_MAX, 8192, "Pi"},   // the rounding add would pass INT64_MAX
        {INT64_MIN, -8191, "Pi"},  // |INT64_MIN| has no int64_t
    };
    for (const auto& c : cases) {
        int64_t value = c.in;
        EXPECT_EQ(suffix_binary_get(&value), c.suffix) << c.in;
        EXPECT_EQ(value, c.out) << c.in;
    }
}

// No half-unit add here, so 1536 gives exactly 1.5, and 4 × 2^50 gives 4 Pi.
TEST(SuffixTest, DoubleBinaryDividesWithoutRounding) {
    struct Case {
        double in;
        double out;
        std::string suffix;
    } cases[] = {
        {1536, 1.5, "Ki"}, {-1536, -1.5, "Ki"}, {1023, 1023, ""}, {1125899906842624.0 * 4, 4, "Pi"}, {0, 0, ""},
    };
    for (const auto& c : cases) {
        double value = c.in;
        EXPECT_EQ(suffix_dbinary_get(&value), c.suffix) << c.in;
        EXPECT_DOUBLE_EQ(value, c.out) << c.in;
    }
}

// Only the first character after the number selects the scale ("4KiB" and "4kb" both give 4096).
// Prefixes follow the usual 0x (hex) and leading 0 (octal) rules. Empty or null text gives 0 with
// no error. Any other trailing text sets EINVAL but keeps the number parsed so far ("2x" gives 2).
// Results outside 64 bits give 0 with ERANGE.
TEST(SuffixTest, ParseScalesByTheFirstCharacterAfterTheNumber) {
    struct Case {
        const char* text;
        uint64_t value;
        int error;
    } cases[] = {
        {"4k", 4096, 0},
        {"4K", 4096, 0},
        {"4KiB", 4096, 0},
        {"4kb", 4096, 0},
        {"2M", 2097152, 0},
        {"1g", uint64_t{1} << 30, 0},
        {"3T", uint64_t{3} << 40, 0},
        {"1p", uint64_t{1} << 50, 0},
        {"0x10k", 16384, 0},
        {"010", 8, 0},
        {"2", 2, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
        {"-1k", static_cast<uint64_t>(-1024), 0},
        {"2x", 2, EINVAL},
        {"4 ", 4, EINVAL},
        {"abc", 0, EINVAL},
        {"16383P", uint64_t{16383} << 50, 0},
        {"16384P", 0, ERANGE},  // 2^64: one past what 64 bits hold
        {"-8192P", static_cast<uint64_t>(INT64_MIN), 0},
        {"-8193P", 0, ERANGE},
        {"9223372036854775807k", 0, ERANGE},
        {"99999999999999999999", 0, ERANGE},  // the number itself is out of range
    };
    for (const auto& c : cases) {
        errno = EBUSY;  // a stale errno must not leak into the result
        const uint64_t value = suffix_binary_parse(c.text);
        const std::string label = c.text ? c.text : "(null)";
        EXPECT_EQ(value, c.value) << label;
        // Successful parses must leave errno at 0 even though it was EBUSY before the call.
        EXPECT_EQ(errno, c.error) << label;
    }
}

}  // namespace
