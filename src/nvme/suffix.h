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
// unit added before the division, which truncates toward zero) and returns
// its prefix ("Ki"); else "". Exact over the whole int64_t range.
const char* suffix_binary_get(int64_t* value);
// As suffix_binary_get for a double, without rounding.
const char* suffix_dbinary_get(double* value);
// The leading number of text (signed, base from its prefix) scaled by the
// binary unit its next character names (p, t, g, m or k in either case; only
// that character counts, so 4k, 4KiB and 4kb are all 4096). errno is cleared
// first; a number out of range, or a product that does not fit in 64 bits,
// gives 0 with errno ERANGE; another character after the number gives the
// unscaled number with errno EINVAL. A null text reads as the empty one.
uint64_t suffix_binary_parse(const char* text);

}  // namespace nvmetool
