// The RAID structures: information, configuration, features, control,
// elements and set operations.
#include "utility/csmi/CSMIPrinter.h"
#include "utility/csmi/CSMIText.h"

// Eleven fields; the minimum and maximum set sizes in blocks go through pair, and every other
// field goes through number.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uNumRaidSets", s.uNumRaidSets);
    out.number("uMaxDrivesPerSet", s.uMaxDrivesPerSet);
    out.number("uMaxRaidSets", s.uMaxRaidSets);
    out.number("bMaxRaidTypes", s.bMaxRaidTypes);
    out.pair("ulMinRaidSetBlocks", s.ulMinRaidSetBlocks);
    out.pair("ulMaxRaidSetBlocks", s.ulMaxRaidSetBlocks);
    out.number("uMaxPhysicalDrives", s.uMaxPhysicalDrives);
    out.number("uMaxExtents", s.uMaxExtents);
    out.number("uMaxModules", s.uMaxModules);
    out.number("uMaxTransformationMemory", s.uMaxTransformationMemory);
    out.number("uChangeCount", s.uChangeCount);
    return out.str();
}

// Header, then the RAID information nested. The other RAID buffer printers in this file keep the
// same two-part form.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_INFO_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}

// Model, firmware and serial number go through chars as character arrays, and the SAS address and
// LUN go through row as raw bytes. The total block count goes through pair.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_DRIVES& s, unsigned int level) {
    CSMIText out(level);
    out.chars("bModel", s.bModel);
    out.chars("bFirmware", s.bFirmware);
    out.chars("bSerialNumber", s.bSerialNumber);
    out.row("bSASAddress", s.bSASAddress);
    out.row("bSASLun", s.bSASLun);
    out.number("bDriveStatus", s.bDriveStatus);
    out.number("bDriveUsage", s.bDriveUsage);
    out.number("usBlockSize", s.usBlockSize);
    out.number("bDriveType", s.bDriveType);
    out.number("uDriveIndex", s.uDriveIndex);
    out.pair("ulTotalUserBlocks", s.ulTotalUserBlocks);
    return out.str();
}

// The whole identification page is one row.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_DEVICE_ID& s, unsigned int level) {
    CSMIText out(level);
    out.row("bDeviceIdentificationVPDPage", s.bDeviceIdentificationVPDPage);
    return out.str();
}

// bLabel here goes through chars, while the label-info operation prints its label through row. The
// scratch pad is raw bytes between the block fields and the geometry fields.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_ADDITIONAL_DATA& s, unsigned int level) {
    CSMIText out(level);
    out.chars("bLabel", s.bLabel);
    out.row("bRaidSetLun", s.bRaidSetLun);
    out.number("bWriteProtection", s.bWriteProtection);
    out.number("bCacheSetting", s.bCacheSetting);
    out.number("bCacheRatio", s.bCacheRatio);
    out.number("usBlockSize", s.usBlockSize);
    out.pair("ulRaidSetExtentOffset", s.ulRaidSetExtentOffset);
    out.pair("ulRaidSetBlocks", s.ulRaidSetBlocks);
    out.number("uStripeSizeInBlocks", s.uStripeSizeInBlocks);
    out.number("uSectorsPerTrack", s.uSectorsPerTrack);
    out.row("bApplicationScratchPad", s.bApplicationScratchPad);
    out.number("uNumberOfHeads", s.uNumberOfHeads);
    out.number("uNumberOfTracks", s.uNumberOfTracks);
    return out.str();
}

// The ten leading fields are plain numbers. bDataType is printed as a number and does not choose
// which of the three readings follows.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_CONFIG& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.number("uCapacity", s.uCapacity);
    out.number("uStripeSize", s.uStripeSize);
    out.number("bRaidType", s.bRaidType);
    out.number("bStatus", s.bStatus);
    out.number("bInformation", s.bInformation);
    out.number("bDriveCount", s.bDriveCount);
    out.number("bDataType", s.bDataType);
    out.number("uFailureCode", s.uFailureCode);
    out.number("uChangeCount", s.uChangeCount);
    // Every reading of the data, whichever bDataType names.
    out.element("Drives", 0, s.Drives[0]);
    out.element("DeviceId", 0, s.DeviceId[0]);
    out.element("Data", 0, s.Data[0]);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_CONFIG_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Configuration", s.Configuration);
    return out.str();
}

