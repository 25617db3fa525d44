#pragma once
// Saturating double-to-integer conversions for the life estimates: a quotient
// of an idle or very short interval can leave the integer range, and a NaN
// (zero over zero) counts as 0.

#include <cmath>
#include <cstdint>
#include <limits>

inline std::int32_t SaturatingInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

inline std::uint32_t SaturatingUint32(double value) {
    if (std::isnan(value) || value <= 0.0) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}
