// The simulated drive's side of SG_IO: literal command blocks in, libata's
// replies out. The command classes' tests rely on this decoding.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "SatDrive.h"

namespace {

// Opens the node read-write so commands in both directions can be sent.
class SatPassThroughTest : public testing::Test {
protected:
    void SetUp() override {
        m_drive = sim::InstallSataDrive("/dev/sdb");
        m_fd = open("/dev/sdb", O_RDWR);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override {
        close(m_fd);
        sim::Reset();
    }
    // Sends a command block as a caller of SG_IO would; the reply lands in
    // m_header, m_sense and m_data.
    int send(const char* cdbHex, int direction, unsigned length, unsigned cmdLength = 16) {
        m_cdb = sim::FromHex(cdbHex);
        // Pads the command block to 16 bytes, so a 6-, 10- or 12-byte block is still readable up
        // to 16 bytes. cmd_len tells the drive how many bytes count.
        m_cdb.resize(16, 0);
        // 0xEE in the data and sense areas marks every byte the reply did not write.
        m_data.assign(length, 0xEE);
        std::memset(m_sense, 0xEE, sizeof m_sense);
        std::memset(&m_header, 0, sizeof m_header);
        // The header is rejected unless interface_id is 'S'. 'Q' gives ENOSYS.
        m_header.interface_id = 'S';
        m_header.dxfer_direction = direction;
        m_header.cmd_len = static_cast<unsigned char>(cmdLength);
        m_header.mx_sb_len = sizeof m_sense;
        m_header.dxfer_len = length;
        m_header.dxferp = m_data.data();
        m_header.cmdp = m_cdb.data();
        m_header.sbp = m_sense;
        m_header.timeout = 1000;
        return ioctl(m_fd, SG_IO, &m_header);
    }

    std::shared_ptr<sim::SatDrive> m_drive;
    int m_fd = -1;
    std::vector<std::uint8_t> m_cdb, m_data;
    unsigned char m_sense[32];
    sg_io_hdr_t m_header;
};

// A 12-byte pass-through with CK_COND still returns the IDENTIFY data. It reports success as
// descriptor sense of exactly 22 bytes, so byte 22 keeps its 0xEE.
TEST_F(SatPassThroughTest, TwelveByteIdentifyWithCkCond) {
    ASSERT_EQ(send("A1 08 2D 00 01 00 00 00 E0 EC 00 00", SG_DXFER_FROM_DEV, 512), 0);
    const sim::AtaRequest& r = m_drive->requests().back();
    EXPECT_EQ(r.protocol, 4);
    EXPECT_TRUE(r.ckCond);
    EXPECT_TRUE(r.tDirIn);
    EXPECT_TRUE(r.byteBlock);
    EXPECT_EQ(r.tLength, 1);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.device, 0xE0);
    EXPECT_EQ(r.command, 0xEC);
    EXPECT_EQ(r.timeoutMs, 1000u);
    EXPECT_EQ(m_data, sim::BuildIdentifySector(m_drive->model()));
    // CK_COND success: descriptor sense with the ATA Status Return descriptor
    EXPECT_EQ(m_header.status, 0x02);
    EXPECT_EQ(m_header.driver_status, 0x08);
    EXPECT_EQ(m_header.sb_len_wr, 22);
    const std::vector<std::uint8_t> expected =
        sim::FromHex("72 01 00 1D 00 00 00 0E 09 0C 00 00 00 01 00 00 00 00 00 00 E0 50");
    EXPECT_EQ(std::vector<std::uint8_t>(m_sense, m_sense + 22), expected);
    EXPECT_EQ(m_sense[22], 0xEE);
}

TEST_F(SatPassThroughTest, SixteenByteExtendedRegisters) {
    m_drive->setHandler(0x92, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    // A 16-byte extended write sends all 4096 bytes to the drive and records them, and byte 10 of
    // the status descriptor shows the extend flag.
    ASSERT_EQ(send("85 0B 25 00 03 00 08 00 00 00 08 00 01 E0 92 00", SG_DXFER_TO_DEV, 4096), 0);
    const sim::AtaRequest& r = m_drive->requests().back();
    EXPECT_TRUE(r.extend);
    EXPECT_EQ(r.protocol, 5);
    EXPECT_EQ(r.features, 0x0003);
    EXPECT_EQ(r.count, 0x0008);
    EXPECT_EQ(r.lba, 0x010800u);
    EXPECT_EQ(r.dataOut, std::vector<std::uint8_t>(4096, 0xEE));
    EXPECT_EQ(sim::CommandLog().back().dataOut.size(), 4096u);
    EXPECT_EQ(m_sense[10], 0x01);  // extend flag of the status descriptor

    // Each register is assembled from a high and a low byte. Features 0x0102 come from bytes 3 and
    // 4 and count 0x0304 from bytes 5 and 6. The LBA 0x0907050A0806 takes bytes 11, 9 and 7 as its
    // high half and bytes 12, 10 and 8 as its low half.
    send("85 0D 0E 01 02 03 04 05 06 07 08 09 0A E0 25 00", SG_DXFER_FROM_DEV, 512);
    const sim::AtaRequest& e = m_drive->requests().back();
    EXPECT_EQ(e.features, 0x0102);
    EXPECT_EQ(e.count, 0x0304);
    EXPECT_EQ(e.lba, 0x0907050A0806ull);

    // Without the extend bit, the LBA is bytes 12, 10 and 8 (0x33, 0x22, 0x11) under the device's
    // low nibble 5, which gives 0x05332211.
    send("85 08 0E 00 00 00 01 00 11 00 22 00 33 45 20 00", SG_DXFER_FROM_DEV, 512);
    EXPECT_EQ(m_drive->requests().back().lba, 0x05332211u);  // 28-bit: device bits 3-0 on top
}

TEST_F(SatPassThroughTest, AbortIsFixedSenseWithErrorAndStatusInBytesEightAndNine) {
    // An aborted command returns 18 bytes of fixed sense with key 0x0B, and no data, so the
    // residual count is the whole 512.
    m_drive->abortCommand(0xB0, 0xD1);
    ASSERT_EQ(send("85 08 0E 00 D1 00 01 00 00 00 4F 00 C2 00 B0 00", SG_DXFER_FROM_DEV, 512), 0);
    EXPECT_EQ(m_header.status, 0x02);
    EXPECT_EQ(m_header.driver_status, 0x08);
    EXPECT_EQ(m_header.host_status, 0);
    EXPECT_EQ(m_header.sb_len_wr, 18);
    EXPECT_EQ(m_sense[0], 0x70);
    EXPECT_EQ(m_sense[2], 0x0B);
    EXPECT_EQ(m_sense[7], 0x0A);
    EXPECT_EQ(m_sense[8], 0x04);
    EXPECT_EQ(m_sense[9], 0x41);
    EXPECT_EQ(m_data, std::vector<std::uint8_t>(512, 0xEE));  // no data on an abort
    EXPECT_EQ(m_header.resid, 512);
}

TEST_F(SatPassThroughTest, CleanReplyWithoutCkCondLeavesTheSenseArea) {
    // Without CK_COND, a clean reply writes no sense at all and returns the SMART data sector.
    ASSERT_EQ(send("85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00", SG_DXFER_FROM_DEV, 512), 0);
    EXPECT_EQ(m_header.status, 0);
    EXPECT_EQ(m_header.sb_len_wr, 0);
    EXPECT_EQ(m_sense[0], 0xEE);
    EXPECT_EQ(m_data, sim::BuildSmartDataSector(m_drive->model().smart));
}

TEST_F(SatPassThroughTest, TranslationLayerRefusals) {
    struct Case {
        const char* what;
        const char* cdb;
        int direction;
        unsigned length;
        std::uint8_t asc;
    };
    // Every refusal is fixed sense with key 5 in byte 2 and the additional sense code in byte 12:
    // 0x24 for a bad pass-through field and 0x20 for an unknown operation.
    const Case cases[] = {
        {"protocol 0 (hard reset)", "85 00 06 00 00 00 01 00 00 00 00 00 00 00 AB 00", SG_DXFER_FROM_DEV, 512, 0x24},
        {"data direction without T_LENGTH", "85 08 00 00 00 00 01 00 00 00 00 00 00 00 EC 00", SG_DXFER_FROM_DEV, 512,
         0x24},
        {"T_DIR against the transfer", "85 0A 0E 00 00 00 01 00 00 00 00 00 00 00 E8 00", SG_DXFER_TO_DEV, 512, 0x24},
        {"non-data protocol with data", "85 06 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00", SG_DXFER_FROM_DEV, 512,
         0x24},
        {"unknown SCSI operation", "28 00 00 00 00 00 00 00 01 00", SG_DXFER_FROM_DEV, 512, 0x20},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(send(c.cdb, c.direction, c.length), 0) << c.what;
        EXPECT_EQ(m_sense[0], 0x70) << c.what;
        EXPECT_EQ(m_sense[2], 0x05) << c.what;
        EXPECT_EQ(m_sense[12], c.asc) << c.what;
    }
    EXPECT_TRUE(m_drive->requests().empty());  // none reached the drive
    EXPECT_EQ(sim::CommandLog().size(), 5u);   // but every one is logged

    // A second node installed as "usb-bridge" also refuses this command. The swap makes send use
    // it, and the swap back leaves TearDown closing the original descriptor.
    sim::InstallSataDrive("/dev/sdc", "usb-bridge");
    int usb = open("/dev/sdc", O_RDONLY);
    std::swap(usb, m_fd);
    send("85 0C 0E 00 00 00 01 00 00 00 00 00 00 40 C8 00", SG_DXFER_FROM_DEV, 512);
    EXPECT_EQ(m_sense[2], 0x05);
    std::swap(usb, m_fd);
    close(usb);
}

TEST_F(SatPassThroughTest, HeaderChecksAndOtherRequests) {
    m_cdb = sim::FromHex("85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00");
    sg_io_hdr_t header{};
    header.interface_id = 'Q';
    header.cmdp = m_cdb.data();
    header.cmd_len = 16;
    errno = 0;
    EXPECT_EQ(ioctl(m_fd, SG_IO, &header), -1);
    EXPECT_EQ(errno, ENOSYS);
    header.interface_id = 'S';
    // A 17-byte command block is longer than the header allows and fails the ioctl.
    header.cmd_len = 17;
    EXPECT_EQ(ioctl(m_fd, SG_IO, &header), -1);

    // A 6-byte INQUIRY with allocation length 0x60 returns the vendor field "ATA" padded to 8
    // characters at offset 8, then the product name.
    ASSERT_EQ(send("12 00 00 00 60 00", SG_DXFER_FROM_DEV, 96, 6), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m_data.data()) + 8, 16), "ATA     SIM SATA");
    // Allocation length 0 transfers nothing, so the residual count is the full 96 bytes.
    ASSERT_EQ(send("12 00 00 00 00 00", SG_DXFER_FROM_DEV, 96, 6), 0);  // allocation length 0
    EXPECT_EQ(m_header.resid, 96);

