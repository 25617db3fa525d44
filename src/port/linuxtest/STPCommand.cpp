/*
 * Gives STPCommand its Linux bodies. Each transport step runs TW_CHECK(0, ...) with this file's
 * path and the current line, then returns a fixed fallback: nullptr, false, CMD_ERROR_UNKN or an
 * empty string. Only the naming members look at the stored command code.
 */
#include "port/linuxtest/STPCommand.h"

#include <cstring>

#include "utility/cmd/CommandNames.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {
const char kSourcePath[] = "./port/linuxtest/STPCommand";
}

// Zeroing the phy entry means getPhyEntity returns defined bytes from construction on.
STPCommand::STPCommand() { std::memset(&m_PhyEntity, 0, sizeof m_PhyEntity); }

unsigned char* STPCommand::getBufferPtr() {
    TW_CHECK(0, kSourcePath, __LINE__);
    return nullptr;
}

bool STPCommand::executeCommand(int) {
    TW_CHECK(0, kSourcePath, __LINE__);
    return false;
}

void STPCommand::setCommandBasic(sLBA, std::uint32_t, std::uint32_t) { TW_CHECK(0, kSourcePath, __LINE__); }

eCommandError STPCommand::getErrorStatus() {
    TW_CHECK(0, kSourcePath, __LINE__);
    return CMD_ERROR_UNKN;
}

std::string STPCommand::getTaskfileString() {
    TW_CHECK(0, kSourcePath, __LINE__);
    return std::string();
}

bool STPCommand::buildCommand() {
    TW_CHECK(0, kSourcePath, __LINE__);
    return false;
}

void STPCommand::buildBasicCommand() { TW_CHECK(0, kSourcePath, __LINE__); }

void STPCommand::initPhyEntity(const CSMI_SAS_PHY_ENTITY&) { TW_CHECK(0, kSourcePath, __LINE__); }

void STPCommand::buildIoctlHeader() { TW_CHECK(0, kSourcePath, __LINE__); }

std::string STPCommand::getCommandString() const {
    return CommandNames::ForClass(m_CommandCode, "STP", CommandNames::CarriedByAtaClass(m_CommandCode));
}

// The signature is offered only for a code carried by the ATA class that CommandNames::Find also
// knows; every other code gets nullptr, not an empty string.
const char* STPCommand::getSignatureString() const {
    return CommandNames::CarriedByAtaClass(m_CommandCode) && CommandNames::Find(m_CommandCode) != nullptr ? "CSMISAS"
                                                                                                          : nullptr;
}
