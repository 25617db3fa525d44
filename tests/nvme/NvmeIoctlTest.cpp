/*
 * Checks that the NVMe ioctl wrappers build the expected admin commands and pass driver results
 * through. ScriptedNode stands in for the device behind /dev/nvme0n1: it records a copy of each
 * admin command and answers from a queue of results. The fixture installs a fresh node and opens
 * it before each test, so recorded commands belong to one test. Tests set answers before calling a
 * wrapper, then inspect commands to see the dwords the wrapper built.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "SimMachine.h"
#include "nvme/NvmeIoctl.h"

namespace {

// A controller that records every admin command and answers from a script.
class ScriptedNode : public sim::Node {
public:
    // result is the ioctl return value, error is stored into errno, and dword0 is written back as
    // the command's completion result.
    struct Answer {
        int result;
        int error;
        uint32_t dword0;
    };
    explicit ScriptedNode(bool block) : m_block(block) {}

    // Namespace-id requests always answer 7, and any other non-admin request fails with ENOTTY.
    int ioctl(unsigned long request, void* arg) override {
        if (request == NVME_IOCTL_ID) return 7;
        if (request != NVME_IOCTL_ADMIN_CMD) {
            errno = ENOTTY;
            return -1;
        }
        // Copied before result is written, so recorded commands always show the result field as
        // the caller sent it.
        commands.push_back(*static_cast<nvme_passthru_cmd*>(arg));
        // With no answers queued every command succeeds with dword0 0. With repeatLast the front
        // answer is never removed, so it repeats forever.
        Answer answer = answers.empty() ? Answer{0, 0, 0} : answers.front();
        if (!answers.empty() && !repeatLast) answers.pop_front();
        static_cast<nvme_passthru_cmd*>(arg)->result = answer.dword0;
        // errno is set even on success, to the answer's error, usually 0.
        errno = answer.error;
        return answer.result;
    }
    bool isBlockDevice() const override { return m_block; }

    std::vector<nvme_passthru_cmd> commands;
    std::deque<Answer> answers;
    bool repeatLast = false;

private:
    bool m_block;
};

class NvmeIoctlTest : public testing::Test {
protected:
    void SetUp() override { openNode(true); }
    void TearDown() override {
        if (m_fd >= 0) close(m_fd);
        sim::Reset();
    }
    // Closes any earlier descriptor before installing the replacement node at the same path, so
    // only one stays open.
    void openNode(bool block) {
        if (m_fd >= 0) close(m_fd);
        m_node = std::make_shared<ScriptedNode>(block);
        sim::Install("/dev/nvme0n1", m_node);
        m_fd = open("/dev/nvme0n1", O_RDONLY);
        ASSERT_GE(m_fd, 0);
    }
    const nvme_passthru_cmd& only() {
        EXPECT_EQ(m_node->commands.size(), 1u);
        return m_node->commands.back();
    }

    std::shared_ptr<ScriptedNode> m_node;
    int m_fd = -1;
};

struct Expected {
    uint8_t opcode;
    uint32_t nsid, cdw10, cdw11, cdw12, cdw13, dataLen;
};

TEST_F(NvmeIoctlTest, EachWrapperBuildsItsCommandDwords) {
    // Static, so capture-free lambdas can use it, and sized for the largest case, 262148 bytes.
    alignas(8) static uint8_t buffer[262148];
    struct Case {
        const char* name;
        std::function<int(int)> call;
        Expected want;
    } cases[] = {
        {"identify",
         [](int fd) { return nvme_identify(fd, 5, 0x00AB0001, buffer); },
         {0x06, 5, 0x00AB0001, 0, 0, 0, 4096}},
        {"identify_ctrl", [](int fd) { return nvme_identify_ctrl(fd, buffer); }, {0x06, 0, 0x01, 0, 0, 0, 4096}},
        {"identify_ns", [](int fd) { return nvme_identify_ns(fd, 3, false, buffer); }, {0x06, 3, 0x00, 0, 0, 0, 4096}},
        {"identify_ns present",
         [](int fd) { return nvme_identify_ns(fd, 3, true, buffer); },
         {0x06, 3, 0x11, 0, 0, 0, 4096}},
        {"identify_ns_list",
         [](int fd) { return nvme_identify_ns_list(fd, 9, false, buffer); },
         {0x06, 9, 0x02, 0, 0, 0, 4096}},
        {"identify_ns_list all",
         [](int fd) { return nvme_identify_ns_list(fd, 9, true, buffer); },
         {0x06, 9, 0x10, 0, 0, 0, 4096}},
        {"identify_ctrl_list nsid 0",
         [](int fd) { return nvme_identify_ctrl_list(fd, 0, 0x1234, buffer); },
         {0x06, 0, 0x12340013, 0, 0, 0, 4096}},
        {"identify_ctrl_list nsid 2",
         [](int fd) { return nvme_identify_ctrl_list(fd, 2, 0xFFFF, buffer); },
         {0x06, 2, 0xFFFF0012, 0, 0, 0, 4096}},
        {"identify_ns_descs",
         [](int fd) { return nvme_identify_ns_descs(fd, 4, buffer); },
         {0x06, 4, 0x03, 0, 0, 0, 4096}},
        {"get_log", [](int fd) { return nvme_get_log(fd, 8, 0xCA, 512, buffer); }, {0x02, 8, 0x007F00CA, 0, 0, 0, 512}},
        {"get_log13 lsp lsi lpo",
         [](int fd) { return nvme_get_log13(fd, 1, 0x07, 1, 0x1122334455667788ULL, 0xBEEF, 8, buffer); },
         {0x02, 1, 0x00010107, 0xBEEF0000, 0x55667788, 0x11223344, 8}},
        {"get_log above 256 KiB",
         [](int fd) { return nvme_get_log(fd, 0, 0x01, 262148, buffer); },
         {0x02, 0, 0x00000001, 0x0001, 0, 0, 262148}},
        {"fw_log",
         [](int fd) { return nvme_fw_log(fd, reinterpret_cast<nvme_firmware_log_page*>(buffer)); },
         {0x02, 0xFFFFFFFF, 0x007F0003, 0, 0, 0, 512}},
        {"error_log 3 entries",
         [](int fd) { return nvme_error_log(fd, 3, reinterpret_cast<nvme_error_log_page*>(buffer)); },
         {0x02, 0xFFFFFFFF, 0x002F0001, 0, 0, 0, 192}},
        {"endurance_log",
         [](int fd) { return nvme_endurance_log(fd, 0x0102, reinterpret_cast<nvme_endurance_group_log*>(buffer)); },
         {0x02, 0, 0x007F0009, 0x01020000, 0, 0, 512}},
        {"smart_log",
         [](int fd) { return nvme_smart_log(fd, 0xFFFFFFFF, reinterpret_cast<struct nvme_smart_log*>(buffer)); },
         {0x02, 0xFFFFFFFF, 0x007F0002, 0, 0, 0, 512}},
        {"effects_log",
         [](int fd) { return nvme_effects_log(fd, reinterpret_cast<nvme_effects_log_page*>(buffer)); },
         {0x02, 0, 0x03FF0005, 0, 0, 0, 4096}},
        {"discovery_log",
         [](int fd) { return nvme_discovery_log(fd, reinterpret_cast<nvmf_disc_rsp_page_hdr*>(buffer), 1024); },
         {0x02, 0, 0x00FF0070, 0, 0, 0, 1024}},
        {"sanitize_log",
         [](int fd) { return nvme_sanitize_log(fd, reinterpret_cast<nvme_sanitize_log_page*>(buffer)); },
         {0x02, 0, 0x00040081, 0, 0, 0, 20}},
        {"vendor_specific_log",
         [](int fd) { return nvme_vendor_specific_log(fd, 2, buffer, 512); },
         {0x02, 2, 0x007F00C0, 0, 0, 0, 512}},
        {"vendor_specific_log_by_id",
         [](int fd) { return nvme_vendor_specific_log_by_id(fd, 0xFFFFFFFF, 0xFF, buffer, 512); },
         {0x02, 0xFFFFFFFF, 0x007F00FF, 0, 0, 0, 512}},
        {"telemetry host create",
         [](int fd) { return nvme_get_telemetry_log(fd, buffer, 1, 0, 512, 0x200); },
         {0x02, 0xFFFFFFFF, 0x007F0107, 0, 0x200, 0, 512}},
        {"telemetry host",
         [](int fd) { return nvme_get_telemetry_log(fd, buffer, 0, 0, 512, 0); },
         {0x02, 0xFFFFFFFF, 0x007F0007, 0, 0, 0, 512}},
        {"telemetry ctrl ignores generate",
         [](int fd) { return nvme_get_telemetry_log(fd, buffer, 1, 1, 4096, 0); },
         {0x02, 0xFFFFFFFF, 0x03FF0008, 0, 0, 0, 4096}},
    };
    // The returned value must be 0 because no answers are queued, so each command gets the default
    // success.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_node->commands.clear();
        EXPECT_EQ(c.call(m_fd), 0);
        ASSERT_EQ(m_node->commands.size(), 1u);
        const nvme_passthru_cmd& cmd = m_node->commands[0];
        EXPECT_EQ(cmd.opcode, c.want.opcode);
        EXPECT_EQ(cmd.nsid, c.want.nsid);
        EXPECT_EQ(cmd.cdw10, c.want.cdw10);
        EXPECT_EQ(cmd.cdw11, c.want.cdw11);
        EXPECT_EQ(cmd.cdw12, c.want.cdw12);
        EXPECT_EQ(cmd.cdw13, c.want.cdw13);
        EXPECT_EQ(cmd.data_len, c.want.dataLen);
        // The wrapper must pass the caller's buffer address unchanged, with no bounce buffer.
        EXPECT_EQ(cmd.addr, reinterpret_cast<uintptr_t>(buffer));
        // Everything not named stays zero.
        EXPECT_EQ(cmd.flags | cmd.rsvd1 | cmd.cdw2 | cmd.cdw3 | cmd.cdw14 | cmd.cdw15 | cmd.timeout_ms, 0u);
        EXPECT_EQ(cmd.metadata | cmd.metadata_len, 0u);
    }
}

// Three queued answers serve three calls in order: success, a positive status, then a driver
// error.
TEST_F(NvmeIoctlTest, PassthruFillsEveryFieldAndReturnsDwordZeroOnlyOnSuccess) {
    uint8_t data[16], metadata[8];
    m_node->answers = {{0, 0, 0xCAFEF00D}, {0x4002, 0, 0x11111111}, {-1, EIO, 0x22222222}};
    uint32_t result = 0;
    EXPECT_EQ(nvme_passthru(m_fd, static_cast<int>(NVME_IOCTL_ADMIN_CMD), 0xC1, 0x5A, 0x0102, 6, 2, 3, 10, 11, 12, 13,
                            14, 15, sizeof data, data, sizeof metadata, metadata, 5000, &result),
              0);
    // dword0 reaches the caller only on success.
    EXPECT_EQ(result, 0xCAFEF00Du);
    const nvme_passthru_cmd& cmd = m_node->commands[0];
    EXPECT_EQ(cmd.opcode, 0xC1);
    EXPECT_EQ(cmd.flags, 0x5A);
    EXPECT_EQ(cmd.rsvd1, 0x0102);
    EXPECT_EQ(cmd.nsid, 6u);
    EXPECT_EQ(cmd.cdw2 + cmd.cdw3, 5u);
    EXPECT_EQ(std::vector<uint32_t>({cmd.cdw10, cmd.cdw11, cmd.cdw12, cmd.cdw13, cmd.cdw14, cmd.cdw15}),
              std::vector<uint32_t>({10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(cmd.addr, reinterpret_cast<uintptr_t>(data));
    EXPECT_EQ(cmd.data_len, sizeof data);
    EXPECT_EQ(cmd.metadata, reinterpret_cast<uintptr_t>(metadata));
    EXPECT_EQ(cmd.metadata_len, sizeof metadata);
    EXPECT_EQ(cmd.timeout_ms, 5000u);
    // Zero because the node records the command before writing dword0 back.
    EXPECT_EQ(cmd.result, 0u);

    result = 7;
    EXPECT_EQ(nvme_passthru(m_fd, static_cast<int>(NVME_IOCTL_ADMIN_CMD), 0xC1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            nullptr, 0, nullptr, 0, &result),
              0x4002);
    // A positive status leaves the caller's result untouched, so the sentinel 7 survives.
    EXPECT_EQ(result, 7u);
    // The admin variant returns the driver's -1 and leaves errno as the driver set it.
    EXPECT_EQ(nvme_passthru_admin(m_fd, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(errno, EIO);
}

TEST_F(NvmeIoctlTest, DriverResultsPassThroughUnchanged) {
    uint8_t page[512];
    m_node->answers = {{0x4109, 0, 0}, {-1, ENODEV, 0}};
    // A status from the controller comes back as the return value unchanged.
    EXPECT_EQ(nvme_get_log(m_fd, 0, 0x02, sizeof page, page), 0x4109);
    errno = 0;
    EXPECT_EQ(nvme_identify_ctrl(m_fd, page), -1);
    EXPECT_EQ(errno, ENODEV);
}

// Lengths 0, 2, 3 and 6 must be refused with EINVAL before any command is sent. The error log
// refuses zero and negative entry counts.
TEST_F(NvmeIoctlTest, LogLengthsThatWouldWrapTheDwordCountAreRefused) {
    uint8_t page[8];
    for (uint32_t length : {0u, 2u, 3u, 6u}) {
        errno = 0;
        EXPECT_EQ(nvme_get_log(m_fd, 0, 0x02, length, page), -1) << length;
        EXPECT_EQ(errno, EINVAL) << length;
    }
    auto* entries = reinterpret_cast<nvme_error_log_page*>(page);
    EXPECT_EQ(nvme_error_log(m_fd, 0, entries), -1);
    EXPECT_EQ(nvme_error_log(m_fd, -1, entries), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(m_node->commands.empty());
}

// Discovery log retries only while the driver fails with EAGAIN. A positive status or another
// errno stops it after one submission.
TEST_F(NvmeIoctlTest, DiscoveryLogRetriesOnlyWhileTheDriverAnswersEagain) {
    // A virtual clock lets the pauses between retries pass without real waiting.
    sim::UseVirtualClock(1000);
    nvmf_disc_rsp_page_hdr header;
    m_node->answers = {{-1, EAGAIN, 0}, {-1, EAGAIN, 0}, {0, 0, 0}};
    EXPECT_EQ(nvme_discovery_log(m_fd, &header, sizeof header), 0);
    EXPECT_EQ(m_node->commands.size(), 3u);

    struct Case {
        ScriptedNode::Answer answer;
        size_t submissions;
    } once[] = {{{0x4002, 0, 0}, 1}, {{-1, EIO, 0}, 1}};
    for (const Case& c : once) {
        m_node->commands.clear();
        m_node->answers = {c.answer};
        EXPECT_EQ(nvme_discovery_log(m_fd, &header, sizeof header), c.answer.result);
        EXPECT_EQ(m_node->commands.size(), c.submissions);
    }

    // Other logs are never retried.
    m_node->commands.clear();
    m_node->answers = {{-1, EAGAIN, 0}};
    EXPECT_EQ(nvme_get_log(m_fd, 0, 0x02, 512, &header), -1);
    EXPECT_EQ(m_node->commands.size(), 1u);

    // A controller that never settles: 241 submissions, each followed by a
    // 250 ms pause, then the last failure.
    m_node->commands.clear();
    m_node->answers = {{-1, EAGAIN, 0}};
    m_node->repeatLast = true;
    // Elapsed time is measured in whole seconds, so 60.25 s reads as 60.
    std::time_t start = time(nullptr);
    errno = 0;
    EXPECT_EQ(nvme_discovery_log(m_fd, &header, sizeof header), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(m_node->commands.size(), 241u);
    EXPECT_EQ(time(nullptr) - start, 60);  // 241 x 0.25 s
}

// The block node answers the namespace id and fails the controller check with 15 and a message.
// The character node fails the namespace call with -15 and its own message, and passes the
// controller check. An invalid descriptor gives -1 silently for the namespace call, and EBADF with
// an fstat message for the controller check.
TEST_F(NvmeIoctlTest, HandleChecksTellBlockFromCharacterDevices) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(nvme_get_nsid(m_fd), 7);
    EXPECT_EQ(nvme_verify_chr(m_fd), 15);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: requesting reset on non-controller handle\n");

    // Replaces the block node with a character node at the same path.
    openNode(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(nvme_get_nsid(m_fd), -15);
    EXPECT_EQ(nvme_verify_chr(m_fd), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: requesting namespace-id from non-block device\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(nvme_get_nsid(-1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(nvme_verify_chr(-1), EBADF);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("fstat: ") + std::strerror(EBADF) + "\n");
}

}  // namespace
