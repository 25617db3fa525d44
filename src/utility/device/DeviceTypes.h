#pragma once
// Transport and attachment of a device, and the transport-independent
// operations that a command table maps to command codes.

#include <cstdint>

enum eCommandType : std::uint32_t {
    CMD_TYPE_ATA = 0,
    CMD_TYPE_SAT = 1,
    CMD_TYPE_STP = 2,
    CMD_TYPE_SCSI = 3,
    CMD_TYPE_CSMI = 4,
    CMD_TYPE_HYP = 5,
    CMD_TYPE_NVME = 6,
    CMD_TYPE_UNDETERMINED = 7,
};

enum eDeviceType : std::uint32_t {
    DEVICE_TYPE_NATIVE = 0,
    DEVICE_TYPE_USB = 1,
    DEVICE_TYPE_UNDETERMINED = 2,
};

enum eCommonCommandCode : std::uint32_t {
    COMMON_IDENTIFY = 0,
    COMMON_SMART_READ_DATA = 1,
    COMMON_SMART_READ_THRESHOLD = 2,
    COMMON_READ = 3,
    COMMON_WRITE = 4,
    COMMON_READ_SECTOR = 5,
    COMMON_WRITE_SECTOR = 6,
};

constexpr std::uint32_t kCommonCommandCount = 7;

// The command-type line of a device's text form, or null for types without one.
const char* CommandTypeLine(eCommandType type);
