#pragma once
// Names of command codes: the "ORG_" table and the short names each command
// class gives the codes it carries.

#include <cstdint>
#include <string>

namespace CommandNames {

// The "ORG_" name, or null for a code that is not in the table.
const char* Find(std::uint32_t code);

// classWord + "_" + the part of the "ORG_" name behind its class word
// ("ORG_ATA_READ_DMA" -> "SAT_READ_DMA"), classWord + "_INVALID_COMMAND" for
// the invalid code, "UnknownCommand" when carried is false or the code has no name.
std::string ForClass(std::uint32_t code, const char* classWord, bool carried);

// Whether a class carries a code, by the codes each class names.
bool CarriedByAtaClass(std::uint32_t code);  // ATA, SAT and STP
bool CarriedByScsiClass(std::uint32_t code);
bool CarriedByHypClass(std::uint32_t code);
bool CarriedByNvmeClass(std::uint32_t code);
bool CarriedByCsmiClass(std::uint32_t code);

}  // namespace CommandNames
