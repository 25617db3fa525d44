#pragma once
// Text decoders of Get Features and Directive Receive results. Output goes to
// print_stream(); the directive decoder's complaints go to complaint_stream().

#include <cstddef>
#include <cstdint>

#include "nvme/NvmeStruct.h"

namespace nvmetool {

// The fields of dword 0 of a Get Features completion and, for the features
// that return data, of `buf`: 64 LBA range entries, 32 power state transition
// entries, the host memory buffer or latency mode record, an 8-byte host id.
// Features without fields print nothing.
void nvme_feature_show_fields(uint32_t fid, uint32_t result, const unsigned char* buf);

// Entries 0 to nr_ranges of lbrt; nothing when nr_ranges is negative.
void show_lba_range(const nvme_lba_range_type* lbrt, int nr_ranges);

// The fields of a Directive Receive result. buf holds at least the fixed
// fields of the operation (33 bytes of identify parameters, 26 of stream
// parameters, the 2-byte count of a stream status); buf_len bounds the stream
// identifiers after the count, which the default leaves to the count alone.
void nvme_directive_show_fields(uint8_t dtype, uint8_t doper, uint32_t result, const unsigned char* buf,
                                size_t buf_len = SIZE_MAX);

}  // namespace nvmetool
