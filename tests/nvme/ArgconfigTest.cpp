/*
 * Tests the argconfig option parser and its helpers against fixed expectations: typed conversion
 * and error messages, help output, word wrapping, sub-option lists, comma-separated arrays and
 * file options. Parsing cases build a fresh Config, point an option table at its fields and run
 * argconfig_parse on a command line with "prog" put in front. Standard output and standard error
 * are captured around each call and compared with the expected text. The usage line set by
 * argconfig_append_usage is shared state, so tests that set it reset it to "" before they end.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "StdStreamCapture.h"
#include "TestArgv.h"
#include "nvme/argconfig.h"

namespace {

using namespace nvmetool;
using nvmetest::StdStreamCapture;

// A command line after the program name.
class Argv : public twtest::Argv {
public:
    // Puts "prog" in front of the given arguments, so each case lists only what follows the
    // program name.
    explicit Argv(std::vector<std::string> args) : twtest::Argv(WithProgram(std::move(args))) {}

private:
    static std::vector<std::string> WithProgram(std::vector<std::string> args) {
        args.insert(args.begin(), "prog");
        return args;
    }
};

// The low byte is zero and the other three are 0xAA, so printing the int in hex shows how much of
// it the parser wrote: 00000001 when the whole int was set, AAAAAA01 when only the first byte was.
const int kFlagBefore = static_cast<int>(0xAAAAAA00u);  // shows whether one byte or the whole int was set

// Every kind of variable, and the table that writes them.
struct Config {
    int integer = 0;
    int64_t size = 0;
    uint64_t number = 0;
    uint64_t suffixed = 0;
    double real = 0;
    int boolean = 0;
    uint8_t byte = 0;
    uint16_t shortint = 0;
    uint32_t word = 0;
    int increment = 0;
    int flag = kFlagBefore;
    char* text = nullptr;
    int optional = 0;
    // Starts at a non-null literal, so an omitted optional argument that sets the pointer to null
    // shows up as a change.
    char* label = const_cast<char*>("default");

    // Each row binds a long name, a short letter, a meta name, a conversion type and a pointer
    // into this Config; the all-null row ends the table. The pointers refer to this object, so the
    // Config must outlive every use of the table.
    std::vector<argconfig_commandline_options> Table() {
        return {
            {"int", 'i', "NUM", CFG_INT, &integer, required_argument, "an integer"},
            {"size", 's', nullptr, CFG_SIZE, &size, required_argument, nullptr},
            {"long", 'l', nullptr, CFG_LONG, &number, required_argument, nullptr},
            {"suffix", 'x', nullptr, CFG_LONG_SUFFIX, &suffixed, required_argument, nullptr},
            {"double", 'd', nullptr, CFG_DOUBLE, &real, required_argument, nullptr},
            {"bool", 'b', nullptr, CFG_BOOL, &boolean, required_argument, nullptr},
            {"byte", 'y', nullptr, CFG_BYTE, &byte, required_argument, nullptr},
            {"short", 't', nullptr, CFG_SHORT, &shortint, required_argument, nullptr},
            {"word", 'w', nullptr, CFG_POSITIVE, &word, required_argument, nullptr},
            {"verbose", 'v', nullptr, CFG_INCREMENT, &increment, no_argument, nullptr},
            {"flag", 'f', nullptr, CFG_NONE, &flag, no_argument, nullptr},
            {"string", 'S', nullptr, CFG_STRING, &text, required_argument, nullptr},
            {"maybe", 'm', nullptr, CFG_INT, &optional, optional_argument, nullptr},
            {"label", 'L', nullptr, CFG_STRING, &label, optional_argument, nullptr},
            {nullptr, 0, nullptr, CFG_NONE, nullptr, 0, nullptr},
        };
    }

    // The variables that changed, as name=value.
    std::string Changed() const {
        // A default-constructed Config holds the starting values; text and label are compared as
        // pointers, not as string contents.
        const Config before;
        std::string out;
        char buffer[64];
        const auto add = [&](bool changed, const char* name, const std::string& value) {
            // Joins entries with single spaces in the fixed order below, so expected strings list
            // the fields in that order.
            if (changed) out += std::string(out.empty() ? "" : " ") + name + "=" + value;
        };
        add(integer != before.integer, "int", std::to_string(integer));
        add(size != before.size, "size", std::to_string(size));
        add(number != before.number, "long", std::to_string(number));
        add(suffixed != before.suffixed, "suffix", std::to_string(suffixed));
        std::snprintf(buffer, sizeof buffer, "%g", real);
        add(real != before.real, "double", buffer);
        add(boolean != before.boolean, "bool", std::to_string(boolean));
        add(byte != before.byte, "byte", std::to_string(byte));
        add(shortint != before.shortint, "short", std::to_string(shortint));
        add(word != before.word, "word", std::to_string(word));
        add(increment != before.increment, "verbose", std::to_string(increment));
        // All eight hex digits are printed so that untouched upper bytes stay visible.
        std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(flag));
        add(flag != before.flag, "flag", buffer);
        add(text != before.text, "string", text ? text : "(null)");
        add(optional != before.optional, "maybe", std::to_string(optional));
        add(label != before.label, "label", label ? label : "(null)");
        return out;
    }
};

// Numbers are read with base prefixes ("0x10" is 16, "010" is 8), and text after the digits is
// ignored ("12abc" is 12). "4294967297" is 2^32+1 and is stored in the int as 1, while a 20-digit
// value is rejected. A bad later argument returns -22 but keeps the earlier value (int=5). "2M" is
// 2*2^20 = 2097152; "16384P" is 2^14*2^50 = 2^64 and is rejected. "-int" shows that a long name is
// also accepted after one dash.
TEST(ArgconfigTest, ConvertsEachTypeOrNamesTheBadArgument) {
    struct Case {
        std::vector<std::string> args;
        int result;
        std::string changed;
        std::string err;
    } cases[] = {
        {{}, 0, "", ""},
        {{"/dev/nvme0"}, 0, "", ""},
        {{"-i", "12abc"}, 0, "int=12", ""},
        {{"--int=abc"}, -22, "", "Expected integer argument for 'int' but got 'abc'!\n"},
        {{"-i", "0x10"}, 0, "int=16", ""},
        {{"--int", "010"}, 0, "int=8", ""},
        {{"-int", "-7"}, 0, "int=-7", ""},
        {{"-i", "4294967297"}, 0, "int=1", ""},
        {{"-i", "99999999999999999999"},
         -22,
         "",
         "Expected integer argument for 'int' but got '99999999999999999999'!\n"},
        {{"-i", "5", "--int", "x"}, -22, "int=5", "Expected integer argument for 'int' but got 'x'!\n"},
        {{"--size", "-5"}, 0, "size=-5", ""},
        {{"-s", ""}, -22, "", "Expected integer argument for 'size' but got ''!\n"},
        {{"--long", "0x10"}, 0, "long=16", ""},
        {{"-l", "x"}, -22, "", "Expected long integer argument for 'long' but got 'x'!\n"},
        {{"--suffix", "2M"}, 0, "suffix=2097152", ""},
        {{"-x", "2"}, 0, "suffix=2", ""},
        {{"-x", "2x"}, -22, "", "Expected long suffixed integer argument for 'suffix' but got '2x'!\n"},
        {{"-x", "16384P"}, -22, "", "Expected long suffixed integer argument for 'suffix' but got '16384P'!\n"},
        {{"-d", "1.5"}, 0, "double=1.5", ""},
        {{"-d", "abc"}, -22, "", "Expected float argument for 'double' but got 'abc'!\n"},
        {{"-b", "1"}, 0, "bool=1", ""},
        {{"-b", "2"}, -22, "", "Expected 0 or 1 argument for 'bool' but got '2'!\n"},
        {{"--bool=-1"}, -22, "", "Expected 0 or 1 argument for 'bool' but got '-1'!\n"},
        {{"-y", "255"}, 0, "byte=255", ""},
        {{"-y", "256"}, -22, "", "Expected byte argument for 'byte' but got '256'!\n"},
        {{"-y", "-1"}, -22, "", "Expected byte argument for 'byte' but got '-1'!\n"},
        {{"-t", "65535"}, 0, "short=65535", ""},
        {{"-t", "65536"}, -22, "", "Expected short argument for 'short' but got '65536'!\n"},
        {{"-w", "0x1FFFFFFFF"}, 0, "word=4294967295", ""},
        {{"-w", "x"}, -22, "", "Expected word argument for 'word' but got 'x'!\n"},
        // A flag: the long name sets the int, the short name only its first byte.
        {{"--flag"}, 0, "flag=00000001", ""},
        {{"-f"}, 0, "flag=AAAAAA01", ""},
        // An increment without an argument is a flag as well; by its long
        // name the platform's 1 is then incremented.
        {{"-v", "-v"}, 0, "verbose=1", ""},
        {{"--verbose"}, 0, "verbose=2", ""},
        {{"-S", "abc", "dev"}, 0, "string=abc", ""},
        // An optional number left out changes nothing; an optional text
        // left out is the null text.
        {{"-m"}, 0, "", ""},
        {{"--maybe"}, 0, "", ""},
        {{"-m5"}, 0, "maybe=5", ""},
        {{"--maybe=7"}, 0, "maybe=7", ""},
        {{"--label"}, 0, "label=(null)", ""},
        {{"-L"}, 0, "label=(null)", ""},
        {{"-Lx"}, 0, "label=x", ""},
    };
    // A fresh Config and table per case keep one case's values out of the next.
    for (const auto& c : cases) {
        const std::string label = testing::PrintToString(c.args);
        Config config;
        auto table = config.Table();
        Argv argv(c.args);
        // Capture starts before parsing, so every message the parser prints is compared.
        StdStreamCapture capture;
        const int result = argconfig_parse(argv.argc(), argv.argv(), "desc", table.data(), nullptr, 0);
        EXPECT_EQ(result, c.result) << label;
        EXPECT_EQ(config.Changed(), c.changed) << label;
        EXPECT_EQ(capture.err(), c.err) << label;
        // Conversion errors go only to standard error; standard output must stay empty.
        EXPECT_EQ(capture.out(), "") << label;
    }
}

// Help requests, unknown options, a required argument left out, and an unknown option after a
// positional word all return -22. The usage line goes to standard output in bold escape codes, and
// the option list goes to standard error.
TEST(ArgconfigTest, HelpRequestsAndUndeclaredOptionsPrintTheHelp) {
    // The platform parser's own complaint comes first on standard error; it is not pinned.
    const std::vector<std::string> requests[] = {{"-h"},     {"--help"}, {"-help"}, {"-?"},       {"-q"},
                                                 {"--nope"}, {"-i"},     {"--int"}, {"dev", "-q"}};
    // Sets the shared usage line that the help text begins with; it is cleared again after the
    // loop.
    argconfig_append_usage("prog cmd");
    for (const auto& args : requests) {
        const std::string label = testing::PrintToString(args);
        Config config;
        auto table = config.Table();
        Argv argv(args);
        StdStreamCapture capture;
        EXPECT_EQ(argconfig_parse(argv.argc(), argv.argv(), "desc", table.data(), nullptr, 0), -22) << label;
        // rfind with position 0 returns 0 only when the output begins with the usage line.
        EXPECT_EQ(capture.out().rfind("Usage: \033[1mprog cmd\033[0m\n\n", 0), 0u) << label;
        EXPECT_NE(capture.err().find("  [  --int=<NUM>, -i <NUM> ] "), std::string::npos) << label;
    }
    argconfig_append_usage("");
}

// The description is wrapped at word boundaries and ends with no newline, so the option list
// follows it directly. The help text of an option starts at column 44 ("  [  --namespace-id=<NUM>,
// -n <NUM> ]" is 37 columns, then "   --- "), and its continuation lines are indented to that
// column. An option too long for the column gets a single space before "---". An option without
// help ends in " ] " and a newline.
TEST(ArgconfigTest, HelpTextWrapsDescriptionsAndPadsHelpColumns) {
    int flag = 0, level = 0;
    char* name = nullptr;
    const argconfig_commandline_options table[] = {
        {"namespace-id", 'n', "NUM", CFG_INT, &level, required_argument,
         "identifier of desired namespace; the help text of this option is long enough to run over one line"},
        {"raw-binary", 'b', nullptr, CFG_NONE, &flag, no_argument, "show infos in binary format"},
        {"output-file-with-a-long-name", 0, "FILE", CFG_STRING, &name, optional_argument, "where to"},
        {"quiet", 0, nullptr, CFG_NONE, &flag, no_argument, nullptr},
        {nullptr, 0, nullptr, CFG_NONE, nullptr, 0, nullptr},
    };
    argconfig_append_usage("nvme id-ctrl <device> [OPTIONS]");
    StdStreamCapture capture;
    argconfig_print_help(
        "Send an Identify Controller command to the given device and report information about the specified "
        "controller in human-readable or binary format.",
        table);
    argconfig_append_usage("");
    // Standard output holds only the usage line, blank lines and the bold Options heading.
    EXPECT_EQ(capture.out(), "Usage: \033[1mnvme id-ctrl <device> [OPTIONS]\033[0m\n\n\n\n\033[1mOptions:\033[0m\n");
    EXPECT_EQ(capture.err(),
              "Send an Identify Controller command to the given device and report\n"
              "information about the specified controller in human-readable or binary\n"
              "format."
              "  [  --namespace-id=<NUM>, -n <NUM> ]   --- identifier of desired namespace;\n"
              "                                            the help text of this option is\n"
              "                                            long enough to run over one line\n"
              "  [  --raw-binary, -b ]                 --- show infos in binary format\n"
              "  [  --output-file-with-a-long-name[=<FILE>] ] --- where to\n"
              "  [  --quiet ] \n");
}

// print_word_wrapped writes to standard error; start is the column the cursor is already at, and
// indent is the column that lines begin at. From start 1, indent 3 pads two blanks; a start past
// the indent pads nothing. A newline in the text starts a new indented line. Seven nine-letter
// words make a 69-column line, and an eighth word would push it past the width, so the text breaks
// after every seventh word. A 100-character word goes whole onto a new indented line.
TEST(ArgconfigTest, WordWrapBreaksAtBlanksAndKeepsEveryOtherCharacter) {
    std::string nine_words_of_nine;
    // Fifteen words of nine letters, separated by single blanks.
    for (int i = 0; i < 15; ++i) nine_words_of_nine += std::string(i ? " " : "") + "aaaaaaaaa";
    const std::string seven = "aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa aaaaaaaaa";
    const std::string long_word(100, 'x');
    struct Case {
        std::string text;
        int indent, start;
        std::string expected;
    } cases[] = {
        {"abc", 0, 0, "abc"},
        {"a b", 3, 1, "  a b"},
        {"a b", 2, 6, "a b"},
        {"a\nb", 2, 0, "  a\n  b"},
        {nine_words_of_nine, 0, 0, seven + "\n" + seven + "\naaaaaaaaa"},
        {nine_words_of_nine, 4, 4, seven + "\n    " + seven + "\n    aaaaaaaaa"},
        {long_word, 2, 2, "\n  " + long_word},
    };
    for (const auto& c : cases) {
        StdStreamCapture capture;
        print_word_wrapped(c.text.c_str(), c.indent, c.start);
        EXPECT_EQ(capture.err(), c.expected) << c.text;
        EXPECT_EQ(capture.out(), "");
    }
}

// Reads strings up to the first null pointer, so the array passed in must be null-terminated.
std::vector<std::string> Slots(char** slots) {
    std::vector<std::string> texts;
    for (int i = 0; slots[i]; ++i) texts.push_back(slots[i]);
    return texts;
}

// Pairs are split at ',', ';' or ':'; quotes, brackets or parentheses around a value are stripped,
// and separators inside them are kept ("[x,y]z" gives "x,y"). A comma before the first '=' stays
// in the name ("a,b"). A trailing separator, or an empty name after at least one pair, ends the
// list. Empty or null text succeeds with no pairs. A missing '=', an empty value, "{}" or a name
// left without a value returns 1.
TEST(ArgconfigTest, SubOptionListsSplitIntoNamesAndValues) {
    struct Case {
        const char* text;
        int result;
        std::vector<std::string> slots;
    } cases[] = {
        {"a=1,b='x y';c=3", 0, {"a", "1", "b", "x y", "c", "3"}},
        {"a=1:b=2", 0, {"a", "1", "b", "2"}},
        {"a=[x,y]z;b=(q)", 0, {"a", "x,y", "b", "q"}},
        {"a=\"open", 0, {"a", "open"}},
        {"a=1,", 0, {"a", "1"}},
        {"a=1,=2", 0, {"a", "1"}},
        {"a,b=1", 0, {"a,b", "1"}},
        {"", 0, {}},
        {nullptr, 0, {}},
        {"a", 1, {}},
        {"=1", 1, {}},
        {"a=", 1, {}},
        {"a={}", 1, {}},
        {"a=1,b", 1, {}},
        {"a=1,b=", 1, {}},
    };
    for (const auto& c : cases) {
        const std::string label = c.text ? c.text : "(null)";
        char* slots[8];
        // Every slot starts as "untouched", so the test can see which slots the parser wrote.
        for (auto& slot : slots) slot = const_cast<char*>("untouched");
        EXPECT_EQ(argconfig_parse_subopt_string(c.text, slots, 8), c.result) << label;
        if (c.result == 0) {
            EXPECT_EQ(Slots(slots), c.slots) << label;
            // The slot after the last value is set to null, which ends the list.
            EXPECT_EQ(slots[c.slots.size() + 1], nullptr) << label;
            // All the strings lie in one buffer that starts at slots[0], so freeing that pointer
            // releases every one of them.
            if (!c.slots.empty()) std::free(slots[0]);
        } else {
            // Nothing may point into the released buffer.
            for (auto* slot : slots) EXPECT_TRUE(!slot || std::strcmp(slot, "untouched") == 0) << label;
        }
    }
}

// Builds "k0=v,k1=v,..." with count pairs, for example "k0=v,k1=v" for 2.
std::string Pairs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string("k") + std::to_string(i) + "=v";
    return text;
}

// Slot 0 is set to END_DEFAULT, slot 1 is left alone, and pairs fill the slots from slot 2 on with
// a terminating null. For 248 pairs the 496 strings take slots 2-497 and the null takes slot 498,
// which fits; 249 pairs are refused as too many. A name without a value after 248 pairs is still
// reported as too many, while after 247 pairs the same tail gets the general parse error.
TEST(ArgconfigTest, SubOptionOptionFillsTheCallersFiveHundredSlots) {
    struct Case {
        int pairs;
        std::string tail;  // after the pairs
        int result;
        std::string err;
    } cases[] = {
        {248, "", 0, ""},
        {249, "", -22, "Error Parsing Sub-Options: Too many options!\n"},
        {248, ",k248", -22, "Error Parsing Sub-Options: Too many options!\n"},
        {247, ",k247", -22, "Error Parsing Sub-Options\n"},
        {0, "", 0, ""},
    };
    for (const auto& c : cases) {
        argconfig_subopts slots;
        for (auto& slot : slots) slot = nullptr;
        // A marker in slot 1 shows that the parser does not write it.
        slots[1] = const_cast<char*>("kept");
        const argconfig_commandline_options table[] = {
            {"list", 'o', nullptr, CFG_SUBOPTS, &slots, required_argument, nullptr},
            {nullptr, 0, nullptr, CFG_NONE, nullptr, 0, nullptr},
        };
        Argv argv({"-o", Pairs(c.pairs) + c.tail});
        StdStreamCapture capture;
        EXPECT_EQ(argconfig_parse(argv.argc(), argv.argv(), "desc", table, nullptr, 0), c.result) << c.pairs;
        EXPECT_EQ(capture.err(), c.err) << c.pairs;
        EXPECT_STREQ(slots[0], END_DEFAULT);
        EXPECT_STREQ(slots[1], "kept");
        const std::vector<std::string> texts = Slots(slots + 2);
        EXPECT_EQ(texts.size(), c.result == 0 ? 2u * c.pairs : 0u) << c.pairs;
        // Checks the size first, so a wrong count cannot send the indexing past the end.
        if (c.pairs == 248 && texts.size() == 496) {
            // Index 494 of the list is slot 496, the name of the last pair.
            EXPECT_EQ(texts[494], "k247");
            EXPECT_EQ(slots[499], nullptr);
        }
        // slots[2] is the start of the parsed buffer, or null when parsing failed, in which case
        // free does nothing.
        std::free(slots[2]);
    }
}

// A pair without '=' gets the general message, and slot 2 stays null.
TEST(ArgconfigTest, MalformedSubOptionsAreReported) {
    argconfig_subopts slots = {};
    const argconfig_commandline_options table[] = {
        {"list", 'o', nullptr, CFG_SUBOPTS, &slots, required_argument, nullptr},
        {nullptr, 0, nullptr, CFG_NONE, nullptr, 0, nullptr},
    };
    Argv argv({"--list=a"});
    StdStreamCapture capture;
    EXPECT_EQ(argconfig_parse(argv.argc(), argv.argv(), "desc", table, nullptr, 0), -22);
    EXPECT_EQ(capture.err(), "Error Parsing Sub-Options\n");
    EXPECT_EQ(slots[2], nullptr);
}

// A later list replaces an earlier one, an empty list in between does not stop the last one from
// taking effect, and a failing later list leaves none of the earlier pairs in the slots.
TEST(ArgconfigTest, ARepeatedSubOptionListKeepsTheLastOne) {
    // At most one buffer is left for the caller; the leak check of the
    // sanitizer build sees any earlier one that was dropped.
    struct Case {
        std::vector<std::string> args;
        int result;
        std::vector<std::string> slots;
    } cases[] = {
        {{"-o", "a=1", "-o", "b=2"}, 0, {"b", "2"}},
        {{"-o", "a=1", "--list", "", "-o", "b=2"}, 0, {"b", "2"}},
        {{"-o", "a=1", "-o", "b"}, -22, {}},
    };
    for (const auto& c : cases) {
        const std::string label = testing::PrintToString(c.args);
        argconfig_subopts slots = {};
        const argconfig_commandline_options table[] = {
            {"list", 'o', nullptr, CFG_SUBOPTS, &slots, required_argument, nullptr},
            {nullptr, 0, nullptr, CFG_NONE, nullptr, 0, nullptr},
        };
        Argv argv(c.args);
        StdStreamCapture capture;
        EXPECT_EQ(argconfig_parse(argv.argc(), argv.argv(), "desc", table, nullptr, 0), c.result) << label;
        EXPECT_EQ(Slots(slots + 2), c.slots) << label;
        // Frees the single buffer that remains, which starts at slot 2.
        std::free(slots[2]);
    }
}

// Both variants return the count of numbers, skip empty fields and read base prefixes. They return
// 0xFFFFFFFF when a field is not a whole number or there are more numbers than max, and the
// numbers stored before that point remain in the array. With max 0 only text that has no numbers
// succeeds.
TEST(ArgconfigTest, CommaSeparatedArraysCountTheirNumbers) {
    struct Case {
        const char* text;
        unsigned max;
        unsigned result;
        std::vector<long long> values;
    } cases[] = {
        {"1,2,3", 2, 0xFFFFFFFF, {1, 2}},
        {"1,2,3", 3, 3, {1, 2, 3}},
        {"1,,2", 4, 2, {1, 2}},
        {",0x10,-1,", 4, 2, {16, -1}},
        {"1,x", 4, 0xFFFFFFFF, {1}},
        {"1,2a", 4, 0xFFFFFFFF, {1}},
        {"", 4, 0, {}},
        {nullptr, 4, 0, {}},
        {",,", 0, 0, {}},
        {"1", 0, 0xFFFFFFFF, {}},  // no slot: nothing is written
    };
    for (const auto& c : cases) {
        const std::string label = c.text ? c.text : "(null)";
        // Each variant takes a writable char pointer, so each gets its own copy of the text.
        std::string text = c.text ? c.text : "";
        std::string long_text = text;
        // A 99 marks a slot that the parser did not write.
        int values[4] = {99, 99, 99, 99};
        uint64_t long_values[4] = {99, 99, 99, 99};
        EXPECT_EQ(argconfig_parse_comma_sep_array(c.text ? &text[0] : nullptr, values, c.max), c.result) << label;
        EXPECT_EQ(argconfig_parse_comma_sep_array_long(c.text ? &long_text[0] : nullptr, long_values, c.max), c.result)
            << label;
        for (std::size_t i = 0; i < 4; ++i) {
            const long long expected = i < c.values.size() ? c.values[i] : 99;
            EXPECT_EQ(values[i], expected) << label << " " << i;
            EXPECT_EQ(long_values[i], static_cast<uint64_t>(expected)) << label << " " << i;
        }
    }
    // The long variant keeps values wider than 32 bits: 0x100000000 is 2^32.
    std::string wide = "0x100000000";
    uint64_t value = 0;
    EXPECT_EQ(argconfig_parse_comma_sep_array_long(&wide[0], &value, 1), 1u);
    EXPECT_EQ(value, uint64_t{1} << 32);
}

// A write option opens its file for writing and a read option opens it for reading. A file that
// cannot be opened prints "Unable to open input file: PATH" and returns -22. A file opened by an
// earlier occurrence of the option stays in the pointer.
TEST(ArgconfigTest, FileOptionsOpenInTheirModeOrSayWhy) {
    const twtest::TempDir dir;
    const std::string path = dir.file("out.txt"), missing = dir.file("missing");
    FILE* written = nullptr;
    FILE* read = nullptr;
    const argconfig_commandline_options table[] = {
        {"output", 'o', "FILE", CFG_FILE_W, &written, required_argument, nullptr},
        {"input", 'i', "FILE", CFG_FILE_R, &read, required_argument, nullptr},
        {nullptr, 0, nullptr, CFG_NONE, nullptr, 0, nullptr},
    };
    {
        Argv argv({"-o", path});
        // Writes "text" through the parser's stream, so the read options below have a file of four
        // bytes to open.
        ASSERT_EQ(argconfig_parse(argv.argc(), argv.argv(), "desc", table, nullptr, 0), 0);
        ASSERT_NE(written, nullptr);
        std::fputs("text", written);
        std::fclose(written);
    }
    {
        Argv argv({"--input", path, "--input", missing});
        StdStreamCapture capture;
        EXPECT_EQ(argconfig_parse(argv.argc(), argv.argv(), "desc", table, nullptr, 0), -22);
        EXPECT_EQ(capture.err(), "Unable to open input file: " + missing + "\n");
        ASSERT_NE(read, nullptr);  // the first one stays open for the caller
        char text[8] = {};
        EXPECT_EQ(std::fread(text, 1, sizeof text - 1, read), 4u);
        EXPECT_STREQ(text, "text");
        std::fclose(read);
    }
}

TEST(ArgconfigTest, RegisteringPastTheTwentyHelpSlotsIsHarmless) {
    // Nothing reads the table; a write past its end shows in the sanitizer build.
    for (int i = 0; i < 25; ++i) argconfig_register_help_func([] {});
}

}  // namespace
