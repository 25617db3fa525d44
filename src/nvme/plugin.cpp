/*
 * Dispatches the tool's command line to a plug-in's commands. handle_plugin skips the leading
 * dashes of argv[0] and answers help and version itself. It then looks the word up as a command
 * name or alias; in the built-in plug-in it also tries an extension name or name prefix and
 * recurses into that extension. A UsageScope installs the command's usage line in the option
 * parser for the length of the dispatch and puts the old text back when it goes out of scope.
 * Manual pages are started through the exec function held in g_man_exec.
 */
#include "nvme/plugin.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "nvme/argconfig.h"

namespace nvmetool {
namespace {

// Null means execvp is used. It is set by set_man_exec and read at each "help <command>".
man_exec_func* g_man_exec = nullptr;

int default_exec(const char* file, char* const argv[]) { return execvp(file, argv); }

const char* text_or_empty(const char* text) { return text ? text : ""; }

const char* program_name(const struct plugin* plugin) {
    return plugin->parent ? text_or_empty(plugin->parent->name) : "";
}

// The option parser's usage text for the length of one dispatch.
class UsageScope {
public:
    // The old usage text is read before the new line is installed, so the destructor can hand it
    // back. m_line owns the text, so its c_str stays valid while the scope lives.
    explicit UsageScope(std::string line) : m_line(std::move(line)), m_previous(argconfig_usage_text()) {
        argconfig_append_usage(m_line.c_str());
    }
    // Runs on every return path of handle_plugin, including a handler's return. Each recursion
    // into an extension has its own scope, so the texts come back in reverse order.
    ~UsageScope() { argconfig_append_usage(m_previous); }
    UsageScope(const UsageScope&) = delete;
    UsageScope& operator=(const UsageScope&) = delete;

private:
    std::string m_line;
    const char* m_previous;
};

// True when name equals the command's name or its alias. A null name or alias is skipped rather
// than compared.
bool names(const struct command* cmd, const char* name) {
    return (cmd->name && std::strcmp(cmd->name, name) == 0) || (cmd->alias && std::strcmp(cmd->alias, name) == 0);
}

void print_wrapped_line(const char* text) {
    std::fflush(stdout);
    print_word_wrapped(text_or_empty(text), 0, 0);
    std::fputs("\n", stdout);
}

// Builds the page name as <program>-[<plug-in>-]<command>. Program nvme, plug-in intel and command
// smart-log give nvme-intel-smart-log; the built-in plug-in, whose name is null, gives
// nvme-smart-log. The command's name is used even when wanted matched its alias.
void show_manual(const struct plugin* plugin, const char* wanted) {
    const std::string prefix =
        std::string(program_name(plugin)) + "-" + (plugin->name ? std::string(plugin->name) + "-" : std::string());
    for (struct command** cmd = plugin->commands; cmd && *cmd; ++cmd) {
        if (!names(*cmd, wanted)) continue;
        std::string page = prefix + text_or_empty((*cmd)->name);
        char man[] = "man";
        char* const argv[] = {man, &page[0], nullptr};
        // Flushing first keeps buffered output from being lost when exec replaces the process.
        std::fflush(stdout);
        (g_man_exec ? g_man_exec : default_exec)("man", argv);
        // Reached only when the viewer did not start; the loop then goes on to any further
        // matching command.
        std::perror(wanted);
    }
}

}  // namespace

void set_man_exec(man_exec_func* exec) { g_man_exec = exec; }

void usage(struct plugin* plugin) {
    const char* text = plugin->parent ? text_or_empty(plugin->parent->usage) : "";
    if (plugin->name) {
        std::printf("usage: %s %s %s\n", program_name(plugin), plugin->name, text);
    } else {
        std::printf("usage: %s %s\n", program_name(plugin), text);
    }
}

void general_help(struct plugin* plugin) {
    const struct program* prog = plugin->parent;
    std::printf("%s-%s\n", program_name(plugin), prog ? text_or_empty(prog->version) : "");
    usage(plugin);
    std::printf("\n");
    print_wrapped_line(prog ? prog->desc : nullptr);
    if (plugin->desc) {
        std::printf("\n");
        print_wrapped_line(plugin->desc);
    }

    std::printf("\nThe following are all implemented sub-commands:\n");
    std::size_t longest = 0;
    for (struct command** cmd = plugin->commands; cmd && *cmd; ++cmd) {
        longest = std::max(longest, std::strlen(text_or_empty((*cmd)->name)));
    }
    // The name column is the longest name plus two, but at least 15: a longest name of 20 gives 22
    // and one of 5 gives 15. It is capped at INT_MAX because printf's * width is an int.
    const int width = static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(15, longest + 2), INT_MAX));
    for (struct command** cmd = plugin->commands; cmd && *cmd; ++cmd) {
        std::printf("  %-*s %s\n", width, text_or_empty((*cmd)->name), text_or_empty((*cmd)->help));
    }
    std::printf("  %-*s %s\n", width, "version", "Shows the program version");
    std::printf("  %-*s %s\n", width, "help", "Display this help");
    std::printf("\n");

    // A named plug-in lists no extensions, since extensions are only reached from the built-in
    // plug-in.
    if (plugin->name) {
        std::printf("See '%s %s help <command>' for more information on a specific command\n", program_name(plugin),
                    plugin->name);
        return;
    }
    std::printf("See '%s help <command>' for more information on a specific command\n", program_name(plugin));
    if (!plugin->next) return;
    std::printf("\nThe following are all installed plugin extensions:\n");
    for (const struct plugin* ext = plugin->next; ext; ext = ext->next) {
        std::printf("  %-*s %s\n", 15, text_or_empty(ext->name), text_or_empty(ext->desc));
    }
    std::printf("\nSee '%s <plugin> help' for more information on a plugin\n", program_name(plugin));
}

