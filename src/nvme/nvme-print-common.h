#pragma once
// Pieces shared by the text and JSON printers of the NVMe command-line tool:
// counter readings, the firmware revision text, the sanitize status text,
// the reservation report's header fields and the walk of a namespace
// identification descriptor list.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "nvme/NvmeStruct.h"

namespace nvmetool {

// 16 bytes as one unsigned 128-bit number; exact up to 2^64, rounded to the
// long double's 64-bit significand above.
long double int128_to_double(const uint8_t* data);
// 6 bytes as one unsigned 48-bit number.
uint64_t int48_to_long(const uint8_t* data);

// The bytes of a block of an LBA format's data-size field `ds` as the 32-bit
// shift gives them: ds 31 is negative, and a shift past the width counts as 0.
int32_t lba_data_size(uint8_t ds);

// The 8 bytes of a firmware revision, first byte first, each byte outside
// 21h-7Eh shown as '.'. The text lives in one process-wide buffer that the
// next call overwrites: copy it before calling again.
const char* fw_to_string(uint64_t fw);

// The sanitize status text of bits 2:0 of a sanitize log's status word.
const char* get_sanitize_log_sstat_status_str(uint16_t status);

// The header fields of a reservation report (gen, rtype, regctl, ptpls) fill
// its first bytes, at the same offsets in the standard and extended forms.
constexpr int kReservationHeaderFields = offsetof(nvme_reservation_status, resv10);

// Calls visit with the type, identifier and identifier length of each
// descriptor of a 4096-byte namespace identification descriptor list, in
// order, up to the first zero length or a descriptor that would run past
// the list. EUI-64 (type 1) and NGUID (type 2) have their fixed lengths,
// whatever the descriptor claims.
void walk_ns_id_descs(const void* data,
                      const std::function<void(uint8_t nidt, const uint8_t* id, size_t length)>& visit);

}  // namespace nvmetool
