#pragma once
// The SG_IO request the SCSI generic command classes lay over the start of
// their transfer block: sg_io_hdr, command block at 88, sense area at 104.

#include <cstdint>

#include "utility/cmd/CommandCode.h"

class BaseCommand;

namespace SgIoRequest {

// Zeroes the command structure and fills the sg_io_hdr for the command's
// direction, data area and sizes; the command block stays zero. The data
// phase of a data-in command is zeroed too, so that bytes of an earlier
// command can never be read as this command's reply.
void Prepare(BaseCommand& command, std::uint32_t dataSize);

unsigned char* CommandBlock(BaseCommand& command);
unsigned char* SenseArea(BaseCommand& command);

// Issues SG_IO with the block start. True only for a clean transport: the
// ioctl returned 0, host_status is 0 and the driver reports no time-out; the
// drive's own verdict stays in the sense area.
bool Execute(int handle, BaseCommand& command);

using SenseParser = eCommandError (*)(const unsigned char* sense, std::uint32_t length);

// The drive's verdict after Execute: the parser reads only the sense bytes
// the driver wrote (sb_len_wr). A SCSI status other than GOOD that comes
// without any sense is an unknown error: the reply says the command failed
// and carries nothing that says otherwise. So is a data-in command whose
// driver reports a residual count: the reply fell short of the data asked for.
eCommandError ErrorStatus(BaseCommand& command, SenseParser parser);

}  // namespace SgIoRequest