int handle_plugin(int argc, char** argv, struct plugin* plugin) {
    // With no sub-command word, print the help page and succeed.
    if (argc <= 0) {
        general_help(plugin);
        return 0;
    }
    const char* first = text_or_empty(argv[0]);
    std::printf("debug argc: %d\n", argc);
    std::printf("debug argv: %s\n", first);
    std::printf("debug argv: %s\n", argc > 1 ? text_or_empty(argv[1]) : "(none)");

    const std::string line = std::string(program_name(plugin)) + " " +
                             (plugin->name ? std::string(plugin->name) + " " : std::string()) + first +
                             " <device> [OPTIONS]";
    // Installed before any handler runs, so option parsing inside the handler sees this line, e.g.
    // "nvme intel smart-log <device> [OPTIONS]". The line uses argv[0] as typed, dashes included.
    UsageScope scope(line);

    // str points into argv[0], so "--help" and "help" are treated alike.
    const char* str = first;
    while (*str == '-') ++str;

    if (std::strcmp(str, "help") == 0) {
        // A second word names the command whose manual page is shown.
        if (argc == 1) {
            general_help(plugin);
        } else {
            show_manual(plugin, text_or_empty(argv[1]));
        }
        return 0;
    }
    if (std::strcmp(str, "version") == 0) {
        const char* version = plugin->parent ? text_or_empty(plugin->parent->version) : "";
        if (plugin->name) {
            std::printf("%s %s version %s\n", program_name(plugin), plugin->name, version);
        } else {
            std::printf("%s version %s\n", program_name(plugin), version);
        }
        return 0;
    }
    // The first command whose name or alias matches and that has a handler wins. argv still starts
    // at the sub-command word.
    for (struct command** cmd = plugin->commands; cmd && *cmd; ++cmd) {
        if (names(*cmd, str) && (*cmd)->fn) return (*cmd)->fn(argc, argv, *cmd, plugin);
    }

    if (plugin->name) {
        std::printf("ERROR: Invalid sub-command '%s' for plugin %s\n", str, plugin->name);
        return -25;
    }
    // Exact extension names are tried first: "intel smart-log" calls the extension with the
    // argument list shifted by one.
    for (struct plugin* ext = plugin->next; ext; ext = ext->next) {
        if (ext->name && std::strcmp(str, ext->name) == 0) return handle_plugin(argc - 1, argv + 1, ext);
    }
    // Then a prefix match is tried. For "intel-smart-log" and extension intel, the dashes after
    // the prefix are skipped and argv[0] becomes "smart-log", with argc unchanged. Any word that
    // starts with an extension's name qualifies, and the first such extension in the chain is
    // taken.
    for (struct plugin* ext = plugin->next; ext; ext = ext->next) {
        if (!ext->name) continue;
        const std::size_t length = std::strlen(ext->name);
        if (std::strncmp(str, ext->name, length) != 0) continue;
        const char* rest = str + length;
        while (*rest == '-') ++rest;
        argv[0] = const_cast<char*>(rest);
        return handle_plugin(argc, argv, ext);
    }
    std::printf("ERROR: Invalid sub-command '%s'\n", str);
    return -25;
}

}  // namespace nvmetool
