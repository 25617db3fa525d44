#pragma once
// SI and binary size suffixes of the NVMe command-line tool: scaling a value
// for display, and reading a suffixed number typed by a user.

#include <cstdint>

namespace nvmetool {

// Divides *value by the first SI magnitude not above it and returns its
// prefix ("M" for 1e6); values below 1e-15, zero and negatives are left as
// they are with the empty text.
const char* suffix_si_get(double* value);
// Rounds *value to the first binary unit 2^shift not above |*value| (half a
// unit added before the division) and returns its prefix ("Ki"); else "".
const char* suffix_binary_get(int64_t* value);
// As suffix_binary_get for a double, without rounding.
const char* suffix_dbinary_get(double* value);
// The leading number of text scaled by the binary suffix after it.
uint64_t suffix_binary_parse(const char* text);

}  // namespace nvmetool
