/*
 * Declares the layouts that travel in a CSMI ioctl block. Each *_BUFFER starts with IOCTL_HEADER
 * and carries one payload structure after it, and several end in a one-element array that marks
 * where a trailing area begins. Unions place alternative payloads at one shared offset. The *_HEAD
 * structures at the end give the leading bytes of five payloads, and
 * CSMICommand::buildIoctlContent clears exactly sizeof one of them after the header. The
 * static_asserts stop the build if the compiler would move a pinned offset or size.
 */
#pragma once
// The CSMI SAS ioctl structures: the common ioctl header and every request
// and reply structure of the interface, shared by the CSMI and STP command
// classes and the CSMI structure printer.
//
// Layout: each field lies at a multiple of its own width (a 64-bit quantity
// is a pair of 32-bit halves and counts as 32-bit) and a structure's size is
// a multiple of its widest field; the compiler's natural layout on x86-64 is
// exactly that, and the asserts below pin the sizes and offsets callers rely
// on. Reserved fields exist only where they keep a known offset.

#include <cstddef>
#include <cstdint>

// Four 32-bit fields put Direction at 16. Reserved ends the header at 20, the size four-byte
// alignment would pad 18 to anyway.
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

// Only byte fields, so the alignment is 1 with no padding: bSASAddress lies at 12, bPhyIdentifier
// at 20, bSignalClass at 21, and the six reserved bytes end the record at 28.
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

// Identify fills 0 to 27, the eight link bytes 28 to 35, and Attached 36 to 63. An array of
// entries therefore packs at 64 bytes with no gaps.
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

// A 64-bit quantity as two 32-bit halves, so that it needs only 32-bit alignment.
struct CSMI_SAS_U64 {
    // The low half comes first, so a value of 0x100000000 is stored as uLowPart 0 and uHighPart 1;
    // readers must combine the halves.
    std::uint32_t uLowPart;
    std::uint32_t uHighPart;
};
static_assert(sizeof(CSMI_SAS_U64) == 8 && alignof(CSMI_SAS_U64) == 4, "CSMI 64-bit pair");

// The two 81-byte strings take bytes 0 to 161, so the six 16-bit revisions start at the even
// offset 162 without padding and end at 174.
struct CSMI_SAS_DRIVER_INFO {
    char szName[81];
    char szDescription[81];
    std::uint16_t usMajorRevision;
    std::uint16_t usMinorRevision;
    std::uint16_t usBuildRevision;
    std::uint16_t usReleaseRevision;
    std::uint16_t usCSMIMajorRevision;
    std::uint16_t usCSMIMinorRevision;
};

struct CSMI_SAS_DRIVER_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_DRIVER_INFO Information;
};

struct CSMI_SAS_PCI_BUS_ADDRESS {
    std::uint8_t bBusNumber;
    std::uint8_t bDeviceNumber;
    std::uint8_t bFunctionNumber;
};

// The bus address of a controller: its PCI address, in an area of 32 bytes.
struct CSMI_SAS_IO_BUS_ADDRESS {
    union {
        CSMI_SAS_PCI_BUS_ADDRESS PciAddress;
        std::uint8_t bReserved[32];
    };
};
static_assert(sizeof(CSMI_SAS_IO_BUS_ADDRESS) == 32, "CSMI_SAS_IO_BUS_ADDRESS");

// The 64-bit pair needs only 4-byte alignment and sits at 4, uBoardID at 12, and the slot and
// class bytes at 16 to 19. BusAddress follows at 20 and the 81-byte serial at 52 to 132. One pad
// byte puts the revisions at 134, two more put uControllerFlags at 152, and the last eight
// revisions end at 172.
struct CSMI_SAS_CNTLR_CONFIG {
    std::uint32_t uBaseIoAddress;
    CSMI_SAS_U64 BaseMemoryAddress;
    std::uint32_t uBoardID;
    std::uint16_t usSlotNumber;
    std::uint8_t bControllerClass;
    std::uint8_t bIoBusType;
    CSMI_SAS_IO_BUS_ADDRESS BusAddress;
    char szSerialNumber[81];
    std::uint16_t usMajorRevision;
    std::uint16_t usMinorRevision;
    std::uint16_t usBuildRevision;
    std::uint16_t usReleaseRevision;
    std::uint16_t usBIOSMajorRevision;
    std::uint16_t usBIOSMinorRevision;
    std::uint16_t usBIOSBuildRevision;
    std::uint16_t usBIOSReleaseRevision;
    std::uint32_t uControllerFlags;
    std::uint16_t usRromMajorRevision;
    std::uint16_t usRromMinorRevision;
    std::uint16_t usRromBuildRevision;
    std::uint16_t usRromReleaseRevision;
    std::uint16_t usRromBIOSMajorRevision;
    std::uint16_t usRromBIOSMinorRevision;
    std::uint16_t usRromBIOSBuildRevision;
    std::uint16_t usRromBIOSReleaseRevision;
};

