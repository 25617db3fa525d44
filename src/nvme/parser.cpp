/*
 * Matches option strings against pattern tables and turns the captured pieces into numbers or
 * strings. match_token tries each table row through match_one, which fills args with from/to spans
 * into the input. match_int, match_octal, match_hex, match_strlcpy and match_strdup then read
 * those spans, which are not nul-terminated. match_wildcard is a separate glob matcher.
 */
#include "nvme/parser.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nvmetool {
namespace {

// Literal text must match exactly, and "%%" matches one '%'. Each other conversion records a span:
// "%3s" on "abcdef" takes "abc" and matching goes on at "def". Numeric spans end where strto*
// stops reading, and no digits means no match. The final literal is compared with strcmp, so
// trailing input must equal the pattern's tail.
bool match_one(const char* s, const char* p, substring_t args[]) {
    int argc = 0;
    for (;;) {
        const char* meta = std::strchr(p, '%');
        if (!meta) return std::strcmp(p, s) == 0;
        const std::size_t literal = static_cast<std::size_t>(meta - p);
        if (std::strncmp(p, s, literal) != 0) return false;
        s += literal;
        p = meta + 1;
        if (*p == '%') {
            if (*s != '%') return false;
            ++s;
            ++p;
            continue;
        }
        if (argc >= MAX_OPT_ARGS) return false;

        bool limited = false;
        std::size_t limit = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
            limited = true;
            const std::size_t digit = static_cast<std::size_t>(*p - '0');
            // Saturates at SIZE_MAX instead of wrapping on very long digit runs.
            limit = limit > (SIZE_MAX - digit) / 10 ? SIZE_MAX : limit * 10 + digit;
        }
        char* end = nullptr;
        args[argc].from = s;
        switch (*p++) {
            case 's': {
                const std::size_t rest = std::strlen(s);
                // %s needs at least one character.
                if (rest == 0) return false;
                args[argc].to = s + (limited && limit < rest ? limit : rest);
                break;
            }
            case 'd':
                std::strtol(s, &end, 0);
                break;
            case 'u':
                std::strtoul(s, &end, 0);
                break;
            case 'o':
                std::strtoul(s, &end, 8);
                break;
            case 'x':
                std::strtoul(s, &end, 16);
                break;
            default:
                return false;
        }
        // Only the numeric cases set end; %s has already set to.
        if (end) {
            if (end == s) return false;
            args[argc].to = end;
        }
        s = args[argc].to;
        ++argc;
    }
}

// Copies the span into a terminated buffer for strtol. It returns -ENOMEM, -EINVAL when there are
// no digits, or -ERANGE outside int range, and leaves *result untouched on failure. Characters
// after the number are ignored.
int match_number(const substring_t* s, int* result, int base) {
    const std::size_t length = static_cast<std::size_t>(s->to - s->from);
    char* buffer = static_cast<char*>(std::malloc(length + 1));
    if (!buffer) return -ENOMEM;
    std::memcpy(buffer, s->from, length);
    buffer[length] = '\0';

    int status = 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(buffer, &end, base);
    if (end == buffer) {
        status = -EINVAL;
    } else if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        status = -ERANGE;
    } else {
        *result = static_cast<int>(value);
    }
    std::free(buffer);
    return status;
}

}  // namespace

// Returns the token of the first matching row, or of the null-pattern terminator if none matches.
// A failed row may leave args partly written.
int match_token(const char* s, const struct match_token* table, substring_t args[]) {
    const struct match_token* row = table;
    for (; row->pattern; ++row) {
        if (match_one(s, row->pattern, args)) break;
    }
    return row->token;
}

int match_int(const substring_t* s, int* result) { return match_number(s, result, 0); }
int match_octal(const substring_t* s, int* result) { return match_number(s, result, 8); }
int match_hex(const substring_t* s, int* result) { return match_number(s, result, 16); }

// '*' matches any run and '?' matches one character.
bool match_wildcard(const char* pattern, const char* text) {
    // One backtrack point, the last "*", is enough: O(pattern x text).
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || *pattern == *text) {
            ++pattern;
            ++text;
        } else if (star) {
            // Lets the last '*' absorb one more text character and retries the rest.
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Returns the full span length, so a result of size or more means the copy was truncated; size 0
// writes nothing.
std::size_t match_strlcpy(char* dest, const substring_t* s, std::size_t size) {
    const std::size_t length = static_cast<std::size_t>(s->to - s->from);
    if (size) {
        const std::size_t copied = length < size - 1 ? length : size - 1;
        std::memcpy(dest, s->from, copied);
        dest[copied] = '\0';
    }
    return length;
}

// Returns null on allocation failure; the caller frees the result with free.
char* match_strdup(const substring_t* s) {
    const std::size_t length = static_cast<std::size_t>(s->to - s->from);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, s->from, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace nvmetool
