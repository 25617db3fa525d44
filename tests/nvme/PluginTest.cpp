/*
 * Tests handle_plugin and general_help on a small program whose unnamed built-in plugin links to
 * one extension named "ext". Each dispatch case builds a fresh Tables, turns the words into an
 * argv and runs handle_plugin with standard output and error captured. Handler records every
 * command call in g_calls, and ViewerNotFound records every manual request in g_manuals. SetUp
 * installs ViewerNotFound through set_man_exec and TearDown removes it, so help for a command
 * never starts a real viewer.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "StdStreamCapture.h"
#include "TestArgv.h"
#include "nvme/argconfig.h"
#include "nvme/plugin.h"

namespace {

using namespace nvmetool;
using nvmetest::StdStreamCapture;

// One record per Handler call. SetUp clears it, and so does every dispatch case before it runs.
std::vector<std::string> g_calls;
std::vector<std::string> g_manuals;

// Comma-joined arguments: {"list", "/dev/nvme0"} gives "list,/dev/nvme0", and argc 0 gives "".
std::string Join(int argc, char* const* argv) {
    std::string text;
    for (int i = 0; i < argc; ++i) text += std::string(i ? "," : "") + argv[i];
    return text;
}

// Records the call; the result tells the commands apart.
int Handler(int argc, char** argv, struct command* cmd, struct plugin* owner) {
    // The usage text is read during the call, so the record shows the usage line the dispatcher
    // set up for this command: "nvme ext list <device> [OPTIONS]" for "ext list".
    g_calls.push_back(std::string(owner->name ? owner->name : "-") + " " + cmd->name + " argc=" + std::to_string(argc) +
                      " argv=" + Join(argc, argv) + " usage=" + argconfig_usage_text());
    // The name length plus 100 inside a named plugin: built-in "list" gives 4, "id-ctrl" gives 7,
    // ext "list" gives 104 and ext "smart-log" gives 109.
    return static_cast<int>(std::strlen(cmd->name)) + (owner->name ? 100 : 0);
}

// Set through set_man_exec. It counts the null-terminated argv, records "file: args" (for example
// "man: man,nvme-list"), then fails with errno ENOENT. The help cases expect "<name>: No such file
// or directory" on standard error after this failure.
int ViewerNotFound(const char* file, char* const argv[]) {
    int argc = 0;
    while (argv[argc]) ++argc;
    g_manuals.push_back(std::string(file) + ": " + Join(argc, argv));
    errno = ENOENT;
    return -1;
}

// A program with two built-in commands and one extension.
struct Tables {
    // The fourth field "ls" is what the {"ls"} case dispatches to this command, and the usage line
    // keeps the word as typed ("nvme ls").
    command list{"list", "List all NVMe devices", Handler, "ls"};
    command id_ctrl{"id-ctrl", "Send NVMe Identify Controller", Handler, nullptr};
    // Command arrays end with a null entry.
    command* builtin_commands[3] = {&list, &id_ctrl, nullptr};
    command ext_list{"list", "List the extension's devices", Handler, nullptr};
    command ext_smart{"smart-log", "Retrieve the extension's log", Handler, nullptr};
    command* ext_commands[3] = {&ext_list, &ext_smart, nullptr};
    // prog and builtin point at each other. Taking the address of the later member builtin is fine
    // before it is constructed.
    program prog{"nvme", "1.0", "<command> [<device>] [<args>]", "The NVMe tool.", nullptr, builtin_commands, &builtin};
    // The built-in plugin has a null name, which Handler records as "-", and both of its last two
    // fields point at ext. ext has null in both, so the extension is reached only from builtin.
    plugin builtin{nullptr, nullptr, builtin_commands, &prog, &ext, &ext};
    plugin ext{"ext", "Extension commands", ext_commands, &prog, nullptr, nullptr};
};

class PluginTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_manuals.clear();
        // Every test starts with empty records and with the failing viewer installed.
        set_man_exec(ViewerNotFound);
    }
    void TearDown() override { set_man_exec(nullptr); }
};

TEST_F(PluginTest, DispatchesByNameAliasExtensionAndPrefix) {
    // call, manual and err are each an exact expected single record, or empty for none. The cases
    // cover the plain name, the alias, leading dashes ("--id-ctrl"), the extension as a separate
    // word, the extension joined by one or two dashes ("ext-list", "ext--smart-log"), commands
    // unknown to a plugin (-25), version, and help. In the joined forms the handler sees argv
    // starting at the bare command name.
    struct Case {
        std::vector<std::string> args;
        int result;
        std::string call;  // the handler's record, or empty
        std::string out;
        std::string manual = "";  // the viewer's record, or empty
        std::string err = "";
    } cases[] = {
        {{"list", "/dev/nvme0"},
         4,
         "- list argc=2 argv=list,/dev/nvme0 usage=nvme list <device> [OPTIONS]",
         "debug argc: 2\ndebug argv: list\ndebug argv: /dev/nvme0\n"},
        {{"ls"},
         4,
         "- list argc=1 argv=ls usage=nvme ls <device> [OPTIONS]",
         "debug argc: 1\ndebug argv: ls\ndebug argv: (none)\n"},
        {{"--id-ctrl", "-n", "1"},
         7,
         "- id-ctrl argc=3 argv=--id-ctrl,-n,1 usage=nvme --id-ctrl <device> [OPTIONS]",
         "debug argc: 3\ndebug argv: --id-ctrl\ndebug argv: -n\n"},
        {{"ext", "list", "-a"},
         104,
         "ext list argc=2 argv=list,-a usage=nvme ext list <device> [OPTIONS]",
         "debug argc: 3\ndebug argv: ext\ndebug argv: list\ndebug argc: 2\ndebug argv: list\ndebug argv: -a\n"},
        {{"ext-list", "x"},
         104,
         "ext list argc=2 argv=list,x usage=nvme ext list <device> [OPTIONS]",
         "debug argc: 2\ndebug argv: ext-list\ndebug argv: x\ndebug argc: 2\ndebug argv: list\ndebug argv: x\n"},
        {{"ext--smart-log"},
         109,
         "ext smart-log argc=1 argv=smart-log usage=nvme ext smart-log <device> [OPTIONS]",
         "debug argc: 1\ndebug argv: ext--smart-log\ndebug argv: (none)\n"
         "debug argc: 1\ndebug argv: smart-log\ndebug argv: (none)\n"},
        {{"ext", "id-ctrl"},
         -25,
         "",
         "debug argc: 2\ndebug argv: ext\ndebug argv: id-ctrl\ndebug argc: 1\ndebug argv: id-ctrl\ndebug argv: (none)\n"
         "ERROR: Invalid sub-command 'id-ctrl' for plugin ext\n"},
        {{"-nope"},
         -25,
         "",
         "debug argc: 1\ndebug argv: -nope\ndebug argv: (none)\nERROR: Invalid sub-command 'nope'\n"},
        {{"version"}, 0, "", "debug argc: 1\ndebug argv: version\ndebug argv: (none)\nnvme version 1.0\n"},
        {{"ext", "--version"},
         0,
         "",
         "debug argc: 2\ndebug argv: ext\ndebug argv: --version\ndebug argc: 1\ndebug argv: --version\n"
         "debug argv: (none)\nnvme ext version 1.0\n"},
        {{"help", "nothing"}, 0, "", "debug argc: 2\ndebug argv: help\ndebug argv: nothing\n"},
        {{"help", "ls"},
         0,
         "",
         "debug argc: 2\ndebug argv: help\ndebug argv: ls\n",
         "man: man,nvme-list",
         "ls: No such file or directory\n"},
        {{"--help", "id-ctrl", "more"},
         0,
         "",
         "debug argc: 3\ndebug argv: --help\ndebug argv: id-ctrl\n",
         "man: man,nvme-id-ctrl",
         "id-ctrl: No such file or directory\n"},
        {{"ext", "help", "list"},
         0,
         "",
         "debug argc: 3\ndebug argv: ext\ndebug argv: help\ndebug argc: 2\ndebug argv: help\ndebug argv: list\n",
         "man: man,nvme-ext-list",
         "list: No such file or directory\n"},
    };
    const char* before = "before";
    // Sets a known usage baseline. Every case then checks that the dispatcher restored it after
    // running, including on error and help paths.
    argconfig_append_usage(before);
    for (const auto& c : cases) {
        const std::string label = testing::PrintToString(c.args);
        // A fresh Tables for each case, so nothing the dispatcher changes in the tables carries
        // over to the next case.
        Tables tables;
        twtest::Argv argv(c.args);
        g_calls.clear();
        g_manuals.clear();
        StdStreamCapture capture;
        const int result = handle_plugin(argv.argc(), argv.argv(), &tables.builtin);
        EXPECT_EQ(result, c.result) << label;
        EXPECT_EQ(g_calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}) << label;
        EXPECT_EQ(g_manuals, c.manual.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.manual})
            << label;
        EXPECT_EQ(capture.out(), c.out) << label;
        EXPECT_EQ(capture.err(), c.err) << label;
        EXPECT_EQ(argconfig_usage_text(), before) << label;  // nothing points at a dead usage line
    }
    // Clears the baseline so later tests see an empty usage text.
    argconfig_append_usage("");
}

// "help", "--help", "ext help" and a bare "ext" all print the general help for the plugin they
// land in, and none of them asks for a manual page.
TEST_F(PluginTest, HelpWithoutACommandPrintsTheGeneralHelp) {
    const std::vector<std::string> requests[] = {{"help"}, {"--help"}, {"ext", "help"}, {"ext"}};
    for (const auto& args : requests) {
        const std::string label = testing::PrintToString(args);
        Tables tables;
        twtest::Argv argv(args);
        StdStreamCapture capture;
        EXPECT_EQ(handle_plugin(argv.argc(), argv.argv(), &tables.builtin), 0) << label;
        EXPECT_NE(capture.out().find("The following are all implemented sub-commands:\n"), std::string::npos) << label;
        const bool in_ext = args[0] == "ext";
        EXPECT_NE(capture.out().find(in_ext ? "See 'nvme ext help <command>'" : "See 'nvme help <command>'"),
                  std::string::npos)
            << label;
        EXPECT_TRUE(g_manuals.empty()) << label;
    }
    Tables tables;
    StdStreamCapture capture;
    // argc 0 with a null argv also prints the general help. rfind(..., 0) == 0 checks that the
    // output starts with the version line and the usage line.
    EXPECT_EQ(handle_plugin(0, nullptr, &tables.builtin), 0);
    EXPECT_EQ(capture.out().rfind("nvme-1.0\nusage: nvme <command> [<device>] [<args>]\n", 0), 0u);
}

// The name column is 16 characters wide for short names ("  list" plus 12 spaces). A 20-character
// name widens it to 23 for the whole table, which is the name plus 3 spaces.
TEST_F(PluginTest, GeneralHelpWidensTheNameColumnForLongNames) {
    Tables tables;
    command twenty{"twenty-characters-xx", "Twenty characters", Handler, nullptr};
    command* commands[] = {&twenty, &tables.list, nullptr};
    // Replaces only the built-in command array. The local arrays die before tables, which is not
    // used after this block.
    tables.builtin.commands = commands;
    {
        StdStreamCapture capture;
        general_help(&tables.builtin);
        EXPECT_EQ(capture.out(),
                  "nvme-1.0\n"
                  "usage: nvme <command> [<device>] [<args>]\n"
                  "\n"
                  "\n"
                  "\n"
                  "The following are all implemented sub-commands:\n"
                  "  twenty-characters-xx   Twenty characters\n"
                  "  list                   List all NVMe devices\n"
                  "  version                Shows the program version\n"
                  "  help                   Display this help\n"
                  "\n"
                  "See 'nvme help <command>' for more information on a specific command\n"
                  "\n"
                  "The following are all installed plugin extensions:\n"
                  "  ext             Extension commands\n"
                  "\n"
                  "See 'nvme <plugin> help' for more information on a plugin\n");
        // The description goes to standard error with no trailing newline.
        EXPECT_EQ(capture.err(), "The NVMe tool.");
    }
    StdStreamCapture capture;
    general_help(&tables.ext);
    EXPECT_EQ(capture.out(),
              "nvme-1.0\n"
              "usage: nvme ext <command> [<device>] [<args>]\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "The following are all implemented sub-commands:\n"
              "  list            List the extension's devices\n"
              "  smart-log       Retrieve the extension's log\n"
              "  version         Shows the program version\n"
              "  help            Display this help\n"
              "\n"
              "See 'nvme ext help <command>' for more information on a specific command\n");
    // From the extension, the program description and the plugin description are written back to
    // back on standard error.
    EXPECT_EQ(capture.err(), "The NVMe tool.Extension commands");
}

}  // namespace
