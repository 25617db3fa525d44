/*
 * Turns numeric command codes and error numbers into text for logs. Find scans a table generated
 * from the code list. ForClass swaps the class word of a found name, and callers pass one of the
 * CarriedBy predicates as its carried flag. The BaseCommand helpers wrap Find, the error table and
 * a hex dump of a command block.
 */
#include "utility/cmd/CommandNames.h"

#include <cstdio>
#include <cstring>

#include "utility/cmd/BaseCommand.h"
#include "utility/cmd/CommandCode.h"

namespace {

struct sCommandName {
    std::uint32_t code;
    const char* name;
};

// Each TW_COMMAND_CODE(name, value) in the list becomes {value, "name"}, in list order, so Find
// returns the first entry when two share a value.
const sCommandName kCommandNames[] = {
#define TW_COMMAND_CODE(name, value) {value, #name},
#include "utility/cmd/CommandCodeList.h"
#undef TW_COMMAND_CODE
};

// Entry i names error value i, so inserting a name shifts every later one.
const char* const kErrorNames[] = {"CMD_ERROR_NONE", "CMD_ERROR_OPEN", "CMD_ERROR_IOCTL", "CMD_ERROR_EXEC",
                                   "CMD_ERROR_CCTO", "CMD_ERROR_EOM",  "CMD_ERROR_ABORT", "CMD_ERROR_IDNF",
                                   "CMD_ERROR_UNC",  "CMD_ERROR_ICRC", "CMD_ERROR_UNKN"};

const char kUnknownCommand[] = "UnknownCommand";

}  // namespace

namespace CommandNames {

const char* Find(std::uint32_t code) {
    for (const sCommandName& entry : kCommandNames) {
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

std::string ForClass(std::uint32_t code, const char* classWord, bool carried) {
    if (code == ORG_INVALID_COMMAND) return std::string(classWord) + "_INVALID_COMMAND";
    const char* name = carried ? Find(code) : nullptr;
    if (name == nullptr) return kUnknownCommand;
    // Assumes the name starts with "ORG_". rest keeps the underscore, so "ORG_ATA_READ_DMA" with
    // "SAT" gives "_READ_DMA" and then "SAT_READ_DMA".
    const char* rest = std::strchr(name + 4, '_');  // behind "ORG_" and the class word
    if (rest == nullptr) return kUnknownCommand;
    return std::string(classWord) + rest;
}

bool CarriedByAtaClass(std::uint32_t code) {
    return CommandCode::Class(code) == COMMAND_CLASS_ATA && code != ORG_ATA_IDENTIFY_PDEVICE;
}

bool CarriedByScsiClass(std::uint32_t code) { return CommandCode::Class(code) == COMMAND_CLASS_SCSI; }

bool CarriedByHypClass(std::uint32_t code) {
    return CarriedByScsiClass(code) || code == ORG_ATA_IDENTIFY_DEVICE || code == ORG_ATA_SMART_READ_DATA ||
           code == ORG_ATA_SMART_READ_THRESHOLD;
}

bool CarriedByNvmeClass(std::uint32_t code) {
    return code == ORG_NVME_ADMIN_IDENTIFY || code == ORG_NVME_ADMIN_GETLOGPAGE;
}

bool CarriedByCsmiClass(std::uint32_t code) { return CommandCode::Class(code) == COMMAND_CLASS_CSMI; }

}  // namespace CommandNames

std::string BaseCommand::GetCommandString(std::uint32_t code) {
    const char* name = CommandNames::Find(code);
    return name != nullptr ? name : kUnknownCommand;
}

std::string BaseCommand::GetErrorString(std::uint32_t error) {
    // With eleven names, 0 to 10 are named and 11 gives the fallback.
    if (error < sizeof kErrorNames / sizeof kErrorNames[0]) return kErrorNames[error];
    return "Unknown Error Code";
}

std::string BaseCommand::GetTaskfileString(const unsigned char* block, std::uint32_t length) {
    std::string text = "CommandBlock: ";
    for (std::uint32_t i = 0; i < length; ++i) {
        char hex[4];
        // Two uppercase hex digits and a space per byte fit hex[4] with its terminator; a length
        // of 0 leaves just the prefix.
        std::snprintf(hex, sizeof hex, "%02X ", block[i]);
        text += hex;
    }
    return text;
}
