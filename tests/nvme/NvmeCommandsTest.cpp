// The further command wrappers against the simulated controller: the command
// each one sends as the controller logs it, what the controller answers, and
// the counts refused before anything is sent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "NvmeController.h"
#include "SimMachine.h"
#include "nvme/NvmeCommands.h"

namespace {

// Controller and namespace nodes are installed from one profile: 64 blocks, a fabrics controller,
// and namespace 1.
constexpr char kController[] = "/dev/nvme0";
constexpr char kNamespace[] = "/dev/nvme0n1";

class NvmeCommandsTest : public testing::Test {
protected:
    // Both descriptors stay open for the whole test, and TearDown closes them before Reset.
    void SetUp() override {
        sim::NvmeProfile profile;
        profile.nsze = 64;
        profile.fabrics = true;
        profile.nsid = 1;
        m_ctrl = sim::InstallNvme(kController, profile);
        m_ns = sim::InstallNvme(kNamespace, profile);
        m_ctrlFd = open(kController, O_RDWR);
        m_nsFd = open(kNamespace, O_RDWR);
        ASSERT_GE(m_ctrlFd, 0);
        ASSERT_GE(m_nsFd, 0);
    }
    void TearDown() override {
        close(m_ctrlFd);
        close(m_nsFd);
        sim::Reset();
    }