struct CSMI_SAS_CNTLR_CONFIG_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_CNTLR_CONFIG Configuration;
};

struct CSMI_SAS_CNTLR_STATUS {
    std::uint32_t uStatus;
    std::uint32_t uOfflineReason;
};

struct CSMI_SAS_CNTLR_STATUS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_CNTLR_STATUS Status;
};

struct CSMI_SAS_FIRMWARE_DOWNLOAD {
    std::uint32_t uBufferLength;
    std::uint32_t uDownloadFlags;
    std::uint16_t usStatus;
    std::uint16_t usSeverity;
};

// Information ends at 32, so the data area starts at offset 32 with bDataBuffer as its first byte.
// The declared size rounds 33 up to 36.
struct CSMI_SAS_FIRMWARE_DOWNLOAD_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_FIRMWARE_DOWNLOAD Information;
    std::uint8_t bDataBuffer[1];
};

// Three pad bytes after bMaxRaidTypes at 12 put ulMinRaidSetBlocks at 16 and ulMaxRaidSetBlocks at
// 24. The five trailing counts fill 32 to 51, for a size of 52.
struct CSMI_SAS_RAID_INFO {
    std::uint32_t uNumRaidSets;
    std::uint32_t uMaxDrivesPerSet;
    std::uint32_t uMaxRaidSets;
    std::uint8_t bMaxRaidTypes;
    CSMI_SAS_U64 ulMinRaidSetBlocks;
    CSMI_SAS_U64 ulMaxRaidSetBlocks;
    std::uint32_t uMaxPhysicalDrives;
    std::uint32_t uMaxExtents;
    std::uint32_t uMaxModules;
    std::uint32_t uMaxTransformationMemory;
    std::uint32_t uChangeCount;
};

struct CSMI_SAS_RAID_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_INFO Information;
};

// The byte arrays fill 0 to 103, and usBlockSize lands at 106 after the status and usage bytes.
// bDriveType sits at 108, and three pad bytes put uDriveIndex at 112 and ulTotalUserBlocks at 116,
// ending at 124.
struct CSMI_SAS_RAID_DRIVES {
    std::uint8_t bModel[40];
    std::uint8_t bFirmware[8];
    std::uint8_t bSerialNumber[40];
    std::uint8_t bSASAddress[8];
    std::uint8_t bSASLun[8];
    std::uint8_t bDriveStatus;
    std::uint8_t bDriveUsage;
    std::uint16_t usBlockSize;
    std::uint8_t bDriveType;
    std::uint32_t uDriveIndex;
    CSMI_SAS_U64 ulTotalUserBlocks;
};

struct CSMI_SAS_RAID_DEVICE_ID {
    std::uint8_t bDeviceIdentificationVPDPage[1];
};

struct CSMI_SAS_RAID_SET_ADDITIONAL_DATA {
    std::uint8_t bLabel[16];
    std::uint8_t bRaidSetLun[8];
    std::uint8_t bWriteProtection;
    std::uint8_t bCacheSetting;
    std::uint8_t bCacheRatio;
    std::uint16_t usBlockSize;
    CSMI_SAS_U64 ulRaidSetExtentOffset;
    CSMI_SAS_U64 ulRaidSetBlocks;
    std::uint32_t uStripeSizeInBlocks;
    std::uint32_t uSectorsPerTrack;
    std::uint8_t bApplicationScratchPad[16];
    std::uint32_t uNumberOfHeads;
    std::uint32_t uNumberOfTracks;
};

