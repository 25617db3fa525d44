/*
 * Implements the simulated NVMe over Fabrics nodes and the builder of Discovery log pages.
 * FabricsControl turns each written option string into a pending reply through its handler and
 * hands that reply out over successive reads. DiscoveryController checks each admin command, picks
 * a forced result or a page by read index, and copies the page into the caller's buffer. Both
 * nodes log what they receive through Record before any configured failure applies.
 */
#include "FabricsHost.h"

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim {
namespace {

constexpr uint8_t kOpGetLogPage = 0x02;
constexpr uint8_t kLogDiscovery = 0x70;
constexpr int kInvalidField = 0x4002;

void PutLE(std::vector<uint8_t>& page, size_t at, uint64_t value, size_t width) {
    // Little-endian: byte i takes bits 8i to 8i+7, so the value 0x0102 with width 2 is stored as
    // 02 01.
    for (size_t i = 0; i < width; ++i) page[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(std::vector<uint8_t>& page, size_t at, const std::string& text, size_t width, char pad) {
    std::memset(page.data() + at, pad, width);
    // The field is filled with pad first, then the text is copied and cut at width, so "4420" in a
    // 32-byte field is followed by 28 pad bytes.
    std::memcpy(page.data() + at, text.data(), std::min(text.size(), width));
}

}  // namespace

int FabricsControl::ioctl(unsigned long, void*) {
    errno = ENOTTY;
    return -1;
}

ssize_t FabricsControl::write(const void* buffer, size_t count) {
    std::string options(static_cast<const char*>(buffer), count);
    // The string is kept and recorded before the errno check, so a failed write still shows up in
    // written and in the log.
    written.push_back(options);
    Record({path(), "FABRICS_OPTIONS", {}, std::vector<uint8_t>(options.begin(), options.end())});
    if (writeErrno != 0) {
        errno = writeErrno;
        return -1;
    }
    // The new reply replaces any unread rest of the previous one; without a handler it is empty
    // and reads return 0.
    m_reply = m_handler ? m_handler(options) : std::string();
    // writeShort applies only when it is smaller than count, and the reply is already set even for
    // a short write.
    if (writeShort != 0 && writeShort < count) return static_cast<ssize_t>(writeShort);
    return static_cast<ssize_t>(count);
}

ssize_t FabricsControl::read(void* buffer, size_t count) {
    if (readErrno != 0) {
        errno = readErrno;
        return -1;
    }
    size_t n = std::min(count, m_reply.size());
    std::memcpy(buffer, m_reply.data(), n);
    // Consumed bytes are removed, so a 20-byte reply read with count 8 comes back as 8, 8, 4 and
    // then 0 bytes.
    m_reply.erase(0, n);
    return static_cast<ssize_t>(n);
}

int DiscoveryController::ioctl(unsigned long request, void* arg) {
    if (request != NVME_IOCTL_ADMIN_CMD) {
        errno = ENOTTY;
        return -1;
    }
    auto* cmd = static_cast<nvme_passthru_cmd*>(arg);
    std::vector<uint8_t> bytes(sizeof *cmd);
    std::memcpy(bytes.data(), cmd, sizeof *cmd);
    Record({path(), "NVME_ADMIN", bytes, {}});
    // Any admin command other than Get Log Page for the Discovery log completes with the
    // kInvalidField status and does not count as a read.
    if (cmd->opcode != kOpGetLogPage || (cmd->cdw10 & 0xFF) != kLogDiscovery) return kInvalidField;
    // reads counts only accepted Get Log Page commands; its value before the increment indexes
    // both results and pages.
    int k = reads++;
    // A read beyond the end of results completes with 0.
    int result = k < static_cast<int>(results.size()) ? results[static_cast<size_t>(k)] : 0;
    if (result < 0) {
        errno = -result;
        return -1;
    }
    if (result > 0) return result;
    // The dword count is zero-based and split in two: bits 16–31 of cdw10 are the low half and
    // bits 0–15 of cdw11 the high half. For example, cdw10 0x00FF0070 with cdw11 0 gives 0xFF + 1
    // = 256 dwords, which is 1024 bytes.
    uint64_t dwords = ((cmd->cdw10 >> 16) | (static_cast<uint64_t>(cmd->cdw11 & 0xFFFF) << 16)) + 1;
    // A request larger than data_len fails with EFAULT before anything is written.
    if (dwords * 4 > cmd->data_len) {
        errno = EFAULT;
        return -1;
    }
    const std::vector<uint8_t>& page =
        m_pages.empty() ? std::vector<uint8_t>() : m_pages[std::min(static_cast<size_t>(k), m_pages.size() - 1)];
    auto* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(cmd->addr));
    size_t length = static_cast<size_t>(dwords * 4);
    // The whole requested length is zeroed first, so a request longer than the page gets zeros
    // after the page.
    std::memset(data, 0, length);
    std::memcpy(data, page.data(), std::min(length, page.size()));
    return 0;
}

std::vector<uint8_t> DiscoveryLogPage(uint64_t genctr, uint64_t numrec, const std::vector<DiscoveryRecord>& records) {
    // One 1024-byte header is followed by one 1024-byte entry per record. numrec is written as
    // given, so it may differ from records.size().
    std::vector<uint8_t> page(1024 + records.size() * 1024, 0);
    PutLE(page, 0, genctr, 8);
    PutLE(page, 8, numrec, 8);
    for (size_t i = 0; i < records.size(); ++i) {
        const DiscoveryRecord& r = records[i];
        size_t at = 1024 + i * 1024;
        page[at] = r.trtype;
        page[at + 1] = r.adrfam;
        page[at + 2] = r.subtype;
        page[at + 3] = r.treq;
        PutLE(page, at + 4, r.portid, 2);
        PutText(page, at + 32, r.trsvcid, 32, ' ');
        PutText(page, at + 256, r.subnqn, 256, '\0');
        PutText(page, at + 512, r.traddr, 256, ' ');
        page[at + 768] = r.qptype;
        page[at + 769] = r.prtype;
        page[at + 770] = r.cms;
        PutLE(page, at + 776, r.pkey, 2);
    }
    return page;
}

}  // namespace sim
