// The pass-through, address, task, connector, location and phy-control
// structures.
#include "utility/csmi/CSMIPrinter.h"
#include "utility/csmi/CSMIText.h"

// Scalars go through number and the additional-bytes field through row. Every printer in this file
// builds a CSMIText at the given level and returns its text, emitting fields in call order.
std::string CSMIPrinter::ToString(const CSMI_SAS_SMP_REQUEST& s, unsigned int level) {
    CSMIText out(level);
    out.number("bFrameType", s.bFrameType);
    out.number("bFunction", s.bFunction);
    out.row("bAdditionalRequestBytes", s.bAdditionalRequestBytes);
    return out.str();
}

// Same frame header as the request, plus bFunctionResult placed between the function and the
// payload.
std::string CSMIPrinter::ToString(const CSMI_SAS_SMP_RESPONSE& s, unsigned int level) {
    CSMIText out(level);
    out.number("bFrameType", s.bFrameType);
    out.number("bFunction", s.bFunction);
    out.number("bFunctionResult", s.bFunctionResult);
    out.row("bAdditionalResponseBytes", s.bAdditionalResponseBytes);
    return out.str();
}

// Request and Response are each nested right after the length or byte count that precedes them, so
// each count line sits just above its frame.
std::string CSMIPrinter::ToString(const CSMI_SAS_SMP_PASSTHRU& s, unsigned int level) {
    CSMIText out(level);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.number("bPortIdentifier", s.bPortIdentifier);
    out.number("bConnectionRate", s.bConnectionRate);
    out.row("bDestinationSASAddress", s.bDestinationSASAddress);
    out.number("uRequestLength", s.uRequestLength);
    out.nested("Request", s.Request);
    out.number("bConnectionStatus", s.bConnectionStatus);
    out.number("uResponseBytes", s.uResponseBytes);
    out.nested("Response", s.Response);
    return out.str();
}

// Header first, then parameters; the SSP and STP buffers below keep this order and add Status
// before the raw data.
std::string CSMIPrinter::ToString(const CSMI_SAS_SMP_PASSTHRU_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Parameters", s.Parameters);
    return out.str();
}

// bCDB and bAdditionalCDB are passed whole to row, so the printed bCDBLength and
// bAdditionalCDBLength do not limit them.
std::string CSMIPrinter::ToString(const CSMI_SAS_SSP_PASSTHRU& s, unsigned int level) {
    CSMIText out(level);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.number("bPortIdentifier", s.bPortIdentifier);
    out.number("bConnectionRate", s.bConnectionRate);
    out.row("bDestinationSASAddress", s.bDestinationSASAddress);
    out.row("bLun", s.bLun);
    out.number("bCDBLength", s.bCDBLength);
    out.number("bAdditionalCDBLength", s.bAdditionalCDBLength);
    out.row("bCDB", s.bCDB);
    out.number("uFlags", s.uFlags);
    out.row("bAdditionalCDB", s.bAdditionalCDB);
    out.number("uDataLength", s.uDataLength);
    return out.str();
}

// bResponse is passed whole, so bResponseLength does not limit how much of it is written.
std::string CSMIPrinter::ToString(const CSMI_SAS_SSP_PASSTHRU_STATUS& s, unsigned int level) {
    CSMIText out(level);
    out.number("bConnectionStatus", s.bConnectionStatus);
    out.number("bSSPStatus", s.bSSPStatus);
    out.number("bDataPresent", s.bDataPresent);
    out.number("bStatus", s.bStatus);
    out.row("bResponseLength", s.bResponseLength);
    out.row("bResponse", s.bResponse);
    out.number("uDataBytes", s.uDataBytes);
    return out.str();
}

// bDataBuffer is written last and whole; no count is passed, so uDataLength and uDataBytes do not
// bound it.
std::string CSMIPrinter::ToString(const CSMI_SAS_SSP_PASSTHRU_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Parameters", s.Parameters);
    out.nested("Status", s.Status);
    out.row("bDataBuffer", s.bDataBuffer);
    return out.str();
}

