#pragma once
// Table-driven command-line options of the NVMe command-line tool: each
// option of a caller's table names the variable its argument is converted
// into, and the same table prints the help text.

#include <getopt.h>  // no_argument, required_argument, optional_argument

#include <cstddef>
#include <cstdint>

namespace nvmetool {

// How an option's argument is converted, and what default_value points to.
enum argconfig_types {
    CFG_NONE,         // nothing; a flag (see argconfig_parse)
    CFG_STRING,       // char*: the argument text itself (points into argv)
    CFG_INT,          // int: signed, base from the prefix, low 32 bits kept
    CFG_SIZE,         // int64_t (or size_t): signed, base from the prefix
    CFG_LONG,         // uint64_t: unsigned, base from the prefix
    CFG_LONG_SUFFIX,  // uint64_t: suffix_binary_parse (4k, 2M)
    CFG_DOUBLE,       // double
    CFG_BOOL,         // int: 0 or 1 only
    CFG_BYTE,         // uint8_t: at most 255
    CFG_SHORT,        // uint16_t: at most 65535
    CFG_POSITIVE,     // uint32_t: unsigned, low 32 bits kept
    CFG_INCREMENT,    // int: one more per occurrence
    CFG_SUBOPTS,      // argconfig_subopts: a name=value list
    // FILE*: the file the user names, opened in mode "a", "w", "r", "a+",
    // "w+" and "r+". The "w" modes create or truncate whatever the name
    // points to: a program running as root must offer these only where the
    // user may already write that file, and never on text from elsewhere.
    CFG_FILE_A,
    CFG_FILE_W,
    CFG_FILE_R,
    CFG_FILE_AP,
    CFG_FILE_WP,
    CFG_FILE_RP,
};

// One option of a table; the table ends with an entry whose option is null.
struct argconfig_commandline_options {
    const char* option;  // long name
    char short_option;   // 0 for none
    const char* meta;    // argument name in the help; null shows "arg"
    argconfig_types config_type;
    void* default_value;  // the variable written; its type follows config_type
    int argument_type;    // no_argument, required_argument or optional_argument
    const char* help;     // null for none
};

// Marker stored in slot 0 of a sub-option array.
extern const char END_DEFAULT[];

// The variable of a CFG_SUBOPTS option: slot 0 END_DEFAULT, from slot 2 the
// names and values alternating, ended by two null slots. Slot 2 owns the one
// buffer all the texts live in: release it with free() when slot 2 is set.
constexpr std::size_t ARGCONFIG_SUBOPT_SLOTS = 500;
typedef char* argconfig_subopts[ARGCONFIG_SUBOPT_SLOTS];

// Parses argv against options, writing each argument into its variable.
// A flag (no_argument with a variable) must be an int that is 0 before the
// parse: given by its long name it is set to the int 1, by its short name its
// first byte is set to 1. An option whose argument is optional and absent
// leaves its variable as it is. Returns 0 after the last option, -22 after
// the help (-h, --help, -?, or an undeclared option) or after one error
// message on standard error; what was converted before stays converted, and
// files opened for earlier options stay open and belong to the caller.
// config_out and config_size are not used. Uses getopt's process-wide state
// (optind is reset first) and may reorder argv as getopt does.
int argconfig_parse(int argc, char* argv[], const char* program_desc, const argconfig_commandline_options* options,
                    void* config_out, std::size_t config_size);

// The help text: usage and option names to standard output, the description
// and the option lines to standard error.
void argconfig_print_help(const char* program_desc, const argconfig_commandline_options* options);

// The text shown after "Usage: ". The pointer is kept, not the text: it must
// stay valid while it is set.
void argconfig_append_usage(const char* str);
const char* argconfig_usage_text();

typedef void argconfig_help_func();
// Keeps f in the first free of 20 slots; with all taken, does nothing.
void argconfig_register_help_func(argconfig_help_func* f);

// Splits name=value{;name=value} (separators ';', ':' and ',') into options:
// names and values alternating from slot 0, then two null slots. A value may
// be quoted or bracketed with " ' [ { ( and ends at the first of " ' ] ) };
// one that is never closed runs to the end of the text. A null or empty text
// gives two null slots. Returns 0, 1 for a malformed list, 2 when the pairs
// do not fit in max_options slots; on 1 and 2 nothing is kept (the slots
// written are null again). On 0 with a pair, slot 0 owns the buffer.
int argconfig_parse_subopt_string(const char* string, char** options, std::size_t max_options);

// Splits string at ',' (in place; empty pieces skipped) and converts each
// piece (signed, base from the prefix) into val, which has max_length slots.
// Returns the number of values; 0 for a null or empty text; 0xFFFFFFFF when a
// piece is not entirely a number or there are more than max_length pieces.
unsigned argconfig_parse_comma_sep_array(char* string, int* val, unsigned max_length);
unsigned argconfig_parse_comma_sep_array_long(char* string, uint64_t* val, unsigned max_length);

// Writes s to standard error, wrapped at blanks to about 76 columns past
// indent; the first line starts at column start.
void print_word_wrapped(const char* s, int indent, int start);

}  // namespace nvmetool
