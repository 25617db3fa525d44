#pragma once
// Display names of NVMe numbers: command opcodes, feature identifiers,
// controller register offsets, feature select values and completion status
// codes. Every text is constant storage; callers must not change or free it.

#include <cstdint>

namespace nvmetool {

// Admin table when admin is non-zero, I/O table otherwise; "Unknown" when the
// opcode is missing from that table.
const char* nvme_cmd_to_string(int admin, uint8_t opcode);
const char* nvme_feature_to_string(int feature);
const char* nvme_register_to_string(int reg);
const char* nvme_select_to_string(int sel);
// Looked up by status & 0x3FF (type and code; Do Not Retry and above ignored).
const char* nvme_status_to_string(uint32_t status);

}  // namespace nvmetool