// Three pad bytes after bDataType at 16 put uFailureCode at 20, uChangeCount at 24 and the union
// at 28. The union takes the size of its largest member, the 124-byte drive record, for 152 in
// all.
struct CSMI_SAS_RAID_CONFIG {
    std::uint32_t uRaidSetIndex;
    std::uint32_t uCapacity;
    std::uint32_t uStripeSize;
    std::uint8_t bRaidType;
    std::uint8_t bStatus;
    std::uint8_t bInformation;
    std::uint8_t bDriveCount;
    std::uint8_t bDataType;
    std::uint32_t uFailureCode;
    std::uint32_t uChangeCount;
    // Which of the three the data holds is told by bDataType.
    union {
        CSMI_SAS_RAID_DRIVES Drives[1];
        CSMI_SAS_RAID_DEVICE_ID DeviceId[1];
        CSMI_SAS_RAID_SET_ADDITIONAL_DATA Data[1];
    };
};

struct CSMI_SAS_RAID_CONFIG_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_CONFIG Configuration;
};

struct CSMI_SAS_RAID_TYPE_DESCRIPTION {
    std::uint8_t bRaidType;
    std::uint32_t uSupportedStripeSizeMap;
};

// Two pad bytes after the six priority bytes put uRaidSetTransformationRules at 12. The 24
// eight-byte type entries fill 16 to 207, the cache ratios 208 to 311, and the two counts end at
// 320.
struct CSMI_SAS_RAID_FEATURES {
    std::uint32_t uFeatures;
    std::uint8_t bDefaultTransformPriority;
    std::uint8_t bTransformPriority;
    std::uint8_t bDefaultRebuildPriority;
    std::uint8_t bRebuildPriority;
    std::uint8_t bDefaultSurfaceScanPriority;
    std::uint8_t bSurfaceScanPriority;
    std::uint32_t uRaidSetTransformationRules;
    CSMI_SAS_RAID_TYPE_DESCRIPTION RaidType[24];
    std::uint8_t bCacheRatiosSupported[104];
    std::uint32_t uChangeCount;
    std::uint32_t uFailureCode;
};

struct CSMI_SAS_RAID_FEATURES_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_FEATURES Information;
};

struct CSMI_SAS_RAID_CONTROL {
    std::uint8_t bTransformPriority;
    std::uint8_t bRebuildPriority;
    std::uint8_t bCacheRatioFlag;
    std::uint8_t bCacheRatio;
    std::uint8_t bSurfaceScanPriority;
    std::uint8_t bClearConfiguration[8];
    std::uint32_t uChangeCount;
    std::uint32_t uFailureCode;
    std::uint8_t bFailureDescription[80];
};

struct CSMI_SAS_RAID_CONTROL_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_CONTROL Information;
};

// bExtentType at 4 is padded to 8 for ulExtentOffset; ulExtentBlocks follows at 16 and
// uRaidSetIndex at 24, for a size of 28.
struct CSMI_SAS_DRIVE_EXTENT_INFO {
    std::uint32_t uDriveIndex;
    std::uint8_t bExtentType;
    CSMI_SAS_U64 ulExtentOffset;
    CSMI_SAS_U64 ulExtentBlocks;
    std::uint32_t uRaidSetIndex;
};

// Nothing of a module is given out through this interface.
struct CSMI_SAS_RAID_MODULE_INFO {};

struct CSMI_SAS_DRIVE_LOCATION {
    std::uint8_t bConnector[16];
    std::uint8_t bBoxName[16];
    std::uint32_t uBay;
    std::uint8_t bAttachedSASAddress[8];
    std::uint8_t bAttachedPhyIdentifier;
};

struct CSMI_SAS_RAID_DRIVES_ADDITIONAL_DATA {
    std::uint8_t bNegotiatedLinkRate[2];
};

// The 124-byte record and the two link-rate bytes end at 126, so Location starts at 128 on its
// 4-byte alignment. The whole structure is 176 bytes.
struct CSMI_SAS_DRIVE_INFO {
    CSMI_SAS_RAID_DRIVES Device;
    CSMI_SAS_RAID_DRIVES_ADDITIONAL_DATA Data;
    CSMI_SAS_DRIVE_LOCATION Location;
};

// Six 32-bit fields and the 80-byte description end at 104, where Element starts. The union's size
// is that of Drive, 176, giving 280; the empty Module member still has size 1 in C++, which does
// not change the union.
struct CSMI_SAS_RAID_ELEMENT {
    std::uint32_t uEnumerationType;
    std::uint32_t uElementIndex;
    std::uint32_t uNumElements;
    std::uint32_t uChangeCount;
    std::uint32_t uSubElementIndex;
    std::uint32_t uFailureCode;
    std::uint8_t bFailureDescription[80];
    union {
        CSMI_SAS_DRIVE_INFO Drive;
        CSMI_SAS_RAID_MODULE_INFO Module;
        CSMI_SAS_DRIVE_EXTENT_INFO Extent;
    } Element;
};

