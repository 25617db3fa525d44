/*
 * Lays a Linux sg_io_hdr over the start of a command's transfer block and drives one SG_IO call
 * with it. Prepare must run after the block is allocated, because it stores pointers into that
 * block and into its data area; reallocating the block afterwards leaves those pointers aimed at
 * freed memory. Execute passes the block to the ioctl, which writes its status fields back into
 * the header in place. ErrorStatus then reads those fields and the sense area.
 */
#include "port/linuxtest/SgIoRequest.h"

#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <cstddef>
#include <cstring>

#include "utility/cmd/BaseCommand.h"
#include "utility/cmd/CommandConstants.h"

// These asserts tie the header copy kept in the block to the kernel structure. They pin its size,
// every field offset the code reads or writes, and the ioctl number. They also require the command
// block and the sense area to lie back to back up to the end of the command structure.
static_assert(sizeof(sg_io_hdr_t) == cmdconst::kSgHeaderSize, "sg_io_hdr of the 64-bit interface");
static_assert(offsetof(sg_io_hdr_t, dxfer_direction) == 4, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, dxferp) == 16, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, cmdp) == 24, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, sbp) == 32, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, timeout) == 40, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, status) == 64, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, masked_status) == 65, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, sb_len_wr) == 67, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, host_status) == 68, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, driver_status) == 70, "sg_io_hdr layout");
static_assert(offsetof(sg_io_hdr_t, resid) == 72, "sg_io_hdr layout");
static_assert(SG_IO == cmdconst::kSgIoRequest, "SG_IO request number");
static_assert(cmdconst::kSgCdbOffset + cmdconst::kSgCdbLength == cmdconst::kSgSenseOffset, "block layout");
static_assert(cmdconst::kSgSenseOffset + cmdconst::kSgSenseLength == cmdconst::kSgCommandStructSize, "block layout");

namespace SgIoRequest {

void Prepare(BaseCommand& command, std::uint32_t dataSize) {
    command.resetCommandStruct();
    unsigned char* block = command.getStructPtr();
    sg_io_hdr_t header;
    std::memset(&header, 0, sizeof header);
    // The sg driver accepts this header only with interface_id 'S'.
    header.interface_id = 'S';
    header.dxfer_direction = SG_DXFER_NONE;
    if (command.isDataInCommand()) header.dxfer_direction = SG_DXFER_FROM_DEV;
    if (command.isDataOutCommand()) header.dxfer_direction = SG_DXFER_TO_DEV;
    header.cmd_len = cmdconst::kSgCdbLength;
    header.mx_sb_len = cmdconst::kSgSenseLength;
    header.dxfer_len = dataSize;
    header.dxferp = command.getBufferPtr();
    // cmdp and sbp point into the block itself. The command block and the sense area therefore sit
    // inside the command structure that resetCommandStruct zeroes.
    header.cmdp = block + cmdconst::kSgCdbOffset;
    header.sbp = block + cmdconst::kSgSenseOffset;
    header.timeout = cmdconst::kSgTimeoutMs;
    // The header is built on the stack and copied in whole, so every field not set above reaches
    // the block as zero.
    std::memcpy(block, &header, sizeof header);
    if (command.isDataInCommand() && command.getBufferPtr() != nullptr) {
        std::memset(command.getBufferPtr(), 0, dataSize);
    }
}

unsigned char* CommandBlock(BaseCommand& command) { return command.getStructPtr() + cmdconst::kSgCdbOffset; }

unsigned char* SenseArea(BaseCommand& command) { return command.getStructPtr() + cmdconst::kSgSenseOffset; }

bool Execute(int handle, BaseCommand& command) {
    unsigned char* block = command.getStructPtr();
    if (block == nullptr) return false;
    if (::ioctl(handle, SG_IO, block) != 0) return false;
    sg_io_hdr_t header;
    std::memcpy(&header, block, sizeof header);
    // This reads back the header the driver updated in the block. A non-zero host_status is a
    // transport failure, whatever the drive reported.
    if (header.host_status != 0) return false;
    return (header.driver_status & cmdconst::kDriverStatusMask) != cmdconst::kDriverStatusTimeout;
}

eCommandError ErrorStatus(BaseCommand& command, SenseParser parser) {
    unsigned char* block = command.getStructPtr();
    if (block == nullptr) return CMD_ERROR_UNKN;
    sg_io_hdr_t header;
    std::memcpy(&header, block, sizeof header);
    // A data-in reply that left part of the data area unfilled delivered no
    // whole reply, whatever its status says; the zeros would read as data.
    if (header.dxfer_direction == SG_DXFER_FROM_DEV && header.resid > 0) return CMD_ERROR_UNKN;
    std::uint32_t written = header.sb_len_wr;
    // Clamping keeps the parser inside the sense area even if the driver reports more bytes than
    // it was given room for.
    if (written > cmdconst::kSgSenseLength) written = cmdconst::kSgSenseLength;
    if (written == 0) return header.status == 0 && header.masked_status == 0 ? CMD_ERROR_NONE : CMD_ERROR_UNKN;
    return parser(SenseArea(command), written);
}

}  // namespace SgIoRequest
