#pragma once
// DOWNLOAD MICROCODE (92h, subcommands 03h and 07h) and the vendor
// write-protect command (84h) on a simulated SATA drive.
//
// The drive checks each command block as a drive would (protocol, device,
// the write-protect key, a data length that matches the block count,
// segments in order), aborts what is wrong and notes why, and reassembles
// the image from the segments it accepted.
//
// Fixture kind "microcode": node <path> microcode [key=value ...]
// adds these commands to the "sata" node given earlier for the same path (or
// to a generic drive):
//   reject_offset=N  abort the download command whose buffer offset is N blocks
//   image_out=PATH   write the reassembled image there after each accepted command
//   block=0          not a block device: BLKGETSIZE64 fails
//   qemu=1           answer as QEMU's disks do under Linux 6.1: fixed sense
//                    with the error and status in bytes 8-9 for every command,
//                    and a successful PIO data-in as ABORTED COMMAND with
//                    error 00h and status 58h (DRQ set), data complete
//   capacity=N       BLKGETSIZE64 bytes (give it here again with qemu=1)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SatDrive.h"

namespace sim {

struct MicrocodeSegment {
    uint8_t subcommand = 0;
    uint32_t blocks = 0;
    uint32_t offset = 0;  // in blocks
    size_t bytes = 0;     // data sent with it
    bool accepted = false;
};

struct MicrocodeState {
    int writeProtect = -1;  // -1 never set, else the last value set
    int writeProtectCommands = 0;
    std::vector<MicrocodeSegment> segments;
    std::vector<uint8_t> image;           // reassembled from the accepted segments
    std::vector<std::string> violations;  // commands the drive aborted as malformed
    int rejectOffset = -1;
    std::string imageOut;
};

// Registers the 84h and 92h handlers on drive; the state lives as long as they do.
std::shared_ptr<MicrocodeState> AttachMicrocode(SatDrive& drive);

// A SatDrive whose CK_COND replies look like QEMU's under Linux 6.1.
class QemuSatDrive : public SatDrive {
public:
    using SatDrive::SatDrive;
    int ioctl(unsigned long request, void* arg) override;
};

}  // namespace sim