struct CSMI_SAS_RAID_ELEMENT_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_ELEMENT Information;
};

struct CSMI_SAS_RAID_SET_LIST {
    std::uint32_t uRaidSetIndex;
    std::uint8_t bExistingLun[8];
    std::uint8_t bNewLun[8];
};

struct CSMI_SAS_RAID_SET_DRIVE_LIST {
    std::uint32_t uDriveIndex;
    std::uint8_t bDriveUsage;
};

struct CSMI_SAS_RAID_SET_SPARE_INFO {
    std::uint32_t uRaidSetIndex;
    std::uint32_t uDriveCount;
    std::uint8_t bApplicationScratchPad[16];
};

struct CSMI_SAS_RAID_SET_ONLINE_STATE_INFO {
    std::uint32_t uRaidSetIndex;
    std::uint8_t bOnlineState;
};

struct CSMI_SAS_RAID_SET_CACHE_INFO {
    std::uint32_t uRaidSetIndex;
    std::uint8_t bCacheSetting;
    std::uint8_t bCacheRatioFlag;
    std::uint8_t bCacheRatio;
};

struct CSMI_SAS_RAID_SET_WRITE_PROTECT_INFO {
    std::uint32_t uRaidSetIndex;
    std::uint8_t bWriteProtectSetting;
};

struct CSMI_SAS_RAID_SET_DELETE_INFO {
    std::uint32_t uRaidSetIndex;
};

struct CSMI_SAS_RAID_SET_MODIFY_INFO {
    std::uint8_t bRaidType;
    std::uint32_t uStripeSize;
    CSMI_SAS_U64 ulRaidSetBlocks;
    CSMI_SAS_U64 ulRaidSetExtentOffset;
    std::uint32_t uDriveCount;
};

struct CSMI_SAS_RAID_SET_TRANSFORM_INFO {
    std::uint8_t bTransformType;
    std::uint32_t uRaidSetIndex;
    std::uint8_t bRaidType;
    std::uint32_t uAdditionalRaidSetIndex;
    std::uint32_t uRaidSetCount;
    std::uint8_t bApplicationScratchPad[16];
    CSMI_SAS_RAID_SET_MODIFY_INFO Modify;
};

struct CSMI_SAS_RAID_SET_LABEL_INFO {
    std::uint32_t uRaidSetIndex;
    std::uint8_t bLabel[16];
};

// After bRaidType and its padding, the fields run without gaps: the pairs at 12 and 20,
// uDriveCount at 28, the label at 32, uRaidSetIndex at 48, the scratch pad at 52, and the last two
// counts at 68 and 72, for 76 bytes.
struct CSMI_SAS_RAID_SET_CREATE_INFO {
    std::uint8_t bRaidType;
    std::uint32_t uStripeSize;
    std::uint32_t uTrackSectorCount;
    CSMI_SAS_U64 ulRaidSetBlocks;
    CSMI_SAS_U64 ulRaidSetExtentOffset;
    std::uint32_t uDriveCount;
    std::uint8_t bLabel[16];
    std::uint32_t uRaidSetIndex;
    std::uint8_t bApplicationScratchPad[16];
    std::uint32_t uNumberOfHeads;
    std::uint32_t uNumberOfTracks;
};

// Three 32-bit fields and the 80-byte description end at 92. The Operation union, whose largest
// member is Create at 76 bytes, fills 92 to 167. The Parameters union, whose largest member is a
// 20-byte RaidSetList entry, fills 168 to 187, for 188 in all.
struct CSMI_SAS_RAID_SET_OPERATION {
    std::uint32_t uOperationType;
    std::uint32_t uChangeCount;
    std::uint32_t uFailureCode;
    std::uint8_t bFailureDescription[80];
    union {
        CSMI_SAS_RAID_SET_CREATE_INFO Create;
        CSMI_SAS_RAID_SET_LABEL_INFO Label;
        CSMI_SAS_RAID_SET_TRANSFORM_INFO Transform;
        CSMI_SAS_RAID_SET_DELETE_INFO Delete;
        CSMI_SAS_RAID_SET_WRITE_PROTECT_INFO Protect;
        CSMI_SAS_RAID_SET_CACHE_INFO Cache;
        CSMI_SAS_RAID_SET_ONLINE_STATE_INFO State;
        CSMI_SAS_RAID_SET_SPARE_INFO Spare;
    } Operation;
    union {
        CSMI_SAS_RAID_SET_DRIVE_LIST DriveList[1];
        CSMI_SAS_RAID_SET_LIST RaidSetList[1];
    } Parameters;
};

