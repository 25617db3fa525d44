#pragma once
// The CSMI ioctl structures the command classes touch, in the published
// interface's layout: the common ioctl header, the SAS identify and phy
// entries, and the leading fields of the operation structures that are
// cleared before a request.

#include <cstddef>
#include <cstdint>

struct IOCTL_HEADER {
    std::uint32_t IOControllerNumber;
    std::uint32_t Length;
    std::uint32_t ReturnCode;
    std::uint32_t Timeout;
    std::uint16_t Direction;
    std::uint16_t Reserved;  // alignment of the published layout
};
static_assert(sizeof(IOCTL_HEADER) == 20, "CSMI ioctl header");
static_assert(offsetof(IOCTL_HEADER, Direction) == 16, "CSMI ioctl header");

struct CSMI_SAS_IDENTIFY {
    std::uint8_t bDeviceType;
    std::uint8_t bRestricted;
    std::uint8_t bInitiatorPortProtocol;
    std::uint8_t bTargetPortProtocol;
    std::uint8_t bRestricted2[8];
    std::uint8_t bSASAddress[8];
    std::uint8_t bPhyIdentifier;
    std::uint8_t bSignalClass;
    std::uint8_t bReserved[6];
};
static_assert(sizeof(CSMI_SAS_IDENTIFY) == 28, "CSMI SAS identify");

struct CSMI_SAS_PHY_ENTITY {
    CSMI_SAS_IDENTIFY Identify;
    std::uint8_t bPortIdentifier;
    std::uint8_t bNegotiatedLinkRate;
    std::uint8_t bMinimumLinkRate;
    std::uint8_t bMaximumLinkRate;
    std::uint8_t bPhyChangeCount;
    std::uint8_t bAutoDiscover;
    std::uint8_t bPhyFeatures;
    std::uint8_t bReserved;
    CSMI_SAS_IDENTIFY Attached;
};
static_assert(sizeof(CSMI_SAS_PHY_ENTITY) == 64, "CSMI SAS phy entity");
static_assert(offsetof(CSMI_SAS_PHY_ENTITY, Attached) == 36, "CSMI SAS phy entity");

// Answer of the phy information request: the count, then every phy in order.
struct CSMI_SAS_PHY_INFO {
    std::uint8_t bNumberOfPhys;
    CSMI_SAS_PHY_ENTITY Phy[32];
};
static_assert(sizeof(CSMI_SAS_PHY_INFO) == 2049, "CSMI SAS phy info");
static_assert(offsetof(CSMI_SAS_PHY_INFO, Phy) == 1, "CSMI SAS phy info");

struct CSMI_SAS_PHY_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_PHY_INFO Information;
};
static_assert(sizeof(CSMI_SAS_PHY_INFO_BUFFER) == 2072, "CSMI SAS phy info buffer");
static_assert(offsetof(CSMI_SAS_PHY_INFO_BUFFER, Information) == 20, "CSMI SAS phy info buffer");

// Leading fields of the operation structures that follow the header.
struct CSMI_SAS_RAID_CONFIG_HEAD {
    std::uint32_t uRaidSetIndex;
};
struct CSMI_SAS_SET_PHY_INFO_HEAD {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bNegotiatedLinkRate;
    std::uint8_t bProgrammedMinimumLinkRate;
    std::uint8_t bProgrammedMaximumLinkRate;
    std::uint8_t bSignalClass;
};
struct CSMI_SAS_LINK_ERRORS_HEAD {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bResetCounts;
};
struct CSMI_SAS_SATA_SIGNATURE_HEAD {
    std::uint8_t bPhyIdentifier;
};
struct CSMI_SAS_GET_DEVICE_ADDRESS_HEAD {
    std::uint8_t bHostIndex;
    std::uint8_t bPathId;
    std::uint8_t bTargetId;
    std::uint8_t bLun;
};
static_assert(sizeof(CSMI_SAS_RAID_CONFIG_HEAD) == 4, "CSMI RAID config");
static_assert(sizeof(CSMI_SAS_SET_PHY_INFO_HEAD) == 5, "CSMI set phy info");
static_assert(sizeof(CSMI_SAS_LINK_ERRORS_HEAD) == 2, "CSMI link errors");
static_assert(sizeof(CSMI_SAS_SATA_SIGNATURE_HEAD) == 1, "CSMI SATA signature");
static_assert(sizeof(CSMI_SAS_GET_DEVICE_ADDRESS_HEAD) == 4, "CSMI device address");
