/*
 * Declares, from one X-macro list, a ToTypeString and a ToString overload for every CSMI
 * structure, plus four value-name lookups for enumerated phy bytes. The overload is picked by the
 * argument's static type at compile time. To add a structure, add it to TW_CSMI_STRUCTURE_TYPES
 * and define its ToString; the type name is generated by the macro in the printer source. The
 * level argument is handed to CSMIText by each definition and controls the depth of that dump.
 */
#pragma once
// Indented, labelled text dumps of the CSMI SAS ioctl structures, for
// diagnostics: one line per field, nested structures one level deeper under
// a line that names their type. Every structure type has a ToTypeString (its
// type name, whatever it holds) and a ToString (its dump at a level).

#include <cstdint>
#include <string>

#include "utility/cmd/CSMIStruct.h"

// Every CSMI structure type the printer knows, in the order of the interface.
#define TW_CSMI_STRUCTURE_TYPES(X)          \
    X(IOCTL_HEADER)                         \
    X(CSMI_SAS_DRIVER_INFO)                 \
    X(CSMI_SAS_DRIVER_INFO_BUFFER)          \
    X(CSMI_SAS_PCI_BUS_ADDRESS)             \
    X(CSMI_SAS_IO_BUS_ADDRESS)              \
    X(CSMI_SAS_CNTLR_CONFIG)                \
    X(CSMI_SAS_CNTLR_CONFIG_BUFFER)         \
    X(CSMI_SAS_CNTLR_STATUS)                \
    X(CSMI_SAS_CNTLR_STATUS_BUFFER)         \
    X(CSMI_SAS_FIRMWARE_DOWNLOAD)           \
    X(CSMI_SAS_FIRMWARE_DOWNLOAD_BUFFER)    \
    X(CSMI_SAS_RAID_INFO)                   \
    X(CSMI_SAS_RAID_INFO_BUFFER)            \
    X(CSMI_SAS_RAID_DRIVES)                 \
    X(CSMI_SAS_RAID_DEVICE_ID)              \
    X(CSMI_SAS_RAID_SET_ADDITIONAL_DATA)    \
    X(CSMI_SAS_RAID_CONFIG)                 \
    X(CSMI_SAS_RAID_CONFIG_BUFFER)          \
    X(CSMI_SAS_RAID_TYPE_DESCRIPTION)       \
    X(CSMI_SAS_RAID_FEATURES)               \
    X(CSMI_SAS_RAID_FEATURES_BUFFER)        \
    X(CSMI_SAS_RAID_CONTROL)                \
    X(CSMI_SAS_RAID_CONTROL_BUFFER)         \
    X(CSMI_SAS_DRIVE_EXTENT_INFO)           \
    X(CSMI_SAS_RAID_MODULE_INFO)            \
    X(CSMI_SAS_DRIVE_LOCATION)              \
    X(CSMI_SAS_RAID_DRIVES_ADDITIONAL_DATA) \
    X(CSMI_SAS_DRIVE_INFO)                  \
    X(CSMI_SAS_RAID_ELEMENT)                \
    X(CSMI_SAS_RAID_ELEMENT_BUFFER)         \
    X(CSMI_SAS_RAID_SET_LIST)               \
    X(CSMI_SAS_RAID_SET_DRIVE_LIST)         \
    X(CSMI_SAS_RAID_SET_SPARE_INFO)         \
    X(CSMI_SAS_RAID_SET_ONLINE_STATE_INFO)  \
    X(CSMI_SAS_RAID_SET_CACHE_INFO)         \
    X(CSMI_SAS_RAID_SET_WRITE_PROTECT_INFO) \
    X(CSMI_SAS_RAID_SET_DELETE_INFO)        \
    X(CSMI_SAS_RAID_SET_MODIFY_INFO)        \
    X(CSMI_SAS_RAID_SET_TRANSFORM_INFO)     \
    X(CSMI_SAS_RAID_SET_LABEL_INFO)         \
    X(CSMI_SAS_RAID_SET_CREATE_INFO)        \
    X(CSMI_SAS_RAID_SET_OPERATION)          \
    X(CSMI_SAS_RAID_SET_OPERATION_BUFFER)   \
    X(CSMI_SAS_SET_PHY_INFO)                \
    X(CSMI_SAS_SET_PHY_INFO_BUFFER)         \
    X(CSMI_SAS_LINK_ERRORS)                 \
    X(CSMI_SAS_LINK_ERRORS_BUFFER)          \
    X(CSMI_SAS_SMP_REQUEST)                 \
    X(CSMI_SAS_SMP_RESPONSE)                \
    X(CSMI_SAS_SMP_PASSTHRU)                \
    X(CSMI_SAS_SMP_PASSTHRU_BUFFER)         \
    X(CSMI_SAS_SSP_PASSTHRU)                \
    X(CSMI_SAS_SSP_PASSTHRU_STATUS)         \
    X(CSMI_SAS_SSP_PASSTHRU_BUFFER)         \
    X(CSMI_SAS_STP_PASSTHRU)                \
    X(CSMI_SAS_STP_PASSTHRU_STATUS)         \
    X(CSMI_SAS_STP_PASSTHRU_BUFFER)         \
    X(CSMI_SAS_SATA_SIGNATURE)              \
    X(CSMI_SAS_SATA_SIGNATURE_BUFFER)       \
    X(CSMI_SAS_GET_SCSI_ADDRESS_BUFFER)     \
    X(CSMI_SAS_GET_DEVICE_ADDRESS_BUFFER)   \
    X(CSMI_SAS_SSP_TASK_IU)                 \
    X(CSMI_SAS_SSP_TASK_IU_BUFFER)          \
    X(CSMI_SAS_CONNECTOR_INFO)              \
    X(CSMI_SAS_CONNECTOR_INFO_BUFFER)       \
    X(CSMI_SAS_LOCATION_IDENTIFIER)         \
    X(CSMI_SAS_GET_LOCATION_BUFFER)         \
    X(CSMI_SAS_CHARACTER)                   \
    X(CSMI_SAS_PHY_CONTROL)                 \
    X(CSMI_SAS_PHY_CONTROL_BUFFER)          \
    X(CSMI_SAS_IDENTIFY)                    \
    X(CSMI_SAS_PHY_ENTITY)                  \
    X(CSMI_SAS_PHY_INFO)                    \
    X(CSMI_SAS_PHY_INFO_BUFFER)

// Holds no state and every member is static, so calls need no object and do not affect each other.
class CSMIPrinter {
public:
// For each type T, declares ToTypeString(const T&) and ToString(const T&, level); every listed T
// needs a ToString definition, or linking fails on first use.
#define TW_CSMI_DECLARE_PRINTERS(T)              \
    static std::string ToTypeString(const T& s); \
    static std::string ToString(const T& s, unsigned int level);
    // A type listed twice fails to compile, since a member function cannot be declared twice in
    // one class.
    TW_CSMI_STRUCTURE_TYPES(TW_CSMI_DECLARE_PRINTERS)
#undef TW_CSMI_DECLARE_PRINTERS

    // Names of the enumerated bytes of the SAS phy structures; a value
    // without a name gives the empty string.
    static std::string ToDeviceTypeString(std::uint32_t value);
    // Matches whole values only, with no masking, so a value with two protocol bits set gets the
    // empty string.
    static std::string ToPortProtocolString(std::uint32_t value);
    // Named values are 0 to 4, 8, 9 and 0x10 only.
    static std::string ToLinkRateString(std::uint32_t value);
    static std::string ToSignalClassString(std::uint32_t value);
};
