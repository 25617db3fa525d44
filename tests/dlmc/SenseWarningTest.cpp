// When dlmc warns about the sense data of a reply: only when no ATA registers
// can be found in it. A normal fixed-format reply with registers, or a
// descriptor reply with the ATA descriptor, passes without a word.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <scsi/sg.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DlmcOutput.h"
#include "SimMachine.h"
#include "os_linux.h"

namespace {

const char* const kPath = "/dev/sdc";

// Completes every command with CHECK CONDITION and the given sense bytes.
class SenseReplyNode : public sim::Node {
public:
    explicit SenseReplyNode(std::vector<uint8_t> sense) : m_sense(std::move(sense)) {}
    int ioctl(unsigned long request, void* arg) override {
        if (request != SG_IO) {
            errno = ENOTTY;
            return -1;
        }
        auto& header = *static_cast<sg_io_hdr_t*>(arg);
        const size_t n = m_sense.size() < header.mx_sb_len ? m_sense.size() : header.mx_sb_len;
        std::memcpy(header.sbp, m_sense.data(), n);
        header.sb_len_wr = static_cast<unsigned char>(n);
        header.status = 0x02;
        header.masked_status = 0x01;
        header.driver_status = 0x08;  // sense only
        return 0;
    }

private:
    std::vector<uint8_t> m_sense;
};

TEST(SenseWarningTest, TheWarningMeansNoRegistersWereFound) {
    const std::string warning = "[os_linux][send_scsi_cmd():#N] SG_IO: bad/missing sense data !!\n";
    const struct {
        const char* what;
        std::vector<uint8_t> sense;
        int result;
        std::string printed;
    } cases[] = {
        // 70h, RECOVERED ERROR, ATA PASS-THROUGH INFORMATION AVAILABLE; status 50h in byte 9.
        {"fixed format with registers", {0x70, 0, 0x01, 0, 0, 0, 0, 0x0A, 0, 0x50, 0, 0, 0, 0x1D, 0, 0, 0, 0}, 0, ""},
        // 72h with the ATA status return descriptor (09h): status 50h.
        {"descriptor with the ATA descriptor",
         {0x72, 0x01, 0, 0x1D, 0, 0, 0, 14, 0x09, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x50},
         0,
         ""},
        // 72h with only an information descriptor (00h): nowhere to find the registers.
        {"descriptor without the ATA descriptor",
         {0x72, 0x01, 0, 0x1D, 0, 0, 0, 12, 0x00, 0x0A, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         -1,
         warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Install(kPath, std::make_shared<SenseReplyNode>(c.sense));
        const int fd = open(kPath, O_RDWR);
        ASSERT_GE(fd, 0);
        uint8_t data[512] = {};
        scsi_cmd cmd{};
        cmd.buf = data;
        cmd.buf_len = sizeof data;
        cmd.t_dir = 1;
        cmd.timeout_ms = 1000;
        testing::internal::CaptureStdout();
        EXPECT_EQ(send_scsi_cmd(fd, &cmd), c.result);
        EXPECT_EQ(WithoutLineNumbers(testing::internal::GetCapturedStdout()), c.printed);
        close(fd);
        sim::Reset();
    }
}

}  // namespace