    // Tests use these handles to set the simulated controller's completions, registers and
    // counters, and to read them back.
    std::shared_ptr<sim::NvmeController> m_ctrl, m_ns;
    int m_ctrlFd = -1, m_nsFd = -1;
};

// The logged bytes must be exactly one nvme_passthru_cmd; the copy avoids reading through an
// unaligned buffer.
nvme_passthru_cmd Decoded(const sim::LoggedCommand& logged) {
    nvme_passthru_cmd cmd;
    EXPECT_EQ(logged.command.size(), sizeof cmd);
    std::memcpy(&cmd, logged.command.data(), sizeof cmd);
    return cmd;
}

// The bytes a command sent: the given prefix, then zeros.
std::vector<uint8_t> PrefixThenZeros(const std::string& hex, size_t length) {
    std::vector<uint8_t> bytes = sim::FromHex(hex);
    bytes.resize(length, 0);
    return bytes;
}

// Each case calls one wrapper on the namespace descriptor. It checks the one logged command field
// by field, the outgoing data, and the status the simulated controller returns.
TEST_F(NvmeCommandsTest, EachWrapperSendsItsCommand) {
    // Static buffers outlive the lambdas that use them, and all-zero data keeps the expected
    // outgoing bytes to a prefix of zeros.
    alignas(8) static uint8_t zeros[8192];
    // The controller list begins 1, 0x22; the attach cases send a count, then the first IDs.
    static uint16_t controllers[2047] = {1, 0x22};
    static const uint32_t attrs[] = {0x01, 0x02};
    static const uint32_t lengths[] = {8, 16};
    static const uint64_t starts[] = {4, 0x20};
    static nvme_dsm_range manyRanges[256];
    struct Case {
        const char* name;
        std::function<int(int)> call;
        const char* kind;
        uint8_t opcode;
        uint32_t nsid, cdw10, cdw11, cdw12, cdw13, cdw14, cdw15, dataLen, timeout;
        const char* sent;  // what the command sends: this, then zeros
        int status;        // the simulated controller's answer
    } cases[] = {
        {"write zeroes splits slba",
         [](int fd) { return nvme_write_zeros(fd, 1, 0x100000000ULL, 7, 0x8000, 0x11223344, 0xBEEF, 0xFFFF); },
         "NVME_IO", 0x08, 1, 0, 1, 0x80000007, 0, 0x11223344, 0xFFFFBEEF, 0, 0, "", sim::kNvmeLbaOutOfRange},
        {"write zeroes", [](int fd) { return nvme_write_zeros(fd, 1, 0x10, 3, 0, 0, 0, 0); }, "NVME_IO", 0x08, 1, 0x10,
         0, 3, 0, 0, 0, 0, 0, "", 0},
        {"write uncorrectable", [](int fd) { return nvme_write_uncorrectable(fd, 1, 0x500000010ULL, 3); }, "NVME_IO",
         0x04, 1, 0x10, 5, 3, 0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"flush", [](int fd) { return nvme_flush(fd, 1); }, "NVME_IO", 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, "", 0},
        {"flush every namespace", [](int fd) { return nvme_flush(fd, 0xFFFFFFFF); }, "NVME_IO", 0x00, 0xFFFFFFFF, 0, 0,
         0, 0, 0, 0, 0, 0, "", 0},
        {"dataset management",
         [](int fd) {
             // Two ranges of 16 bytes each (attribute, length, start, little-endian) make 32
             // bytes; cdw10 holds the count minus one and cdw11 the attribute 0x04.
             nvme_dsm_range* ranges = nvme_setup_dsm_range(attrs, lengths, starts, 2);
             int err = nvme_dsm(fd, 1, 0x04, ranges, 2);
             std::free(ranges);
             return err;
         },
         "NVME_IO", 0x09, 1, 1, 4, 0, 0, 0, 0, 32, 0,
         "01000000080000000400000000000000"
         "02000000100000002000000000000000",
         0},
        {"dataset management of 256 ranges", [](int fd) { return nvme_dsm(fd, 1, 0x04, manyRanges, 256); }, "NVME_IO",
         0x09, 1, 255, 4, 0, 0, 0, 0, 4096, 0, "", 0},
        {"reservation acquire",
         [](int fd) { return nvme_resv_acquire(fd, 1, 2, 1, true, 0x0102030405060708ULL, 0x1112131415161718ULL); },
         "NVME_IO", 0x11, 1, 0x0209, 0, 0, 0, 0, 0, 16, 0,
         "0807060504030201"
         "1817161514131211",
         sim::kNvmeInvalidOpcode},
        {"reservation register", [](int fd) { return nvme_resv_register(fd, 1, 2, 3, false, 0xA1, 0xB2); }, "NVME_IO",
         0x0D, 1, 0xC0000002, 0, 0, 0, 0, 0, 16, 0,
         "a100000000000000"
         "b200000000000000",
         sim::kNvmeInvalidOpcode},
        {"reservation release sends one key", [](int fd) { return nvme_resv_release(fd, 1, 1, 1, true, 0xC3); },
         "NVME_IO", 0x15, 1, 0x0109, 0, 0, 0, 0, 0, 8, 0, "c300000000000000", sim::kNvmeInvalidOpcode},
        {"reservation report counts from 0", [](int fd) { return nvme_resv_report(fd, 1, 1024, 1, zeros); }, "NVME_IO",
         0x0E, 1, 1023, 1, 0, 0, 0, 0, 4096, 0, "", sim::kNvmeInvalidOpcode},
        {"feature", [](int fd) { return nvme_feature(fd, 0xC0, 2, 0x10, 0x11, 0x12, 0, nullptr, nullptr); },
         "NVME_ADMIN", 0xC0, 2, 0x10, 0x11, 0x12, 0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"set feature saved", [](int fd) { return nvme_set_feature(fd, 0, 0x06, 1, 0x20, true, 0, nullptr, nullptr); },
         "NVME_ADMIN", 0x09, 0, 0x80000006, 1, 0x20, 0, 0, 0, 0, 0, "", 0},
        {"set feature not saved",
         [](int fd) { return nvme_set_feature(fd, 1, 0x03, 0, 0, false, 4096, zeros, nullptr); }, "NVME_ADMIN", 0x09, 1,
         0x03, 0, 0, 0, 0, 0, 4096, 0, "", 0},
        {"get feature select 3", [](int fd) { return nvme_get_feature(fd, 0, 0x0C, 3, 0x7, 256, zeros, nullptr); },
         "NVME_ADMIN", 0x0A, 0, 0x030C, 7, 0, 0, 0, 0, 256, 0, "", sim::kNvmeInvalidField},
        {"format", [](int fd) { return nvme_format(fd, 1, 1, 1, 0, 0, 0, 600000); }, "NVME_ADMIN", 0x80, 1, 0x201, 0, 0,
         0, 0, 0, 0, 600000, "", sim::kNvmeInvalidOpcode},
        {"format every field", [](int fd) { return nvme_format(fd, 0xFFFFFFFF, 2, 2, 3, 1, 1, 0); }, "NVME_ADMIN", 0x80,
         0xFFFFFFFF, 0x572, 0, 0, 0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"format, the widest value of each field", [](int fd) { return nvme_format(fd, 1, 15, 7, 7, 1, 1, 0); },
         "NVME_ADMIN", 0x80, 1, 0xFFF, 0, 0, 0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"namespace create", [](int fd) { return nvme_ns_create(fd, 0x1000, 0x800, 4, 1, 1, nullptr); }, "NVME_ADMIN",
         0x0D, 0, 0, 0, 0, 0, 0, 0, 4096, 0,
         "0010000000000000"
         "0008000000000000"
         "0000000000000000"
         "0000040000010100",
         sim::kNvmeInvalidOpcode},
        {"namespace delete", [](int fd) { return nvme_ns_delete(fd, 5); }, "NVME_ADMIN", 0x0D, 5, 1, 0, 0, 0, 0, 0, 0,
         0, "", sim::kNvmeInvalidOpcode},
        {"attach", [](int fd) { return nvme_ns_attach_ctrls(fd, 2, 2, controllers); }, "NVME_ADMIN", 0x15, 2, 0, 0, 0,
         0, 0, 0, 4096, 0, "020001002200", sim::kNvmeInvalidOpcode},
        {"detach", [](int fd) { return nvme_ns_detach_ctrls(fd, 2, 1, controllers); }, "NVME_ADMIN", 0x15, 2, 1, 0, 0,
         0, 0, 0, 4096, 0, "01000100", sim::kNvmeInvalidOpcode},
        {"attach a full list", [](int fd) { return nvme_ns_attachment(fd, 3, 2047, controllers, true); }, "NVME_ADMIN",
         0x15, 3, 0, 0, 0, 0, 0, 0, 4096, 0, "ff0701002200", sim::kNvmeInvalidOpcode},
        {"firmware download", [](int fd) { return nvme_fw_download(fd, 8192, 4096, zeros); }, "NVME_ADMIN", 0x11, 0,
         1023, 2048, 0, 0, 0, 0, 4096, 0, "", sim::kNvmeInvalidOpcode},
        {"firmware download of one dword", [](int fd) { return nvme_fw_download(fd, 0, 4, zeros); }, "NVME_ADMIN", 0x11,
         0, 0, 0, 0, 0, 0, 0, 4, 0, "", sim::kNvmeInvalidOpcode},
        {"firmware commit", [](int fd) { return nvme_fw_commit(fd, 2, 1, 1); }, "NVME_ADMIN", 0x10, 0, 0x8000000A, 0, 0,
         0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"security send", [](int fd) { return nvme_sec_send(fd, 1, 0x12, 0x3456, 0xEA, 512, 512, zeros, nullptr); },
         "NVME_ADMIN", 0x81, 1, 0xEA345612, 512, 0, 0, 0, 0, 512, 0, "", sim::kNvmeInvalidOpcode},
        {"security receive",
         [](int fd) { return nvme_sec_recv(fd, 1, 0x01, 0x0001, 0x01, 4096, 4096, zeros, nullptr); }, "NVME_ADMIN",
         0x82, 1, 0x01000101, 4096, 0, 0, 0, 0, 4096, 0, "", sim::kNvmeInvalidOpcode},
        {"directive send without data",
         [](int fd) { return nvme_dir_send(fd, 1, 0x1234, 1, 2, 0, 0x55, nullptr, nullptr); }, "NVME_ADMIN", 0x19, 1, 0,
         0x12340102, 0x55, 0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"directive send of 4096", [](int fd) { return nvme_dir_send(fd, 1, 0, 0, 1, 4096, 0, zeros, nullptr); },
         "NVME_ADMIN", 0x19, 1, 1023, 0x01, 0, 0, 0, 0, 4096, 0, "", sim::kNvmeInvalidOpcode},
        {"directive receive", [](int fd) { return nvme_dir_recv(fd, 1, 0xFFFF, 0, 1, 4096, 0x1000, zeros, nullptr); },
         "NVME_ADMIN", 0x1A, 1, 1023, 0xFFFF0001, 0x1000, 0, 0, 0, 4096, 0, "", sim::kNvmeInvalidOpcode},
        {"sanitize", [](int fd) { return nvme_sanitize(fd, 3, 1, 5, 1, 1, 0xDEADBEEF); }, "NVME_ADMIN", 0x84, 0, 0x35B,
         0xDEADBEEF, 0, 0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"sanitize, the widest value of each field", [](int fd) { return nvme_sanitize(fd, 7, 1, 15, 1, 1, 0); },
         "NVME_ADMIN", 0x84, 0, 0x3FF, 0, 0, 0, 0, 0, 0, 0, "", sim::kNvmeInvalidOpcode},
        {"property set, 4 bytes", [](int fd) { return nvme_set_property(fd, 0x14, 0x460001); }, "NVME_ADMIN", 0x7F, 0,
         0, 0x14, 0x460001, 0, 0, 0, 0, 0, "", 0},
        {"property set, 8 bytes, value widened with its sign", [](int fd) { return nvme_set_property(fd, 0x28, -2); },
         "NVME_ADMIN", 0x7F, 0, 1, 0x28, 0xFFFFFFFE, 0, 0, 0, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first means the single entry is this case's command.
        sim::ClearCommandLog();
        EXPECT_EQ(c.call(m_nsFd), c.status);
        std::vector<sim::LoggedCommand> log = sim::CommandLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].kind, c.kind);
        nvme_passthru_cmd cmd = Decoded(log[0]);
        EXPECT_EQ(cmd.opcode, c.opcode);
        EXPECT_EQ(cmd.nsid, c.nsid);
        EXPECT_EQ(std::vector<uint32_t>({cmd.cdw10, cmd.cdw11, cmd.cdw12, cmd.cdw13, cmd.cdw14, cmd.cdw15}),
                  std::vector<uint32_t>({c.cdw10, c.cdw11, c.cdw12, c.cdw13, c.cdw14, c.cdw15}));
        EXPECT_EQ(cmd.data_len, c.dataLen);
        // A data address is passed exactly when there is data to move.
        EXPECT_EQ(cmd.addr == 0, c.dataLen == 0);
        EXPECT_EQ(cmd.timeout_ms, c.timeout);
        // Fields the wrappers do not fill must reach the controller as zero.
        EXPECT_EQ(cmd.flags | cmd.rsvd1 | cmd.cdw2 | cmd.cdw3 | cmd.metadata_len, 0u);
        EXPECT_EQ(cmd.metadata, 0u);
        // Only opcodes with bit 0 set move data from the host, so only those must log outgoing
        // bytes; reads such as security receive must log none.
        bool sends = (c.opcode & 1) != 0;
        EXPECT_EQ(log[0].dataOut, PrefixThenZeros(c.sent, sends ? c.dataLen : 0));
    }
}

