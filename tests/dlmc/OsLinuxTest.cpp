/*
 * Tests the Linux device calls get_devic_info, set_write_protect and download_microcode against
 * simulated drives installed at device paths, with the simulator's command log holding every
 * command block sent. The fixture installs a SATA drive at kPath with microcode state attached;
 * TearDown checks that no descriptor was left open and resets the simulation. Table tests call
 * SetUp again for each case and sim::Reset after it, so each case starts from a fresh drive and an
 * empty log. Printed output is captured and compared with the line numbers masked.
 */
#include <gtest/gtest.h>
#include <scsi/sg.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DlmcOutput.h"
#include "MicrocodeDrive.h"
#include "SatDrive.h"
#include "SimMachine.h"
#include "os_linux.h"
#include "write_protect_key.h"

namespace {

const char* const kPath = "/dev/sdb";

std::string Hex(const std::vector<uint8_t>& bytes) { return sim::ToHex(bytes); }

// 31*i alone repeats every 512 bytes, because 512*31 is a multiple of 256, so the i/512 term gives
// each block different bytes: byte 0 is 0 and byte 512 is 1. A block stored at the wrong offset
// then shows when the drive's copy is compared.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 512);
    return bytes;
}

// The image points into the caller's vector, so the vector must outlive every call that uses the
// image.
bin_info Image(std::vector<uint8_t>& bytes) {
    bin_info image{};
    image.bin_size = static_cast<uint32_t>(bytes.size());
    image.bin_data = bytes.data();
    return image;
}

class OsLinuxTest : public testing::Test {
protected:
    void SetUp() override {
        sim::SataModel model;
        model.model = "SIM MICROCODE DRIVE";
        model.serial = "MC0001";
        model.firmware = "AB12CD";
        drive = std::make_shared<sim::SatDrive>(model);
        drive->setCapacityBytes(256060514304ULL);
        sim::Install(kPath, drive);
        // The returned state records the segments and the image the drive receives and any
        // protocol violations, which the download tests inspect.
        state = sim::AttachMicrocode(*drive);
    }
    void TearDown() override {
        // Every call under test must close what it opens; this check runs once at the end, after
        // any resets the test made itself.
        EXPECT_EQ(sim::OpenDescriptorCount(), 0) << "a descriptor outlived its call";
        sim::Reset();
    }

    // The command blocks sent, as hex.
    static std::vector<std::string> Sent() {
        std::vector<std::string> cdbs;
        for (const auto& c : sim::CommandLog()) cdbs.push_back(Hex(c.command));
        return cdbs;
    }

    std::shared_ptr<sim::SatDrive> drive;
    std::shared_ptr<sim::MicrocodeState> state;
};

const std::string kIdentifyCdb = "a1082d0001000000e0ec000000000000";
const std::string kSmartCdb = "a1082dd001004fc2e0b0000000000000";

TEST_F(OsLinuxTest, DriveInformationIsReadWithIdentifyAndSmart) {
    dlmc_dev_info info;
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_devic_info(kPath, &info), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Sent(), (std::vector<std::string>{kIdentifyCdb, kSmartCdb}));
    EXPECT_STREQ(info.model_name, "SIM MICROCODE DRIVE                     ");
    EXPECT_STREQ(info.serial_num, "MC0001              ");
    EXPECT_STREQ(info.fw_version, "AB12CD  ");
    // The expected text is 256060514304 bytes over 10^9 (256.060514304) held as the nearest float,
    // 256.0605164, which %f prints as 256.060516.
    char capacity[32];
    std::snprintf(capacity, sizeof capacity, "%f", static_cast<double>(info.capacity_gb));
    EXPECT_STREQ(capacity, "256.060516");
    EXPECT_TRUE(info.dlmc_support);
    EXPECT_EQ(info.dlmc_mode, 3);
    // Both raw sectors are kept in the record byte for byte and are compared with what the
    // simulator's builders produce for this model.
    EXPECT_EQ(std::memcmp(info.identify_data, sim::BuildIdentifySector(drive->model()).data(), 512), 0);
    EXPECT_EQ(std::memcmp(info.smart_data, sim::BuildSmartDataSector(drive->model().smart).data(), 512), 0);
}

