#pragma once
// Readable text of one ATA IDENTIFY DEVICE sector for the detail identify
// report.

#include <string>

#include "core/CoreData.h"

// The JSON-like decoding of the 512-byte IDENTIFY sector: one entry for every
// word or word range in word order, then the vendor-specific words and the
// media serial number as addressed dumps. The serial number, firmware and
// model come from info as the identify parser stored them. Neither argument
// is changed; nothing is printed.
std::string ParseIdenity(const sIdentifyInfo& info, const unsigned char* sector);
