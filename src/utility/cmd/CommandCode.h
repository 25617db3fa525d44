#pragma once
// The 32-bit drive command code and the fields it packs:
//   bits 0-7 opcode, 8-15 feature, 16-23 sector-count override (0: use the
//   command's count), 24-25 protocol (1 PIO, 2 DMA), 26-27 data direction
//   (0 none, 1 in, 2 out, 3 both), 28-31 command class.

#include <cstdint>

enum eCommandCode : std::uint32_t {
#define TW_COMMAND_CODE(name, value) name = value,
#include "utility/cmd/CommandCodeList.h"
#undef TW_COMMAND_CODE
};

// The class-2 values of eCommandCode.
using eATACommandCode = eCommandCode;

enum eCommandError : std::uint32_t {
    CMD_ERROR_NONE = 0,
    CMD_ERROR_OPEN = 1,
    CMD_ERROR_IOCTL = 2,
    CMD_ERROR_EXEC = 3,
    CMD_ERROR_CCTO = 4,
    CMD_ERROR_EOM = 5,
    CMD_ERROR_ABORT = 6,
    CMD_ERROR_IDNF = 7,
    CMD_ERROR_UNC = 8,
    CMD_ERROR_ICRC = 9,
    CMD_ERROR_UNKN = 10,
};

enum eCommandClass : std::uint32_t {
    COMMAND_CLASS_SCSI = 1,
    COMMAND_CLASS_ATA = 2,
    COMMAND_CLASS_HYPA1 = 3,
    COMMAND_CLASS_HYPF4 = 4,
    COMMAND_CLASS_HYPCF = 5,
    COMMAND_CLASS_QLR = 6,
    COMMAND_CLASS_SMI = 7,
    COMMAND_CLASS_NVME = 8,
    COMMAND_CLASS_INVALID = 9,
    COMMAND_CLASS_CSMI = 12,
};

enum eCommandDirection : std::uint32_t {
    COMMAND_DIRECTION_NONE = 0,
    COMMAND_DIRECTION_IN = 1,
    COMMAND_DIRECTION_OUT = 2,
    COMMAND_DIRECTION_BOTH = 3,
};

enum eCommandProtocol : std::uint32_t {
    COMMAND_PROTOCOL_NONE = 0,
    COMMAND_PROTOCOL_PIO = 1,
    COMMAND_PROTOCOL_DMA = 2,
};

namespace CommandCode {

constexpr std::uint8_t Opcode(std::uint32_t code) { return static_cast<std::uint8_t>(code & 0xFF); }
constexpr std::uint8_t Feature(std::uint32_t code) { return static_cast<std::uint8_t>((code >> 8) & 0xFF); }
constexpr std::uint8_t SectorOverride(std::uint32_t code) { return static_cast<std::uint8_t>((code >> 16) & 0xFF); }
constexpr std::uint32_t Protocol(std::uint32_t code) { return (code >> 24) & 0x3; }
constexpr std::uint32_t Direction(std::uint32_t code) { return (code >> 26) & 0x3; }
constexpr std::uint32_t Class(std::uint32_t code) { return code >> 28; }

// The count a command sends: the override when the code has one, else its sector count.
constexpr std::uint32_t SectorCount(std::uint32_t code, std::uint32_t sectorCount) {
    return SectorOverride(code) != 0 ? SectorOverride(code) : sectorCount;
}

}  // namespace CommandCode
