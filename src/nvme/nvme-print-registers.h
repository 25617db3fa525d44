#pragma once
// Text decoder of the NVMe controller register block; output goes to
// print_stream().

#include "nvme/NvmeStruct.h"

namespace nvmetool {

void show_registers_cap(const nvme_bar_cap* cap);

// bar: the register block from CAP to BPMBL (at least 0x50 bytes), read
// little-endian. With `fabrics` the listing ends after NSSR; HUMAN in `mode`
// adds the decoded lines.
void show_ctrl_registers(const void* bar, unsigned int mode, bool fabrics);

}  // namespace nvmetool
