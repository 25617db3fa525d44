/*
 * Byte-string helpers built on a few local character tests that never consult ctype or the locale,
 * so whitespace, digits, letters and case changes depend only on the byte value. Splitting goes
 * through ForEachRawPiece: Split keeps its pieces as they are, and the char HardSplit drops empty
 * ones and trims the rest. ToCapitalString chains lowercasing, NormalizePuncs, HardSplit and
 * Concat. Several tests stop at the first zero byte rather than at size(). s_Data gets the same
 * values from its constructor and from SystemInit.
 */
#include "utility/misc/StringUtil.h"

#include <cstdio>

namespace {

// The six whitespace characters; never ctype, so bytes 80h-FFh and the
// locale cannot change the answer.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when text[from, to) holds whitespace only; an empty range (from >= to) gives true.
bool AllSpace(const std::string& text, std::string::size_type from, std::string::size_type to) {
    for (auto i = from; i < to; ++i) {
        if (!IsSpace(text[i])) return false;
    }
    return true;
}

// The characters before the first zero byte.
std::string::size_type CStringLength(const std::string& text) {
    auto zero = text.find('\0');
    return zero == std::string::npos ? text.size() : zero;
}

template <typename Keep>
unsigned long long CountIf(const std::string& text, Keep keep) {
    unsigned long long count = 0;
    for (char c : text) {
        if (keep(c)) ++count;
    }
    return count;
}

// Pads on the left up to width and never shortens: ("ff", 4, '0') gives "00ff", and a text already
// width long or longer comes back as it is.
std::string LeftFilled(std::string text, unsigned int width, char fill) {
    if (text.size() < width) text.insert(0, width - text.size(), fill);
    return text;
}

// Raw pieces of the character splits: a trailing separator adds no piece.
template <typename Append>
void ForEachRawPiece(const std::string& text, char separator, Append append) {
    // Each search starts one past the previous separator, so ",a,,b," gives "", "a", "", "b". The
    // loop ends once start reaches size(), which is why the last separator adds nothing, and an
    // empty text gives no piece.
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        append(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

StringUtil::sUtilData StringUtil::s_Data;

StringUtil::sUtilData::sUtilData() : ready(false) {
    separators = "/\\";
    ready = true;
}

std::string& StringUtil::RightTrim(std::string& text) {
    auto end = text.size();
    while (end > 0 && IsSpace(text[end - 1])) --end;
    text.erase(end);
    return text;
}

std::string& StringUtil::LeftTrim(std::string& text) {
    std::string::size_type start = 0;
    while (start < text.size() && IsSpace(text[start])) ++start;
    text.erase(0, start);
    return text;
}

std::string& StringUtil::Trim(std::string& text) { return LeftTrim(RightTrim(text)); }

void StringUtil::Trim(std::vector<std::string>& items) {
    for (auto& item : items) Trim(item);
}

// end is the smaller of items.size() and start + count, and a start at or past end gives an empty
// string. Example: {"a","b","c","d"}, ", ", 1, 2 gives "b, c"; with count 0 it gives "b, c, d".
std::string StringUtil::Concat(const std::vector<std::string>& items, const std::string& separator, unsigned int start,
                               unsigned int count) {
    const auto n = items.size();
    std::size_t end = n;
    if (count != 0) {
        const unsigned int last = start + count;  // 32-bit sum, as the callers count
        if (last < end) end = last;
    }
    std::string result;
    for (std::size_t i = start; i < end; ++i) {
        if (i != start) result += separator;
        result += items[i];
    }
    return result;
}

std::string StringUtil::Concat(const std::vector<std::string>& items, const std::string& separator) {
    return Concat(items, separator, 0, static_cast<unsigned int>(items.size()));
}

// One pass over the text for each listed character, each pass building the kept bytes into a new
// string and swapping it in; a character listed twice just makes a pass that finds nothing.
void StringUtil::RemoveChars(std::string& text, const char* characters) {
    if (characters == nullptr) return;
    for (const char* c = characters; *c != '\0'; ++c) {
        std::string kept;
        for (char t : text) {
            if (t != *c) kept += t;
        }
        text.swap(kept);
    }
}

std::string StringUtil::ToUppercase(const std::string& text) {
    std::string result(text);
    for (auto& c : result) c = ToUpper(c);
    return result;
}

std::string StringUtil::ToLowercase(const std::string& text) {
    std::string result(text);
    for (auto& c : result) c = ToLower(c);
    return result;
}

// from and to pair by position, so each byte found in from becomes the byte at the same index of
// to; every other byte is copied.
std::string StringUtil::NormalizePuncs(const std::string& text) {
    static const std::string from = "[{}]_:";
    static const std::string to = "(())--";
    std::string result(text);
    for (auto& c : result) {
        auto at = from.find(c);
        if (at != std::string::npos) c = to[at];
    }
    return result;
}

std::string StringUtil::ToSimpleForm00(const std::string& text) {
    const std::string lower = ToLowercase(text);
    std::string letters;
    for (char c : lower) {
        if (IsLetter(c)) letters += c;
    }
    return letters.empty() ? lower : letters;
}

// HardSplit on ' ' drops empty pieces and trims the rest, so runs of blanks collapse to one: "
// hello_WORLD  foo" becomes "hello-world" and "foo", then "Hello-world Foo". Only the first byte
// of each word is raised.
std::string StringUtil::ToCapitalString(const std::string& text) {
    std::vector<std::string> words;
    HardSplit(NormalizePuncs(ToLowercase(text)), ' ', words);
    for (auto& word : words) {
        if (!word.empty()) word[0] = ToUpper(word[0]);
    }
    return Concat(words, " ");
}

bool StringUtil::IsDecimal(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// Only the bytes before the first zero byte are checked, so an empty text, or one beginning with a
// zero byte, yields true.
bool StringUtil::IsBinNumber(const std::string& text) {
    const auto end = CStringLength(text);
    for (std::string::size_type i = 0; i < end; ++i) {
        if (text[i] != '0' && text[i] != '1') return false;
    }
    return true;
}

// Requires a "0x" or "0X" prefix and at least one byte after it; the digits after the prefix are
// checked in either case, up to the first zero byte.
bool StringUtil::IsHexNumber(const std::string& text) {
    if (text.size() <= 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    const auto end = CStringLength(text);
    for (std::string::size_type i = 2; i < end; ++i) {
        const char c = ToUpper(text[i]);
        if (!IsDigit(c) && !(c >= 'A' && c <= 'F')) return false;
    }
    return true;
}

// Only the first occurrence counts: with allowSpace, "  ab" matches "ab" because everything before
// position 2 is whitespace, while "x ab" fails. An empty prefix is found at 0 and always matches.
bool StringUtil::StartWith(const std::string& text, const std::string& prefix, bool allowSpace) {
    const auto at = text.find(prefix);
    if (at == std::string::npos) return false;
    if (at == 0) return true;
    return allowSpace && AllSpace(text, 0, at);
}

// The last occurrence is used; its end must be the end of the text, or be followed only by
// whitespace when allowSpace is set. An empty suffix is found at size() and matches.
bool StringUtil::EndWith(const std::string& text, const std::string& suffix, bool allowSpace) {
    const auto at = text.rfind(suffix);
    if (at == std::string::npos) return false;
    const auto end = at + suffix.size();
    if (end == text.size()) return true;
    return allowSpace && AllSpace(text, end, text.size());
}

// Stops at the first zero byte, so bytes after it are never examined; a text that is empty or all
// whitespace up to that point gives false.
bool StringUtil::StartWithCharset(const std::string& text, const std::string& charset, bool skipSpace) {
    const auto end = CStringLength(text);
    std::string::size_type at = 0;
    if (skipSpace) {
        while (at < end && IsSpace(text[at])) ++at;
    }
    if (at >= end) return false;
    return charset.find(text[at]) != std::string::npos;
}

// Works over the whole size(), zero bytes included. The backward skip stops at index 0, so a text
// of whitespace only is judged by its first byte.
bool StringUtil::EndWithCharset(const std::string& text, const std::string& charset, bool skipSpace) {
    if (text.empty()) return false;
    auto at = text.size() - 1;
    if (skipSpace) {
        while (at > 0 && IsSpace(text[at])) --at;
    }
    return charset.find(text[at]) != std::string::npos;
}

unsigned long long StringUtil::GetDigitCount(const std::string& text) { return CountIf(text, IsDigit); }

unsigned long long StringUtil::GetCharCount(const std::string& text) { return CountIf(text, IsLetter); }

// Lowercase digits, unlike MiscUtil::ToHexString: width 4 and 255 give "00ff".
std::string StringUtil::ToHexString(unsigned int width, unsigned int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", value);
    return LeftFilled(digits, width, '0');
}

std::string StringUtil::ToDecString(unsigned int width, unsigned int value) {
    return LeftFilled(std::to_string(value), width, '0');
}

// %g keeps six significant digits and may switch to exponent form: width 6 and 3.5 give "   3.5",
// and 1234567.0 gives "1.23457e+06".
std::string StringUtil::ToDecString(unsigned int width, double value) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%g", value);
    return LeftFilled(digits, width, ' ');
}

void StringUtil::Split(const std::string& text, char separator, std::vector<std::string>& pieces) {
    pieces.clear();
    ForEachRawPiece(text, separator, [&pieces](std::string piece) { pieces.push_back(std::move(piece)); });
}

// Only a raw piece that is already empty is dropped, and trimming comes after that test: " , a"
// gives "" and "a".
void StringUtil::HardSplit(const std::string& text, char separator, std::vector<std::string>& pieces) {
    pieces.clear();
    ForEachRawPiece(text, separator, [&pieces](std::string piece) {
        if (piece.empty()) return;
        pieces.push_back(std::move(Trim(piece)));
    });
}

void StringUtil::HardSplit(const std::string& text, const std::string& separator, std::vector<std::string>& pieces) {
    pieces.clear();
    if (separator.empty()) {
        // An empty separator matches everywhere; taking it as "no match" ends.
        pieces.push_back(text);
        return;
    }
    const auto length = separator.size();
    std::string::size_type start = 0;
    // After each match the search resumes past its end, so occurrences never overlap. "a--b--"
    // split on "--" gives "a", "b" and a final "" pushed after the loop, whereas in the char forms
    // a trailing separator adds nothing.
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + length;
    }
    pieces.push_back(text.substr(start));
}

// Writes the same values as the sUtilData constructor, so calling it after construction leaves
// s_Data unchanged.
void StringUtil::SystemInit() {
    s_Data.separators = "/\\";
    s_Data.ready = true;
}

void SystemInit_StringUtil() { StringUtil::SystemInit(); }
