// Type names, the value-name helpers, and the controller and phy structures.
#include "utility/csmi/CSMIPrinter.h"

#include "utility/csmi/CSMIText.h"

// Defines ToTypeString for one type as its spelled-out name. The argument is unnamed and unread,
// so the result depends only on the static type chosen at compile time, and even a zeroed
// structure gives the same name.
#define TW_CSMI_TYPE_NAME(T) \
    std::string CSMIPrinter::ToTypeString(const T&) { return #T; }
// Expands once per listed type, so every ToTypeString declared in the header gets its definition
// here.
TW_CSMI_STRUCTURE_TYPES(TW_CSMI_TYPE_NAME)
#undef TW_CSMI_TYPE_NAME

std::string CSMIPrinter::ToDeviceTypeString(std::uint32_t value) {
    // Matches the whole value exactly; 0x11, or any value with extra bits set, returns the empty
    // string, as does any unlisted value.
    switch (value) {
        case 0x00:
            return "CSMI_SAS_NO_DEVICE_ATTACHED";
        case 0x10:
            return "CSMI_SAS_END_DEVICE";
        case 0x20:
            return "CSMI_SAS_EDGE_EXPANDER_DEVICE";
        case 0x30:
            return "CSMI_SAS_FANOUT_EXPANDER_DEVICE";
        default:
            return std::string();
    }
}

// Only the single values 1, 2, 4 and 8 are named; a combined value such as 3 or 0x0C gets the
// empty string.
std::string CSMIPrinter::ToPortProtocolString(std::uint32_t value) {
    switch (value) {
        case 1:
            return "CSMI_SAS_PROTOCOL_SATA";
        case 2:
            return "CSMI_SAS_PROTOCOL_SMP";
        case 4:
            return "CSMI_SAS_PROTOCOL_STP";
        case 8:
            return "CSMI_SAS_PROTOCOL_SSP";
        default:
            return std::string();
    }
}

// Values 5 to 7, and every value above 9 other than 0x10, fall to the empty string.
std::string CSMIPrinter::ToLinkRateString(std::uint32_t value) {
    switch (value) {
        case 0:
            return "CSMI_SAS_LINK_RATE_UNKNOWN";
        case 1:
            return "CSMI_SAS_PHY_DISABLED";
        case 2:
            return "CSMI_SAS_LINK_RATE_FAILED";
        case 3:
            return "CSMI_SAS_SATA_SPINUP_HOLD";
        case 4:
            return "CSMI_SAS_SATA_PORT_SELECTOR";
        case 8:
            return "CSMI_SAS_LINK_RATE_1_5_GBPS";
        case 9:
            return "CSMI_SAS_LINK_RATE_3_0_GBPS";
        case 0x10:
            return "CSMI_SAS_LINK_VIRTUAL";
        default:
            return std::string();
    }
}

// Values 0 to 3 are named; 4 and above give the empty string.
std::string CSMIPrinter::ToSignalClassString(std::uint32_t value) {
    switch (value) {
        case 0:
            return "CSMI_SAS_SIGNAL_CLASS_UNKNOWN";
        case 1:
            return "CSMI_SAS_SIGNAL_CLASS_DIRECT";
        case 2:
            return "CSMI_SAS_SIGNAL_CLASS_SERVER";
        case 3:
            return "CSMI_SAS_SIGNAL_CLASS_ENCLOSURE";
        default:
            return std::string();
    }
}

// Name and description go through text as character strings, while the six revision fields are
// numbers.
std::string CSMIPrinter::ToString(const CSMI_SAS_DRIVER_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.text("szName", s.szName);
    out.text("szDescription", s.szDescription);
    out.number("usMajorRevision", s.usMajorRevision);
    out.number("usMinorRevision", s.usMinorRevision);
    out.number("usBuildRevision", s.usBuildRevision);
    out.number("usReleaseRevision", s.usReleaseRevision);
    out.number("usCSMIMajorRevision", s.usCSMIMajorRevision);
    out.number("usCSMIMinorRevision", s.usCSMIMinorRevision);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_DRIVER_INFO_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}

// Three numbers in bus, device, function order, nested below by the IO bus address.
std::string CSMIPrinter::ToString(const CSMI_SAS_PCI_BUS_ADDRESS& s, unsigned int level) {
    CSMIText out(level);
    out.number("bBusNumber", s.bBusNumber);
    out.number("bDeviceNumber", s.bDeviceNumber);
    out.number("bFunctionNumber", s.bFunctionNumber);
    return out.str();
}

// Only the PCI form of the bus address is printed.
std::string CSMIPrinter::ToString(const CSMI_SAS_IO_BUS_ADDRESS& s, unsigned int level) {
    CSMIText out(level);
    out.nested("PciAddress", s.PciAddress);
    return out.str();
}

// The longest flat dump in this file. BaseMemoryAddress goes through pair, the serial number
// through text and the bus address is nested. The four revision groups follow in the order
// controller, BIOS, Rrom, Rrom BIOS.
std::string CSMIPrinter::ToString(const CSMI_SAS_CNTLR_CONFIG& s, unsigned int level) {
    CSMIText out(level);
    out.number("uBaseIoAddress", s.uBaseIoAddress);
    out.pair("BaseMemoryAddress", s.BaseMemoryAddress);
    out.number("uBoardID", s.uBoardID);
    out.number("usSlotNumber", s.usSlotNumber);
    out.number("bControllerClass", s.bControllerClass);
    out.number("bIoBusType", s.bIoBusType);
    out.nested("BusAddress", s.BusAddress);
    out.text("szSerialNumber", s.szSerialNumber);
    out.number("usMajorRevision", s.usMajorRevision);
    out.number("usMinorRevision", s.usMinorRevision);
    out.number("usBuildRevision", s.usBuildRevision);
    out.number("usReleaseRevision", s.usReleaseRevision);
    out.number("usBIOSMajorRevision", s.usBIOSMajorRevision);
    out.number("usBIOSMinorRevision", s.usBIOSMinorRevision);
    out.number("usBIOSBuildRevision", s.usBIOSBuildRevision);
    out.number("usBIOSReleaseRevision", s.usBIOSReleaseRevision);
    out.number("uControllerFlags", s.uControllerFlags);
    out.number("usRromMajorRevision", s.usRromMajorRevision);
    out.number("usRromMinorRevision", s.usRromMinorRevision);
    out.number("usRromBuildRevision", s.usRromBuildRevision);
    out.number("usRromReleaseRevision", s.usRromReleaseRevision);
    out.number("usRromBIOSMajorRevision", s.usRromBIOSMajorRevision);
    out.number("usRromBIOSMinorRevision", s.usRromBIOSMinorRevision);
    out.number("usRromBIOSBuildRevision", s.usRromBIOSBuildRevision);
    out.number("usRromBIOSReleaseRevision", s.usRromBIOSReleaseRevision);
    return out.str();
}

// Like the other buffer printers, nests the header before the payload, so each dump starts with
// the ioctl header.
std::string CSMIPrinter::ToString(const CSMI_SAS_CNTLR_CONFIG_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Configuration", s.Configuration);
    return out.str();
}

// Two plain numbers; uOfflineReason is printed whatever uStatus holds.
std::string CSMIPrinter::ToString(const CSMI_SAS_CNTLR_STATUS& s, unsigned int level) {
    CSMIText out(level);
    out.number("uStatus", s.uStatus);
    out.number("uOfflineReason", s.uOfflineReason);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_CNTLR_STATUS_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Status", s.Status);
    return out.str();
}

// Only the four descriptor fields; the data itself is printed by the buffer type below.
std::string CSMIPrinter::ToString(const CSMI_SAS_FIRMWARE_DOWNLOAD& s, unsigned int level) {
    CSMIText out(level);
    out.number("uBufferLength", s.uBufferLength);
    out.number("uDownloadFlags", s.uDownloadFlags);
    out.number("usStatus", s.usStatus);
    out.number("usSeverity", s.usSeverity);
    return out.str();
}

// bDataBuffer is written whole through row after Information, with no limit from uBufferLength.
std::string CSMIPrinter::ToString(const CSMI_SAS_FIRMWARE_DOWNLOAD_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    out.row("bDataBuffer", s.bDataBuffer);
    return out.str();
}

// The link rates and signal class are plain numbers here, not names as in the identify and phy
// entity dumps.
std::string CSMIPrinter::ToString(const CSMI_SAS_SET_PHY_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.number("bNegotiatedLinkRate", s.bNegotiatedLinkRate);
    out.number("bProgrammedMinimumLinkRate", s.bProgrammedMinimumLinkRate);
    out.number("bProgrammedMaximumLinkRate", s.bProgrammedMaximumLinkRate);
    out.number("bSignalClass", s.bSignalClass);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_SET_PHY_INFO_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}

// Six plain numbers; none of the counters is decoded.
std::string CSMIPrinter::ToString(const CSMI_SAS_LINK_ERRORS& s, unsigned int level) {
    CSMIText out(level);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.number("bResetCounts", s.bResetCounts);
    out.number("uInvalidDwordCount", s.uInvalidDwordCount);
    out.number("uRunningDisparityErrorCount", s.uRunningDisparityErrorCount);
    out.number("uLossOfDwordSyncCount", s.uLossOfDwordSyncCount);
    out.number("uPhyResetProblemCount", s.uPhyResetProblemCount);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_LINK_ERRORS_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}

// Device type, both protocol bytes and signal class go through named with a lookup, so values the
// lookup does not know receive its empty string. bRestricted2 and the address are rows.
std::string CSMIPrinter::ToString(const CSMI_SAS_IDENTIFY& s, unsigned int level) {
    CSMIText out(level);
    out.named("bDeviceType", s.bDeviceType, ToDeviceTypeString);
    out.number("bRestricted", s.bRestricted);
    out.named("bInitiatorPortProtocol", s.bInitiatorPortProtocol, ToPortProtocolString);
    out.named("bTargetPortProtocol", s.bTargetPortProtocol, ToPortProtocolString);
    out.row("bRestricted2", s.bRestricted2);
    out.row("bSASAddress", s.bSASAddress);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.named("bSignalClass", s.bSignalClass, ToSignalClassString);
    return out.str();
}

// Identify opens and Attached closes the dump, each nested. The three link rates are named through
// ToLinkRateString.
std::string CSMIPrinter::ToString(const CSMI_SAS_PHY_ENTITY& s, unsigned int level) {
    CSMIText out(level);
    out.nested("Identify", s.Identify);
    out.number("bPortIdentifier", s.bPortIdentifier);
    out.named("bNegotiatedLinkRate", s.bNegotiatedLinkRate, ToLinkRateString);
    out.named("bMinimumLinkRate", s.bMinimumLinkRate, ToLinkRateString);
    out.named("bMaximumLinkRate", s.bMaximumLinkRate, ToLinkRateString);
    out.number("bPhyChangeCount", s.bPhyChangeCount);
    out.number("bAutoDiscover", s.bAutoDiscover);
    out.number("bPhyFeatures", s.bPhyFeatures);
    out.nested("Attached", s.Attached);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_PHY_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("bNumberOfPhys", s.bNumberOfPhys);
    // A count of 0 or past the array shows the whole array.
    const unsigned count = s.bNumberOfPhys >= 1 && s.bNumberOfPhys <= 32 ? s.bNumberOfPhys : 32;
    // With bNumberOfPhys set to 3, only Phy[0] to Phy[2] are written; 0 or 40 writes all 32
    // entries.
    out.elements("Phy", s.Phy, count);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_PHY_INFO_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Information", s.Information);
    return out.str();
}
