/*
 * Decides which image file a drive gets and whether the size fits the DOWNLOAD MICROCODE fields.
 * The default path is built from the revision text and the integer part of the capacity, and it is
 * refused unless both are fit for use in a path. check_image_size turns a byte size into 512-byte
 * blocks and checks the fields of the chosen mode, and image_check_text gives the phrase that main
 * prints for each outcome.
 */
#include "image_policy.h"

#include <cstdio>
#include <cstring>

#include "ata_cmd.h"

namespace {

constexpr size_t kRevisionChars = 8;
// A capacity the integer in the file name can hold.
constexpr float kMaxCapacityGb = 2.0e9f;

// Accepts exactly 8 characters of printable ASCII other than '/', with no "..". A byte of 0x80 or
// more fails one of the two range tests whether char is signed or not.
bool safe_revision(const char* fw) {
    if (std::strlen(fw) != kRevisionChars) return false;
    for (size_t i = 0; i < kRevisionChars; ++i) {
        if (fw[i] < 0x20 || fw[i] > 0x7E || fw[i] == '/') return false;
    }
    return std::strstr(fw, "..") == nullptr;
}

}  // namespace

bool make_default_bin_path(const char* fw_version, float capacity_gb, char* out, size_t out_size) {
    if (out_size == 0) return false;
    out[0] = '\0';
    // The negation also refuses NaN.
    if (!(capacity_gb >= 0.0f && capacity_gb < kMaxCapacityGb) || !safe_revision(fw_version)) return false;
    // Example: revision "ABCD1234" with 476.94 GB gives "./ABCD1234/MICROCODE_M476.bin", because
    // the cast cuts off the fraction.
    int written = std::snprintf(out, out_size, "./%s/MICROCODE_M%d.bin", fw_version, static_cast<int>(capacity_gb));
    // Output that would be cut off is refused and out is left empty, so the caller never gets a
    // partial path.
    if (written < 0 || static_cast<size_t>(written) >= out_size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

image_check check_image_size(int mode, uint32_t size) {
    if (size == 0) return IMAGE_EMPTY;
    if (size % kSectorBytes != 0) return IMAGE_PARTIAL_BLOCK;
    uint32_t blocks = size / kSectorBytes;
    if (mode == 3) {
        // Segmented mode only needs the start offset of the last 8-block segment to fit the field.
        // For 40 blocks that offset is 39 / 8 * 8 = 32. The limit works out to 65536 blocks (32
        // MiB), while whole-image mode stops at 65535 blocks.
        uint32_t last_offset = (blocks - 1) / kDlmcSegmentBlocks * kDlmcSegmentBlocks;
        return last_offset <= kDlmcFieldMax ? IMAGE_OK : IMAGE_TOO_LARGE;
    }
    return blocks <= kDlmcFieldMax ? IMAGE_OK : IMAGE_TOO_LARGE;
}

const char* image_check_text(image_check check) {
    switch (check) {
        case IMAGE_OK:
            return "fits";
        case IMAGE_EMPTY:
            return "is empty";
        case IMAGE_PARTIAL_BLOCK:
            return "is not a whole number of 512-byte blocks";
        case IMAGE_TOO_LARGE:
            return "has more blocks than DOWNLOAD MICROCODE can carry";
    }
    // Reached only for a value outside the enum.
    return "cannot be sent";
}