// The command FIS is a single row of bytes, placed between the address and the flags.
std::string CSMIPrinter::ToString(const CSMI_SAS_STP_PASSTHRU& s, unsigned int level) {
    CSMIText out(level);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.number("bPortIdentifier", s.bPortIdentifier);
    out.number("bConnectionRate", s.bConnectionRate);
    out.row("bDestinationSASAddress", s.bDestinationSASAddress);
    out.row("bCommandFIS", s.bCommandFIS);
    out.number("uFlags", s.uFlags);
    out.number("uDataLength", s.uDataLength);
    return out.str();
}

// bStatusFIS and uSCR both go through row; only bConnectionStatus and uDataBytes are single
// numbers.
std::string CSMIPrinter::ToString(const CSMI_SAS_STP_PASSTHRU_STATUS& s, unsigned int level) {
    CSMIText out(level);
    out.number("bConnectionStatus", s.bConnectionStatus);
    out.row("bStatusFIS", s.bStatusFIS);
    out.row("uSCR", s.uSCR);
    out.number("uDataBytes", s.uDataBytes);
    return out.str();
}

// Mirrors the SSP buffer dump: header, parameters, status, then the whole data buffer.
std::string CSMIPrinter::ToString(const CSMI_SAS_STP_PASSTHRU_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Parameters", s.Parameters);
    out.nested("Status", s.Status);
    out.row("bDataBuffer", s.bDataBuffer);
    return out.str();
}

// The signature FIS goes out as one row after the phy number.
std::string CSMIPrinter::ToString(const CSMI_SAS_SATA_SIGNATURE& s, unsigned int level) {
    CSMIText out(level);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.row("bSignatureFIS", s.bSignatureFIS);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_SATA_SIGNATURE_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Signature", s.Signature);
    return out.str();
}

// Writes the SAS address and LUN before the host, path, target and LUN numbers; the device-address
// buffer below prints the same fields in the opposite order.
std::string CSMIPrinter::ToString(const CSMI_SAS_GET_SCSI_ADDRESS_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.row("bSASAddress", s.bSASAddress);
    out.row("bSASLun", s.bSASLun);
    out.number("bHostIndex", s.bHostIndex);
    out.number("bPathId", s.bPathId);
    out.number("bTargetId", s.bTargetId);
    out.number("bLun", s.bLun);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.number("bHostIndex", s.bHostIndex);
    out.number("bPathId", s.bPathId);
    out.number("bTargetId", s.bTargetId);
    out.number("bLun", s.bLun);
    out.row("bSASAddress", s.bSASAddress);
    out.row("bSASLun", s.bSASLun);
    return out.str();
}

// Flat dump: all eight fields are single numbers, with no nesting.
std::string CSMIPrinter::ToString(const CSMI_SAS_SSP_TASK_IU& s, unsigned int level) {
    CSMIText out(level);
    out.number("bHostIndex", s.bHostIndex);
    out.number("bPathId", s.bPathId);
    out.number("bTargetId", s.bTargetId);
    out.number("bLun", s.bLun);
    out.number("uFlags", s.uFlags);
    out.number("uQueueTag", s.uQueueTag);
    out.number("bTaskManagementFunction", s.bTaskManagementFunction);
    out.number("uInformation", s.uInformation);
    return out.str();
}

// Three nested parts in order: header, parameters, status. Unlike the pass-through buffers, there
// is no data buffer.
std::string CSMIPrinter::ToString(const CSMI_SAS_SSP_TASK_IU_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.nested("Parameters", s.Parameters);
    out.nested("Status", s.Status);
    return out.str();
}

std::string CSMIPrinter::ToString(const CSMI_SAS_CONNECTOR_INFO& s, unsigned int level) {
    CSMIText out(level);
    out.number("uPinout", s.uPinout);
    out.row("bConnector", s.bConnector);
    out.number("bLocation", s.bLocation);
    return out.str();
}

// Reference goes through elements with no count, so every array entry is written.
std::string CSMIPrinter::ToString(const CSMI_SAS_CONNECTOR_INFO_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.elements("Reference", s.Reference);
    return out.str();
}