struct CSMI_SAS_RAID_SET_OPERATION_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_RAID_SET_OPERATION Information;
};

struct CSMI_SAS_SET_PHY_INFO {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bNegotiatedLinkRate;
    std::uint8_t bProgrammedMinimumLinkRate;
    std::uint8_t bProgrammedMaximumLinkRate;
    std::uint8_t bSignalClass;
};

struct CSMI_SAS_SET_PHY_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SET_PHY_INFO Information;
};

struct CSMI_SAS_LINK_ERRORS {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bResetCounts;
    std::uint32_t uInvalidDwordCount;
    std::uint32_t uRunningDisparityErrorCount;
    std::uint32_t uLossOfDwordSyncCount;
    std::uint32_t uPhyResetProblemCount;
};

struct CSMI_SAS_LINK_ERRORS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_LINK_ERRORS Information;
};

struct CSMI_SAS_SMP_REQUEST {
    std::uint8_t bFrameType;
    std::uint8_t bFunction;
    std::uint8_t bAdditionalRequestBytes[1016];
};

struct CSMI_SAS_SMP_RESPONSE {
    std::uint8_t bFrameType;
    std::uint8_t bFunction;
    std::uint8_t bFunctionResult;
    std::uint8_t bAdditionalResponseBytes[1016];
};

// The three bytes and the 8-byte address end at 10. One pad byte puts uRequestLength at 12 and the
// 1018-byte Request at 16 to 1033, and bConnectionStatus sits at 1034. Another pad byte puts
// uResponseBytes at 1036, the 1019-byte Response fills 1040 to 2058, and one tail byte rounds the
// size to 2060.
struct CSMI_SAS_SMP_PASSTHRU {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bPortIdentifier;
    std::uint8_t bConnectionRate;
    std::uint8_t bDestinationSASAddress[8];
    std::uint32_t uRequestLength;
    CSMI_SAS_SMP_REQUEST Request;
    std::uint8_t bConnectionStatus;
    std::uint32_t uResponseBytes;
    CSMI_SAS_SMP_RESPONSE Response;
};

struct CSMI_SAS_SMP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SMP_PASSTHRU Parameters;
};

// The address and bLun fill 3 to 18, the two length bytes sit at 19 and 20, and bCDB fills 21 to
// 36. Three pad bytes put uFlags at 40, bAdditionalCDB at 44 to 67 and uDataLength at 68, for 72
// bytes.
struct CSMI_SAS_SSP_PASSTHRU {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bPortIdentifier;
    std::uint8_t bConnectionRate;
    std::uint8_t bDestinationSASAddress[8];
    std::uint8_t bLun[8];
    std::uint8_t bCDBLength;
    std::uint8_t bAdditionalCDBLength;
    std::uint8_t bCDB[16];
    std::uint32_t uFlags;
    std::uint8_t bAdditionalCDB[24];
    std::uint32_t uDataLength;
};

// The response length ends at 5 and bResponse fills 6 to 261. Two pad bytes put uDataBytes at 264,
// for a size of 268.
struct CSMI_SAS_SSP_PASSTHRU_STATUS {
    std::uint8_t bConnectionStatus;
    std::uint8_t bSSPStatus;
    std::uint8_t bDataPresent;
    std::uint8_t bStatus;
    std::uint8_t bResponseLength[2];
    std::uint8_t bResponse[256];
    std::uint32_t uDataBytes;
};

// Parameters fills 20 to 91 and Status 92 to 359, so the data area starts at 360. The declared
// size rounds 361 up to 364.
struct CSMI_SAS_SSP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SSP_PASSTHRU Parameters;
    CSMI_SAS_SSP_PASSTHRU_STATUS Status;
    std::uint8_t bDataBuffer[1];
};

