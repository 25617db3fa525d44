/*
 * Implements the BaseCommand transport hooks for ATA through SgIoRequest. setCommandBasic stores
 * the command with the SG_IO record size. buildBasicCommand prepares that record for m_DataSize
 * and writes a SAT-16 command block into it. executeCommand sends it on a handle, and
 * getErrorStatus decodes the result with BaseCommand::ParseSense.
 */
#include "port/linuxtest/ATACommand.h"

#include "port/linuxtest/SgIoRequest.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/cmd/CommandNames.h"

unsigned char* ATACommand::getOutputTaskfilePtr() {
    return getStructPtr() != nullptr ? SgIoRequest::SenseArea(*this) : nullptr;
}

bool ATACommand::executeCommand(int handle) { return SgIoRequest::Execute(handle, *this); }

void ATACommand::setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) {
    storeCommand(lba, count, code, cmdconst::kSgCommandStructSize);
}

eCommandError ATACommand::getErrorStatus() { return SgIoRequest::ErrorStatus(*this, &BaseCommand::ParseSense); }

std::string ATACommand::getTaskfileString() {
    if (getStructPtr() == nullptr) return GetTaskfileString(nullptr, 0);
    // The taskfile text is rendered from the first kSgCdbLength bytes of the command block; with
    // no record, null and 0 are passed instead.
    return GetTaskfileString(SgIoRequest::CommandBlock(*this), cmdconst::kSgCdbLength);
}

bool ATACommand::buildCommand() {
    buildBasicCommand();
    return true;
}

void ATACommand::buildBasicCommand() {
    if (getStructPtr() == nullptr) return;
    // The record is prepared for m_DataSize before the SAT-16 command block inside it is filled.
    SgIoRequest::Prepare(*this, m_DataSize);
    buildSat16(SgIoRequest::CommandBlock(*this));
}

std::string ATACommand::getCommandString() const {
    // Named under the ATA label; the third argument tells whether this code is one the ATA class
    // carries.
    return CommandNames::ForClass(m_CommandCode, "ATA", CommandNames::CarriedByAtaClass(m_CommandCode));
}

std::string ATACommandDirect::getCommandString() const {
    return CommandNames::ForClass(m_CommandCode, "ATA", CommandNames::CarriedByAtaClass(m_CommandCode));
}
