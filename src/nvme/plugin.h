#pragma once
// Sub-command dispatch of the NVMe command-line tool: a program with a
// built-in plug-in (its command table) and a chain of extension plug-ins,
// each with a command table of its own. The tables are the program's static
// data; the dispatcher only reads them.

namespace nvmetool {

struct command;
struct plugin;

struct program {
    const char* name;
    const char* version;
    const char* usage;  // shown after the program name
    const char* desc;
    const char* more;  // not printed here
    struct command** commands;
    struct plugin* extensions;  // the built-in plug-in, first of the chain
};

struct plugin {
    const char* name;           // null for the built-in plug-in
    const char* desc;           // or null
    struct command** commands;  // ended by a null pointer
    struct program* parent;
    struct plugin* next;  // for the built-in plug-in, the first extension
    struct plugin* tail;  // the chain's last plug-in, for appending
};

struct command {
    const char* name;
    const char* help;
    int (*fn)(int argc, char** argv, struct command* command, struct plugin* plugin);
    const char* alias;  // or null
};

// Runs the sub-command argv[0] (leading "-" skipped) of plugin: "help",
// "help <command>" (its manual page), "version", a command by name or alias,
// or, in the built-in plug-in, an extension by its name ("ext cmd") or as a
// prefix ("ext-cmd"). Returns the handler's result, 0 for help and version,
// -25 for a sub-command no table holds. While the handler runs, the option
// parser's usage text is this command's usage line; the previous text is
// back when handle_plugin returns. argv[0] may be advanced past a prefix.
int handle_plugin(int argc, char** argv, struct plugin* plugin);

// The page listing every sub-command (and, for the built-in plug-in, every
// extension) to standard output; descriptions go to standard error.
void general_help(struct plugin* plugin);

// "usage: <program> [<plug-in>] <usage>" to standard output.
void usage(struct plugin* plugin);

// How "help <command>" starts the manual page viewer: a function with the
// arguments of execvp, which only returns when the viewer did not start.
// Null restores execvp (the viewer "man" found on PATH).
typedef int man_exec_func(const char* file, char* const argv[]);
void set_man_exec(man_exec_func* exec);

}  // namespace nvmetool
