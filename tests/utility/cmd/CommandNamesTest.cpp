/*
 * Checks the name lookups of the command classes. These are BaseCommand's static tables for whole
 * command codes and error codes, the hex text of a command block, each transport class's
 * getCommandString, and the CSMI signature strings. A code reaches a command either through
 * setCommandBasic, or through a small subclass that writes m_CommandCode where the Linux transport
 * gives no way in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "port/linuxtest/ATACommand.h"
#include "port/linuxtest/CSMICommand.h"
#include "port/linuxtest/HYPCommand.h"
#include "port/linuxtest/NVMECommand.h"
#include "port/linuxtest/SATCommand.h"
#include "port/linuxtest/SCSICommand.h"
#include "port/linuxtest/STPCommand.h"
#include "utility/cmd/CommandNames.h"

namespace {

// A name matches only the full 32-bit code. Changing just the feature byte or the override byte of
// the IDENTIFY DEVICE code already yields UnknownCommand. Codes absent from the table fall back to
// that same text.
TEST(CommandNamesTest, OrgNamesMatchTheWholeCode) {
    EXPECT_EQ(BaseCommand::GetCommandString(0x250000EC), "ORG_ATA_IDENTIFY_DEVICE");
    EXPECT_EQ(BaseCommand::GetCommandString(0x250000A1), "ORG_ATA_IDENTIFY_PDEVICE");
    EXPECT_EQ(BaseCommand::GetCommandString(0x600156EF), "ORG_VSC_QLR_SET_SAMPLING_RATE");
    EXPECT_EQ(BaseCommand::GetCommandString(0xCC77003C), "ORG_CSMI_PHY_CONTROL");
    EXPECT_EQ(BaseCommand::GetCommandString(0x9000FFFF), "ORG_INVALID_COMMAND");
    EXPECT_EQ(BaseCommand::GetCommandString(0x0000FFFF), "UnknownCommand");
    EXPECT_EQ(BaseCommand::GetCommandString(0x250001EC), "UnknownCommand");  // feature 1
    EXPECT_EQ(BaseCommand::GetCommandString(0x250100EC), "UnknownCommand");  // an override
}

TEST(CommandNamesTest, ErrorNames) {
    EXPECT_EQ(BaseCommand::GetErrorString(CMD_ERROR_NONE), "CMD_ERROR_NONE");
    EXPECT_EQ(BaseCommand::GetErrorString(CMD_ERROR_ABORT), "CMD_ERROR_ABORT");
    EXPECT_EQ(BaseCommand::GetErrorString(CMD_ERROR_UNKN), "CMD_ERROR_UNKN");
    // 11 has no entry, so the fallback text comes back rather than a name.
    EXPECT_EQ(BaseCommand::GetErrorString(11), "Unknown Error Code");
}

// Each byte becomes two upper-case hex digits and one blank, the last byte included, after a fixed
// prefix. A length of zero leaves only the prefix and its blank.
TEST(CommandNamesTest, TaskfileTextIsHexPairsEachFollowedByABlank) {
    const unsigned char block[16] = {0x85, 0x08, 0x0E, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xEC, 0};
    EXPECT_EQ(BaseCommand::GetTaskfileString(block, 16),
              "CommandBlock: 85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00 ");
    EXPECT_EQ(BaseCommand::GetTaskfileString(block, 0), "CommandBlock: ");
}

// Builds a command of the given class with LBA and count zero and returns that class's name for
// the code.
template <typename Command>
std::string NameOf(std::uint32_t code) {
    Command command;
    command.setCommandBasic(sLBA(0, 0), 0, code);
    return command.getCommandString();
}

// The CSMI-based classes cannot be given a code through their Linux
// transport, so a test subclass stores it the base way.
template <typename Command>
struct Named : Command {
    // this-> is needed because m_CommandCode belongs to a base that depends on the template
    // parameter.
    explicit Named(std::uint32_t code) { this->m_CommandCode = code; }
};

// The same code takes each class's own prefix. A class answers UnknownCommand for codes outside
// its set, such as IDENTIFY PDEVICE or a SCSI code for ATACommand. The invalid code gets a
// prefixed name in each class that has one.
TEST(CommandNamesTest, EachClassNamesOnlyTheCodesItCarries) {
    EXPECT_EQ(NameOf<ATACommand>(0x260000C8), "ATA_READ_DMA");
    EXPECT_EQ(NameOf<ATACommand>(0x250000A1), "UnknownCommand");
    EXPECT_EQ(NameOf<ATACommand>(0x9000FFFF), "ATA_INVALID_COMMAND");
    EXPECT_EQ(NameOf<ATACommand>(0x15000012), "UnknownCommand");
    // ATACommandDirect takes its code in the constructor. Built with no arguments, it names
    // nothing.
    EXPECT_EQ(ATACommandDirect(0x2A0000CA).getCommandString(), "ATA_WRITE_DMA");
    EXPECT_EQ(ATACommandDirect().getCommandString(), "UnknownCommand");
    EXPECT_EQ(NameOf<SATCommand>(0x260000C8), "SAT_READ_DMA");
    EXPECT_EQ(NameOf<SCSICommand>(0x15000012), "SCSI_INQUIRY");
    EXPECT_EQ(NameOf<SCSICommand>(0x250000EC), "UnknownCommand");
    EXPECT_EQ(NameOf<SCSICommand>(0x9000FFFF), "SCSI_INVALID_COMMAND");
    EXPECT_EQ(NameOf<HYPCommand>(0x15000012), "HYP_INQUIRY");
    EXPECT_EQ(NameOf<HYPCommand>(0x2500D1B0), "HYP_SMART_READ_THRESHOLD");
    EXPECT_EQ(NameOf<HYPCommand>(0x260000C8), "UnknownCommand");
    EXPECT_EQ(NameOf<NVMECommand>(0x85000006), "NVME_ADMIN_IDENTIFY");
    EXPECT_EQ(NameOf<NVMECommand>(0x85000202), "UnknownCommand");
    EXPECT_EQ(NameOf<NVMECommand>(0x9000FFFF), "NVME_INVALID_COMMAND");
    EXPECT_EQ(Named<STPCommand>(0x260000C8).getCommandString(), "STP_READ_DMA");
    EXPECT_EQ(Named<CSMICommand>(0xCC770014).getCommandString(), "CSMI_GET_PHY_INFO");
    EXPECT_EQ(Named<CSMICommand>(0x250000EC).getCommandString(), "UnknownCommand");
}

// The rows sit on each side of where a signature begins or ends. For example, 04h still gives
// CSMIALL while 05h gives none, and 16h gives CSMISAS while 17h gives none.
TEST(CommandNamesTest, CsmiSignatures) {
    struct Case {
        std::uint32_t code;
        const char* signature;  // null: none
    };
    const Case csmi[] = {{0xCC770001, "CSMIALL"}, {0xCC770004, "CSMIALL"}, {0xCC770005, nullptr},
                         {0xCC77000A, "CSMIARY"}, {0xCC77000F, "CSMIARY"}, {0xCC770014, "CSMISAS"},
                         {0xCC770016, "CSMISAS"}, {0xCC770017, nullptr},   {0xCC770020, "CSMISAS"},
                         {0xCC770025, "CSMISAS"}, {0xCC77003C, "CSMIPHY"}, {0x250000EC, nullptr}};
    for (const Case& c : csmi) {
        const char* got = Named<CSMICommand>(c.code).getSignatureString();
        // A null pointer is turned into the text (null) on both sides, so null and non-null
        // results compare as plain strings.
        EXPECT_EQ(got == nullptr ? std::string("(null)") : got, c.signature == nullptr ? "(null)" : c.signature)
            << std::hex << c.code;
    }
    // STPCommand answers the SAS signature for an ATA code it carries, and null for a code it does
    // not name or for the invalid code.
    EXPECT_STREQ(Named<STPCommand>(0x250000EC).getSignatureString(), "CSMISAS");
    EXPECT_EQ(Named<STPCommand>(0x250000A1).getSignatureString(), nullptr);
    EXPECT_EQ(Named<STPCommand>(0x9000FFFF).getSignatureString(), nullptr);
}

}  // namespace
