/*
 * Checks that toPrecisionString prints a long double in fixed notation with exactly the requested
 * digits after the point. It must never switch to exponent form, even for values wider than a
 * 64-bit or 128-bit integer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/PrecisionString.h"

namespace {

TEST(PrecisionStringTest, FixedNotationWithTheGivenDigits) {
    struct Case {
        long double value;
        std::uint16_t precision;
        const char* text;
    };
    const Case cases[] = {
        {12345.0L, 0, "12345"},
        {1.5L, 2, "1.50"},
        {18446744073709551616.0L, 0, "18446744073709551616"},  // 2^64: more digits than a 64-bit integer
        {-2.25L, 1, "-2.2"},                                   // halfway: rounds to even, as printf does
        {0.0L, 3, "0.000"},
        {2.5L, 0, "2"},
    };
    // Streaming c.text labels which case failed.
    for (const Case& c : cases) EXPECT_EQ(toPrecisionString(c.value, c.precision), c.text) << c.text;
}

TEST(PrecisionStringTest, LargeValuesKeepEveryDigitWithoutExponent) {
    const long double big = std::ldexp(1.0L, 128) - 1;  // beyond any 128-bit counter
    const std::string text = toPrecisionString(big, 2);
    // 2^128 − 1 has 39 decimal digits, and precision 2 adds the point and two zeros, so 39 + 3 =
    // 42 characters.
    EXPECT_EQ(text.size(), 39u + 3u);
    EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
    // 2^4000 has 1205 decimal digits (4000 × log10 2 ≈ 1204.1, rounded up). Precision 0 adds no
    // point, so the length counts digits only.
    EXPECT_EQ(toPrecisionString(std::ldexp(1.0L, 4000), 0).size(), 1205u);
}

}  // namespace
