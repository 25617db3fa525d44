/*
 * Fills a dlmc_args from the command line with getopt_long. The record is zeroed and given its
 * defaults first, each accepted option argument is copied whole into a fixed buffer, and the first
 * option it does not handle, or argument that does not fit, ends parsing with false.
 */
#include "options.h"

#include <getopt.h>

#include <cstring>

namespace {

// Every long option takes an argument, "Help" included.
const struct option long_opt[] = {
    {"Device", required_argument, nullptr, 'd'},     {"Bin File", required_argument, nullptr, 'f'},
    {"fw version", required_argument, nullptr, 'v'}, {"cmd timeout", required_argument, nullptr, 't'},
    {"Help", required_argument, nullptr, 'h'},       {nullptr, 0, nullptr, 0},
};

// Copies an argument that fits the buffer whole; an over-long one is refused.
template <size_t N>
bool copy_arg(char (&to)[N], const char* from) {
    // An argument must leave room for its terminator: verify_fw[9] takes at most 8 characters.
    size_t length = std::strlen(from);
    if (length >= N) return false;
    std::memcpy(to, from, length + 1);
    return true;
}

}  // namespace

bool parse_options(int argc, char** argv, dlmc_args* args) {
    // Zeroed before any check, so even a false return leaves default_name set and every buffer
    // empty.
    std::memset(args, 0, sizeof *args);
    args->default_name = true;
    // Below three arguments there cannot be an option together with its value.
    if (argc < 3) return false;
    optind = 0;  // a fresh scan each call
    for (;;) {
        // 't', 'h' and '?' are in the option string but fall through to the default case, as do
        // unknown options and missing arguments, and so give false.
        int c = getopt_long(argc, argv, "?hd:f:t:v:", long_opt, nullptr);
        switch (c) {
            case -1:
                return true;
            case 'd':
                if (!copy_arg(args->dev_path, optarg)) return false;
                break;
            case 'f':
                if (!copy_arg(args->bin_path, optarg)) return false;
                // An explicit file turns off choosing the image by revision and capacity.
                args->default_name = false;
                break;
            case 'v':
                if (!copy_arg(args->verify_fw, optarg)) return false;
                args->verify = true;
                break;
            default:
                return false;
        }
    }
}
