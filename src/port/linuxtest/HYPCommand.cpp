/*
 * Carries HYPCommand's BaseCommand hooks over SG_IO through SgIoRequest, as the ATA class does,
 * with sense decoded by BaseCommand::ParseSense. buildBasicCommand prepares the SG_IO record and
 * then reaches a failed consistency check. buildCommand returns true regardless.
 */
#include "port/linuxtest/HYPCommand.h"

#include "port/linuxtest/SgIoRequest.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/cmd/CommandNames.h"
#include "utility/misc/ConsistencyCheck.h"

bool HYPCommand::executeCommand(int handle) { return SgIoRequest::Execute(handle, *this); }

void HYPCommand::setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) {
    storeCommand(lba, count, code, cmdconst::kSgCommandStructSize);
}

eCommandError HYPCommand::getErrorStatus() { return SgIoRequest::ErrorStatus(*this, &BaseCommand::ParseSense); }

std::string HYPCommand::getTaskfileString() {
    if (getStructPtr() == nullptr) return GetTaskfileString(nullptr, 0);
    // Rendered from the first kSgCdbLength bytes of the command block; with no record, null and 0
    // are passed.
    return GetTaskfileString(SgIoRequest::CommandBlock(*this), cmdconst::kSgCdbLength);
}

bool HYPCommand::buildCommand() {
    buildBasicCommand();
    return true;
}

void HYPCommand::buildBasicCommand() {
    // Only the record is prepared for m_DataSize; no command block for this family is written
    // before the check.
    if (getStructPtr() != nullptr) SgIoRequest::Prepare(*this, m_DataSize);
    TW_CHECK(0, "./port/linuxtest/HYPCommand", __LINE__);
}

std::string HYPCommand::getCommandString() const {
    return CommandNames::ForClass(m_CommandCode, "HYP", CommandNames::CarriedByHypClass(m_CommandCode));
}
