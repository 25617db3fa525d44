#include "utility/misc/MiscUtil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "utility/misc/FileUtil.h"
#include "utility/misc/LicenseText.h"
#include "utility/misc/SystemUtil.h"

namespace {

constexpr std::size_t kTimeTextLimit = 79;
constexpr std::size_t kResultLimit = 511;

std::string CountWord(int count, const char* singular, const char* plural) {
    return std::to_string(count) + (count < 2 ? singular : plural);
}

// format with its "%s" replaced by text and "%%" read as "%"; any other
// conversion is copied as written, so a stray one cannot read what was never passed.
std::string FillFormat(const char* format, const std::string& text) {
    std::string result;
    bool filled = false;
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            result += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !filled) {
            result += text;
            filled = true;
            ++p;
        } else {
            result += *p;
        }
    }
    if (result.size() > kResultLimit) result.resize(kResultLimit);
    return result;
}

}  // namespace

void MiscUtil::GetTimeInfo(int total, int& years, int& months, int& days) {
    years = total / 365;
    months = (total % 365) / 30;
    days = (total % 365) % 30;
}

int MiscUtil::BitCount(unsigned int x) {
    int count = 0;
    for (; x != 0; x >>= 1) ++count;
    return count;
}

int MiscUtil::RoundUp(double x) {
    if (!(x > 1.0)) return 1;
    constexpr double kLargest = 1073741824.0;  // 2^30, the largest power of two an int holds
    if (x >= kLargest) return static_cast<int>(kLargest);
    const int n = BitCount(static_cast<unsigned int>(x));
    const long long power = 1LL << n;
    const long long half = power / 2;
    return static_cast<int>(x > static_cast<double>(half) ? power : half);
}

double MiscUtil::RoundPrecision(double x) {
    double scaled = x * 100.0;
    // 0.29 * 100 is 28.999999999999996 in binary; a product that close to a
    // whole number is taken as that number before the truncation. The
    // tolerance is absolute (widened only by the product's own rounding
    // error), so 10000.00999 still truncates to 10000.00.
    const double nearest = std::round(scaled);
    const double rounding = 4 * std::numeric_limits<double>::epsilon() * std::fabs(scaled);
    if (std::fabs(scaled - nearest) <= std::fmax(1e-9, rounding)) scaled = nearest;
    if (!(std::fabs(scaled) < 2147483648.0)) return x;  // outside the 32-bit range: no truncation to do
    return static_cast<double>(static_cast<int>(scaled)) / 100.0;
}

std::string MiscUtil::FormatTime(const char* format, const char* timeFormat, long time) {
    char text[kTimeTextLimit + 1] = {0};
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm local;
    if (timeFormat != nullptr && localtime_r(&when, &local) != nullptr) {
        // The pattern is the caller's by design. strftime gives 0 for a text
        // that does not fit: the time text is then empty.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        if (std::strftime(text, sizeof text, timeFormat, &local) == 0) text[0] = '\0';
#pragma GCC diagnostic pop
    }
    return FillFormat(format == nullptr ? "" : format, text);
}

void MiscUtil::RequestAdminPermission() {
    if (SystemUtil::IsAdministrator()) return;
    std::printf("Please run program as administrator\n");
    std::fflush(stdout);
    std::exit(1);
}

void MiscUtil::WriteLog(const std::string& path, const std::string& text) { FileUtil::WriteText(path, text); }

void MiscUtil::AppendLog(const std::string& path, const std::string& text) {
    FileUtil::AppendData(path, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<unsigned int>(text.size()));
}

std::string MiscUtil::GetLicenseString() { return kLicenseText; }

std::string MiscUtil::GetCurrentVersion() { return "1.0.2437"; }

std::string MiscUtil::ToTimeString(int days, bool shortForm) {
    int years = 0;
    int months = 0;
    int rest = 0;
    GetTimeInfo(days, years, months, rest);
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ' ';
        text += part;
    };
    if (years != 0) add(CountWord(years, " year", " years"));
    if (months != 0) add(CountWord(months, " month", " months"));
    if (rest != 0 && !(shortForm && years != 0 && months != 0)) add(CountWord(rest, " day", " days"));
    return text.empty() ? "less than 1 day" : text;
}

std::string MiscUtil::ToHexString(int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned int>(value));
    return digits;
}

std::string MiscUtil::GetRandTempName(unsigned int count) {
    std::string name;
    for (unsigned int i = 0; i < count; ++i) {
        char piece[8];
        std::snprintf(piece, sizeof piece, "%05d", std::rand() % 65536);
        name += piece;
    }
    return name;
}

std::string MiscUtil::GetRandTempFile() {
    return FormatTime("DATA_%s", "%Y%m%d_%H%M%S", static_cast<long>(std::time(nullptr))) + "_" + GetRandTempName(3) +
           ".TMP";
}

std::string MiscUtil::GetAboutString(const std::string& name, bool sameLine) {
    std::string text = name;
    text += "\nVersion " + GetCurrentVersion();
    text += "\nSMART collector and drive-information tool for solid-state drives.";
    text += "\nAll rights reserved.\n";
    text += "\nFor support or question, contact ";
    if (!sameLine) text += "\n";
    text += "support@zqtarnwick.example";
    return text;
}