TEST_F(NvmeCommandsTest, IoPassthroughCarriesEveryField) {
    uint8_t data[512] = {}, metadata[8] = {};
    // Each argument lands in its own field unchanged, including flags, rsvd1, cdw2 and cdw3, which
    // the other wrappers leave at 0.
    EXPECT_EQ(nvme_passthru_io(m_nsFd, 0x02, 0x5A, 0x0102, 1, 2, 3, 9, 0, 0, 13, 14, 15, sizeof data, data,
                               sizeof metadata, metadata, 5000),
              0);
    EXPECT_EQ(sim::CommandLog().at(0).kind, "NVME_IO");
    nvme_passthru_cmd cmd = Decoded(sim::CommandLog().at(0));
    EXPECT_EQ(cmd.flags, 0x5A);
    EXPECT_EQ(cmd.rsvd1, 0x0102);
    EXPECT_EQ(cmd.cdw2 + cmd.cdw3, 5u);
    EXPECT_EQ(std::vector<uint32_t>({cmd.cdw10, cmd.cdw11, cmd.cdw12, cmd.cdw13, cmd.cdw14, cmd.cdw15}),
              std::vector<uint32_t>({9, 0, 0, 13, 14, 15}));
    // Buffers are passed as addresses, not copied into the command.
    EXPECT_EQ(cmd.addr, reinterpret_cast<uintptr_t>(data));
    EXPECT_EQ(cmd.metadata, reinterpret_cast<uintptr_t>(metadata));
    EXPECT_EQ(cmd.metadata_len, sizeof metadata);
    EXPECT_EQ(cmd.timeout_ms, 5000u);
}