// Each case breaks one step of the reads. It then checks the return value, whether the identity
// was filled, the capacity and the exact printed text.
TEST_F(OsLinuxTest, FailedReadsAreReported) {
    struct Case {
        const char* name;
        std::function<void(sim::SatDrive&)> setup;
        bool result_ok;
        bool identified;  // the record holds the drive's identity
        float capacity;
        const char* output;  // pattern of what is printed
    } cases[] = {
        {"identify aborted", [](sim::SatDrive& d) { d.abortCommand(0xEC); }, false, false, 0.0f,
         "[os_linux][get_devic_info():#N] Err: Input/output error \n"},
        {"identify ioctl fails",
         [](sim::SatDrive& d) {
             // The handler makes the ioctl itself fail with EINVAL, so the printed error is that
             // errno's text rather than the one for an aborted command.
             d.setHandler(0xEC, [](const sim::AtaRequest&) { return sim::AtaReply::IoctlFailure(EINVAL); });
         },
         false, false, 0.0f, "[os_linux][get_devic_info():#N] Err: Invalid argument \n"},
        {"smart aborted", [](sim::SatDrive& d) { d.abortCommand(0xB0); }, false, true, 256.060516f, ""},
        {"size unreadable", [](sim::SatDrive& d) { d.setBlockDevice(false); }, true, true, -1.0f,
         "[os_linux][get_capacity():#N] Err: Inappropriate ioctl for device \n"},
        // A clean status over a data phase cut short: the missing bytes are no reply.
        {"identify delivers nothing", [](sim::SatDrive& d) { d.cutReply(0xEC, -1, 0); }, false, false, 0.0f,
         "[os_linux][get_devic_info():#N] Err: Input/output error \n"},
        {"identify cut short", [](sim::SatDrive& d) { d.cutReply(0xEC, -1, 100); }, false, false, 0.0f,
         "[os_linux][get_devic_info():#N] Err: Input/output error \n"},
        {"smart delivers nothing", [](sim::SatDrive& d) { d.cutReply(0xB0, 0xD0, 0); }, false, true, 256.060516f, ""},
        {"smart cut short", [](sim::SatDrive& d) { d.cutReply(0xB0, 0xD0, 100); }, false, true, 256.060516f, ""},
        {"both delivered whole",
         [](sim::SatDrive& d) {
             // A reply cut at 512 bytes is a whole sector, so both reads succeed as if nothing
             // were cut.
             d.cutReply(0xEC, -1, 512);
             d.cutReply(0xB0, 0xD0, 512);
         },
         true, true, 256.060516f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp installs a fresh drive before the case's fault is added, and sim::Reset at the end
        // of the iteration clears it for the next case.
        SetUp();
        c.setup(*drive);
        dlmc_dev_info info;
        testing::internal::CaptureStdout();
        int result = get_devic_info(kPath, &info);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(WithoutLineNumbers(out), c.output);
        EXPECT_EQ(result == 0, c.result_ok);
        // SMART READ DATA goes out whether or not IDENTIFY did.
        EXPECT_EQ(Sent(), (std::vector<std::string>{kIdentifyCdb, kSmartCdb}));
        // The identity fields depend on IDENTIFY alone. A SMART failure still leaves dlmc_support
        // and fw_version set, and a capacity of -1 marks a size that could not be read.
        EXPECT_EQ(info.dlmc_support, c.identified);
        EXPECT_EQ(info.fw_version[0] != '\0', c.identified);
        EXPECT_FLOAT_EQ(info.capacity_gb, c.capacity);
        sim::Reset();
    }
}

TEST_F(OsLinuxTest, ANodeThatIsNotScsiGenericFailsIdentify) {
    // With sg cleared the node is not SCSI generic, so get_devic_info prints ENOTTY's text and
    // leaves dlmc_support false.
    drive->model().sg = false;
    dlmc_dev_info info;
    testing::internal::CaptureStdout();
    EXPECT_NE(get_devic_info(kPath, &info), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(WithoutLineNumbers(out), "[os_linux][get_devic_info():#N] Err: Inappropriate ioctl for device \n");
    EXPECT_FALSE(info.dlmc_support);
    testing::internal::CaptureStdout();
    // No node was installed at /dev/sdz, so the open fails and -1 comes back with an open message
    // instead of an errno text.
    EXPECT_EQ(get_devic_info("/dev/sdz", &info), -1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(WithoutLineNumbers(out), "[os_linux][get_devic_info():#N] Open /dev/sdz fail !!\n");
}

// A bridge that drops CK_COND: every command completes with no sense data,
// and its data claims every feature.
class NoSenseNode : public sim::Node {
public:
    // Only SG_IO is answered and anything else fails with ENOTTY. Each command is logged and reads
    // get all 0xFF bytes, while sb_len_wr stays 0 and the ioctl reports success, so the caller has
    // only the missing sense data to go by.
    int ioctl(unsigned long request, void* arg) override {
        if (request != SG_IO) {
            errno = ENOTTY;
            return -1;
        }
        auto& header = *static_cast<sg_io_hdr_t*>(arg);
        const auto* cdb = static_cast<const uint8_t*>(header.cmdp);
        sim::Record({path(), "SG_IO", std::vector<uint8_t>(cdb, cdb + header.cmd_len), {}});
        if (header.dxfer_direction == SG_DXFER_FROM_DEV) std::memset(header.dxferp, 0xFF, header.dxfer_len);
        header.sb_len_wr = 0;
        return 0;
    }
};

TEST_F(OsLinuxTest, RepliesWithoutSenseAreWarnedAboutAndFail) {
    // This replaces the fixture's drive at kPath, so the attached microcode state receives
    // nothing.
    sim::Install(kPath, std::make_shared<NoSenseNode>());
    const std::string warning = "[os_linux][send_scsi_cmd():#N] SG_IO: bad/missing sense data !!\n";
    dlmc_dev_info info;
    testing::internal::CaptureStdout();
    EXPECT_NE(get_devic_info(kPath, &info), 0);
    // The order shows the warning for IDENTIFY, its failure, then the warning for SMART, which is
    // sent anyway.
    EXPECT_EQ(WithoutLineNumbers(testing::internal::GetCapturedStdout()),
              warning + "[os_linux][get_devic_info():#N] Err: Input/output error \n" + warning);
    EXPECT_FALSE(info.dlmc_support);

    std::vector<uint8_t> bytes = Pattern(4096);
    testing::internal::CaptureStdout();
    EXPECT_NE(download_microcode(kPath, 3, Image(bytes)), 0);
    EXPECT_EQ(WithoutLineNumbers(testing::internal::GetCapturedStdout()),
              warning + "[os_linux][dlmc_mode_3():#N] Err: Input/output error \n");
    // The three commands are IDENTIFY and SMART from the first call and a single segment from the
    // download, which stops after that failed segment.
    EXPECT_EQ(sim::CommandLog().size(), 3u) << "no segment after the first";
}

// IDENTIFY answered in each shape: only the sense bytes the driver wrote are
// judged, so a reply cut short before the ATA status never reads as clean.
TEST_F(OsLinuxTest, ReplyShapesOfIdentify) {
    const char* const kClean = "72 01 00 1d 00 00 00 0e 09 0c 00 00 00 01 00 00 00 00 00 00 e0 50";
    const std::string warning = "[os_linux][send_scsi_cmd():#N] SG_IO: bad/missing sense data !!\n";
    const std::string failed = "[os_linux][get_devic_info():#N] Err: Input/output error \n";
    struct Case {
        const char* name;
        uint8_t status, masked;
        uint16_t host, driver;
        const char* sense;
        int written;  // sb_len_wr; -1: the bytes copied
        bool identified;
        std::string output;
    } cases[] = {
        {"descriptor, clean", 0x02, 0x01, 0, 0x08, kClean, -1, true, ""},
        {"descriptor cut short before the status", 0x02, 0x01, 0, 0x08, "72 01 00 1d 00 00 00 0e 09 0c 00 00", -1,
         false, warning + failed},
        {"clean bytes behind a short length", 0x02, 0x01, 0, 0x08, kClean, 12, false, warning + failed},
        {"fixed abort", 0x02, 0x01, 0, 0x08, "70 00 0b 00 00 00 00 0a 04 41 00 00 00 00 00 00 00 00", -1, false,
         failed},
        // The warning means no registers were found, not that the reply was in fixed format.
        {"fixed, recovered with registers", 0x02, 0x01, 0, 0x08,
         "70 00 01 00 00 00 00 0a 00 50 00 00 00 1d 00 00 00 00", -1, true, ""},
        {"descriptor without the ATA descriptor", 0x02, 0x01, 0, 0x08,
         "72 01 00 1d 00 00 00 0c 00 0a 80 00 00 00 00 00 00 00 00 00", -1, false, warning + failed},
        {"fixed cut short before the status", 0x02, 0x01, 0, 0x08, "70 00 0b 00 00 00 00 0a 00", -1, false,
         warning + failed},
        {"CHECK CONDITION, sense dropped", 0x02, 0x01, 0, 0, "", -1, false, warning + failed},
        {"GOOD, CK_COND ignored", 0x00, 0x00, 0, 0, "", -1, false, warning + failed},
        {"host status", 0x00, 0x00, 0x07, 0, kClean, -1, false, failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const sim::SgReplyShape shape = sim::ReplyShape(c.status, c.masked, c.host, c.driver, c.sense, c.written);
        // The handler captures shape and drive by reference, so it is only valid while this
        // iteration runs; the iteration ends with sim::Reset.
        drive->setHandler(0xEC, [&](const sim::AtaRequest&) {
            return sim::AtaReply::Shaped(shape, sim::BuildIdentifySector(drive->model()));
        });
        dlmc_dev_info info;
        testing::internal::CaptureStdout();
        int result = get_devic_info(kPath, &info);
        EXPECT_EQ(WithoutLineNumbers(testing::internal::GetCapturedStdout()), c.output);
        // SMART keeps the drive's normal answer, so the result and dlmc_support both follow the
        // shaped IDENTIFY reply alone.
        EXPECT_EQ(result == 0, c.identified);
        EXPECT_EQ(info.dlmc_support, c.identified);
        sim::Reset();
    }
}

TEST_F(OsLinuxTest, QemuDataInRepliesCountAsSuccess) {
    // This drive is built from the same model; success with no output means its replies are
    // accepted as they stand.
    auto qemu = std::make_shared<sim::QemuSatDrive>(drive->model());
    sim::Install(kPath, qemu);
    dlmc_dev_info info;
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_devic_info(kPath, &info), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(info.fw_version, "AB12CD  ");
}

TEST_F(OsLinuxTest, WriteProtectSendsTheKeyWithZeroData) {
    // Setting and then clearing protection sends two command blocks that differ only in their
    // fourth byte, with the key from write_protect_key.h right after it.
    set_write_protect(kPath, 1);
    set_write_protect(kPath, 0);
    auto log = sim::CommandLog();
    ASSERT_EQ(log.size(), 2u);
    std::string key = Hex({kWriteProtectKey});
    EXPECT_EQ(Hex(log[0].command), "a10a2501" + key + "000000a084000000000000");
    EXPECT_EQ(Hex(log[1].command), "a10a2500" + key + "000000a084000000000000");
    // The data phase is a 512-byte block of zeros; the key travels only in the command block.
    EXPECT_EQ(log[0].dataOut, std::vector<uint8_t>(512, 0));
    EXPECT_EQ(state->writeProtect, 0);
    EXPECT_TRUE(state->violations.empty());
    EXPECT_EQ(drive->requests()[0].timeoutMs, 1000u);

    testing::internal::CaptureStdout();
    // The first message comes from the aborted command inside set_wp_sata (errno 5). The second
    // comes from opening a path whose node was removed (errno 2). Neither call's result is
    // checked, only what it prints.
    drive->abortCommand(0x84);
    set_write_protect(kPath, 1);
    sim::Remove(kPath);
    set_write_protect(kPath, 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(WithoutLineNumbers(out),
              "[os_linux][set_wp_sata():#N] error = 5, Input/output error !!\n"
              "[os_linux][set_write_protect():#N] error = 2, No such file or directory !!\n");
}

// Segments sent for an image: (offset, blocks) pairs, and the drive's copy of it.
TEST_F(OsLinuxTest, SegmentedDownloadSendsEightBlocksAtATime) {
    // The segments are the expected (offset, blocks) pairs in 512-byte blocks, up to 8 blocks
    // each, with the last one holding the rest; 9*512 bytes gives (0,8) then (8,1).
    struct Case {
        size_t size;
        std::vector<std::pair<uint32_t, uint32_t>> segments;
    } cases[] = {
        {512, {{0, 1}}},
        {8192, {{0, 8}, {8, 8}}},
        {9 * 512, {{0, 8}, {8, 1}}},
        {272 * 512, {}},  // 34 segments up to offset 264
    };
    // 272 blocks fill 34 segments of 8 at offsets 0, 8, ..., 264, so the expected list is built
    // here rather than written out.
    for (uint32_t offset = 0; offset < 272; offset += 8) cases[3].segments.push_back({offset, 8});
    for (auto& c : cases) {
        SCOPED_TRACE(c.size);
        SetUp();
        std::vector<uint8_t> bytes = Pattern(c.size);
        EXPECT_EQ(download_microcode(kPath, 3, Image(bytes)), 0);
        ASSERT_EQ(state->segments.size(), c.segments.size());
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(state->segments[i].offset, c.segments[i].first);
            EXPECT_EQ(state->segments[i].blocks, c.segments[i].second);
            EXPECT_EQ(state->segments[i].subcommand, 0x03);
        }
        EXPECT_TRUE(state->violations.empty()) << state->violations.front();
        EXPECT_EQ(state->image, bytes);
        // Every command of a segmented download is given a timeout of at least ten seconds.
        for (const auto& r : drive->requests()) EXPECT_GE(r.timeoutMs, 10000u);
        sim::Reset();
    }
}

TEST_F(OsLinuxTest, WholeImageDownloadIsOneCommand) {
    std::vector<uint8_t> bytes = Pattern(300 * 512);
    // Mode 7 sends all 300 blocks, 153600 bytes, in a single command.
    EXPECT_EQ(download_microcode(kPath, 7, Image(bytes)), 0);
    auto log = sim::CommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(Hex(log[0].command), "850b250007002c000100000000e09200");
    EXPECT_EQ(log[0].dataOut.size(), 153600u);
    EXPECT_EQ(state->image, bytes);
}

TEST_F(OsLinuxTest, ARejectedSegmentEndsTheDownload) {
    // The drive refuses the segment at offset 16, the third after 0 and 8. Of the 40 blocks, the
    // segments at 24 and 32 are never sent.
    state->rejectOffset = 16;
    std::vector<uint8_t> bytes = Pattern(40 * 512);
    testing::internal::CaptureStdout();
    EXPECT_NE(download_microcode(kPath, 3, Image(bytes)), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(WithoutLineNumbers(out), "[os_linux][dlmc_mode_3():#N] Err: Input/output error \n");
    ASSERT_EQ(state->segments.size(), 3u);
    EXPECT_EQ(state->segments[2].offset, 16u);
    EXPECT_FALSE(state->segments[2].accepted);
}

TEST_F(OsLinuxTest, DownloadsThatCannotStartSendNothing) {
    std::vector<uint8_t> small = Pattern(300);
    // 5000 bytes is 9 whole blocks plus 392 bytes.
    std::vector<uint8_t> partial = Pattern(5000);
    std::vector<uint8_t> empty;
    // 65537 blocks is more than a 16-bit field can hold (65535 at most), whether as a segment
    // offset or as a whole-image block count.
    std::vector<uint8_t> large(65537u * 512);
    std::vector<uint8_t> good = Pattern(1024);
    struct Case {
        const char* name;
        const char* path;
        int mode;
        std::vector<uint8_t>* bytes;
        const char* output;
    } cases[] = {
        {"unknown mode", kPath, 5, &good, "[os_linux][download_microcode():#N] Unknow download microcode mode 5 \n"},
        {"under one block", kPath, 3, &small, ""},
        {"empty, whole image", kPath, 7, &empty, ""},
        // A partial last block is neither cut off nor sent beyond the block count.
        {"partial block, segments", kPath, 3, &partial, ""},
        {"partial block, whole image", kPath, 7, &partial, ""},
        {"offsets beyond 16 bits", kPath, 3, &large, ""},
        {"blocks beyond 16 bits", kPath, 7, &large, ""},
        {"no node, segments", "/dev/sdz", 3, &good, "[os_linux][dlmc_mode_3():#N] Err: No such file or directory \n"},
        {"no node, whole image", "/dev/sdz", 7, &good,
         "[os_linux][dlmc_mode_7():#N] Err: No such file or directory \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_NE(download_microcode(c.path, c.mode, Image(*c.bytes)), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(WithoutLineNumbers(out), c.output);
        // An empty log shows that nothing reached the drive, not merely that the call failed.
        EXPECT_TRUE(sim::CommandLog().empty());
    }
}

TEST_F(OsLinuxTest, AnAbortedWholeImageIsAFailure) {
    // Aborting the command mode 7 uses makes the one-shot download fail with the EIO text from
    // dlmc_mode_7.
    drive->abortCommand(0x92);
    std::vector<uint8_t> bytes = Pattern(4096);
    testing::internal::CaptureStdout();
    EXPECT_NE(download_microcode(kPath, 7, Image(bytes)), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(WithoutLineNumbers(out), "[os_linux][dlmc_mode_7():#N] Err: Input/output error \n");
}

}  // namespace
