/*
 * Turns raw little-endian bytes and fields of NVMe log and identify data into numbers and texts
 * for the printers, and walks a namespace identification descriptor list, handing each descriptor
 * to the caller's function.
 */
#include "nvme/nvme-print-common.h"

#include "nvme/NvmeStruct.h"

namespace nvmetool {

long double int128_to_double(const uint8_t* data) {
    long double result = 0;
    // Bytes are little-endian: starting at the most significant byte, data[15], each step
    // multiplies by 256 and adds the next lower byte, so data[1] = 1 with all else 0 gives 256.
    for (int i = 15; i >= 0; --i) {
        result = result * 256 + data[i];
    }
    return result;
}

uint64_t int48_to_long(const uint8_t* data) {
    uint64_t result = 0;
    for (int i = 5; i >= 0; --i) {
        result = (result << 8) | data[i];
    }
    return result;
}

// Example: ds 9 gives 512 and ds 12 gives 4096; ds 32 or more gives 0 rather than an undefined
// shift.
int32_t lba_data_size(uint8_t ds) { return ds < 32 ? static_cast<int32_t>(uint32_t{1} << ds) : 0; }

const char* fw_to_string(uint64_t fw) {
    static char text[9];
    for (int i = 0; i < 8; ++i) {
        const unsigned char byte = static_cast<unsigned char>(fw >> (8 * i));
        text[i] = (byte >= 0x21 && byte <= 0x7E) ? static_cast<char>(byte) : '.';
    }
    text[8] = '\0';
    return text;
}

const char* get_sanitize_log_sstat_status_str(uint16_t status) {
    switch (status & 0x7) {
        case 0:
            return "NVM Subsystem has never been sanitized.";
        case 1:
            return "Most Recent Sanitize Command Completed Successfully.";
        case 2:
            return "Sanitize in Progress.";
        case 3:
            return "Most Recent Sanitize Command Failed.";
        default:
            return "Unknown.";
    }
}

void walk_ns_id_descs(const void* data,
                      const std::function<void(uint8_t nidt, const uint8_t* id, size_t length)>& visit) {
    constexpr size_t kListBytes = 4096;
    constexpr size_t kHeader = sizeof(nvme_ns_id_desc);
    const auto* list = static_cast<const uint8_t*>(data);
    size_t pos = 0;
    while (pos + kHeader <= kListBytes) {
        const uint8_t nidt = list[pos];
        const uint8_t nidl = list[pos + 1];
        if (nidl == 0) break;
        // Example: a type 1 descriptor that claims a length of 4 is still read and skipped as 8
        // bytes.
        const size_t length = nidt == 1 ? 8 : nidt == 2 ? 16 : nidl;
        if (pos + kHeader + length > kListBytes) break;
        visit(nidt, list + pos + kHeader, length);
        pos += kHeader + length;
    }
}

}  // namespace nvmetool
