/*
 * Parses a command line against a table of option entries that ends at the first entry with a null
 * long name, and writes each option's argument into the variable its entry points to.
 * argconfig_parse builds getopt_long_only tables from that table, then hands each matched option
 * to convert, which chooses a conversion by config_type. Sub-option values go through
 * argconfig_parse_subopt_string into slot arrays, and comma lists go through parse_comma_sep. Help
 * output sends the usage line to stdout and option lines to stderr, word-wrapped by
 * print_word_wrapped. The usage text and the help-function table are file-wide state shared by
 * every caller.
 */
#include "nvme/argconfig.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nvme/suffix.h"

namespace nvmetool {

// Sentinel that parse_subopts stores in slot 0 of every sub-option array it fills.
const char END_DEFAULT[] = "__end_default__";

namespace {

constexpr int MAX_HELP_FUNC = 20;
// Last column a wrapped word may reach, counted from where its line's text starts.
constexpr int WRAP_WIDTH = 76;
constexpr int HELP_COLUMN = 40;
// Four columns past HELP_COLUMN, which is the width of the "--- " marker printed there.
constexpr int HELP_TEXT_COLUMN = 44;

// Set by argconfig_append_usage and printed after "Usage: ", so it must outlive every help call.
const char* append_usage_str = "";
// Filled from the front by argconfig_register_help_func; a null entry marks the first free slot.
argconfig_help_func* help_funcs[MAX_HELP_FUNC] = {};

// ANSI terminal escapes that switch bold text on and off.
const char* const BOLD = "\033[1m";
const char* const NORMAL = "\033[0m";

const char* text_or_empty(const char* text) { return text ? text : ""; }

// Builds one help line on stderr. For long name "size", short 's', a required argument and no
// meta, it gives "  [  --size=<arg>, -s <arg> ] ", which is 30 columns, so "--- " is padded out to
// column 40 and the help text continues from column 44.
void show_option(const argconfig_commandline_options& option) {
    const char* meta = option.meta ? option.meta : "arg";
    std::string line = "  [ ";
    if (option.option) {
        line += " --";
        line += option.option;
        if (option.argument_type == optional_argument) {
            line += std::string("[=<") + meta + ">]";
        } else if (option.argument_type == required_argument) {
            line += std::string("=<") + meta + ">";
        }
    }
    if (option.short_option) {
        if (option.option) line += ",";
        line += " -";
        line += option.short_option;
        if (option.argument_type == optional_argument) {
            line += std::string(" [<") + meta + ">]";
        } else if (option.argument_type == required_argument) {
            line += std::string(" <") + meta + ">";
        }
    }
    line += " ] ";
    std::fputs(line.c_str(), stderr);
    if (option.help) {
        // The width is clamped so it can be passed as an int start column.
        const int column = line.size() < INT_MAX ? static_cast<int>(line.size()) : INT_MAX;
        print_word_wrapped("--- ", HELP_COLUMN, column);
        print_word_wrapped(option.help, HELP_TEXT_COLUMN, HELP_TEXT_COLUMN);
    }
    std::fputc('\n', stderr);
}

// Signed, unsigned and floating conversions of an argument: false when the
// conversion reports a range error or reads nothing. Text after the number
// is accepted.
bool to_signed(const char* text, long long* out) {
    char* end = nullptr;
    // strtoll only sets errno on a range error, so it is cleared first to tell a fresh failure
    // from a stale one. Base 0 takes "0x10" as 16 and "010" as 8.
    errno = 0;
    *out = std::strtoll(text, &end, 0);
    return errno == 0 && end != text;
}

bool to_unsigned(const char* text, unsigned long long* out) {
    char* end = nullptr;
    errno = 0;
    *out = std::strtoull(text, &end, 0);
    return errno == 0 && end != text;
}

bool to_double(const char* text, double* out) {
    char* end = nullptr;
    errno = 0;
    *out = std::strtod(text, &end);
    return errno == 0 && end != text;
}

// Each file config type maps to one fopen mode; CFG_FILE_RP and any other type fall through to
// "r+".
FILE* open_file(const char* name, argconfig_types type) {
    switch (type) {
        case CFG_FILE_A:
            return std::fopen(name, "a");
        case CFG_FILE_W:
            return std::fopen(name, "w");
        case CFG_FILE_R:
            return std::fopen(name, "r");
        case CFG_FILE_AP:
            return std::fopen(name, "a+");
        case CFG_FILE_WP:
            return std::fopen(name, "w+");
        default:
            return std::fopen(name, "r+");
    }
}

// Slot 0 gets the sentinel, slot 1 is left as it was, and the pairs start at slot 2, so two slots
// are taken from the room given to the parser. An absent or empty argument yields an empty list
// ended by two nulls.
bool parse_subopts(const char* arg, argconfig_subopts& slots) {
    slots[0] = const_cast<char*>(END_DEFAULT);
    if (!arg || !*arg) {
        slots[2] = nullptr;
        slots[3] = nullptr;
        return true;
    }
    const int result = argconfig_parse_subopt_string(arg, slots + 2, ARGCONFIG_SUBOPT_SLOTS - 2);
    if (result == 1) std::fputs("Error Parsing Sub-Options\n", stderr);
    if (result == 2) std::fputs("Error Parsing Sub-Options: Too many options!\n", stderr);
    return result == 0;
}

// Converts arg into the option's variable; false after the error message.
// lists: the sub-option arrays this parse has filled. A list given again
// replaces the earlier one, whose buffer nothing else can have seen yet.
bool convert(const argconfig_commandline_options& s, const char* arg, std::vector<argconfig_subopts*>& lists) {
    // An entry with no target variable accepts any argument and stores nothing.
    void* value = s.default_value;
    if (!value) return true;
    const char* name = text_or_empty(s.option);
    long long number = 0;
    unsigned long long unsigned_number = 0;
    const char* expected = nullptr;  // what the argument should have been

    switch (s.config_type) {
        case CFG_NONE:
            return true;
        case CFG_INCREMENT:
            // Counts each appearance of the option and stops at INT_MAX instead of overflowing.
            if (*static_cast<int*>(value) < INT_MAX) ++*static_cast<int*>(value);
            return true;
        case CFG_SUBOPTS: {
            auto* slots = static_cast<argconfig_subopts*>(value);
            // Slot 2 holds the first name, which begins the buffer the sub-option parser
            // allocated, so freeing it releases the whole earlier copy before the new one is
            // parsed.
            if (std::find(lists.begin(), lists.end(), slots) != lists.end()) {
                std::free((*slots)[2]);
                (*slots)[2] = nullptr;
            } else {
                lists.push_back(slots);
            }
            return parse_subopts(arg, *slots);
        }
        case CFG_STRING:
            // An optional argument left out is stored as the null text.
            *static_cast<char**>(value) = const_cast<char*>(arg);
            return true;
        default:
            break;
    }
    // An optional number or file left out changes nothing: there is nothing
    // to convert or open.
    if (!arg) return true;

    switch (s.config_type) {
        // The value goes through uint32_t, so on the usual two's complement conversion
        // "4294967295" or "0xFFFFFFFF" is stored as -1.
        case CFG_INT:
            if (!to_signed(arg, &number)) {
                expected = "integer";
                break;
            }
            *static_cast<int*>(value) = static_cast<int>(static_cast<uint32_t>(number));
            return true;
        case CFG_SIZE:
            if (!to_signed(arg, &number)) {
                expected = "integer";
                break;
            }
            *static_cast<int64_t*>(value) = number;
            return true;
        // strtoull accepts a leading minus and negates, so "-1" is stored as 18446744073709551615.
        case CFG_LONG:
            if (!to_unsigned(arg, &unsigned_number)) {
                expected = "long integer";
                break;
            }
            *static_cast<uint64_t*>(value) = unsigned_number;
            return true;
        case CFG_LONG_SUFFIX: {
            // Any nonzero errno after the call counts as failure. argconfig_parse clears errno
            // once before parsing, and the other converters clear it themselves before their own
            // calls.
            const uint64_t size = suffix_binary_parse(arg);
            if (errno) {
                expected = "long suffixed integer";
                break;
            }
            *static_cast<uint64_t*>(value) = size;
            return true;
        }
        case CFG_DOUBLE: {
            double real = 0;
            if (!to_double(arg, &real)) {
                expected = "float";
                break;
            }
            *static_cast<double*>(value) = real;
            return true;
        }
        // Base 0 parsing means "0x1" and "01" also pass as 1.
        case CFG_BOOL:
            if (!to_signed(arg, &number) || (number != 0 && number != 1)) {
                expected = "0 or 1";
                break;
            }
            *static_cast<int*>(value) = static_cast<int>(number);
            return true;
        // A negative argument wraps to a huge unsigned value through strtoull, so the 255 limit
        // rejects it as well.
        case CFG_BYTE:
            if (!to_unsigned(arg, &unsigned_number) || unsigned_number > 255) {
                expected = "byte";
                break;
            }
            *static_cast<uint8_t*>(value) = static_cast<uint8_t>(unsigned_number);
            return true;
        case CFG_SHORT:
            if (!to_unsigned(arg, &unsigned_number) || unsigned_number > 65535) {
                expected = "short";
                break;
            }
            *static_cast<uint16_t*>(value) = static_cast<uint16_t>(unsigned_number);
            return true;
        // There is no range check, so only the low 32 bits are kept: "4294967296" is stored as 0.
        case CFG_POSITIVE:
            if (!to_unsigned(arg, &unsigned_number)) {
                expected = "word";
                break;
            }
            *static_cast<uint32_t*>(value) = static_cast<uint32_t>(unsigned_number);
            return true;
        case CFG_FILE_A:
        case CFG_FILE_W:
        case CFG_FILE_R:
        case CFG_FILE_AP:
        case CFG_FILE_WP:
        case CFG_FILE_RP: {
            // The opened stream is handed to the option's variable, and nothing here closes it.
            FILE* file = open_file(arg, s.config_type);
            if (!file) {
                std::fprintf(stderr, "Unable to open %s file: %s\n", name, arg);
                return false;
            }
            *static_cast<FILE**>(value) = file;
            return true;
        }
        default:
            return true;
    }
    std::fprintf(stderr, "Expected %s argument for '%s' but got '%s'!\n", expected, name, arg);
    return false;
}

template <typename T>
unsigned parse_comma_sep(char* string, T* val, unsigned max_length) {
    // Commas are overwritten with terminators in place, so the caller's string is split. Empty
    // pieces are skipped, so "1,0x10,,7" with room for 4 fills {1, 16, 7} and returns 3.
    if (!string || !*string) return 0;
    unsigned count = 0;
    char* rest = string;
    while (*rest) {
        char* piece = rest;
        char* comma = std::strchr(rest, ',');
        if (comma) {
            *comma = '\0';
            rest = comma + 1;
        } else {
            rest += std::strlen(rest);
        }
        if (!*piece) continue;
        // The limit is only checked when one more non-empty piece arrives. With room for 2, "1,2"
        // returns 2 but "1,2,3" returns 0xFFFFFFFF, and the values already written stay in val.
        if (count >= max_length) return 0xFFFFFFFF;
        char* end = nullptr;
        const long long number = std::strtoll(piece, &end, 0);
        // A piece with trailing text such as "12abc" fails the whole list.
        if (*end != '\0') return 0xFFFFFFFF;
        val[count++] = static_cast<T>(number);
    }
    return count;
}

}  // namespace

void print_word_wrapped(const char* s, int indent, int start) {
    s = text_or_empty(s);
    for (int column = start; column < indent; ++column) std::fputc(' ', stderr);
    // Position i of the text sits at column i + base on the first line. After a break, base drops
    // to indent, because later lines start at indent.
    long long base = start > indent ? start : indent;
    long long line_mark = indent;
    bool measured = false;
    const auto new_line = [&](long long i) {
        line_mark = i + base;
        std::fputc('\n', stderr);
        for (int k = 0; k < indent; ++k) std::fputc(' ', stderr);
        base = indent;
    };
    // After the first character, words are measured only at the blank before them, and length
    // counts the characters after that blank. With indent and start both 44, a blank at i = 30
    // before a 5-letter word gives 30 + 44 + 5 = 79, which is more than 76, so the line breaks
    // there.
    for (long long i = 0; s[i]; ++i) {
        const char c = s[i];
        // An embedded newline forces a break and a fresh indent, and the measured flag stays set.
        if (c == '\n') {
            new_line(i);
            continue;
        }
        if (measured && c != ' ') {
            std::fputc(c, stderr);
            continue;
        }
        measured = true;
        long long length = 0;
        while (s[i + 1 + length] && s[i + 1 + length] != ' ') ++length;
        if (i + base + length <= line_mark - indent + WRAP_WIDTH) {
            std::fputc(c, stderr);
            continue;
        }
        new_line(i);
        // Only the blank at a break is dropped; a first word too long for
        // the line still starts with its first character.
        if (c != ' ') std::fputc(c, stderr);
    }
}

void argconfig_print_help(const char* program_desc, const argconfig_commandline_options* options) {
    std::printf("Usage: %s%s%s\n\n", BOLD, text_or_empty(append_usage_str), NORMAL);
    // stdout is flushed before the description goes to stderr, so the two streams appear in order
    // on a shared terminal.
    std::fflush(stdout);
    print_word_wrapped(program_desc, 0, 0);
    std::fputs("\n", stdout);
    // A missing or empty option table prints no Options heading.
    if (!options || !options->option) {
        std::fflush(stdout);
        return;
    }
    std::printf("\n%sOptions:%s\n", BOLD, NORMAL);
    std::fflush(stdout);
    for (const argconfig_commandline_options* s = options; s->option; ++s) show_option(*s);
}

int argconfig_parse(int argc, char* argv[], const char* program_desc, const argconfig_commandline_options* options,
                    void* /*config_out*/, std::size_t /*config_size*/) {
    errno = 0;
    std::size_t count = 0;
    while (options && options[count].option) ++count;

    std::string short_options;
    std::vector<option> long_options;
    long_options.reserve(count + 2);
    for (std::size_t i = 0; i < count; ++i) {
        const argconfig_commandline_options& s = options[i];
        if (s.short_option) {
            short_options += s.short_option;
            if (s.argument_type == required_argument) short_options += ":";
            if (s.argument_type == optional_argument) short_options += "::";
        }
        // For a long flag with a target, getopt_long_only itself stores 1 through the flag pointer
        // as an int and returns 0.
        const bool flag = s.argument_type == no_argument && s.default_value;
        long_options.push_back(
            {s.option, s.argument_type, flag ? static_cast<int*>(s.default_value) : nullptr, flag ? 1 : 0});
    }
    // "?h" and the trailing "help" entry make both -h and --help return 'h', and the all-null
    // entry ends the long table as getopt requires.
    short_options += "?h";
    long_options.push_back({"help", no_argument, nullptr, 'h'});
    long_options.push_back({nullptr, 0, nullptr, 0});

    std::vector<argconfig_subopts*> lists;
    // With glibc, setting optind to 0 fully restarts getopt's scan, so argconfig_parse can run
    // more than once in one process.
    optind = 0;
    for (;;) {
        int index = -1;
        const int c = getopt_long_only(argc, argv, short_options.c_str(), long_options.data(), &index);
        if (c == -1) return 0;
        // getopt returns '?' for an unknown option or a missing required argument, and either case
        // prints help and returns -22, as -h does.
        if (c == '?' || c == 'h') {
            argconfig_print_help(program_desc, options);
            return -22;
        }
        const argconfig_commandline_options* s = nullptr;
        if (c == 0) {
            // A long-option index outside the caller's table is skipped.
            if (index < 0 || static_cast<std::size_t>(index) >= count) continue;
            s = &options[index];
        } else {
            // Short options are matched by a linear search. A bare short flag with a target gets
            // its first byte set to 1 and skips convert.
            for (std::size_t i = 0; i < count && !s; ++i) {
                if (options[i].short_option == c) s = &options[i];
            }
            if (!s) continue;
            if (s->argument_type == no_argument && s->default_value) {
                *static_cast<uint8_t*>(s->default_value) = 1;
                continue;
            }
        }
        // A failed conversion stops the parse at once, so options after it are never applied.
        if (!convert(*s, optarg, lists)) return -22;
    }
}

void argconfig_append_usage(const char* str) { append_usage_str = str; }

const char* argconfig_usage_text() { return append_usage_str; }

void argconfig_register_help_func(argconfig_help_func* f) {
    for (int i = 0; i < MAX_HELP_FUNC; ++i) {
        if (help_funcs[i]) continue;
        help_funcs[i] = f;
        // Clears the next slot so the table always has a null after the last entry. A full table
        // drops f with no report.
        if (i + 1 < MAX_HELP_FUNC) help_funcs[i + 1] = nullptr;
        return;
    }
}

int argconfig_parse_subopt_string(const char* string, char** options, std::size_t max_options) {
    if (!string || !*string) {
        options[0] = nullptr;
        options[1] = nullptr;
        return 0;
    }
    const std::size_t length = std::strlen(string);
    // The copy is zero-filled, so every value and name ends in a terminator even when nothing
    // after it is overwritten.
    char* buffer = static_cast<char*>(std::calloc(length + 2, 1));
    if (!buffer) return 1;
    std::memcpy(buffer, string, length);

    std::size_t used = 0;  // slots written so far
    // On failure the written slots are nulled and the copy freed. On success the copy is reached
    // only through options[0], which the caller must free.
    const auto fail = [&](int result) {
        for (std::size_t i = 0; i < used; ++i) options[i] = nullptr;
        std::free(buffer);
        return result;
    };
    const auto is_separator = [](char c) { return c == ';' || c == ':' || c == ','; };

    char* p = buffer;
    for (;;) {
        char* name = p;
        // The name runs up to the next '=' in the remaining text, so separators before that '='
        // become part of the name.
        char* equals = std::strchr(p, '=');
        if (!equals) {
            // A name without "=" has no value; nothing at all ends the list.
            if (!*name && used > 0) break;
            // A later name counts against the room before its missing value does.
            if (used > 0 && used + 4 > max_options) return fail(2);
            return fail(1);
        }
        if (equals == name) {
            // After a pair, a stray "=" ends the list quietly and the rest is ignored.
            if (used > 0) break;
            return fail(1);
        }
        *equals = '\0';
        // The pair and the two null slots after it must fit.
        if (used + 4 > max_options) return fail(2);
        options[used++] = name;

        char* value = equals + 1;
        char* end = nullptr;
        // A value opened by one of [{"'( ends at the first closer of any kind, so "x=[1,2],y=3"
        // gives x "1,2"; the scan then moves on to the next separator.
        if (*value && std::strchr("[{\"'(", *value)) {
            ++value;
            end = std::strpbrk(value, "\"']})");
            if (!end) end = value + std::strlen(value);
            p = end;
            while (*p && !is_separator(*p)) ++p;
        } else {
            end = value;
            while (*end && !is_separator(*end)) ++end;
            p = end;
        }
        // Stepping past the separator must happen before end is terminated. In the unquoted case p
        // equals end, so writing the terminator first would end the list after this pair.
        if (*p) ++p;  // past the separator
        *end = '\0';
        // An empty value fails the whole string, as with "a=," or "a=[]".
        if (end == value) return fail(1);
        options[used++] = value;
    }
    options[used] = nullptr;
    options[used + 1] = nullptr;
    return 0;
}

unsigned argconfig_parse_comma_sep_array(char* string, int* val, unsigned max_length) {
    return parse_comma_sep(string, val, max_length);
}

// strtoll clamps values beyond its range, so "18446744073709551615" is stored as
// 9223372036854775807, while "-1" becomes 18446744073709551615 through the cast.
unsigned argconfig_parse_comma_sep_array_long(char* string, uint64_t* val, unsigned max_length) {
    return parse_comma_sep(string, val, max_length);
}

}  // namespace nvmetool