// The enclosure identifier, enclosure name and bay prefix go through row as byte arrays rather
// than through text.
std::string CSMIPrinter::ToString(const CSMI_SAS_LOCATION_IDENTIFIER& s, unsigned int level) {
    CSMIText out(level);
    out.number("bLocationFlags", s.bLocationFlags);
    out.row("bSASAddress", s.bSASAddress);
    out.row("bSASLun", s.bSASLun);
    out.row("bEnclosureIdentifier", s.bEnclosureIdentifier);
    out.row("bEnclosureName", s.bEnclosureName);
    out.row("bBayPrefix", s.bBayPrefix);
    out.number("bBayIdentifier", s.bBayIdentifier);
    out.number("bLocationState", s.bLocationState);
    return out.str();
}

// Location is dumped in full; bNumberOfLocationIdentifiers and bLengthOfLocationIdentifier are
// printed but not used to limit it.
std::string CSMIPrinter::ToString(const CSMI_SAS_GET_LOCATION_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.number("bHostIndex", s.bHostIndex);
    out.number("bPathId", s.bPathId);
    out.number("bTargetId", s.bTargetId);
    out.number("bLun", s.bLun);
    out.number("bIdentify", s.bIdentify);
    out.number("bNumberOfLocationIdentifiers", s.bNumberOfLocationIdentifiers);
    out.number("bLengthOfLocationIdentifier", s.bLengthOfLocationIdentifier);
    out.elements("Location", s.Location);
    return out.str();
}

// Both fields are plain numbers; the type flags are not decoded.
std::string CSMIPrinter::ToString(const CSMI_SAS_CHARACTER& s, unsigned int level) {
    CSMIText out(level);
    out.number("bTypeFlags", s.bTypeFlags);
    out.number("bValue", s.bValue);
    return out.str();
}

// The transmitter and receiver tuning bytes use signedNumber, unlike the flag words around them.
// UserPatternBuffer is written in full whatever bUserPatternLength holds.
std::string CSMIPrinter::ToString(const CSMI_SAS_PHY_CONTROL& s, unsigned int level) {
    CSMIText out(level);
    out.number("bType", s.bType);
    out.number("bRate", s.bRate);
    out.row("uVendorUnique", s.uVendorUnique);
    out.number("uTransmitterFlags", s.uTransmitterFlags);
    out.signedNumber("bTransmitAmplitude", s.bTransmitAmplitude);
    out.signedNumber("bTransmitterPreemphasis", s.bTransmitterPreemphasis);
    out.signedNumber("bTransmitterSlewRate", s.bTransmitterSlewRate);
    out.row("bTransmitterVendorUnique", s.bTransmitterVendorUnique);
    out.number("uReceiverFlags", s.uReceiverFlags);
    out.signedNumber("bReceiverThreshold", s.bReceiverThreshold);
    out.signedNumber("bReceiverEqualizationGain", s.bReceiverEqualizationGain);
    out.row("bReceiverVendorUnique", s.bReceiverVendorUnique);
    out.number("uPatternFlags", s.uPatternFlags);
    out.number("bFixedPattern", s.bFixedPattern);
    out.number("bUserPatternLength", s.bUserPatternLength);
    out.elements("UserPatternBuffer", s.UserPatternBuffer);
    return out.str();
}

// Control is written whole with no count, so bNumberOfControls and usLengthOfControl do not limit
// the entries shown.
std::string CSMIPrinter::ToString(const CSMI_SAS_PHY_CONTROL_BUFFER& s, unsigned int level) {
    CSMIText out(level);
    out.nested("IoctlHeader", s.IoctlHeader);
    out.number("uFunction", s.uFunction);
    out.number("bPhyIdentifier", s.bPhyIdentifier);
    out.number("usLengthOfControl", s.usLengthOfControl);
    out.number("bNumberOfControls", s.bNumberOfControls);
    out.number("uLinkFlags", s.uLinkFlags);
    out.number("bSpinupRate", s.bSpinupRate);
    out.row("uVendorUnique", s.uVendorUnique);
    out.elements("Control", s.Control);
    return out.str();
}
