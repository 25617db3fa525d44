/*
 * Scales numbers for display by walking a descending table of SI magnitudes or binary shifts and
 * taking the first unit not above the value. It also parses a user's size text by scaling its
 * leading number by the unit its next character names. Each table ends in a sentinel row with
 * magnitude 0 or shift 0 that stops the loops, so values below the smallest unit come back
 * unchanged with an empty suffix.
 */
#include "nvme/suffix.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace nvmetool {
namespace {

struct si_suffix {
    double magnitude;
    const char* suffix;
};

struct binary_suffix {
    int shift;
    const char* suffix;
};

const si_suffix si_suffixes[] = {
    {1e15, "P"}, {1e12, "T"}, {1e9, "G"},  {1e6, "M"},   {1e3, "k"},   {1, ""},
    {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}, {1e-15, "f"}, {0, nullptr},
};

const binary_suffix binary_suffixes[] = {
    {50, "Pi"}, {40, "Ti"}, {30, "Gi"}, {20, "Mi"}, {10, "Ki"}, {0, ""},
};

// Gives the absolute value as unsigned, so INT64_MIN yields 2^63.
uint64_t magnitude_of(int64_t value) {
    // Negating in unsigned arithmetic keeps INT64_MIN defined.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

const char* suffix_si_get(double* value) {
    for (const si_suffix* s = si_suffixes; s->magnitude != 0; ++s) {
        if (*value >= s->magnitude) {
            *value /= s->magnitude;
            return s->suffix;
        }
    }
    return "";
}

const char* suffix_binary_get(int64_t* value) {
    const int64_t v = *value;
    for (const binary_suffix* s = binary_suffixes; s->shift != 0; ++s) {
        const int64_t unit = int64_t{1} << s->shift;
        // Units larger than the value are skipped; the table runs down from 2^50, so 1536 first
        // fits the 2^10 unit.
        if (magnitude_of(v) < static_cast<uint64_t>(unit)) continue;
        const int64_t half = unit / 2;
        // Worked example: v = 1536 gives 1 remainder 512, and 512 >= half makes 2 with "Ki". v =
        // -1536 gives (-1536 + 512) / 1024 = -1.
        if (v >= 0) {
            // (v + half) / unit without forming v + half, which may pass INT64_MAX.
            *value = v / unit + (v % unit >= half ? 1 : 0);
        } else {
            // v <= -unit here, so v + half stays negative and cannot overflow.
            *value = (v + half) / unit;
        }
        return s->suffix;
    }
    return "";
}

const char* suffix_dbinary_get(double* value) {
    for (const binary_suffix* s = binary_suffixes; s->shift != 0; ++s) {
        const double unit = std::ldexp(1.0, s->shift);
        if (std::fabs(*value) >= unit) {
            *value /= unit;
            return s->suffix;
        }
    }
    return "";
}

uint64_t suffix_binary_parse(const char* text) {
    if (!text) text = "";
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 0);
    // Any errno that strtoll set, such as ERANGE for a number outside long long, returns 0 with
    // that errno left in place.
    if (errno) return 0;

    // Only the character right after the digits counts. Case is folded on both sides, so "4K" and
    // "4k" both match the "Ki" row.
    const int next = std::tolower(static_cast<unsigned char>(*end));
    for (const binary_suffix* s = binary_suffixes; s->shift != 0; ++s) {
        if (next != std::tolower(static_cast<unsigned char>(s->suffix[0]))) continue;
        // A positive number must not exceed UINT64_MAX >> shift; a negative one must be at least
        // INT64_MIN / 2^shift, so the product stays representable.
        const bool fits = number >= 0 ? static_cast<uint64_t>(number) <= (UINT64_MAX >> s->shift)
                                      : number >= INT64_MIN / (int64_t{1} << s->shift);
        if (!fits) {
            errno = ERANGE;
            return 0;
        }
        // The product of a negative number wraps to its two's complement form.
        return static_cast<uint64_t>(number) << s->shift;
    }
    // When no suffix row matched, any trailing text sets EINVAL but the number is still returned:
    // "4x" gives 4.
    if (*end != '\0') errno = EINVAL;
    return static_cast<uint64_t>(number);
}

}  // namespace nvmetool
