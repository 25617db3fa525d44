/*
 * Prepares the payload of a CSMI ioctl block. For five command codes it zeroes the leading fields
 * after the 20-byte IOCTL_HEADER, sized by the matching *_HEAD structure. Seven other codes run
 * TW_CHECK(0, ...) and clear nothing, and any remaining code leaves the block as it is.
 */
#include <cstring>

#include "port/linuxtest/CSMICommand.h"
#include "utility/cmd/CSMIStruct.h"
#include "utility/misc/ConsistencyCheck.h"

bool CSMICommand::buildIoctlContent() {
    std::size_t clear = 0;
    switch (m_CommandCode) {
        case ORG_CSMI_GET_RAID_CONFIG:
            clear = sizeof(CSMI_SAS_RAID_CONFIG_HEAD);
            break;
        case ORG_CSMI_SET_PHY_INFO:
            clear = sizeof(CSMI_SAS_SET_PHY_INFO_HEAD);
            break;
        case ORG_CSMI_GET_LINK_ERRORS:
            clear = sizeof(CSMI_SAS_LINK_ERRORS_HEAD);
            break;
        case ORG_CSMI_GET_SATA_SIGNATURE:
            clear = sizeof(CSMI_SAS_SATA_SIGNATURE_HEAD);
            break;
        case ORG_CSMI_GET_DEVICE_ADDRESS:
            clear = sizeof(CSMI_SAS_GET_DEVICE_ADDRESS_HEAD);
            break;
        case ORG_CSMI_FIRMWARE_DOWNLOAD:
        case ORG_CSMI_GET_RAID_FEATURES:
        case ORG_CSMI_SET_RAID_CONTROL:
        case ORG_CSMI_GET_RAID_ELEMENT:
        case ORG_CSMI_SET_RAID_OPERATION:
        case ORG_CSMI_TASK_MANAGEMENT:
        case ORG_CSMI_PHY_CONTROL:
            TW_CHECK(0, "./utility/cmd/CSMICommandCommon", __LINE__);
            break;
        default:
            break;
    }
    // Without a block large enough there is nothing to prepare.
    unsigned char* block = getStructPtr();
    // Example: for ORG_CSMI_GET_LINK_ERRORS the head is 2 bytes, so a block of at least 22 bytes
    // gets bytes 20 and 21 zeroed; a smaller block is left untouched. The result is true in every
    // case.
    if (clear != 0 && block != nullptr && getStructSize() >= sizeof(IOCTL_HEADER) + clear) {
        std::memset(block + sizeof(IOCTL_HEADER), 0, clear);
    }
    return true;
}
