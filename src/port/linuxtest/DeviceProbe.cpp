// The Linux transport probe of a Device: IDENTIFY DEVICE must answer cleanly
// through SG_IO; READ DMA then tells a native drive from a USB-attached one.

#include "port/linuxtest/ATACommand.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/device/Device.h"

bool Device::updateCommandType() {
    m_CommandType = CMD_TYPE_ATA;
    m_MaxTransferSize = cmdconst::kMaxTransferSectors;
    ATACommand probe;
    if (!probe.setCommand(sLBA(0, 0), 1, ORG_ATA_IDENTIFY_DEVICE, true) || !probe.executeCommand(m_Handle) ||
        probe.getErrorStatus() != CMD_ERROR_NONE) {
        return false;
    }
    bool native = probe.setCommand(sLBA(0, 0), 1, ORG_ATA_READ_DMA, true) && probe.executeCommand(m_Handle) &&
                  probe.getErrorStatus() == CMD_ERROR_NONE;
    m_DeviceType = native ? DEVICE_TYPE_NATIVE : DEVICE_TYPE_USB;
    return true;
}
