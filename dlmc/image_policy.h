#pragma once
// Which image a drive gets, and whether DOWNLOAD MICROCODE can carry it.

#include <cstddef>
#include <cstdint>

#include "ata_cmd.h"

// "./<revision>/MICROCODE_M<gigabytes>.bin" from the drive's 8-character
// revision as read. False, with out emptied, when the revision is not safe as
// a path part (a '/', "..", a character that is not printable) or the capacity
// was not read.
bool make_default_bin_path(const char* fw_version, float capacity_gb, char* out, size_t out_size);

// The largest image either mode can carry: segments up to the last offset
// the field holds, 32 MiB.
constexpr uint32_t kLargestImageBytes = (kDlmcFieldMax / kDlmcSegmentBlocks + 1) * kDlmcSegmentBlocks * kSectorBytes;

enum image_check {
    IMAGE_OK = 0,
    IMAGE_EMPTY,
    IMAGE_PARTIAL_BLOCK,  // size not a multiple of 512 bytes
    IMAGE_TOO_LARGE,      // block count or offset beyond the command's fields
};

// For download mode 3 (segments) or 7 (whole image).
image_check check_image_size(int mode, uint32_t size);
const char* image_check_text(image_check check);
