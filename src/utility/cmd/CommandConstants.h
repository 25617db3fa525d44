#pragma once
// Fixed values of the drive command layer, shared by the command classes, the
// device and their tests.

#include <cstdint>

namespace cmdconst {

constexpr std::uint32_t kSectorSize = 512;

// SG_IO command structure: sg_io_hdr, command block, sense area.
constexpr std::uint32_t kSgHeaderSize = 88;
constexpr std::uint32_t kSgCdbOffset = 88;
constexpr std::uint32_t kSgCdbLength = 16;
constexpr std::uint32_t kSgSenseOffset = 104;
constexpr std::uint32_t kSgSenseLength = 32;
constexpr std::uint32_t kSgCommandStructSize = 136;
constexpr std::uint32_t kSgTimeoutMs = 30000;
constexpr unsigned long kSgIoRequest = 0x2285;

// sg_io_hdr outcome: a driver byte that reports a time-out makes the command
// fail even when the ioctl returned 0 (DRIVER_SENSE is the normal companion
// of sense data and does not).
constexpr std::uint32_t kDriverStatusMask = 0x0F;
constexpr std::uint32_t kDriverStatusTimeout = 0x06;

// NVMe admin pass-through.
constexpr std::uint32_t kNvmeCommandStructSize = 72;
constexpr std::uint32_t kNvmeTimeoutMs = 60000;
constexpr unsigned long kNvmeAdminRequest = 0xC0484E41;

// The count register is one byte; 0 stands for 256 sectors.
constexpr std::uint32_t kMaxCountByteSectors = 256;

// Command code of an object that was never given a command.
constexpr std::uint32_t kNoCommandCode = 0x0000FFFF;

// LBA low, mid and high register values the SMI controller expects with its
// sanitize commands.
constexpr std::uint8_t kSmiSanitizeKey[3] = {'S', 'M', 'I'};

// Device: data area of its command object, largest transfer after the probe.
constexpr std::uint32_t kDeviceDataSectors = 256;
constexpr std::uint32_t kMaxTransferSectors = 128;

// Descriptor value of a device without an open node; never a valid
// descriptor (0 is one when standard input is closed).
constexpr int kNoHandle = -1;

}  // namespace cmdconst
