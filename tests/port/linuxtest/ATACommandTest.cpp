/*
 * Tests ATACommand against a simulated SATA drive installed at /dev/sda. Each test sets a command
 * from its 32-bit code, runs it on the open descriptor, and then checks three things: what the
 * drive recorded (requests() and CommandLog()), the command's data buffer, and its sense area with
 * the error status it derives. The drive's reply for a given low code byte comes from setHandler,
 * or from its built-in behaviour when no handler is set. TearDown closes the descriptor and resets
 * the simulation, so every test starts with a new drive.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <scsi/sg.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "SatDrive.h"
#include "port/linuxtest/ATACommand.h"
#include "utility/cmd/CommandConstants.h"

namespace {

using cmdconst::kSectorSize;

class ATACommandTest : public testing::Test {
protected:
    void SetUp() override {
        m_drive = sim::InstallSataDrive("/dev/sda");
        m_fd = open("/dev/sda", O_RDONLY | O_NONBLOCK);
        ASSERT_GE(m_fd, 0);
        // The buffer is allocated once for 256 sectors. Later setCommand calls reuse it, which is
        // why tests can fill three sectors of it before a two-sector read.
        m_command.setCommandBasic(sLBA(0, 0), 256, 0);
        m_command.allocBuffer();
    }
    void TearDown() override {
        close(m_fd);
        sim::Reset();
    }
    bool run(std::uint32_t lba, std::uint32_t count, std::uint32_t code) {
        // executeCommand runs only if setCommand accepted the code.
        return m_command.setCommand(sLBA(lba, 0), count, code, false) && m_command.executeCommand(m_fd);
    }
    // A reference into the drive's request list, read right after each command.
    const sim::AtaRequest& last() { return m_drive->requests().back(); }

    std::shared_ptr<sim::SatDrive> m_drive;
    int m_fd = -1;
    ATACommand m_command;
};

TEST_F(ATACommandTest, HeaderAndBlockAsTheDriverSeesThem) {
    struct Case {
        std::uint32_t code, count;
        int direction;
        std::uint32_t length;
        const char* cdb;
    };
    // The transfer length is count × 512 (two sectors give 1024), and count 0 gives no data
    // direction at all. Each command is checked against a fixed 16-byte command block, a 32-byte
    // sense limit and a 30-second timeout.
    const Case cases[] = {
        {0x250000EC, 1, SG_DXFER_FROM_DEV, 512, "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00"},
        {0x2500D0B0, 2, SG_DXFER_FROM_DEV, 1024, "85 08 0E 00 D0 00 02 00 00 00 4F 00 C2 00 B0 00"},
        {0x290000E8, 1, SG_DXFER_TO_DEV, 512, "85 0A 06 00 00 00 01 00 00 00 00 00 00 00 E8 00"},
        {0x600156EF, 0, SG_DXFER_NONE, 0, "85 06 20 00 56 00 01 00 00 00 00 00 00 00 EF 00"},
    };
    // 0xEC has no handler set here, so the drive answers it itself.
    m_drive->setHandler(0xE8, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    m_drive->setHandler(0xEF, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    // Fills all the sectors asked for, so that the two-sector read arrives whole.
    m_drive->setHandler(0xB0, [](const sim::AtaRequest& r) {
        return sim::AtaReply::Data(std::vector<std::uint8_t>(r.count * kSectorSize, 0));
    });
    for (const Case& c : cases) {
        ASSERT_TRUE(run(0, c.count, c.code)) << std::hex << c.code;
        EXPECT_EQ(last().dxferDirection, c.direction);
        EXPECT_EQ(last().dxferLength, c.length);
        EXPECT_EQ(last().cmdLength, 16);
        EXPECT_EQ(last().maxSenseLength, 32);
        EXPECT_EQ(last().timeoutMs, 30000u);
        EXPECT_EQ(sim::ToHex(last().cdb), sim::ToHex(sim::FromHex(c.cdb)));
        EXPECT_EQ(m_command.getErrorStatus(), CMD_ERROR_NONE);
        // The command's taskfile string must match the static formatter applied to the exact 16
        // bytes the drive received.
        EXPECT_EQ(m_command.getTaskfileString(), BaseCommand::GetTaskfileString(last().cdb.data(), 16));
    }
    auto log = sim::CommandLog();
    // Four commands produce four SG_IO entries, all on the node that was opened.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, "SG_IO");
    EXPECT_EQ(log[0].path, "/dev/sda");
}

TEST_F(ATACommandTest, DataOutIsSentUnchangedAndDataInLandsAtTheAreaStart) {
    m_drive->setHandler(0xE8, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    // A recognisable pattern (i × 7), so any change on the way out would show.
    for (unsigned i = 0; i < kSectorSize; ++i) m_command.getBufferPtr()[i] = static_cast<unsigned char>(i * 7);
    std::vector<std::uint8_t> sent(m_command.getBufferPtr(), m_command.getBufferPtr() + kSectorSize);
    ASSERT_TRUE(run(0, 1, 0x290000E8));
    EXPECT_EQ(sim::CommandLog().back().dataOut, sent);

    // Three sectors are set to 0xCC before a two-sector read with no handler. Only the first 1024
    // bytes may change.
    std::memset(m_command.getBufferPtr(), 0xCC, 3 * kSectorSize);
    ASSERT_TRUE(run(0, 2, 0x260000C8));
    EXPECT_EQ(m_command.getBufferPtr()[0], 0);                   // sector 0 of the drive
    EXPECT_EQ(m_command.getBufferPtr()[2 * kSectorSize], 0xCC);  // beyond the 1024 bytes
}

// A CK_COND reply fills the sense area with descriptor sense (0x72), and byte 21 holds 0x50 there.
// It still counts as no error, unlike the fixed-format (0x70) abort that follows.
TEST_F(ATACommandTest, DriveVerdictComesFromTheSenseArea) {
    m_drive->setHandler(0xEF, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    ASSERT_TRUE(run(0, 0, 0x600156EF));  // CK_COND: descriptor sense 72h, key in byte 1
    EXPECT_EQ(m_command.getOutputTaskfilePtr()[0], 0x72);
    EXPECT_EQ(m_command.getOutputTaskfilePtr()[21], 0x50);
    EXPECT_EQ(m_command.getErrorStatus(), CMD_ERROR_NONE);

    m_drive->abortCommand(0xB0, 0xD1);
    ASSERT_TRUE(run(0, 1, 0x2500D1B0));  // the call goes through, the drive aborted
    EXPECT_EQ(m_command.getOutputTaskfilePtr()[0], 0x70);
    EXPECT_EQ(m_command.getErrorStatus(), CMD_ERROR_UNKN);

    // After the abort, a clean command must find the sense area cleared (byte 0 is 0) and the
    // status back to none.
    ASSERT_TRUE(run(0, 1, 0x2500D0B0));  // the next command starts with a clean sense area
    EXPECT_EQ(m_command.getOutputTaskfilePtr()[0], 0);
    EXPECT_EQ(m_command.getErrorStatus(), CMD_ERROR_NONE);
}

// executeCommand fails on an ioctl error, a nonzero host status or a driver status of 0x06. A
// driver status of 0x08 on its own still succeeds.
TEST_F(ATACommandTest, TransportFailuresFailTheCall) {
    struct Case {
        const char* what;
        sim::AtaReply reply;
        bool goesThrough;
    };
    const Case cases[] = {
        {"clean", sim::AtaReply::Data(std::vector<std::uint8_t>(512, 0x42)), true},
        {"ioctl error", sim::AtaReply::IoctlFailure(EIO), false},
        {"host status DID_ERROR", sim::AtaReply::TransportFailure(0x07), false},
        {"host status DID_TIME_OUT", sim::AtaReply::TransportFailure(0x03), false},
        {"host status DID_RESET", sim::AtaReply::TransportFailure(0x08), false},
        {"driver time-out", sim::AtaReply::TransportFailure(0, 0x06), false},
        {"driver sense alone is normal", sim::AtaReply::TransportFailure(0, 0x08), true},
    };
    for (const Case& c : cases) {
        // The handler captures c by reference. It is replaced on every pass, before c goes out of
        // scope.
        m_drive->setHandler(0xEC, [&c](const sim::AtaRequest&) { return c.reply; });
        std::memset(m_command.getBufferPtr(), 0x11, kSectorSize);
        EXPECT_EQ(run(0, 1, 0x250000EC), c.goesThrough) << c.what;
    }
}

// What a driver or bridge may send back, and what the command makes of it.
TEST_F(ATACommandTest, ReplyShapesAndTheirVerdict) {
    const char* const kFixedAbort = "70 00 0B 00 00 00 00 0A 04 41 00 00 00 00 00 00 00 00";
    const char* const kCkCondClean = "72 01 00 1D 00 00 00 0E 09 0C 00 00 00 01 00 00 00 00 00 00 E0 50";
    const std::uint32_t kIdentify = 0x250000EC;
    const std::uint32_t kSmartReadData = 0x2500D0B0;
    struct Case {
        const char* what;
        std::uint8_t status, masked;
        std::uint16_t host, driver;
        const char* sense;  // bytes copied to the sense area
        int written;        // sb_len_wr; -1: the bytes copied
        bool goesThrough;
        eCommandError verdict;
        std::size_t delivered = kSectorSize;  // data bytes the reply fills; resid tells the rest
        std::uint32_t code = kSmartReadData;
    };
    const Case cases[] = {
        {"GOOD, no sense", 0x00, 0x00, 0, 0, "", -1, true, CMD_ERROR_NONE},
        {"CHECK CONDITION, sense dropped", 0x02, 0x01, 0, 0, "", -1, true, CMD_ERROR_UNKN},
        {"CHECK CONDITION with DRIVER_SENSE, none written", 0x02, 0x01, 0, 0x08, "", -1, true, CMD_ERROR_UNKN},
        {"status byte alone", 0x02, 0x00, 0, 0, "", -1, true, CMD_ERROR_UNKN},
        {"masked status alone", 0x00, 0x01, 0, 0, "", -1, true, CMD_ERROR_UNKN},
        {"BUSY", 0x08, 0x04, 0, 0, "", -1, true, CMD_ERROR_UNKN},
        {"fixed abort", 0x02, 0x01, 0, 0x08, kFixedAbort, -1, true, CMD_ERROR_UNKN},
        {"fixed abort cut short before the key", 0x02, 0x01, 0, 0x08, "70 00", -1, true, CMD_ERROR_UNKN},
        {"descriptor CK_COND reply", 0x02, 0x01, 0, 0x08, kCkCondClean, -1, true, CMD_ERROR_NONE},
        {"descriptor cut short, ASC still there", 0x02, 0x01, 0, 0x08, "72 01 00", -1, true, CMD_ERROR_NONE},
        // Bytes the driver did not report writing are no sense.
        {"abort bytes left behind, none reported", 0x00, 0x00, 0, 0, kFixedAbort, 0, true, CMD_ERROR_NONE},
        {"abort bytes reported cut short", 0x02, 0x01, 0, 0x08, kFixedAbort, 2, true, CMD_ERROR_UNKN},
        {"more reported than the area holds", 0x02, 0x01, 0, 0x08, kCkCondClean, 200, true, CMD_ERROR_NONE},
        {"host status", 0x02, 0x01, 0x07, 0x08, kCkCondClean, -1, false, CMD_ERROR_NONE},
        {"driver time-out", 0x00, 0x00, 0, 0x06, "", -1, false, CMD_ERROR_NONE},
        // A good status over a data phase cut short: what is missing is no reply.
        {"GOOD, no SMART data", 0x00, 0x00, 0, 0, "", -1, true, CMD_ERROR_UNKN, 0},
        {"GOOD, SMART data cut short", 0x00, 0x00, 0, 0, "", -1, true, CMD_ERROR_UNKN, 100},
        {"clean CK_COND reply, no SMART data", 0x02, 0x01, 0, 0x08, kCkCondClean, -1, true, CMD_ERROR_UNKN, 0},
        {"GOOD, no IDENTIFY data", 0x00, 0x00, 0, 0, "", -1, true, CMD_ERROR_UNKN, 0, kIdentify},
        {"GOOD, IDENTIFY data cut short", 0x00, 0x00, 0, 0, "", -1, true, CMD_ERROR_UNKN, 100, kIdentify},
        {"GOOD, whole IDENTIFY data", 0x00, 0x00, 0, 0, "", -1, true, CMD_ERROR_NONE, kSectorSize, kIdentify},
    };
    for (const Case& c : cases) {
        const sim::SgReplyShape shape = sim::ReplyShape(c.status, c.masked, c.host, c.driver, c.sense, c.written);
        const std::vector<std::uint8_t> data(c.delivered, 0);
        // Resets both codes to the drive's own reply, so the priming command gets an ordinary
        // answer each time.
        const sim::AtaHandler builtIn = [](const sim::AtaRequest&) { return sim::AtaReply::Pass(); };
        m_drive->setHandler(0xEC, builtIn);
        m_drive->setHandler(0xB0, builtIn);
        m_drive->setHandler(c.code & 0xFF, [&](const sim::AtaRequest&) { return sim::AtaReply::Shaped(shape, data); });
        // The bytes of the previous command must not survive as this command's reply.
        ASSERT_TRUE(run(0, 1, c.code == kIdentify ? kSmartReadData : kIdentify)) << c.what;
        // The command under test is the other one of the pair, answered with the shaped reply.
        ASSERT_EQ(run(0, 1, c.code), c.goesThrough) << c.what;
        if (!c.goesThrough) continue;
        EXPECT_EQ(m_command.getErrorStatus(), c.verdict) << c.what;
        // Even when 0 or 100 bytes arrive, the whole first sector reads zero, so none of the
        // priming command's data is left in the buffer.
        EXPECT_EQ(std::vector<std::uint8_t>(m_command.getBufferPtr(), m_command.getBufferPtr() + kSectorSize),
                  std::vector<std::uint8_t>(kSectorSize, 0))
            << c.what;
    }
}

TEST_F(ATACommandTest, InvalidHandleFailsAndLeavesTheData) {
    ASSERT_TRUE(m_command.setCommand(sLBA(0, 0), 1, 0x250000EC, false));
    std::memset(m_command.getBufferPtr(), 0x3C, kSectorSize);
    EXPECT_FALSE(m_command.executeCommand(-1));
    // Opening and closing a file gives a descriptor number that is no longer open.
    int closed = open("/dev/null", O_RDONLY);
    close(closed);
    EXPECT_FALSE(m_command.executeCommand(closed));
    // Both failed calls leave the prefilled buffer untouched.
    EXPECT_EQ(m_command.getBufferPtr()[0], 0x3C);
    EXPECT_EQ(m_command.getBufferPtr()[511], 0x3C);
}

TEST_F(ATACommandTest, ANodeThatIsNotScsiGenericRejectsTheCall) {
    // A node installed as "not-sg" refuses SG_IO. errno is reset first so that ENOTTY must come
    // from this call.
    sim::InstallSataDrive("/dev/nvme0", "not-sg");
    int fd = open("/dev/nvme0", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(m_command.setCommand(sLBA(0, 0), 1, 0x250000EC, false));
    errno = 0;
    EXPECT_FALSE(m_command.executeCommand(fd));
    EXPECT_EQ(errno, ENOTTY);
    close(fd);
}

}  // namespace
