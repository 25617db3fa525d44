/*
 * Tests the LightNVM commands against simulated devices: a control node at kControl for management
 * ioctls, and an open-channel SSD at /dev/nvme0 for passthrough commands. Each fixture installs
 * its device with sim::Install and clears everything in TearDown with sim::Reset. Tests read the
 * simulator's command log to check the request numbers, the bytes of each record sent and the
 * fields of each NVMe command. They then check what was printed through CapturedStreams. The
 * simulated devices fail on demand through errors, openErrno and results, which drive the
 * error-path tables.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CapturedStreams.h"
#include "LightnvmDevices.h"
#include "SimMachine.h"
#include "nvme/NvmeStruct.h"
#include "nvme/nvme-lightnvm.h"
#include "nvme/nvme-names.h"

namespace {

using nvmetest::CapturedStreams;
// The path the tool opens for every management request. It shows up in the error text when opening
// fails.
const char kControl[] = "/dev/lightnvm/control";

// Copies the data a logged command sent into a record of the given type, and expects the sent
// length to match the record's size exactly.
template <typename Record>
Record RecordOf(const sim::LoggedCommand& logged) {
    Record record;
    EXPECT_EQ(logged.dataOut.size(), sizeof record);
    std::memcpy(&record, logged.dataOut.data(), sizeof record);
    return record;
}

// Reads the first 8 logged command bytes as a little-endian number, which for control requests is
// the ioctl request. For example, bytes 22 4C 80 40 followed by zeros give 0x40804C22.
uint64_t RequestOf(const sim::LoggedCommand& logged) {
    uint64_t number = 0;
    for (size_t i = 0; i < 8; ++i) number |= static_cast<uint64_t>(logged.command[i]) << (8 * i);
    return number;
}

class LightnvmControlTest : public testing::Test {
protected:
    void SetUp() override {
        control = std::make_shared<sim::LightnvmControl>();
        sim::Install(kControl, control);
    }
    void TearDown() override { sim::Reset(); }

    // Stores the log in the member so the returned reference outlives the call. It expects exactly
    // one command, and on an empty log it appends a blank entry so callers can still read log[0].
    // The reference is valid only until the next call.
    const sim::LoggedCommand& only() {
        log = sim::CommandLog();
        EXPECT_EQ(log.size(), 1u);
        if (log.empty()) log.resize(1);
        return log[0];
    }

    std::shared_ptr<sim::LightnvmControl> control;
    std::vector<sim::LoggedCommand> log;
};

TEST_F(LightnvmControlTest, CreateTargetSimpleAndExtended) {
    CapturedStreams streams;
    // An over-provisioning argument of -1 selects the simple configuration: conf.type 0, carrying
    // lun_begin and lun_end. The last argument goes to flags unchanged.
    ASSERT_EQ(nvmetool::lnvm_do_create_tgt("nvme0n1", "tgt0", "pblk", 0, 3, -1, 5), 0);
    auto simple = RecordOf<nvmetool::nvm_ioctl_create>(only());
    EXPECT_EQ(RequestOf(log[0]), 0x40804C22u);
    EXPECT_STREQ(simple.dev, "nvme0n1");
    EXPECT_STREQ(simple.tgtname, "tgt0");
    EXPECT_STREQ(simple.tgttype, "pblk");
    EXPECT_EQ(simple.flags, 5u);
    EXPECT_EQ(simple.conf.type, 0u);
    EXPECT_EQ(simple.conf.s.lun_begin, 0u);
    EXPECT_EQ(simple.conf.s.lun_end, 3u);

    sim::ClearCommandLog();
    // Any other over-provisioning value selects the extended configuration. Here lun_begin 70000
    // does not fit in 16 bits, so only 70000 & 0xFFFF = 4464 is expected in the record.
    ASSERT_EQ(nvmetool::lnvm_do_create_tgt("nvme0n1", "tgt1", "pblk", 70000, 2, 10, 0), 0);
    const sim::LoggedCommand& logged = only();
    // Offsets follow the layout checked in the next test: dev 0–31, tgttype 32–79, tgtname 80–111,
    // flags 112–115, so conf starts at 116. Its type sits there, then lun_begin at 120–121,
    // lun_end at 122 and over_prov at 124.
    EXPECT_EQ(logged.dataOut[116], 1);                                          // extended
    EXPECT_EQ(logged.dataOut[120] | logged.dataOut[121] << 8, 70000 & 0xFFFF);  // 16-bit lun_begin
    EXPECT_EQ(logged.dataOut[122], 2);
    EXPECT_EQ(logged.dataOut[124], 10);  // over_prov
    EXPECT_EQ(streams.err(), "");
}

// Names as long as their fields or longer are cut to the width of the field with no terminator.
// The 64-character device and type fill 32 and 48 bytes, and the 32-character target name fills
// its field exactly.
TEST_F(LightnvmControlTest, FullWidthNamesAreCutToTheirFields) {
    std::string name32(32, 'd'), name48(48, 't'), long64(64, 'x');
    CapturedStreams streams;
    ASSERT_EQ(nvmetool::lnvm_do_create_tgt(long64.c_str(), name32.c_str(), long64.c_str(), 0, 0, -1, 0), 0);
    const sim::LoggedCommand& logged = only();
    EXPECT_EQ(std::string(logged.dataOut.begin(), logged.dataOut.begin() + 32), std::string(32, 'x'));
    EXPECT_EQ(std::string(logged.dataOut.begin() + 32, logged.dataOut.begin() + 80), std::string(48, 'x'));
    EXPECT_EQ(std::string(logged.dataOut.begin() + 80, logged.dataOut.begin() + 112), name32);
    // Byte 112 is the first byte of flags. A zero there shows the target-name copy stopped at its
    // field.
    EXPECT_EQ(logged.dataOut[112], 0);  // flags untouched by the names
}

TEST_F(LightnvmControlTest, RequestsAndTheirRecords) {
    CapturedStreams streams;
    // All three switches set gives flags 7, and the middle one alone gives 2, so each switch adds
    // its own bit.
    ASSERT_EQ(nvmetool::lnvm_do_factory_init("nvme0n1", 1, 1, 1), 0);
    auto factory = RecordOf<nvmetool::nvm_ioctl_dev_factory>(only());
    EXPECT_EQ(RequestOf(log[0]), 0x40244C25u);
    EXPECT_STREQ(factory.dev, "nvme0n1");
    EXPECT_EQ(factory.flags, 7u);

    sim::ClearCommandLog();
    ASSERT_EQ(nvmetool::lnvm_do_factory_init("nvme0n1", 0, 1, 0), 0);
    EXPECT_EQ(RecordOf<nvmetool::nvm_ioctl_dev_factory>(only()).flags, 2u);

    sim::ClearCommandLog();
    ASSERT_EQ(nvmetool::lnvm_do_init("nvme0n1", "gennvm"), 0);
    auto init = RecordOf<nvmetool::nvm_ioctl_dev_init>(only());
    EXPECT_EQ(RequestOf(log[0]), 0x402C4C24u);
    EXPECT_STREQ(init.dev, "nvme0n1");
    // Only the six name bytes are compared, without relying on a terminator.
    EXPECT_EQ(std::string(init.mmtype, 6), "gennvm");

    sim::ClearCommandLog();
    ASSERT_EQ(nvmetool::lnvm_do_remove_tgt("tgt0"), 0);
    auto remove = RecordOf<nvmetool::nvm_ioctl_remove>(only());
    EXPECT_EQ(RequestOf(log[0]), 0x40244C23u);
    EXPECT_STREQ(remove.tgtname, "tgt0");
    EXPECT_EQ(remove.flags, 0u);
    EXPECT_EQ(streams.out(), "");
    // Every request closes the control node it opened.
    EXPECT_EQ(sim::OpenDescriptorCount(), 0);
}

// Each case makes the simulated node fail just one request with one errno. Every call must return
// -1. Init messages go to the print stream and the factory, create and remove messages go to the
// complaint stream. Errnos without a message of their own print their number, and a failed list or
// info prints nothing.
TEST_F(LightnvmControlTest, FailedRequests) {
    struct Case {
        const char* what;
        unsigned long request;
        int error;
        int (*call)();
        std::string out, err;
    } cases[] = {
        {"init, already", 0x402C4C24, EEXIST, [] { return nvmetool::lnvm_do_init("nvme0n1", "gennvm"); },
         "Device has already been initialized.\n", ""},
        {"init, invalid", 0x402C4C24, EINVAL, [] { return nvmetool::lnvm_do_init("nvme0n1", "gennvm"); },
         "Initialization failed.\n", ""},
        {"init, other", 0x402C4C24, EIO, [] { return nvmetool::lnvm_do_init("nvme0n1", "gennvm"); },
         "Unknown error occurred (5)\n", ""},
        {"factory, invalid", 0x40244C25, EINVAL, [] { return nvmetool::lnvm_do_factory_init("n", 0, 0, 0); }, "",
         "Factory reset failed.\n"},
        {"factory, other", 0x40244C25, ENODEV, [] { return nvmetool::lnvm_do_factory_init("n", 0, 0, 0); }, "",
         "Unknown error occurred (19)\n"},
        {"create", 0x40804C22, EINVAL, [] { return nvmetool::lnvm_do_create_tgt("n", "t", "pblk", 0, 1, -1, 0); }, "",
         "Creation of target failed. Please see dmesg.\n"},
        {"remove", 0x40244C23, ENOENT, [] { return nvmetool::lnvm_do_remove_tgt("t"); }, "",
         "Remove of target failed. Please see dmesg.\n"},
        {"list", 0x90004C21, EIO, [] { return nvmetool::lnvm_do_list_devices(); }, "", ""},
        {"info", 0xD0004C20, EIO, [] { return nvmetool::lnvm_do_info(); }, "", ""},
    };
    for (const Case& c : cases) {
        // Assigning replaces the previous case's failure, so only this request fails.
        control->errors = {{c.request, c.error}};
        CapturedStreams streams;
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(streams.out(), c.out) << c.what;
        EXPECT_EQ(streams.err(), c.err) << c.what;
    }
}

// The count claims 40 devices, but the record holds only NVM_MAX_DEVICES entries, and the listing
// must stop there. The line count expects 2 header lines plus 31 device lines.
TEST_F(LightnvmControlTest, DeviceListStopsAtTheRecordsRoom) {
    nvmetool::nvm_ioctl_get_devices devices;
    std::memset(&devices, 0, sizeof devices);
    devices.nr_devices = 40;
    for (int i = 0; i < nvmetool::NVM_MAX_DEVICES; ++i) {
        std::snprintf(devices.info[i].devname, sizeof devices.info[i].devname, "nvme%dn1", i);
        std::snprintf(devices.info[i].bmname, sizeof devices.info[i].bmname, "gennvm");
        devices.info[i].bmversion[0] = 1;
        devices.info[i].bmversion[2] = static_cast<uint32_t>(i);
    }
    // Entry 30's name fills its 32 bytes with no terminator. The expected line shows exactly 32
    // 'z' before the tab, so the print is bounded by the field. Shorter names pad to 12 columns,
    // as with "nvme0n1" plus five spaces.
    std::memset(devices.info[30].devname, 'z', 32);  // full width, no terminator
    std::memcpy(control->devices.data(), &devices, sizeof devices);
    CapturedStreams streams;
    ASSERT_EQ(nvmetool::lnvm_do_list_devices(), 0);
    std::string out = streams.out();
    EXPECT_EQ(
        out.rfind("Number of devices: 40\nDevice      \tBlock manager\tVersion\nnvme0n1     \tgennvm      \t(1,0,0)\n",
                  0),
        0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 + 31);
    EXPECT_NE(out.find("\n" + std::string(32, 'z') + "\tgennvm      \t(1,0,30)\n"), std::string::npos);
}

// Only tgtsize entries are listed. The second type name fills all 48 bytes without a terminator
// and must print as exactly those 48 characters, with its version tuple of zeros.
TEST_F(LightnvmControlTest, InfoListsTheTargetTypes) {
    nvmetool::nvm_ioctl_info info;
    std::memset(&info, 0, sizeof info);
    info.version[0] = 1;
    info.version[1] = 2;
    info.version[2] = 3;
    info.tgtsize = 2;
    std::strcpy(info.tgts[0].tgtname, "pblk");
    info.tgts[0].version[0] = 4;
    std::memset(info.tgts[1].tgtname, 'r', 48);
    std::memcpy(control->info.data(), &info, sizeof info);
    CapturedStreams streams;
    ASSERT_EQ(nvmetool::lnvm_do_info(), 0);
    EXPECT_EQ(streams.out(), "LightNVM (1,2,3). 2 target type(s) registered.\nType\tVersion\npblk\t(4,0,0)\n" +
                                 std::string(48, 'r') + "\t(0,0,0)\n");
}

// Open fails before any request is made. Each call prints its own notice to the print stream and a
// perror-style line naming the path to the complaint stream.
TEST_F(LightnvmControlTest, MissingControlDevice) {
    control->openErrno = ENOENT;
    CapturedStreams streams;
    EXPECT_EQ(nvmetool::lnvm_do_init("nvme0n1", "gennvm"), -1);
    EXPECT_EQ(nvmetool::lnvm_do_list_devices(), -1);
    EXPECT_EQ(streams.out(), "Failed to open LightNVM mgmt interface\nFailed to open LightNVM mgmt interface\n");
    EXPECT_EQ(streams.err(),
              "/dev/lightnvm/control: No such file or directory\n"
              "/dev/lightnvm/control: No such file or directory\n");
    EXPECT_TRUE(sim::CommandLog().empty());
}

// ---- device commands ----------------------------------------------------------------

class LightnvmDeviceTest : public testing::Test {
protected:
    // Builds a one-group geometry whose values each produce known lines in kGeometryHuman. The
    // simulated SSD returns these bytes for identify geometry. The group's 4 channels, 8 LUNs, 2
    // planes and 1020 blocks also set the bounds for the bad-block tests.
    void SetUp() override {
        ssd = std::make_shared<sim::OpenChannelSsd>();
        sim::Install("/dev/nvme0", ssd);
        nvmetool::nvme_nvm_id id;
        std::memset(&id, 0, sizeof id);
        id.ver_id = 1;
        id.cgrps = 1;
        id.cap = 3;
        id.dom = 1;
        // The order is channel offset and length, then LUN, plane, block, page and sector, then
        // the reserved bytes. The printed ppaf lines match it: ch 20/6, lun 16/4, pl 12/2, blk
        // 0/12, pg 30/9, sec 40/2.
        id.ppaf = {20, 6, 16, 4, 12, 2, 0, 12, 30, 9, 40, 2, {}};
        nvmetool::nvme_nvm_id_group& g = id.groups[0];
        g.fmtype = 1;
        g.num_ch = 4;
        g.num_lun = 8;
        g.num_pln = 2;
        g.num_blk = 1020;
        g.num_pg = 256;
        g.fpg_sz = 16384;
        g.csecs = 4096;
        g.sos = 16;
        g.trdt = 70000;
        // Bits 0, 8 and 16 of mpos, and bits 0 and 2 of mccap, each give one decoded line in the
        // expected text.
        g.mpos = 0x10101;
        g.mccap = 0x5;
        g.cpar = 0x1;
        setGeometry(id);
        fd = open("/dev/nvme0", O_RDWR);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        close(fd);
        sim::Reset();
    }
    void setGeometry(const nvmetool::nvme_nvm_id& id) { std::memcpy(ssd->geometry.data(), &id, sizeof id); }
    nvmetool::nvme_nvm_id geometry() {
        nvmetool::nvme_nvm_id id;
        std::memcpy(&id, ssd->geometry.data(), sizeof id);
        return id;
    }
    // Reinterprets each logged command as a passthrough command, so tests can check opcode, nsid,
    // data_len and the command dwords.
    std::vector<nvme_passthru_cmd> commands() {
        std::vector<nvme_passthru_cmd> sent;
        for (const auto& logged : sim::CommandLog()) {
            nvme_passthru_cmd cmd;
            std::memcpy(&cmd, logged.command.data(), sizeof cmd);
            sent.push_back(cmd);
        }
        return sent;
    }

    std::shared_ptr<sim::OpenChannelSsd> ssd;
    int fd = -1;
};

// The human form of the SetUp geometry. Lines indented by 11 spaces are decoded explanations that
// appear only with HUMAN.
const char kGeometryHuman[] =
    "LightNVM Identify Geometry (1):\n"
    "verid    : 0x1\n"
    "vmnt     : 0\n"
    "           Generic/Enable opcodes as found in this spec.\n"
    "cgrps    : 1\n"
    "cap      : 0x3\n"
    "           [0]: Bad block table management\n"
    "           [1]: Hybrid command support\n"
    "dom      : 0x1\n"
    "           [0]: Hybrid mode (L2P MAP is in device)\n"
    "ppaf     :\n"
    " ch offs : 20 ch bits  : 6\n"
    " lun offs: 16 lun bits : 4\n"
    " pl offs : 12 pl bits  : 2\n"
    " blk offs: 0 blk bits : 12\n"
    " pg offs : 30 pg bits  : 9\n"
    " sec offs: 40 sec bits : 2\n"
    "grp      : 0\n"
    " mtype   : 0\n"
    "           NAND Flash Memory\n"
    " fmtype  : 1\n"
    "           Two bit Level Cell flash (MLC)\n"
    " chnls   : 4\n"
    " luns    : 8\n"
    " plns    : 2\n"
    " blks    : 1020\n"
    " pgs     : 256\n"
    " fpg_sz  : 16384\n"
    " csecs   : 4096\n"
    " sos     : 16\n"
    " trdt    : 70000\n"
    " trdm    : 0\n"
    " tprt    : 0\n"
    " tprm    : 0\n"
    " tbet    : 0\n"
    " tbem    : 0\n"
    " mpos    : 0x10101\n"
    "           [0]: Single plane read\n"
    "           [8]: Single plane program\n"
    "           [16]: Single plane erase\n"
    " mccap   : 0x5\n"
    "           [0]: SLC mode\n"
    "           [2]: Scramble\n"
    " cpar    : 0x1\n";

TEST_F(LightnvmDeviceTest, IdentifyGeometry) {
    CapturedStreams streams;
    ASSERT_EQ(nvmetool::lnvm_do_id_ns(fd, 1, nvmetool::HUMAN), 0);
    EXPECT_EQ(streams.out(), kGeometryHuman);
    auto sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    // Identify geometry is sent as opcode 0xE2 for the given namespace, with a 4096-byte buffer.
    EXPECT_EQ(sent[0].opcode, 0xE2);
    EXPECT_EQ(sent[0].nsid, 1u);
    EXPECT_EQ(sent[0].data_len, 4096u);
}

// Without HUMAN, every explanation line is dropped, and an empty line follows vmnt where its
// explanation would go.
TEST_F(LightnvmDeviceTest, IdentifyGeometryWithoutHumanHasAnEmptyLineAfterVmnt) {
    CapturedStreams streams;
    ASSERT_EQ(nvmetool::lnvm_do_id_ns(fd, 1, 0), 0);
    EXPECT_NE(streams.out().find("vmnt     : 0\n\ncgrps    : 1\n"), std::string::npos);
    EXPECT_EQ(streams.out().find("           "), std::string::npos);
}

// A group count of 5 is rejected after the header is printed, with a complaint and result 0. A
// positive simulated result comes back as the NVMe status with a status line naming the NSID. A
// negative one makes the call return -1 and leaves the complaint stream empty.
TEST_F(LightnvmDeviceTest, IdentifyGeometryFailuresAndInvalidGroups) {
    auto id = geometry();
    id.cgrps = 5;
    setGeometry(id);
    {
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::lnvm_do_id_ns(fd, 2, 0), 0);
        EXPECT_EQ(streams.out(), "LightNVM Identify Geometry (2):\n");
        EXPECT_EQ(streams.err(), "invalid identify geometry returned\n");
    }
    ssd->results[0xE2] = 0x4001;
    {
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::lnvm_do_id_ns(fd, 3, 0), 0x4001);
        EXPECT_EQ(streams.out(), "");
        EXPECT_EQ(streams.err(),
                  std::string("NVMe Status:") + nvmetool::nvme_status_to_string(0x4001) + "(4001) NSID:3\n");
    }
    ssd->results[0xE2] = -EIO;
    {
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::lnvm_do_id_ns(fd, 3, 0), -1);
        EXPECT_EQ(streams.err(), "");
    }
}

TEST_F(LightnvmDeviceTest, GetBadBlockTable) {
    // The table is a 64-byte header followed by one byte per block of each plane: 1020 × 2 = 2040.
    // The header has verid at byte 4, tblks as a little-endian 16-bit value at 12–13, and tfact at
    // 16. The entry at 64 + 5 does not show up in the summary.
    ssd->badBlockTable.assign(64 + 2040, 0);
    ssd->badBlockTable[4] = 0x12;  // verid
    ssd->badBlockTable[12] = 2040 & 0xFF;
    ssd->badBlockTable[13] = 2040 >> 8;
    ssd->badBlockTable[16] = 3;
    ssd->badBlockTable[64 + 5] = 1;
    CapturedStreams streams;
    // Arguments after the namespace are LUN 7 and channel 3. The first logged command is the
    // geometry identify, which gives the bounds and the table size. The second is the table read.
    ASSERT_EQ(nvmetool::lnvm_do_get_bbtbl(fd, 1, 7, 3, 0), 0);
    EXPECT_EQ(streams.out(),
              "LightNVM Bad Block Stats:\nverid    : 0x12\ntblks    : 2040\ntfact    : 3\ntgrown   : 0\n"
              "tdresv   : 0\nthresv   : 0\nUse raw output to retrieve table.\n");
    auto sent = commands();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].opcode, 0xF2);
    EXPECT_EQ(sent[1].nsid, 1u);
    EXPECT_EQ(sent[1].data_len, 64u + 1020 * 2);
    // The address is split across cdw10 (low) and cdw11 (high). LUN 7 shifts to lun_offset 16 and
    // channel 3 to ch_offset 20.
    uint64_t ppa = static_cast<uint64_t>(sent[1].cdw11) << 32 | sent[1].cdw10;
    EXPECT_EQ(ppa, uint64_t{7} << 16 | uint64_t{3} << 20);
}

// Raw output of the table is its 2040 entries without the 64-byte header, with the first entry and
// the last filler byte checked. Raw output of identify is the whole geometry page as received.
TEST_F(LightnvmDeviceTest, RawOutputIsThePageOrTheTableWithoutItsHeader) {
    ssd->badBlockTable.assign(64 + 2040, 0xAA);
    ssd->badBlockTable[64] = 1;
    {
        CapturedStreams streams;
        ASSERT_EQ(nvmetool::lnvm_do_get_bbtbl(fd, 1, 0, 0, nvmetool::RAW), 0);
        std::string out = streams.out();
        ASSERT_EQ(out.size(), 2040u);
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(static_cast<uint8_t>(out[2039]), 0xAA);
    }
    CapturedStreams streams;
    ASSERT_EQ(nvmetool::lnvm_do_id_ns(fd, 1, nvmetool::RAW), 0);
    EXPECT_EQ(streams.out(), std::string(ssd->geometry.begin(), ssd->geometry.end()));
}

// The first three cases are refused after only the identify, with -22 and one complaint. A channel
// equal to num_ch or a LUN equal to num_lun is already out of range, as is any negative id. A
// positive status is returned as-is with a status line, and an errno failure returns -1 with a
// perror-style line. None of these print a table.
TEST_F(LightnvmDeviceTest, GetBadBlockTableRefusalsAndFailures) {
    struct Case {
        const char* what;
        int lunid, chid;
        int tableResult;
        int result;
        std::string err;
        size_t sent;
    } cases[] = {
        {"channel equal to num_ch", 0, 4, 0, -22, "Out of bound channel id or LUN id\n", 1},
        {"lun equal to num_lun", 8, 0, 0, -22, "Out of bound channel id or LUN id\n", 1},
        {"negative channel", 0, -1, 0, -22, "Out of bound channel id or LUN id\n", 1},
        {"status", 0, 0, 0x4002, 0x4002,
         std::string("NVMe Status:") + nvmetool::nvme_status_to_string(0x4002) + "(4002)\n", 2},
        {"system failure is reported, not printed as a table", 0, 0, -EIO, -1,
         "get bad block table: Input/output error\n", 2},
    };
    for (const Case& c : cases) {
        sim::ClearCommandLog();
        ssd->results[0xF2] = c.tableResult;
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::lnvm_do_get_bbtbl(fd, 1, c.lunid, c.chid, 0), c.result) << c.what;
        EXPECT_EQ(streams.err(), c.err) << c.what;
        EXPECT_EQ(streams.out(), "") << c.what;
        EXPECT_EQ(commands().size(), c.sent) << c.what;
    }
}

TEST_F(LightnvmDeviceTest, SetBadBlockTable) {
    // Arguments are channel 3, LUN 7, plane 1, block 1019 and value 0x02. The command carries no
    // data buffer. The address packs block at offset 0, plane at 12, LUN at 16 and channel at 20,
    // and the value goes in the upper half of cdw12.
    ASSERT_EQ(nvmetool::lnvm_do_set_bbtbl(fd, 1, 3, 7, 1, 1019, 0x02), 0);
    auto sent = commands();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].opcode, 0xF1);
    EXPECT_EQ(sent[1].nsid, 1u);
    EXPECT_EQ(sent[1].data_len, 0u);
    EXPECT_EQ(sent[1].addr, 0u);
    uint64_t ppa = static_cast<uint64_t>(sent[1].cdw11) << 32 | sent[1].cdw10;
    EXPECT_EQ(ppa, uint64_t{1019} | uint64_t{1} << 12 | uint64_t{7} << 16 | uint64_t{3} << 20);
    EXPECT_EQ(sent[1].cdw12, 0x02u << 16);  // nlb 0, value in byte 50

    struct Case {
        int chid, lunid, plnid, blkid;
    } outside[] = {{4, 0, 0, 0}, {0, 8, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1020}, {0, 0, 0, -1}};
    for (const Case& c : outside) {
        CapturedStreams streams;
        EXPECT_EQ(nvmetool::lnvm_do_set_bbtbl(fd, 1, c.chid, c.lunid, c.plnid, c.blkid, 1), -22);
        EXPECT_EQ(streams.err(), "Out of bound channel id, LUN id, plane id, orblock id\n");
    }
    // An errno failure from the device makes the call return -1 and prints a perror-style line.
    ssd->results[0xF1] = -ENODEV;
    CapturedStreams streams;
    EXPECT_EQ(nvmetool::lnvm_do_set_bbtbl(fd, 1, 0, 0, 0, 0, 1), -1);
    EXPECT_EQ(streams.err(), "set bad block table: No such device\n");
}

// Arguments go channel, LUN, plane, block. The field lengths are all zero, yet the 16-bit block
// value survives in full, so lengths do not mask here. The plane lands at bit 63, while the LUN at
// offset 64 and the channel at offset 200 add nothing.
TEST(LightnvmAddressTest, FieldsAtOffsetsOf64OrMoreAddNothing) {
    nvmetool::nvme_nvm_addr_format f{};
    f.blk_offset = 0;
    f.pln_offset = 63;
    f.lun_offset = 64;
    f.ch_offset = 200;
    EXPECT_EQ(nvmetool::lnvm_block_address(f, 0x7F, 0xFF, 1, 0xFFFF), 0xFFFFull | 1ull << 63);
    f.ch_offset = 56;
    EXPECT_EQ(nvmetool::lnvm_block_address(f, 0xFF, 0, 0, 0), 0x7Full << 56);  // channel keeps 7 bits
}

}  // namespace