// One pad byte after the 20-byte bCommandFIS at 11 to 30 puts uFlags at 32 and uDataLength at 36,
// for a size of 40.
struct CSMI_SAS_STP_PASSTHRU {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bPortIdentifier;
    std::uint8_t bConnectionRate;
    std::uint8_t bDestinationSASAddress[8];
    std::uint8_t bCommandFIS[20];
    std::uint32_t uFlags;
    std::uint32_t uDataLength;
};

// bStatusFIS fills 1 to 20, and three pad bytes put the sixteen uSCR values at 24 to 87 and
// uDataBytes at 88, for a size of 92.
struct CSMI_SAS_STP_PASSTHRU_STATUS {
    std::uint8_t bConnectionStatus;
    std::uint8_t bStatusFIS[20];
    std::uint32_t uSCR[16];
    std::uint32_t uDataBytes;
};

// Parameters at 20 to 59 and Status at 60 to 151 put the data area at 152.
struct CSMI_SAS_STP_PASSTHRU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_STP_PASSTHRU Parameters;
    CSMI_SAS_STP_PASSTHRU_STATUS Status;
    std::uint8_t bDataBuffer[1];
};

struct CSMI_SAS_SATA_SIGNATURE {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bSignatureFIS[20];
};

struct CSMI_SAS_SATA_SIGNATURE_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SATA_SIGNATURE Signature;
};

// The 8-byte address sits at 20, the 8-byte bSASLun at 28, and the four index bytes at 36 to 39,
// for 40 bytes. CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER holds the same fields with the index bytes
// first.
struct CSMI_SAS_GET_SCSI_ADDRESS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    std::uint8_t bSASAddress[8];
    std::uint8_t bSASLun[8];
    std::uint8_t bHostIndex;
    std::uint8_t bPathId;
    std::uint8_t bTargetId;
    std::uint8_t bLun;
};

// The four index bytes at 20 to 23 are what CSMI_SAS_GET_DEVICE_ADDRESS_HEAD mirrors; the address
// follows at 24 and bSASLun at 32.
struct CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER {
    IOCTL_HEADER IoctlHeader;
    std::uint8_t bHostIndex;
    std::uint8_t bPathId;
    std::uint8_t bTargetId;
    std::uint8_t bLun;
    std::uint8_t bSASAddress[8];
    std::uint8_t bSASLun[8];
};

struct CSMI_SAS_SSP_TASK_IU {
    std::uint8_t bHostIndex;
    std::uint8_t bPathId;
    std::uint8_t bTargetId;
    std::uint8_t bLun;
    std::uint32_t uFlags;
    std::uint32_t uQueueTag;
    std::uint8_t bTaskManagementFunction;
    std::uint32_t uInformation;
};

// Parameters at 20 to 39 put Status at 40, so the buffer is 40 + 268 = 308 bytes.
struct CSMI_SAS_SSP_TASK_IU_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_SSP_TASK_IU Parameters;
    CSMI_SAS_SSP_PASSTHRU_STATUS Status;
};

struct CSMI_SAS_CONNECTOR_INFO {
    std::uint32_t uPinout;
    std::uint8_t bConnector[16];
    std::uint8_t bLocation;
};

struct CSMI_SAS_CONNECTOR_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_CONNECTOR_INFO Reference[32];
};

// Only bytes, so the alignment is 1 and the size 91: three 8-byte identifiers at 1, 9 and 17, the
// two 32-byte arrays at 25 and 57, and the bay and state bytes at 89 and 90.
struct CSMI_SAS_LOCATION_IDENTIFIER {
    std::uint8_t bLocationFlags;
    std::uint8_t bSASAddress[8];
    std::uint8_t bSASLun[8];
    std::uint8_t bEnclosureIdentifier[8];
    std::uint8_t bEnclosureName[32];
    std::uint8_t bBayPrefix[32];
    std::uint8_t bBayIdentifier;
    std::uint8_t bLocationState;
};

// The seven bytes at 20 to 26 put the first location entry at the odd offset 27, which its
// alignment of 1 allows. The declared size pads 118 to 120.
struct CSMI_SAS_GET_LOCATION_BUFFER {
    IOCTL_HEADER IoctlHeader;
    std::uint8_t bHostIndex;
    std::uint8_t bPathId;
    std::uint8_t bTargetId;
    std::uint8_t bLun;
    std::uint8_t bIdentify;
    std::uint8_t bNumberOfLocationIdentifiers;
    std::uint8_t bLengthOfLocationIdentifier;
    CSMI_SAS_LOCATION_IDENTIFIER Location[1];
};

