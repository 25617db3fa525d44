/*
 * Runs SCSI commands through the Linux SG_IO request. setCommandBasic records the command with the
 * SG_IO structure as its header, and buildBasicCommand lays the sg_io_hdr over the block through
 * SgIoRequest::Prepare. executeCommand passes that block to the ioctl, and getErrorStatus judges
 * the reply from the sense bytes the driver wrote.
 */
#include "port/linuxtest/SCSICommand.h"

#include "port/linuxtest/SgIoRequest.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/cmd/CommandNames.h"
#include "utility/misc/ConsistencyCheck.h"

bool SCSICommand::executeCommand(int handle) { return SgIoRequest::Execute(handle, *this); }

void SCSICommand::setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) {
    storeCommand(lba, count, code, cmdconst::kSgCommandStructSize);
}

// &BaseCommand::ParseSense resolves to the two-argument overload, the only one that matches
// SenseParser, so only the sense bytes the driver reports are parsed.
eCommandError SCSICommand::getErrorStatus() { return SgIoRequest::ErrorStatus(*this, &BaseCommand::ParseSense); }

std::string SCSICommand::getTaskfileString() {
    if (getStructPtr() == nullptr) return GetTaskfileString(nullptr, 0);
    return GetTaskfileString(SgIoRequest::CommandBlock(*this), cmdconst::kSgCdbLength);
}

bool SCSICommand::buildCommand() {
    buildBasicCommand();
    return true;
}

void SCSICommand::buildBasicCommand() {
    if (getStructPtr() != nullptr) SgIoRequest::Prepare(*this, m_DataSize);
    TW_CHECK(0, "./port/linuxtest/SCSICommand", __LINE__);
}

std::string SCSICommand::getCommandString() const {
    return CommandNames::ForClass(m_CommandCode, "SCSI", CommandNames::CarriedByScsiClass(m_CommandCode));
}
