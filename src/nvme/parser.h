#pragma once
// Matching of key=value option texts against a table of patterns such as
// "nqn=%s" or "cntlid=%d", with up to three captured arguments.

#include <cstddef>

namespace nvmetool {

constexpr int MAX_OPT_ARGS = 3;

// One captured argument: the text from `from` up to, not including, `to`,
// inside the string that was matched.
struct substring_t {
    const char* from;
    const char* to;
};

// One pattern and its token; a table ends with a row whose pattern is null,
// and that row's token is the result when no pattern matches.
struct match_token {
    int token;
    const char* pattern;
};
typedef struct match_token match_table_t[];

// The token of the first row whose pattern matches all of s. In a pattern,
// "%s" takes the rest of s (or at most "%<n>s" characters; never nothing),
// "%d" and "%u" a number with its base from the prefix, "%o" an octal and
// "%x" a hexadecimal number, "%%" one "%". args receives the captures.
// The function shares its name with the row type, so the type is written
// "struct match_token" wherever both are seen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int match_token(const char* s, const struct match_token* table, substring_t args[]);
#pragma GCC diagnostic pop

// A captured number in base 0 (from the prefix), 8 or 16 as an int: 0, or
// -22 when no digit was read, -34 outside the int range, -12 without memory.
int match_int(const substring_t* s, int* result);
int match_octal(const substring_t* s, int* result);
int match_hex(const substring_t* s, int* result);

// "*" matches any run of characters, "?" any one; the whole text must match.
bool match_wildcard(const char* pattern, const char* text);

// Copies at most size - 1 characters and a NUL (nothing when size is 0);
// returns the argument's whole length.
std::size_t match_strlcpy(char* dest, const substring_t* s, std::size_t size);
// A heap copy of the argument for the caller to free(); null without memory.
char* match_strdup(const substring_t* s);

}  // namespace nvmetool
