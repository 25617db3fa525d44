#pragma once
// The command line of one run.

struct dlmc_args {
    char dev_path[64];
    char bin_path[128];
    char verify_fw[9];
    bool default_name;  // no "-f": the image is chosen by revision and capacity
    bool verify;        // "-v" given
};

// Fills args from argv with getopt_long. False when the usage text is due:
// too few arguments, an option other than -d, -f and -v, a missing argument
// or an argument longer than its buffer.
bool parse_options(int argc, char** argv, dlmc_args* args);