struct CSMI_SAS_CHARACTER {
    std::uint8_t bTypeFlags;
    std::uint8_t bValue;
};

// Two pad bytes put uVendorUnique at 4 to 35 and uTransmitterFlags at 36, with the transmitter
// bytes at 40 to 106. One pad byte puts uReceiverFlags at 108 and the receiver bytes at 112 to
// 177. Two more put uPatternFlags at 180, with the pattern bytes at 184 and 185 and the sixteen
// characters at 186 to 217, rounded up to 220.
struct CSMI_SAS_PHY_CONTROL {
    std::uint8_t bType;
    std::uint8_t bRate;
    std::uint32_t uVendorUnique[8];
    std::uint32_t uTransmitterFlags;
    std::int8_t bTransmitAmplitude;
    std::int8_t bTransmitterPreemphasis;
    std::int8_t bTransmitterSlewRate;
    std::uint8_t bTransmitterVendorUnique[64];
    std::uint32_t uReceiverFlags;
    std::int8_t bReceiverThreshold;
    std::int8_t bReceiverEqualizationGain;
    std::uint8_t bReceiverVendorUnique[64];
    std::uint32_t uPatternFlags;
    std::uint8_t bFixedPattern;
    std::uint8_t bUserPatternLength;
    CSMI_SAS_CHARACTER UserPatternBuffer[16];
};

// After the header come uFunction at 20 and bPhyIdentifier at 24, then usLengthOfControl at 26 and
// bNumberOfControls at 28. uLinkFlags sits at 32 and bSpinupRate at 36, and uVendorUnique at 40 to
// 71 puts Control at 72.
struct CSMI_SAS_PHY_CONTROL_BUFFER {
    IOCTL_HEADER IoctlHeader;
    std::uint32_t uFunction;
    std::uint8_t bPhyIdentifier;
    std::uint16_t usLengthOfControl;
    std::uint8_t bNumberOfControls;
    std::uint32_t uLinkFlags;
    std::uint8_t bSpinupRate;
    std::uint32_t uVendorUnique[8];
    CSMI_SAS_PHY_CONTROL Control[1];
};

// bNumberOfPhys at 0, then 32 entries of 64 bytes with alignment 1 from offset 1, for 2049 bytes;
// the buffer pads 20 + 2049 to 2072.
struct CSMI_SAS_PHY_INFO {
    std::uint8_t bNumberOfPhys;
    CSMI_SAS_PHY_ENTITY Phy[32];
};

struct CSMI_SAS_PHY_INFO_BUFFER {
    IOCTL_HEADER IoctlHeader;
    CSMI_SAS_PHY_INFO Information;
};

static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, BusAddress) == 20, "CSMI_SAS_CNTLR_CONFIG");
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, szSerialNumber) == 52, "CSMI_SAS_CNTLR_CONFIG");
static_assert(offsetof(CSMI_SAS_CNTLR_CONFIG, usMajorRevision) == 134, "CSMI_SAS_CNTLR_CONFIG");
static_assert(sizeof(CSMI_SAS_CNTLR_CONFIG) == 172, "CSMI_SAS_CNTLR_CONFIG");
static_assert(sizeof(CSMI_SAS_DRIVER_INFO) == 174, "CSMI_SAS_DRIVER_INFO");
static_assert(offsetof(CSMI_SAS_RAID_INFO, ulMinRaidSetBlocks) == 16, "CSMI_SAS_RAID_INFO");
static_assert(sizeof(CSMI_SAS_RAID_DRIVES) == 124, "CSMI_SAS_RAID_DRIVES");
static_assert(offsetof(CSMI_SAS_RAID_CONFIG, Drives) == 28, "CSMI_SAS_RAID_CONFIG");
static_assert(sizeof(CSMI_SAS_RAID_FEATURES) == 320, "CSMI_SAS_RAID_FEATURES");
static_assert(sizeof(CSMI_SAS_RAID_ELEMENT) == 280, "CSMI_SAS_RAID_ELEMENT");
static_assert(sizeof(CSMI_SAS_RAID_SET_OPERATION) == 188, "CSMI_SAS_RAID_SET_OPERATION");
static_assert(sizeof(CSMI_SAS_SMP_PASSTHRU) == 2060, "CSMI_SAS_SMP_PASSTHRU");
static_assert(sizeof(CSMI_SAS_PHY_CONTROL) == 220, "CSMI_SAS_PHY_CONTROL");
static_assert(offsetof(CSMI_SAS_PHY_CONTROL_BUFFER, Control) == 72, "CSMI_SAS_PHY_CONTROL_BUFFER");
static_assert(offsetof(CSMI_SAS_PHY_INFO, Phy) == 1, "CSMI_SAS_PHY_INFO");
static_assert(sizeof(CSMI_SAS_PHY_INFO) == 1 + 32 * sizeof(CSMI_SAS_PHY_ENTITY), "CSMI_SAS_PHY_INFO");
// Every buffer structure carries its payload right after the 20-byte header.
static_assert(offsetof(CSMI_SAS_DRIVER_INFO_BUFFER, Information) == 20, "CSMI buffer payload");
static_assert(offsetof(CSMI_SAS_PHY_INFO_BUFFER, Information) == 20, "CSMI buffer payload");
static_assert(sizeof(CSMI_SAS_PHY_INFO_BUFFER) == 2072, "CSMI_SAS_PHY_INFO_BUFFER");
static_assert(offsetof(CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER, bHostIndex) == 20, "CSMI buffer payload");
static_assert(offsetof(CSMI_SAS_SMP_PASSTHRU_BUFFER, Parameters) == 20, "CSMI buffer payload");

