/*
 * Tests the static lookups that turn NVMe command opcodes, feature IDs, register offsets, select
 * values and status words into text. Inputs that no table holds, including negative and
 * out-of-range ones, must give "Unknown" or "Reserved" rather than fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "nvme/nvme-names.h"

namespace {

using namespace nvmetool;

// Zero picks the I/O table and each nonzero flag tried here, including -1 and 2, picks the admin
// table. The same opcode can name different commands in the two tables, as 0x00 and 0x15 show, or
// exist in only one, as 0x84 does.
TEST(NvmeNamesTest, CommandTablesAreSeparateByAdminFlag) {
    struct Case {
        int admin;
        uint8_t opcode;
        const char* text;
    } cases[] = {
        {1, 0x84, "Sanitize"},
        {0, 0x84, "Unknown"},
        {1, 0x03, "Unknown"},
        {0, 0x03, "Unknown"},
        {1, 0x00, "Delete I/O Submission Queue"},
        {0, 0x00, "Flush"},
        {-1, 0x1D, "NVMEe-MI Send"},
        {2, 0x7C, "Doorbell Buffer Config"},
        {0, 0x15, "Reservation Release"},
        {1, 0x15, "Namespace Attachment"},
        {1, 0xFF, "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(nvme_cmd_to_string(c.admin, c.opcode), c.text)
            << "admin " << c.admin << " opcode " << int(c.opcode);
    }
}

// Gaps inside a table's range (0x0E, 0x10, register 0x04 and 0x18) give "Unknown" just as values
// beyond its ends do, so each lookup matches listed values rather than indexing by range.
TEST(NvmeNamesTest, FeatureRegisterAndSelectLookups) {
    EXPECT_STREQ(nvme_feature_to_string(0x01), "Arbitration");
    EXPECT_STREQ(nvme_feature_to_string(0x13), "Predicatable Latency Mode Config");
    EXPECT_STREQ(nvme_feature_to_string(0x83), "Reservation Persistence");
    for (int missing : {0x00, 0x0E, 0x10, 0x84, -1, 0x101}) {
        EXPECT_STREQ(nvme_feature_to_string(missing), "Unknown") << missing;
    }

    EXPECT_STREQ(nvme_register_to_string(0x00), "Controller Capabilities");
    EXPECT_STREQ(nvme_register_to_string(0x3C), "Controller Memory Buffer Size");
    for (int missing : {0x04, 0x18, 0x40, 0x44, -8}) {
        EXPECT_STREQ(nvme_register_to_string(missing), "Unknown") << missing;
    }

    // Selects 0 to 3 have names, and anything else, negative included, is "Reserved".
    EXPECT_STREQ(nvme_select_to_string(0), "Current");
    EXPECT_STREQ(nvme_select_to_string(3), "Supported capabilities");
    for (int missing : {4, -1, 8}) {
        EXPECT_STREQ(nvme_select_to_string(missing), "Reserved") << missing;
    }
}

// Only the status type and code bits are used. For example, 0xFFFFFC02 and 0x4002 both reduce to
// 0x002 and read as INVALID_FIELD, and 0x011E is type 1, code 0x1E. Type and code pairs that the
// tables skip, such as 0x117 and 0x181, are "Unknown".
TEST(NvmeNamesTest, StatusIsLookedUpByTypeAndCodeOnly) {
    struct Case {
        uint32_t status;
        const char* prefix;
    } cases[] = {
        {0x0000, "SUCCESS: "},         {0x0400, "SUCCESS: "},  // bit 10 lies above the mask
        {0x4002, "INVALID_FIELD: "},   {0xFFFFFC02u, "INVALID_FIELD: "},
        {0x001C, "SANITIZE_FAILED: "}, {0x011E, "BOOT PARTITION WRITE PROHIBITED: "},
        {0x0287, "UNWRITTEN_BLOCK: "}, {0x001F, "Unknown"},
        {0x0117, "Unknown"},           {0x011D, "Unknown"},
        {0x0181, "Unknown"},           {0x0183, "Unknown"},
        {0x03FF, "Unknown"},
    };
    for (const Case& c : cases) {
        const std::string text = nvme_status_to_string(c.status);
        // rfind with position 0 can only match at the start, so this checks that the text begins
        // with the prefix.
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << std::hex << c.status << ": " << text;
    }
    // The whole text is compared here, name and description together, for two type-1 codes.
    EXPECT_STREQ(nvme_status_to_string(0x11C), "CONTROLLER_LIST_INVALID: The controller list provided is invalid");
    EXPECT_STREQ(nvme_status_to_string(0x110),
                 "FW_NEEDS_SUBSYSTEM_RESET: The firmware commit was successful, however, activation of the "
                 "firmware image requires an NVM Subsystem");
}

}  // namespace
