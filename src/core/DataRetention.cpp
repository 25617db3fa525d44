/*
 * Turns a drive's erase count into retention days at five temperatures. GetNandType chooses a law
 * set from the rated program/erase cycles. GetPowerOffDataRetentionEstimate evaluates one power
 * law per temperature, converts the years to whole days and caps them at ten years.
 * ToVerboseString prints the five results.
 */
#include "core/DataRetention.h"

#include <cmath>
#include <sstream>

#include "core/CoreUtil.h"

namespace {

constexpr unsigned int kLowEnduranceLimit = 10000;
constexpr double kCapYears = 10.0;
constexpr double kDaysPerYear = 365.0;

// Years at one temperature: factor × n^exponent, where an exponent of -1 is
// taken as the factor times one shared reciprocal.
struct sRetentionLaw {
    double factor;
    double exponent;
    bool reciprocal;
};

constexpr sRetentionLaw kLowEnduranceLaws[sDataRetentionInfo::kTemperatureCount] = {
    {24000.0, -1.0, true}, {3000.0, -1.0, true}, {450.0, -1.0, false}, {77.944, -0.994346, false}, {18.0, -1.0, true},
};
constexpr sRetentionLaw kHighEnduranceLaws[sDataRetentionInfo::kTemperatureCount] = {
    {800000.0, -1.0, true},      {100000.0, -1.0, true}, {12287.3, -0.975084, false},
    {2113.69, -0.957078, false}, {600.0, -1.0, true},
};

// Truncates toward zero, so 0.6 years gives 219 days; anything over 10 years gives 3650.
unsigned int YearsToDays(double years) {
    if (years > kCapYears) return kRetentionCapDays;
    return static_cast<unsigned int>(years * kDaysPerYear);
}

}  // namespace

eNandType GetNandType(const sSmartInfo& smart, const std::string& productText) {
    unsigned int endurance = 0;
    // Attribute 168's rawLow is taken as the rated cycles. Without that attribute the product text
    // decides, giving 3000 (low) or 100000 (high).
    if (!ReadAttribute(smart, 168, endurance)) {
        endurance = static_cast<unsigned int>(CoreUtil::LookupNandEndurance(productText));
    }
    // Exactly 10000 cycles counts as low endurance.
    return endurance <= kLowEnduranceLimit ? NAND_TYPE_LOW_ENDURANCE : NAND_TYPE_HIGH_ENDURANCE;
}

void GetPowerOffDataRetentionEstimate(eNandType type, unsigned int eraseCount, sDataRetentionInfo& info) {
    // A fresh drive has no wear: the power laws would divide by zero, so it
    // gets the cap directly.
    if (eraseCount == 0) {
        for (unsigned int& d : info.days) d = kRetentionCapDays;
        return;
    }
    const double n = static_cast<double>(eraseCount);
    const double r = 1.0 / n;
    const sRetentionLaw* laws = type == NAND_TYPE_LOW_ENDURANCE ? kLowEnduranceLaws : kHighEnduranceLaws;
    for (std::size_t i = 0; i < sDataRetentionInfo::kTemperatureCount; ++i) {
        const sRetentionLaw& law = laws[i];
        // Example: high endurance, 1000 erases, 85 °C gives 600 × 1/1000 = 0.6 years, which is 219
        // days. At 25 °C, 800000/1000 = 800 years, which hits the cap.
        const double years = law.reciprocal ? law.factor * r : law.factor * std::pow(n, law.exponent);
        info.days[i] = YearsToDays(years);
    }
}

std::string ToVerboseString(const sDataRetentionInfo& info) {
    static const int kCelsius[sDataRetentionInfo::kTemperatureCount] = {25, 40, 55, 70, 85};
    std::ostringstream out;
    for (std::size_t i = 0; i < sDataRetentionInfo::kTemperatureCount; ++i) {
        out << "Remaining days at " << kCelsius[i] << " celcius " << info.days[i] << '\n';
    }
    return out.str();
}
