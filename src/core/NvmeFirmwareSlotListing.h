#pragma once
// Plain labelled listing of an NVMe Firmware Slot Information log page.

#include <string>

#include "nvme/NvmeCmd.h"

// Ten lines: the title, the running slot, the slot activated at the next
// reset and the revision of each of the seven slots. err is not looked at:
// callers decode only a page that was read.
std::string ParseNvmeFirmwareSlot(const firmware_slot& slot);
