/*
 * Sends NVMe admin commands with the Linux NVME_IOCTL_ADMIN_CMD ioctl. buildBasicCommand fills a
 * kernel nvme_passthru_cmd from the stored code and data size and copies it into the command
 * record, and executeCommand hands that record to the ioctl. The static_asserts tie cmdconst's
 * record size, field offsets and request number to the kernel header, so the record sized by
 * setCommandBasic has the layout the ioctl reads.
 */
#include "port/linuxtest/NVMECommand.h"

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <cstddef>
#include <cstring>

#include "utility/cmd/CommandConstants.h"
#include "utility/cmd/CommandNames.h"

static_assert(sizeof(nvme_passthru_cmd) == cmdconst::kNvmeCommandStructSize, "NVMe admin command record");
static_assert(offsetof(nvme_passthru_cmd, nsid) == 4, "NVMe admin command record");
static_assert(offsetof(nvme_passthru_cmd, addr) == 24, "NVMe admin command record");
static_assert(offsetof(nvme_passthru_cmd, data_len) == 36, "NVMe admin command record");
static_assert(offsetof(nvme_passthru_cmd, cdw10) == 40, "NVMe admin command record");
static_assert(offsetof(nvme_passthru_cmd, timeout_ms) == 64, "NVMe admin command record");
static_assert(NVME_IOCTL_ADMIN_CMD == cmdconst::kNvmeAdminRequest, "NVMe admin ioctl number");

// NVMe has no taskfile, so callers get null.
unsigned char* NVMECommand::getOutputTaskfilePtr() { return nullptr; }

bool NVMECommand::executeCommand(int handle) {
    unsigned char* block = getStructPtr();
    // A null record gives false without calling the driver; success means only that the ioctl
    // returned 0.
    if (block == nullptr) return false;
    return ::ioctl(handle, NVME_IOCTL_ADMIN_CMD, block) == 0;
}

void NVMECommand::setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) {
    storeCommand(lba, count, code, cmdconst::kNvmeCommandStructSize);
}

eCommandError NVMECommand::getErrorStatus() { return CMD_ERROR_NONE; }

std::string NVMECommand::getTaskfileString() { return "[nvme] taskfile string not supported"; }

bool NVMECommand::buildCommand() {
    buildBasicCommand();
    return true;
}

void NVMECommand::buildBasicCommand() {
    unsigned char* block = getStructPtr();
    if (block == nullptr) return;
    // The record is cleared, then a zeroed local command is filled and copied over it in one
    // piece.
    resetCommandStruct();
    nvme_passthru_cmd command;
    std::memset(&command, 0, sizeof command);
    command.opcode = CommandCode::Opcode(m_CommandCode);
    // The driver transfers data through this user-space address, so the buffer must stay allocated
    // until executeCommand returns.
    command.addr = reinterpret_cast<std::uintptr_t>(getBufferPtr());
    command.data_len = m_DataSize;
    command.timeout_ms = cmdconst::kNvmeTimeoutMs;
    // For Get Log Page, cdw10 holds the dword count minus one in its upper 16 bits and the log
    // identifier in its lower bits. For example, 512 bytes give 128 dwords, and (128 - 1) * 65536
    // + 2 = 8323074 for the SMART log.
    std::uint32_t dwords = m_DataSize / 4;
    switch (m_CommandCode) {
        case ORG_NVME_ADMIN_IDENTIFY:
            command.cdw10 = 1;  // Identify Controller
            break;
        case ORG_NVME_ADMIN_GLP_ERROR:
            // The all-namespaces identifier, so the log covers the whole controller.
            command.nsid = 0xFFFFFFFF;
            command.cdw10 = (dwords - 1) * 65536 + 1;
            break;
        case ORG_NVME_ADMIN_GLP_SMART:
            command.nsid = 0xFFFFFFFF;
            command.cdw10 = (dwords - 1) * 65536 + 2;
            break;
        default:
            break;
    }
    std::memcpy(block, &command, sizeof command);
}

std::string NVMECommand::getCommandString() const {
    return CommandNames::ForClass(m_CommandCode, "NVME", CommandNames::CarriedByNvmeClass(m_CommandCode));
}
