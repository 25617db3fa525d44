/*
 * Tests the Linux command classes other than ATACommand. NVMECommand turns a code and a sector
 * count into an nvme_passthru_cmd pointing at its own buffer, and signals failure only through a
 * failed ioctl. The SAT, SCSI, HYP and STP classes end the process with the failed-check text when
 * setCommand is called. A CSMI command's content builder clears leading fields chosen by its code,
 * and a new STP command starts zeroed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/nvme_ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "SimMachine.h"
#include "port/linuxtest/CSMICommand.h"
#include "port/linuxtest/HYPCommand.h"
#include "port/linuxtest/NVMECommand.h"
#include "port/linuxtest/SATCommand.h"
#include "port/linuxtest/SCSICommand.h"
#include "port/linuxtest/STPCommand.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

// Copies the built record out and checks that addr is the command's buffer while the command still
// owns it.
nvme_passthru_cmd Built(std::uint32_t code, std::uint32_t sectors) {
    NVMECommand command;
    EXPECT_TRUE(command.setCommand(sLBA(0, 0), sectors, code, true));
    nvme_passthru_cmd built;
    std::memcpy(&built, command.getStructPtr(), sizeof built);
    EXPECT_EQ(built.addr, reinterpret_cast<std::uintptr_t>(command.getBufferPtr()));
    return built;
}

TEST(NVMECommandTest, AdminRecordByCode) {
    struct Case {
        std::uint32_t code, sectors;
        std::uint8_t opcode;
        std::uint32_t nsid, cdw10, length;
    };
    // data_len is sectors × 512. For opcode 0x02 with a nonzero second code byte, cdw10 carries
    // that byte in its low half and the dword count minus one in its upper half: 512 bytes give
    // 0x7F and 1024 give 0xFF. The timeout is always 60 seconds, and the listed higher fields and
    // flags stay zero.
    const Case cases[] = {
        {0x85000202, 1, 0x02, 0xFFFFFFFF, 0x007F0002, 512},
        {0x85000102, 2, 0x02, 0xFFFFFFFF, 0x00FF0001, 1024},
        {0x85000006, 8, 0x06, 0, 1, 4096},
        {0x85000002, 1, 0x02, 0, 0, 512},
        {0x85000002, 8, 0x02, 0, 0, 4096},
        {0x8500000A, 0, 0x0A, 0, 0, 0},
    };
    for (const Case& c : cases) {
        nvme_passthru_cmd built = Built(c.code, c.sectors);
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(built.opcode, c.opcode);
        EXPECT_EQ(built.nsid, c.nsid);
        EXPECT_EQ(built.cdw10, c.cdw10);
        EXPECT_EQ(built.data_len, c.length);
        EXPECT_EQ(built.timeout_ms, 60000u);
        EXPECT_EQ(built.cdw11 | built.cdw12 | built.cdw13 | built.cdw14 | built.cdw15 | built.flags, 0u);
    }
}

TEST(NVMECommandTest, FailedIoctlIsTheOnlyFailureSignal) {
    NVMECommand command;
    ASSERT_TRUE(command.setCommand(sLBA(0, 0), 1, 0x85000006, true));
    int fd = open("/dev/null", O_RDONLY);
    // /dev/null refuses the NVMe ioctl. The call fails, but the status stays none and there is no
    // sense area or taskfile string.
    EXPECT_FALSE(command.executeCommand(fd));
    close(fd);
    EXPECT_EQ(command.getErrorStatus(), CMD_ERROR_NONE);
    EXPECT_EQ(command.getOutputTaskfilePtr(), nullptr);
    EXPECT_EQ(command.getTaskfileString(), "[nvme] taskfile string not supported");
}

// The transports that Linux lacks stop the process with the failed-check text
// on standard output (sent to standard error here so that the death test sees it).
template <typename Command>
void SetCommandOn() {
    // The death-test child sends standard output to standard error, where EXPECT_EXIT looks for
    // the text.
    dup2(2, 1);
    Command command;
    command.setCommand(sLBA(0, 0), 1, 0x250000EC, true);
}

TEST(UnbuiltTransportTest, SgIoClassesStopAfterPreparingTheirHeader) {
    EXPECT_EXIT(SetCommandOn<SATCommand>(), testing::ExitedWithCode(kFailedCheckExitStatus),
                "\\[assert\\] expr\\(0\\)\n         file\\(\\./port/linuxtest/SATCommand\\)");
    EXPECT_EXIT(SetCommandOn<SCSICommand>(), testing::ExitedWithCode(kFailedCheckExitStatus),
                "file\\(\\./port/linuxtest/SCSICommand\\)");
    EXPECT_EXIT(SetCommandOn<HYPCommand>(), testing::ExitedWithCode(kFailedCheckExitStatus),
                "file\\(\\./port/linuxtest/HYPCommand\\)");
    EXPECT_EXIT(SetCommandOn<STPCommand>(), testing::ExitedWithCode(kFailedCheckExitStatus),
                "file\\(\\./port/linuxtest/STPCommand\\)");

    SATCommand sat;
    sat.setCommandBasic(sLBA(0, 0), 2, 0x250000EC);
    // setCommandBasic does not reach the failed check. For two sectors the structure is a 136-byte
    // header plus 1024 bytes of data.
    EXPECT_EQ(sat.getStructSize(), 136u + 1024u);
}

// A CSMI command with a block, which its Linux transport never gives it.
struct CSMIWithBlock : CSMICommand {
    // Sets the protected code and header size directly and fills the 64-byte block with 0xEE, so
    // cleared bytes stand out.
    explicit CSMIWithBlock(std::uint32_t code) {
        m_CommandCode = code;
        m_HeaderSize = 64;
        allocBuffer();
        std::memset(getStructPtr(), 0xEE, 64);
    }
};

TEST(CSMICommandTest, IoctlContentClearsTheLeadingFieldsOfItsOperation) {
    struct Case {
        std::uint32_t code;
        int cleared;
    };
    // For each code, bytes 20 to 20 + cleared - 1 must be zero and all others still 0xEE. For
    // example, 0xCC770015 clears bytes 20 to 24, and 0xCC770001 clears none.
    const Case cases[] = {{0xCC77000B, 4}, {0xCC770015, 5}, {0xCC770016, 2}, {0xCC770020, 1},
                          {0xCC770022, 4}, {0xCC770001, 0}, {0xCC770014, 0}};
    for (const Case& c : cases) {
        CSMIWithBlock command(c.code);
        EXPECT_TRUE(command.buildIoctlContent());
        const unsigned char* block = command.getStructPtr();
        for (int i = 0; i < 64; ++i) {
            bool clear = i >= 20 && i < 20 + c.cleared;
            ASSERT_EQ(block[i], clear ? 0 : 0xEE) << std::hex << c.code << " byte " << std::dec << i;
        }
    }
    CSMICommand withoutBlock;
    // Without a block, building the content succeeds and touches nothing.
    EXPECT_TRUE(withoutBlock.buildIoctlContent());
    EXPECT_EXIT(
        {
            dup2(2, 1);
            CSMIWithBlock(0xCC770004).buildIoctlContent();
        },
        testing::ExitedWithCode(kFailedCheckExitStatus), "file\\(\\./utility/cmd/CSMICommandCommon\\)");
}

TEST(STPCommandTest, NewCommandHasAZeroPhyEntity) {
    STPCommand command;
    const unsigned char* entity = reinterpret_cast<const unsigned char*>(&command.getPhyEntity());
    // The 64-byte phy entity starts all zero, and neither the sense area nor the structure is
    // allocated yet.
    EXPECT_EQ(std::vector<unsigned char>(entity, entity + 64), std::vector<unsigned char>(64, 0));
    EXPECT_EQ(command.getOutputTaskfilePtr(), nullptr);
    EXPECT_EQ(command.getStructPtr(), nullptr);
}

}  // namespace