    std::uint64_t bytes = 0;
    ASSERT_EQ(ioctl(m_fd, BLKGETSIZE64, &bytes), 0);
    // The block-device size is the model's sector count × 512 until setCapacityBytes overrides it.
    EXPECT_EQ(bytes, m_drive->model().sectors * 512);
    m_drive->setCapacityBytes(256060514304ull);
    ASSERT_EQ(ioctl(m_fd, BLKGETSIZE64, &bytes), 0);
    EXPECT_EQ(bytes, 256060514304ull);
}

// Fixture lines are "node <path> sata key=value…". The preset supplies the WWN, the listed SMART
// ids become the model's SMART entries, and a /dev/sg node is not a block device. Each bad line is
// rejected: an unknown preset, a flag value of 2, an id over 255, a non-hex WWN and a malformed
// short_reply.
TEST_F(SatPassThroughTest, FixtureKindSata) {
    std::string error;
    ASSERT_TRUE(sim::LoadFixture(
        "node /dev/sdd sata preset=wwn-group2 serial=\"FIX 01\" sectors=2048 lba48=0 smart_ids=1,9 abort=EC\n"
        "node /dev/sg3 sata usb=1 dlmc=1 mode3=0\n",
        error))
        << error;
    auto drive = std::dynamic_pointer_cast<sim::SatDrive>(sim::Find("/dev/sdd"));
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->model().serial, "FIX 01");
    EXPECT_EQ(drive->model().wwn, 0x58CE38EE20001234ULL);
    EXPECT_EQ(drive->model().sectors, 2048u);
    EXPECT_FALSE(drive->model().lba48);
    EXPECT_EQ(drive->model().smart.size(), 2u);
    auto sg = std::dynamic_pointer_cast<sim::SatDrive>(sim::Find("/dev/sg3"));
    ASSERT_NE(sg, nullptr);
    EXPECT_TRUE(sg->model().usbBridge);
    EXPECT_FALSE(sg->model().downloadMode3);
    EXPECT_FALSE(sg->isBlockDevice());
    for (const char* bad :
         {"node /dev/sdd sata preset=nosuch", "node /dev/sdd sata usb=2", "node /dev/sdd sata smart_ids=1,300",
          "node /dev/sdd sata wwn=xyz", "node /dev/sdd sata short_reply=B0/D0"}) {
        EXPECT_FALSE(sim::LoadFixture(bad, error)) << bad;
    }
}

}  // namespace
