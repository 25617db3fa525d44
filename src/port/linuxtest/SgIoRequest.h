#pragma once
// The SG_IO request the SCSI generic command classes lay over the start of
// their transfer block: sg_io_hdr, command block at 88, sense area at 104.

#include <cstdint>

class BaseCommand;

namespace SgIoRequest {

// Zeroes the command structure and fills the sg_io_hdr for the command's
// direction, data area and sizes; the command block stays zero.
void Prepare(BaseCommand& command, std::uint32_t dataSize);

unsigned char* CommandBlock(BaseCommand& command);
unsigned char* SenseArea(BaseCommand& command);

// Issues SG_IO with the block start. True only for a clean transport: the
// ioctl returned 0, host_status is 0 and the driver reports no time-out; the
// drive's own verdict stays in the sense area.
bool Execute(int handle, BaseCommand& command);

}  // namespace SgIoRequest
