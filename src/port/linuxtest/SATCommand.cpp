/*
 * Carries SATCommand's BaseCommand hooks over SG_IO through SgIoRequest, like ATACommand, but
 * decodes sense with BaseCommand::ParseSATSense and names codes under the SAT label.
 * buildBasicCommand prepares the SG_IO record for m_DataSize and then reaches a failed consistency
 * check without writing a command block. buildCommand returns true regardless.
 */
#include "port/linuxtest/SATCommand.h"

#include "port/linuxtest/SgIoRequest.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/cmd/CommandNames.h"
#include "utility/misc/ConsistencyCheck.h"

unsigned char* SATCommand::getOutputTaskfilePtr() {
    // The sense area of the SG_IO record serves as the output taskfile; null when there is no
    // record.
    return getStructPtr() != nullptr ? SgIoRequest::SenseArea(*this) : nullptr;
}

bool SATCommand::executeCommand(int handle) { return SgIoRequest::Execute(handle, *this); }

void SATCommand::setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) {
    storeCommand(lba, count, code, cmdconst::kSgCommandStructSize);
}

// The SAT sense parser is passed here, where ATACommand passes ParseSense.
eCommandError SATCommand::getErrorStatus() { return SgIoRequest::ErrorStatus(*this, &BaseCommand::ParseSATSense); }

std::string SATCommand::getTaskfileString() {
    if (getStructPtr() == nullptr) return GetTaskfileString(nullptr, 0);
    // Rendered from the first kSgCdbLength bytes of the command block; with no record, null and 0
    // are passed.
    return GetTaskfileString(SgIoRequest::CommandBlock(*this), cmdconst::kSgCdbLength);
}

bool SATCommand::buildCommand() {
    buildBasicCommand();
    return true;
}

void SATCommand::buildBasicCommand() {
    if (getStructPtr() != nullptr) SgIoRequest::Prepare(*this, m_DataSize);
    TW_CHECK(0, "./port/linuxtest/SATCommand", __LINE__);
}

std::string SATCommand::getCommandString() const {
    return CommandNames::ForClass(m_CommandCode, "SAT", CommandNames::CarriedByAtaClass(m_CommandCode));
}
