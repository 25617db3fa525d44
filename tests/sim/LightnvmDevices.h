#pragma once
// Open-Channel (LightNVM) devices: the kernel's control device
// /dev/lightnvm/control, which answers the six LightNVM management requests
// with records set here, and an Open-Channel SSD whose admin commands E2h
// (identify geometry), F2h (get bad-block table) and F1h (set bad-block
// table) are answered from a geometry page and a table set here.
//
// Every control request is logged with kind "LNVM" (the request number as
// 8 bytes little-endian in command, the record as sent in dataOut); every
// admin command with kind "NVME_ADMIN" (the 72-byte command).

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "SimMachine.h"

namespace sim {

class LightnvmControl : public Node {
public:
    int ioctl(unsigned long request, void* arg) override;
    bool isBlockDevice() const override { return false; }
    int openError() const override { return openErrno; }

    int openErrno = 0;  // open fails with this errno

    // Answers of NVM_INFO (0xD0004C20) and NVM_GET_DEVICES (0x90004C21).
    std::array<uint8_t, 4096> info{};
    std::array<uint8_t, 4096> devices{};
    // A request number here fails with -1 and that errno.
    std::map<unsigned long, int> errors;
};

class OpenChannelSsd : public Node {
public:
    int ioctl(unsigned long request, void* arg) override;
    bool isBlockDevice() const override { return false; }

    std::array<uint8_t, 4096> geometry{};  // the identify geometry page
    std::vector<uint8_t> badBlockTable;    // header and block bytes, as the device sends them
    // An opcode here completes with this result: > 0 an NVMe status, < 0
    // fails with -1 and errno -result.
    std::map<uint8_t, int> results;
};

}  // namespace sim
