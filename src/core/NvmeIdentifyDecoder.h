#pragma once
// Readable text of the NVMe Identify Controller data of one namespace for the
// detail identify report.

#include <string>

#include "nvme/NvmeCmd.h"
#include "nvme/NvmeData.h"

// The JSON-like decoding of the controller data of the list item at the
// identity's index: the main object, the power-state block and the vendor-
// specific dump. The serial number, model and firmware come from identity.
// An index outside the list gives an empty text: nothing is read then.
std::string ParseNvmeIdenity(const device_list& list, const NvmeIdenStr& identity);

// The power-state block alone, all 32 descriptors whatever npss says; empty
// for an index outside the list.
std::string BuildPowerDescriptor(const device_list& list, const NvmeIdenStr& identity);
