// Command lines from the fuzzer's bytes: words separated by NUL bytes.
#include <getopt.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "options.h"

namespace {

// CheckTerminated aborts unless a NUL byte lies somewhere in the array's N bytes, so an option
// copied into a fixed buffer that fills it with no room for a terminator is caught. N comes from
// the array type, so it must be given an array and not a pointer.
template <size_t N>
void CheckTerminated(const char (&text)[N]) {
    if (std::memchr(text, '\0', N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Setting opterr to 0 keeps getopt from printing a message for each unknown option the fuzzer
    // invents.
    opterr = 0;
    std::vector<std::string> words = {"dlmc"};
    std::string word;
    // Each NUL byte ends a word. For example, the bytes "-d", NUL, "x" give {"dlmc", "-d", "x"},
    // and a trailing NUL leaves an empty last word. Collection stops once 64 words are held.
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    // argv points into the strings' own buffers, so words must not change while parse_options
    // runs.
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    dlmc_args args;
    if (parse_options(static_cast<int>(words.size()), argv.data(), &args)) {
        CheckTerminated(args.dev_path);
        CheckTerminated(args.bin_path);
        CheckTerminated(args.verify_fw);
        if (args.default_name && args.bin_path[0] != '\0') std::abort();
    }
    return 0;
}
