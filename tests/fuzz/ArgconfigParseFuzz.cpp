// The option parser on any command line: the input's NUL-separated pieces are
// the arguments. The table converts into every kind of variable except files,
// so that no run can create or truncate one.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nvme/argconfig.h"

using namespace nvmetool;

namespace {

// Hold /dev/null and saved copies of the real stdout and stderr. They are set once in
// LLVMFuzzerInitialize and are -1 before it runs.
int g_null = -1;
int g_out = -1;
int g_err = -1;

// Help texts and complaints go nowhere, or every run would fill the log;
// sanitizer reports still reach the real standard error.
struct Silence {
    // stdout is flushed before the redirect so that text buffered earlier still reaches the real
    // stream.
    Silence() {
        std::fflush(stdout);
        dup2(g_null, 1);
        dup2(g_null, 2);
    }
    // Flushing both streams before restoring them sends the silenced text to /dev/null rather than
    // to the real descriptors.
    ~Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(g_out, 1);
        dup2(g_err, 2);
    }
};

// The end bound is inclusive, so a pointer at an argument's terminating NUL, as for an empty
// value, still counts as inside.
bool PointsInto(const char* text, const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (text >= arg.data() && text <= arg.data() + arg.size()) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_null = open("/dev/null", O_WRONLY);
    g_out = dup(1);
    g_err = dup(2);
    // Sanitizer reports go to the saved copy of stderr, which the redirect in Silence never
    // touches.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(g_err)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"prog"};
    std::string piece;
    // The input splits on NUL bytes into at most 64 arguments, counting "prog": "a\0b" gives prog,
    // a, b, and "a\0" gives prog, a and an empty last piece. Input past the 64th argument is
    // dropped.
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i]) {
            piece += static_cast<char>(data[i]);
        } else {
            args.push_back(piece);
            piece.clear();
        }
    }
    if (args.size() < 64) args.push_back(piece);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    int integer = 0, boolean = 0, increment = 0, flag = 0, optional = 0;
    int64_t size_value = 0;
    uint64_t number = 0, suffixed = 0;
    double real = 0;
    uint8_t byte = 0;
    uint16_t shortint = 0;
    uint32_t word = 0;
    char* text = nullptr;
    argconfig_subopts subopts = {};
    argconfig_subopts optional_subopts = {};
    // The all-null entry ends the table, and the "nothing" entry has neither a short name nor a
    // variable.
    const argconfig_commandline_options table[] = {
        {"int", 'i', "NUM", CFG_INT, &integer, required_argument, "an integer"},
        {"size", 's', nullptr, CFG_SIZE, &size_value, required_argument, nullptr},
        {"long", 'l', nullptr, CFG_LONG, &number, required_argument, "a long one"},
        {"suffix", 'x', nullptr, CFG_LONG_SUFFIX, &suffixed, required_argument, nullptr},
        {"double", 'd', nullptr, CFG_DOUBLE, &real, optional_argument, nullptr},
        {"bool", 'b', nullptr, CFG_BOOL, &boolean, required_argument, nullptr},
        {"byte", 'y', nullptr, CFG_BYTE, &byte, optional_argument, nullptr},
        {"short", 't', nullptr, CFG_SHORT, &shortint, required_argument, nullptr},
        {"word", 'w', nullptr, CFG_POSITIVE, &word, required_argument, nullptr},
        {"verbose", 'v', nullptr, CFG_INCREMENT, &increment, no_argument, nullptr},
        {"flag", 'f', nullptr, CFG_NONE, &flag, no_argument, "a flag"},
        {"string", 'S', "TEXT", CFG_STRING, &text, required_argument, nullptr},
        {"maybe", 'm', nullptr, CFG_INT, &optional, optional_argument, nullptr},
        {"opts", 'o', nullptr, CFG_SUBOPTS, &subopts, required_argument, nullptr},
        {"more-opts", 'O', nullptr, CFG_SUBOPTS, &optional_subopts, optional_argument, nullptr},
        {"nothing", 0, nullptr, CFG_NONE, nullptr, no_argument, nullptr},
        {nullptr, 0, nullptr, CFG_NONE, nullptr, 0, nullptr},
    };

    int result;
    {
        Silence quiet;
        result = argconfig_parse(static_cast<int>(args.size()), argv.data(), "fuzz", table, nullptr, 0);
    }
    // Any result other than 0 or -22 ends the run as a finding.
    if (result != 0 && result != -22) std::abort();
    // A string value passes only if it points into one of the argument strings.
    if (text && !PointsInto(text, args)) std::abort();
    for (auto* slots : {&subopts, &optional_subopts}) {
        // A filled list is pairs of texts ended by two nulls inside the array.
        std::size_t i = 2;
        // The walk goes over key and value pairs from slot 2, and a key without a value aborts.
        while (i + 1 < ARGCONFIG_SUBOPT_SLOTS && (*slots)[i]) {
            if (!(*slots)[i + 1]) std::abort();
            i += 2;
        }
        // A filled list must stop on a null key whose value slot is also null and inside the
        // array; one pair in slots 2 and 3 ends with slots 4 and 5 null.
        if ((*slots)[2] && (i + 1 >= ARGCONFIG_SUBOPT_SLOTS || (*slots)[i + 1])) std::abort();
        // The list's storage is freed through slot 2; for a list the parser left empty that slot
        // is null, and free does nothing.
        std::free((*slots)[2]);
    }
    return 0;
}
