#pragma once
// Records of one download run and the drive-independent helpers.

#include <cstddef>
#include <cstdint>

// The image file; bin_data stays allocated until the process ends, and is
// null for an image larger than any download can carry.
struct bin_info {
    char bin_path[128];
    uint32_t bin_size;
    uint8_t* bin_data;
};

struct dlmc_dev_info {
    uint8_t identify_data[512];
    uint8_t smart_data[512];
    char model_name[41];
    char serial_num[21];
    char fw_version[10];
    float capacity_gb;
    bool dlmc_support;
    int32_t dlmc_mode;
};
static_assert(sizeof(bin_info::bin_path) == 128, "image path buffer");
static_assert(offsetof(dlmc_dev_info, smart_data) == 512, "identify sector comes first");
static_assert(offsetof(dlmc_dev_info, model_name) == 1024, "texts follow the two sectors");

// Fills the texts, dlmc_support and dlmc_mode from identify_data.
void get_dlmc_info(dlmc_dev_info* info);

// Cuts trailing whitespace in place; returns text.
char* rtrim(char* text);

// Reads the file at bin_path whole, or only its size when no download mode
// can carry it; false when it cannot be opened or read whole, or is larger
// than 32-bit sizes hold.
bool get_bin_info(bin_info* info);

const char* get_lib_ver();
// The build date as "yyyy/mm/dd".
const char* get_build_date();
