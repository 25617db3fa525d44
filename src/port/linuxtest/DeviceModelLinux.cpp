// The Linux side of the polymorphic device model: every node is reached
// through SG_IO or the NVMe driver, so the transport follows from the path.

#include "utility/cmd/CommandConstants.h"
#include "utility/device/BaseDevice.h"
#include "utility/device/DeviceManager.h"
#include "utility/misc/StringUtil.h"

bool BaseDevice::updateCommandType() {
    m_CommandType = StringUtil::StartWith(m_DevicePath, "/dev/nvme", false) ? CMD_TYPE_NVME : CMD_TYPE_ATA;
    m_MaxTransferSize = cmdconst::kMaxTransferSectors;
    return true;
}

eCommandType DeviceManager::GetCommandType(unsigned) { return CMD_TYPE_ATA; }
