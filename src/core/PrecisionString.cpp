#include "core/PrecisionString.h"

#include <cstdio>
#include <vector>

std::string toPrecisionString(const long double& value, const std::uint16_t& precision) {
    const int digits = precision;
    // The length is asked first: a large value has thousands of digits.
    const int length = std::snprintf(nullptr, 0, "%.*Lf", digits, value);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%.*Lf", digits, value);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}
