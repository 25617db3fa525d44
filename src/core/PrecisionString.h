#pragma once
// Fixed-point text of extended-precision values such as the 128-bit NVMe
// counters.

#include <cstdint>
#include <string>

// value with exactly precision digits after the decimal point, rounded as
// "%.*Lf" rounds; no exponent, so every integer digit is kept.
std::string toPrecisionString(const long double& value, const std::uint16_t& precision);
