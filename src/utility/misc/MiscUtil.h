#pragma once
// Text, time and version helpers.

#include <string>

class MiscUtil {
public:
    MiscUtil() = delete;

    // years = total / 365, months = (total mod 365) / 30, days = the rest.
    static void GetTimeInfo(int total, int& years, int& months, int& days);
    // Number of binary digits: 0 for 0, else highest set bit + 1.
    static int BitCount(unsigned int x);
    // 1 for x <= 1, else the smallest power of two not below x.
    static int RoundUp(double x);
    // x truncated toward zero to two decimals.
    static double RoundPrecision(double x);
    // time as local time through timeFormat (at most 79 characters), put in
    // place of the one "%s" of format (result at most 511 characters).
    static std::string FormatTime(const char* format, const char* timeFormat, long time);
    // Returns only when the real user ID is 0; otherwise prints and exits with 1.
    static void RequestAdminPermission();
    static void WriteLog(const std::string& path, const std::string& text);
    static void AppendLog(const std::string& path, const std::string& text);
    static std::string GetLicenseString();
    static std::string GetCurrentVersion();
    // A day count in words ("1 year 2 months"); shortForm drops the days after years and months.
    static std::string ToTimeString(int days, bool shortForm);
    // Uppercase hex, no prefix; negative values as their 32-bit two's complement.
    static std::string ToHexString(int value);
    // count pieces of 5 decimal digits from rand() mod 65536.
    static std::string GetRandTempName(unsigned int count);
    // "DATA_" + local "%Y%m%d_%H%M%S" + "_" + 15 random digits + ".TMP".
    static std::string GetRandTempFile();
    static std::string GetAboutString(const std::string& name, bool sameLine);
};
