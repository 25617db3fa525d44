/*
 * Implements the simulated LightNVM control device and Open-Channel SSD. Each ioctl logs the
 * request before applying a configured failure, then answers from the records held in the node.
 */
#include "LightnvmDevices.h"

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim {
namespace {

// Both request numbers carry a size field of 4096 bytes, matching the info and devices arrays.
constexpr unsigned long kInfo = 0xD0004C20, kGetDevices = 0x90004C21;
constexpr uint8_t kIdentity = 0xE2, kGetTable = 0xF2, kSetTable = 0xF1;
constexpr int kInvalidOpcode = 0x4001;

// The record size encoded in a request number.
size_t RecordSize(unsigned long request) { return (request >> 16) & 0x3FFF; }

std::vector<uint8_t> Bytes(const void* at, size_t size) {
    const auto* p = static_cast<const uint8_t*>(at);
    return std::vector<uint8_t>(p, p + size);
}

}  // namespace

int LightnvmControl::ioctl(unsigned long request, void* arg) {
    // Bits 8–15 of a request number hold the type letter; anything other than 'L' is refused with
    // ENOTTY.
    if (((request >> 8) & 0xFF) != 'L') {
        errno = ENOTTY;
        return -1;
    }
    std::vector<uint8_t> number(8);
    // The request number is stored as 8 bytes, least significant first.
    for (size_t i = 0; i < 8; ++i) number[i] = static_cast<uint8_t>(request >> (8 * i));
    // The record is captured from the caller's buffer with the size the request number encodes,
    // for example 4096 for kInfo.
    Record({path(), "LNVM", number, Bytes(arg, RecordSize(request))});
    auto error = errors.find(request);
    if (error != errors.end()) {
        errno = error->second;
        return -1;
    }
    // Only these two requests write back; other accepted 'L' requests succeed without changing the
    // buffer.
    if (request == kInfo) std::memcpy(arg, info.data(), info.size());
    if (request == kGetDevices) std::memcpy(arg, devices.data(), devices.size());
    return 0;
}

int OpenChannelSsd::ioctl(unsigned long request, void* arg) {
    if (request != NVME_IOCTL_ADMIN_CMD) {
        errno = ENOTTY;
        return -1;
    }
    auto* cmd = static_cast<nvme_passthru_cmd*>(arg);
    Record({path(), "NVME_ADMIN", Bytes(cmd, sizeof *cmd), {}});
    auto forced = results.find(cmd->opcode);
    // A zero entry in results is ignored, so that opcode is answered normally.
    if (forced != results.end() && forced->second != 0) {
        if (forced->second > 0) return forced->second;
        errno = -forced->second;
        return -1;
    }
    auto* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(cmd->addr));
    switch (cmd->opcode) {
        case kIdentity:
            // The geometry page is always copied whole, so a buffer shorter than 4096 bytes fails
            // with EFAULT.
            if (cmd->data_len < geometry.size()) {
                errno = EFAULT;
                return -1;
            }
            std::memcpy(data, geometry.data(), geometry.size());
            return 0;
        case kGetTable:
            // The table copy is cut to data_len, so a short buffer receives the start of the
            // table.
            std::memcpy(data, badBlockTable.data(), std::min<size_t>(cmd->data_len, badBlockTable.size()));
            return 0;
        case kSetTable:
            // A set is accepted and completes with 0 without storing anything.
            return 0;
        default:
            return kInvalidOpcode;
    }
}

}  // namespace sim
