/*
 * Gives CSMICommand the BaseCommand interface on Linux. Each transport hook reports a failed
 * consistency check tagged with kSourcePath and the line, then returns false, CMD_ERROR_UNKN or an
 * empty string. Naming still works: getCommandString labels the code under CSMI, and
 * getSignatureString maps it to the signature of its command group.
 */
#include "port/linuxtest/CSMICommand.h"

#include "utility/cmd/CommandNames.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {
const char kSourcePath[] = "./port/linuxtest/CSMICommand";
}

bool CSMICommand::executeCommand(int) {
    TW_CHECK(0, kSourcePath, __LINE__);
    return false;
}

void CSMICommand::setCommandBasic(sLBA, std::uint32_t, std::uint32_t) { TW_CHECK(0, kSourcePath, __LINE__); }

eCommandError CSMICommand::getErrorStatus() {
    TW_CHECK(0, kSourcePath, __LINE__);
    return CMD_ERROR_UNKN;
}

std::string CSMICommand::getTaskfileString() {
    TW_CHECK(0, kSourcePath, __LINE__);
    return std::string();
}

bool CSMICommand::buildCommand() {
    TW_CHECK(0, kSourcePath, __LINE__);
    return false;
}

void CSMICommand::buildBasicCommand() { TW_CHECK(0, kSourcePath, __LINE__); }

void CSMICommand::buildIoctlHeader() { TW_CHECK(0, kSourcePath, __LINE__); }

std::string CSMICommand::getCommandString() const {
    return CommandNames::ForClass(m_CommandCode, "CSMI", CommandNames::CarriedByCsmiClass(m_CommandCode));
}

// Each group is tested as a range, so this relies on the codes of a group lying consecutively
// between the named first and last. A code in no group gets null.
const char* CSMICommand::getSignatureString() const {
    std::uint32_t code = m_CommandCode;
    if (code >= ORG_CSMI_GET_DRIVER_INFO && code <= ORG_CSMI_FIRMWARE_DOWNLOAD) return "CSMIALL";
    if (code >= ORG_CSMI_GET_RAID_INFO && code <= ORG_CSMI_SET_RAID_OPERATION) return "CSMIARY";
    if ((code >= ORG_CSMI_GET_PHY_INFO && code <= ORG_CSMI_GET_LINK_ERRORS) ||
        (code >= ORG_CSMI_GET_SATA_SIGNATURE && code <= ORG_CSMI_GET_LOCATION)) {
        return "CSMISAS";
    }
    if (code == ORG_CSMI_PHY_CONTROL) return "CSMIPHY";
    return nullptr;
}