// Both fields are plain numbers; the stripe size map is not decoded into sizes.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_TYPE_DESCRIPTION& s, unsigned int level) {
    CSMIText out(level);
    out.number("bRaidType", s.bRaidType);
    out.number("uSupportedStripeSizeMap", s.uSupportedStripeSizeMap);
    return out.str();
}

// RaidType goes through elements with no count, so every array entry is written;
// bCacheRatiosSupported is one row.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_FEATURES& s, unsigned int level) {
    CSMIText out(level);
    out.number("uFeatures", s.uFeatures);
    out.number("bDefaultTransformPriority", s.bDefaultTransformPriority);
    out.number("bTransformPriority", s.bTransformPriority);
    out.number("bDefaultRebuildPriority", s.bDefaultRebuildPriority);
    out.number("bRebuildPriority", s.bRebuildPriority);
    out.number("bDefaultSurfaceScanPriority", s.bDefaultSurfaceScanPriority);
    out.number("bSurfaceScanPriority", s.bSurfaceScanPriority);
    out.number("uRaidSetTransformationRules", s.uRaidSetTransformationRules);
    out.elements("RaidType", s.RaidType);
    out.row("bCacheRatiosSupported", s.bCacheRatiosSupported);
    out.number("uChangeCount", s.uChangeCount);
    out.number("uFailureCode", s.uFailureCode);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_FEATURES_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}

// bClearConfiguration and bFailureDescription are byte rows; the priorities and cache ratio are
// plain numbers.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_CONTROL& s, unsigned int level) {
    CSMIText out(level);
    out.number("bTransformPriority", s.bTransformPriority);
    out.number("bRebuildPriority", s.bRebuildPriority);
    out.number("bCacheRatioFlag", s.bCacheRatioFlag);
    out.number("bCacheRatio", s.bCacheRatio);
    out.number("bSurfaceScanPriority", s.bSurfaceScanPriority);
    out.row("bClearConfiguration", s.bClearConfiguration);
    out.number("uChangeCount", s.uChangeCount);
    out.number("uFailureCode", s.uFailureCode);
    out.row("bFailureDescription", s.bFailureDescription);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_CONTROL_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}

// Offset and length in blocks both go through pair; the drive and set indexes are numbers.
std::string CSMIPrinter::ToString(const CSMI_SAS_DRIVE_EXTENT_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uDriveIndex", s.uDriveIndex);
    out.number("bExtentType", s.bExtentType);
    out.pair("ulExtentOffset", s.ulExtentOffset);
    out.pair("ulExtentBlocks", s.ulExtentBlocks);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_MODULE_INFO&, unsigned int) { return std::string(); }

// Connector, box name and attached address are all rows; only the bay and the attached phy are
// numbers.
std::string CSMIPrinter::ToString(const CSMI_SAS_DRIVE_LOCATION& s, unsigned int level) {
    CSMIText out(level);
    out.row("bConnector", s.bConnector);
    out.row("bBoxName", s.bBoxName);
    out.number("uBay", s.uBay);
    out.row("bAttachedSASAddress", s.bAttachedSASAddress);
    out.number("bAttachedPhyIdentifier", s.bAttachedPhyIdentifier);
    return out.str();
}

// The negotiated link rate is a row of bytes here, not a named value as in the phy entity dump.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_DRIVES_ADDITIONAL_DATA& s, unsigned int level) {
    CSMIText out(level);
    out.row("bNegotiatedLinkRate", s.bNegotiatedLinkRate);
    return out.str();
}

// Three nested parts, in order: device, additional data, location.
std::string CSMIPrinter::ToString(const CSMI_SAS_DRIVE_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.nested("Device", s.Device);
    out.nested("Data", s.Data);
    out.nested("Location", s.Location);
    return out.str();
}

// Drive, Module and Extent are all nested, whichever uEnumerationType names. The dotted labels
// show which member of Element each part reads.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_ELEMENT& s, unsigned int level) {
    CSMIText out(level);
    out.number("uEnumerationType", s.uEnumerationType);
    out.number("uElementIndex", s.uElementIndex);
    out.number("uNumElements", s.uNumElements);
    out.number("uChangeCount", s.uChangeCount);
    out.number("uSubElementIndex", s.uSubElementIndex);
    out.number("uFailureCode", s.uFailureCode);
    out.row("bFailureDescription", s.bFailureDescription);
    out.nested("Element.Drive", s.Element.Drive);
    out.nested("Element.Module", s.Element.Module);
    out.nested("Element.Extent", s.Element.Extent);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_ELEMENT_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}