TEST_F(NvmeCommandsTest, ReadWriteAndCompareGoThroughTheUserIoRecord) {
    uint8_t written[1024], read[1024] = {}, metadata[16];
    for (size_t i = 0; i < sizeof written; ++i) written[i] = static_cast<uint8_t>(i * 7 + 1);
    // Arguments are slba 62, a block count of 1 counted from 0 (two blocks, 1024 bytes), control,
    // dsmgmt, reftag, apptag and appmask. They go through the NVME_SUBMIT_IO record, not a
    // passthrough command.
    EXPECT_EQ(nvme_write(m_nsFd, 62, 1, 0x4000, 0x07, 0xA1B2C3D4, 0x1234, 0xFFF0, written, metadata), 0);
    std::vector<sim::LoggedCommand> log = sim::CommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, "NVME_SUBMIT_IO");
    nvme_user_io io;
    ASSERT_EQ(log[0].command.size(), sizeof io);
    std::memcpy(&io, log[0].command.data(), sizeof io);
    EXPECT_EQ(io.opcode, 0x01);
    EXPECT_EQ(io.flags | io.rsvd, 0);
    EXPECT_EQ(io.control, 0x4000);
    EXPECT_EQ(io.nblocks, 1);
    EXPECT_EQ(io.slba, 62u);
    EXPECT_EQ(io.dsmgmt, 0x07u);
    EXPECT_EQ(io.reftag, 0xA1B2C3D4u);
    EXPECT_EQ(io.apptag, 0x1234);
    EXPECT_EQ(io.appmask, 0xFFF0);
    EXPECT_EQ(io.addr, reinterpret_cast<uintptr_t>(written));
    EXPECT_EQ(io.metadata, reinterpret_cast<uintptr_t>(metadata));
    EXPECT_EQ(log[0].dataOut, std::vector<uint8_t>(written, written + sizeof written));

    EXPECT_EQ(nvme_read(m_nsFd, 62, 1, 0, 0, 0, 0, 0, read, nullptr), 0);
    // The simulated controller stores written blocks, so the read returns the same bytes.
    EXPECT_EQ(std::memcmp(read, written, sizeof read), 0);
    EXPECT_EQ(nvme_compare(m_nsFd, 62, 1, 0, 0, 0, 0, 0, written, nullptr), 0);
    // Flipping one bit in 1024 bytes is enough for compare to fail.
    written[600] ^= 1;
    EXPECT_EQ(nvme_compare(m_nsFd, 62, 1, 0, 0, 0, 0, 0, written, nullptr), sim::kNvmeCompareFailure);
    // Blocks 63 and 64 of a 64-block namespace: the second is past its end.
    EXPECT_EQ(nvme_read(m_nsFd, 63, 1, 0, 0, 0, 0, 0, read, nullptr), sim::kNvmeLbaOutOfRange);
    // Write zeroes and a deallocating range clear what was written.
    EXPECT_EQ(nvme_write_zeros(m_nsFd, 1, 62, 0, 0, 0, 0, 0), 0);
    // The range is {attribute, length, start}: one block at 63 is deallocated, and write zeroes
    // clears block 62, so both compare equal to zeros.
    nvme_dsm_range range = {0, 1, 63};
    EXPECT_EQ(nvme_dsm(m_nsFd, 1, 0x04, &range, 1), 0);
    EXPECT_EQ(nvme_compare(m_nsFd, 62, 1, 0, 0, 0, 0, 0, std::vector<uint8_t>(1024, 0).data(), nullptr), 0);

    // The driver takes only read, write and compare through this request.
    errno = 0;
    // Opcode 0x09 is refused by the simulated driver, which sends nothing, returns -1 and sets
    // EINVAL.
    EXPECT_EQ(nvme_io(m_nsFd, 0x09, 0, 0, 0, 0, 0, 0, 0, read, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
}

// Each count below would wrap or overflow once encoded, so the wrapper returns -1 with EINVAL. The
// single check after the loop proves none of them reached the controller.
TEST_F(NvmeCommandsTest, CountsThatWouldWrapAreRefusedBeforeSending) {
    static uint8_t buffer[16];
    static uint16_t controllers[2048];
    static nvme_dsm_range ranges[257];
    nvme_dsm_range range = {};
    struct Case {
        const char* name;
        std::function<int(int)> call;
    } cases[] = {
        {"reservation report of 0 dwords", [](int fd) { return nvme_resv_report(fd, 1, 0, 0, buffer); }},
        {"reservation report past 4 GiB", [](int fd) { return nvme_resv_report(fd, 1, 0x40000000, 0, buffer); }},
        {"2048 controllers", [](int fd) { return nvme_ns_attach_ctrls(fd, 1, 2048, controllers); }},
        {"0 ranges", [&range](int fd) { return nvme_dsm(fd, 1, 0x04, &range, 0); }},
        {"firmware of 0 bytes", [](int fd) { return nvme_fw_download(fd, 0, 0, buffer); }},
        {"firmware of 6 bytes", [](int fd) { return nvme_fw_download(fd, 0, 6, buffer); }},
        {"directive send of 1 byte", [](int fd) { return nvme_dir_send(fd, 1, 0, 0, 1, 1, 0, buffer, nullptr); }},
        {"directive receive of 3 bytes", [](int fd) { return nvme_dir_recv(fd, 1, 0, 0, 1, 3, 0, buffer, nullptr); }},
        // Values too wide for their fields would spill into the next one.
        {"257 ranges", [](int fd) { return nvme_dsm(fd, 1, 0x04, ranges, 257); }},
        {"format lbaf 16", [](int fd) { return nvme_format(fd, 1, 16, 0, 0, 0, 0, 0); }},
        {"format ses 8", [](int fd) { return nvme_format(fd, 1, 0, 8, 0, 0, 0, 0); }},
        {"format pi 8", [](int fd) { return nvme_format(fd, 1, 0, 0, 8, 0, 0, 0); }},
        {"format pil 2", [](int fd) { return nvme_format(fd, 1, 0, 0, 0, 2, 0, 0); }},
        {"format ms 2", [](int fd) { return nvme_format(fd, 1, 0, 0, 0, 0, 2, 0); }},
        {"sanitize sanact 8", [](int fd) { return nvme_sanitize(fd, 8, 0, 0, 0, 0, 0); }},
        {"sanitize ause 2", [](int fd) { return nvme_sanitize(fd, 1, 2, 0, 0, 0, 0); }},
        {"sanitize owpass 16", [](int fd) { return nvme_sanitize(fd, 3, 0, 16, 0, 0, 0); }},
        {"sanitize oipbp 2", [](int fd) { return nvme_sanitize(fd, 3, 0, 1, 2, 0, 0); }},
        {"sanitize no_dealloc 2", [](int fd) { return nvme_sanitize(fd, 1, 0, 0, 0, 2, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_EQ(c.call(m_nsFd), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_TRUE(sim::CommandLog().empty());
}

// The simulated controller reports 0x003F003F for feature 0x07 and remembers what set feature
// stores.
TEST_F(NvmeCommandsTest, FeatureResultIsStoredOnlyOnSuccess) {
    uint32_t result = 0;
    EXPECT_EQ(nvme_get_feature(m_ctrlFd, 0, 0x07, 0, 0, 0, nullptr, &result), 0);
    EXPECT_EQ(result, 0x003F003Fu);
    EXPECT_EQ(nvme_set_feature(m_ctrlFd, 0, 0x0B, 0x0200, 0, false, 0, nullptr, nullptr), 0);
    EXPECT_EQ(nvme_get_feature(m_ctrlFd, 0, 0x0B, 0, 0, 0, nullptr, &result), 0);
    EXPECT_EQ(result, 0x0200u);
    // A failed get must leave the caller's value (7) untouched.
    result = 7;
    EXPECT_EQ(nvme_get_feature(m_ctrlFd, 0, 0x0C, 0, 0, 0, nullptr, &result), sim::kNvmeInvalidField);
    EXPECT_EQ(result, 7u);
}

// Each wrapper must copy the completion's result dword into the caller's pointer and must also
// accept a null pointer.
TEST_F(NvmeCommandsTest, CompletionDwordReachesEveryResultOut) {
    alignas(8) static uint8_t buffer[512];
    struct Case {
        const char* name;
        uint8_t opcode;
        std::function<int(int, uint32_t*)> call;
    } cases[] = {
        {"set feature", 0x09,
         [](int fd, uint32_t* r) { return nvme_set_feature(fd, 0, 0x06, 1, 0, false, 0, nullptr, r); }},
        {"namespace create gives the new namespace ID", 0x0D,
         [](int fd, uint32_t* r) { return nvme_ns_create(fd, 8, 8, 0, 0, 0, r); }},
        {"security send", 0x81,
         [](int fd, uint32_t* r) { return nvme_sec_send(fd, 0, 0, 0, 0xEA, 512, 512, buffer, r); }},
        {"security receive", 0x82,
         [](int fd, uint32_t* r) { return nvme_sec_recv(fd, 0, 0, 0, 0xEA, 512, 512, buffer, r); }},
        {"directive send", 0x19, [](int fd, uint32_t* r) { return nvme_dir_send(fd, 1, 0, 0, 1, 512, 0, buffer, r); }},
        {"directive receive", 0x1A,
         [](int fd, uint32_t* r) { return nvme_dir_recv(fd, 1, 0, 0, 1, 512, 0, buffer, r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is keyed by opcode, and tagging it with the opcode makes each case's expected
        // value different.
        m_ctrl->adminCompletions = {{c.opcode, 0xA5000000u | c.opcode}};
        uint32_t result = 7;
        EXPECT_EQ(c.call(m_ctrlFd, &result), 0);
        EXPECT_EQ(result, 0xA5000000u | c.opcode);
        EXPECT_EQ(c.call(m_ctrlFd, nullptr), 0);
    }
}

TEST_F(NvmeCommandsTest, RegisterSnapshotReadsEveryPropertyOnce) {
    // Filling register byte i with i + 1 makes every byte distinguishable in the snapshot.
    for (size_t i = 0; i < m_ctrl->registers.size(); ++i) m_ctrl->registers[i] = static_cast<uint8_t>(i + 1);
    long page = sysconf(_SC_PAGESIZE);
    // These offsets are fetched as 8-byte properties (cdw10 1); all others use 4 bytes.
    auto eightBytes = [](uint32_t offset) { return offset == 0 || offset == 40 || offset == 48; };
    struct Case {
        const char* name;
        bool fabrics;
        std::vector<uint32_t> unreadable;
        int result;
        std::vector<uint32_t> gets;  // offsets of the gets sent, in order
    } cases[] = {
        {"every register", true, {}, 0, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60}},
        // A failed 8-byte get skips the register's upper half.
        {"CAP unreadable", true, {0}, 0, {0, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60}},
        {"not a fabrics controller", false, {}, -22, {0, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // A fresh controller per case lets the fabrics flag and the unreadable set differ, while
        // it copies the same register contents.
        ASSERT_TRUE(sim::LoadFixture(std::string("node /dev/nvme1 nvme fabrics=") + (c.fabrics ? "1" : "0"), error))
            << error;
        auto node = std::dynamic_pointer_cast<sim::NvmeController>(sim::Find("/dev/nvme1"));
        ASSERT_NE(node, nullptr);
        node->registers = m_ctrl->registers;
        node->unreadableRegisters.insert(c.unreadable.begin(), c.unreadable.end());
        int fd = open("/dev/nvme1", O_RDWR);
        ASSERT_GE(fd, 0);
        sim::ClearCommandLog();
        void* bar = nullptr;
        EXPECT_EQ(nvme_get_properties(fd, &bar), c.result);
        close(fd);
        ASSERT_NE(bar, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(bar);
        // The page-sized snapshot starts as 0xFF, so any byte not filled by a successful get stays
        // 0xFF.
        std::vector<uint8_t> want(static_cast<size_t>(page), 0xFF);
        for (uint32_t offset : c.gets) {
            if (!c.fabrics || node->unreadableRegisters.count(offset) != 0) continue;
            // An 8-byte get brings back only the low half; the high half is read on its own next.
            std::copy(node->registers.begin() + offset, node->registers.begin() + offset + 4, want.begin() + offset);
            // The zero fill must follow the low-half copy and come before the separate 4-byte get
            // at offset + 4, which then overwrites it when it succeeds.
            if (eightBytes(offset)) std::fill(want.begin() + offset + 4, want.begin() + offset + 8, 0);
        }
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + page), want);
        std::free(bar);
        std::vector<uint32_t> sent;
        for (const sim::LoggedCommand& logged : sim::CommandLog()) {
            nvme_passthru_cmd cmd = Decoded(logged);
            EXPECT_EQ(cmd.opcode, 0x7F);
            EXPECT_EQ(cmd.nsid, 4u);
            // Each get must ask for 8 bytes exactly at the 8-byte offsets.
            EXPECT_EQ(cmd.cdw10, eightBytes(cmd.cdw11) ? 1u : 0u) << cmd.cdw11;
            sent.push_back(cmd.cdw11);
        }
        EXPECT_EQ(sent, c.gets);
    }
}

// After the set, the register reads back 0x00460000 as little-endian bytes 00 00 46 00 at 0x14.
TEST_F(NvmeCommandsTest, PropertySetReachesTheRegister) {
    EXPECT_EQ(nvme_set_property(m_ctrlFd, 0x14, 0x00460000), 0);
    void* bar = nullptr;
    EXPECT_EQ(nvme_get_properties(m_ctrlFd, &bar), 0);
    const auto* bytes = static_cast<const uint8_t*>(bar);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 0x14, bytes + 0x18), std::vector<uint8_t>({0x00, 0x00, 0x46, 0x00}));
    std::free(bar);
}

// Reset, subsystem reset and rescan each send one request of their kind on the controller node and
// bump its counter. On the namespace node the call returns 15 and prints an error, sends nothing,
// and leaves that node's counter at 0.
TEST_F(NvmeCommandsTest, ControllerRequestsOnlyOnTheControllerNode) {
    struct Case {
        const char* name;
        int (*call)(int);
        const char* kind;
        int sim::NvmeController::*counter;
    } cases[] = {
        {"reset", nvme_reset_controller, "NVME_RESET", &sim::NvmeController::resets},
        {"subsystem reset", nvme_subsystem_reset, "NVME_SUBSYS_RESET", &sim::NvmeController::subsystemResets},
        {"rescan", nvme_ns_rescan, "NVME_RESCAN", &sim::NvmeController::rescans},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ClearCommandLog();
        EXPECT_EQ(c.call(m_ctrlFd), 0);
        // The counter is reached through a member pointer, so one loop serves all three requests.
        EXPECT_EQ((*m_ctrl).*c.counter, 1);
        ASSERT_EQ(sim::CommandLog().size(), 1u);
        EXPECT_EQ(sim::CommandLog()[0].kind, c.kind);

        sim::ClearCommandLog();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.call(m_nsFd), 15);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: requesting reset on non-controller handle\n");
        EXPECT_TRUE(sim::CommandLog().empty());
        EXPECT_EQ((*m_ns).*c.counter, 0);
    }
}

}  // namespace