// Leading fields of the operation structures that follow the header.
struct CSMI_SAS_RAID_CONFIG_HEAD {
    // Clearing this head zeroes bytes 20 to 23 of a RAID config request.
    std::uint32_t uRaidSetIndex;
};
// All five bytes of CSMI_SAS_SET_PHY_INFO, so clearing the head clears the whole payload.
struct CSMI_SAS_SET_PHY_INFO_HEAD {
    std::uint8_t bPhyIdentifier;
    std::uint8_t bNegotiatedLinkRate;
    std::uint8_t bProgrammedMinimumLinkRate;
    std::uint8_t bProgrammedMaximumLinkRate;
    std::uint8_t bSignalClass;
};
// Clearing these two bytes zeroes bytes 20 and 21 of a link-errors request and leaves the counters
// after them.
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
// These sizes are the byte counts buildIoctlContent clears after the header.
static_assert(sizeof(CSMI_SAS_RAID_CONFIG_HEAD) == 4, "CSMI RAID config");
static_assert(sizeof(CSMI_SAS_SET_PHY_INFO_HEAD) == 5, "CSMI set phy info");
static_assert(sizeof(CSMI_SAS_LINK_ERRORS_HEAD) == 2, "CSMI link errors");
static_assert(sizeof(CSMI_SAS_SATA_SIGNATURE_HEAD) == 1, "CSMI SATA signature");
static_assert(sizeof(CSMI_SAS_GET_DEVICE_ADDRESS_HEAD) == 4, "CSMI device address");

// The leading fields agree with the whole structures they stand for.
static_assert(offsetof(CSMI_SAS_RAID_CONFIG, uRaidSetIndex) == offsetof(CSMI_SAS_RAID_CONFIG_HEAD, uRaidSetIndex),
              "CSMI RAID config head");
static_assert(offsetof(CSMI_SAS_SET_PHY_INFO, bSignalClass) == offsetof(CSMI_SAS_SET_PHY_INFO_HEAD, bSignalClass) &&
                  sizeof(CSMI_SAS_SET_PHY_INFO) == sizeof(CSMI_SAS_SET_PHY_INFO_HEAD),
              "CSMI set phy info head");
static_assert(offsetof(CSMI_SAS_LINK_ERRORS, bResetCounts) == offsetof(CSMI_SAS_LINK_ERRORS_HEAD, bResetCounts),
              "CSMI link errors head");
static_assert(offsetof(CSMI_SAS_SATA_SIGNATURE, bPhyIdentifier) ==
                  offsetof(CSMI_SAS_SATA_SIGNATURE_HEAD, bPhyIdentifier),
              "CSMI SATA signature head");
// The buffer offset minus the 20-byte header must equal the head offset: 23 - 20 = 3 for bLun.
static_assert(offsetof(CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER, bLun) - 20 ==
                  offsetof(CSMI_SAS_GET_DEVICE_ADDRESS_HEAD, bLun),
              "CSMI device address head");
