#pragma once
// Byte-string trimming, splitting, joining, tests and number texts.
//
// Whitespace is exactly blank, tab, line feed, vertical tab, form feed and
// carriage return; bytes 80h-FFh are never whitespace. Letters, digits and
// case changes are ASCII only, whatever the locale.

#include <string>
#include <vector>

class StringUtil {
public:
    StringUtil() = delete;

    struct sUtilData {
        bool ready;
        std::string separators;
        sUtilData();
    };
    static sUtilData s_Data;

    // In place; return the string passed.
    static std::string& RightTrim(std::string& text);
    static std::string& LeftTrim(std::string& text);
    static std::string& Trim(std::string& text);
    static void Trim(std::vector<std::string>& items);

    // Joins items[start .. start+count) (count 0: to the end) with the separator between them.
    static std::string Concat(const std::vector<std::string>& items, const std::string& separator, unsigned int start,
                              unsigned int count);
    static std::string Concat(const std::vector<std::string>& items, const std::string& separator);

    // Removes every occurrence of each character of the zero-terminated list.
    static void RemoveChars(std::string& text, const char* characters);

    static std::string ToUppercase(const std::string& text);
    static std::string ToLowercase(const std::string& text);
    // "[{" -> "(", "}]" -> ")", "_:" -> "-".
    static std::string NormalizePuncs(const std::string& text);
    // The lower-cased letters only; a text without letters comes back lower-cased whole.
    static std::string ToSimpleForm00(const std::string& text);
    // Lower-cased, punctuation normalised, words capitalised and joined by single blanks.
    static std::string ToCapitalString(const std::string& text);

    static bool IsDecimal(const std::string& text);
    static bool IsBinNumber(const std::string& text);
    static bool IsHexNumber(const std::string& text);

    // With allowSpace the prefix may follow leading whitespace (the suffix trailing whitespace).
    static bool StartWith(const std::string& text, const std::string& prefix, bool allowSpace);
    static bool EndWith(const std::string& text, const std::string& suffix, bool allowSpace);
    static bool StartWithCharset(const std::string& text, const std::string& charset, bool skipSpace);
    static bool EndWithCharset(const std::string& text, const std::string& charset, bool skipSpace);

    static unsigned long long GetDigitCount(const std::string& text);
    static unsigned long long GetCharCount(const std::string& text);

    // The width is a minimum: "0"-filled for the integers, blank-filled for the double.
    static std::string ToHexString(unsigned int width, unsigned int value);
    static std::string ToDecString(unsigned int width, unsigned int value);
    static std::string ToDecString(unsigned int width, double value);

    // Every raw piece, empty ones kept.
    static void Split(const std::string& text, char separator, std::vector<std::string>& pieces);
    // Empty raw pieces dropped, the others trimmed (a whitespace-only piece stays as "").
    static void HardSplit(const std::string& text, char separator, std::vector<std::string>& pieces);
    // Every piece between non-overlapping occurrences, kept unchanged; an empty
    // separator gives the text whole.
    static void HardSplit(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);

    static void SystemInit();
};

void SystemInit_StringUtil();