// Both LUNs are byte rows, the existing one before the new one.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_LIST& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.row("bExistingLun", s.bExistingLun);
    out.row("bNewLun", s.bNewLun);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_DRIVE_LIST& s, unsigned int level) {
    CSMIText out(level);
    out.number("uDriveIndex", s.uDriveIndex);
    out.number("bDriveUsage", s.bDriveUsage);
    return out.str();
}

// The scratch pad is one row after the set index and drive count.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_SPARE_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.number("uDriveCount", s.uDriveCount);
    out.row("bApplicationScratchPad", s.bApplicationScratchPad);
    return out.str();
}

// Set index and online state, both printed as plain numbers.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_ONLINE_STATE_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.number("bOnlineState", s.bOnlineState);
    return out.str();
}

// Cache setting, ratio flag and ratio are all printed as numbers, with no check of the flag before
// the ratio.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_CACHE_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.number("bCacheSetting", s.bCacheSetting);
    out.number("bCacheRatioFlag", s.bCacheRatioFlag);
    out.number("bCacheRatio", s.bCacheRatio);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_WRITE_PROTECT_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.number("bWriteProtectSetting", s.bWriteProtectSetting);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_DELETE_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    return out.str();
}

// Nested as Modify by the transform dump. It carries no set index of its own, only type, stripe,
// size, offset and drive count.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_MODIFY_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("bRaidType", s.bRaidType);
    out.number("uStripeSize", s.uStripeSize);
    out.pair("ulRaidSetBlocks", s.ulRaidSetBlocks);
    out.pair("ulRaidSetExtentOffset", s.ulRaidSetExtentOffset);
    out.number("uDriveCount", s.uDriveCount);
    return out.str();
}

// The modify part is nested last, after the scratch pad, one level deeper.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_TRANSFORM_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("bTransformType", s.bTransformType);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.number("bRaidType", s.bRaidType);
    out.number("uAdditionalRaidSetIndex", s.uAdditionalRaidSetIndex);
    out.number("uRaidSetCount", s.uRaidSetCount);
    out.row("bApplicationScratchPad", s.bApplicationScratchPad);
    out.nested("Modify", s.Modify);
    return out.str();
}

// bLabel goes through row here as raw bytes, not through chars as in the additional data dump.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_LABEL_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.row("bLabel", s.bLabel);
    return out.str();
}

// The label and scratch pad are rows; block count and offset go through pair, and the rest go
// through number.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_CREATE_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("bRaidType", s.bRaidType);
    out.number("uStripeSize", s.uStripeSize);
    out.number("uTrackSectorCount", s.uTrackSectorCount);
    out.pair("ulRaidSetBlocks", s.ulRaidSetBlocks);
    out.pair("ulRaidSetExtentOffset", s.ulRaidSetExtentOffset);
    out.number("uDriveCount", s.uDriveCount);
    out.row("bLabel", s.bLabel);
    out.number("uRaidSetIndex", s.uRaidSetIndex);
    out.row("bApplicationScratchPad", s.bApplicationScratchPad);
    out.number("uNumberOfHeads", s.uNumberOfHeads);
    out.number("uNumberOfTracks", s.uNumberOfTracks);
    return out.str();
}

// uOperationType is printed as a number and does not choose among the readings that follow.
std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_OPERATION& s, unsigned int level) {
    CSMIText out(level);
    out.number("uOperationType", s.uOperationType);
    out.number("uChangeCount", s.uChangeCount);
    out.number("uFailureCode", s.uFailureCode);
    out.row("bFailureDescription", s.bFailureDescription);
    // Every reading of the operation, whichever uOperationType names.
    out.nested("Operation.Create", s.Operation.Create);
    out.nested("Operation.Label", s.Operation.Label);
    out.nested("Operation.Transform", s.Operation.Transform);
    out.nested("Operation.Delete", s.Operation.Delete);
    out.nested("Operation.Protect", s.Operation.Protect);
    out.nested("Operation.Cache", s.Operation.Cache);
    out.nested("Operation.State", s.Operation.State);
    out.nested("Operation.Spare", s.Operation.Spare);
    // As in the RAID config dump, only entry 0 of each list is written, labelled with index 0.
    out.element("Parameters.DriveList", 0, s.Parameters.DriveList[0]);
    out.element("Parameters.RaidSetList", 0, s.Parameters.RaidSetList[0]);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_RAID_SET_OPERATION_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}
