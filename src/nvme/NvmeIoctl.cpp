/*
 * Builds NVMe admin commands and hands them to the Linux NVMe driver as passthrough requests.
 * Every typed helper ends in nvme_passthru, which zeroes an nvme_passthru_cmd, fills opcode,
 * namespace, command dwords and buffer addresses, and submits it on the caller's descriptor.
 * Identify helpers differ only in the CNS value they put in cdw10. Log helpers go through
 * nvme_get_log13, which packs the dword count, log ID, LSP, LSI and offset. Only the discovery log
 * is resubmitted while the driver answers EAGAIN.
 */
#include "nvme/NvmeIoctl.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One pause follows each EAGAIN answer, so a device that never stops answering EAGAIN costs 241 ×
// 250 ms = 60.25 s of sleep.
constexpr int kDiscoverySubmissions = 241;
constexpr useconds_t kDiscoveryPauseMicros = 250 * 1000;
constexpr int kNotBlockDevice = 15;  // ENOTBLK

// Goes through uintptr_t so the 64-bit addr and metadata fields get the same value on 32-bit and
// 64-bit builds; a null buffer becomes 0.
uint64_t AddressOf(const void* buffer) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer)); }

// Every Identify transfers kNvmeIdentifyLength bytes into data, with the CNS in the low bits of
// cdw10 and timeout 0.
int IdentifyWith(int fd, uint32_t nsid, uint32_t cdw10, void* data) {
    return nvme_passthru_admin(fd, nvme_admin_identify, 0, 0, nsid, 0, 0, cdw10, 0, 0, 0, 0, 0, kNvmeIdentifyLength,
                               data, 0, nullptr, 0);
}

}  // namespace

int nvme_submit_passthru(int fd, int ioctl_cmd, nvme_passthru_cmd* cmd) {
    // Converts to unsigned int first: a request code such as 0xC0484E41 is negative as int, and
    // converting that int straight to unsigned long would sign-extend it to 0xFFFFFFFFC0484E41 on
    // 64-bit builds instead of 0x00000000C0484E41.
    return ioctl(fd, static_cast<unsigned long>(static_cast<unsigned int>(ioctl_cmd)), cmd);
}

int nvme_passthru(int fd, int ioctl_cmd, uint8_t opcode, uint8_t flags, uint16_t rsvd, uint32_t nsid, uint32_t cdw2,
                  uint32_t cdw3, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14,
                  uint32_t cdw15, uint32_t data_len, void* data, uint32_t metadata_len, void* metadata,
                  uint32_t timeout_ms, uint32_t* result) {
    nvme_passthru_cmd cmd;
    // Zeroing first leaves every field not set below at 0, result included.
    std::memset(&cmd, 0, sizeof cmd);
    cmd.opcode = opcode;
    cmd.flags = flags;
    cmd.rsvd1 = rsvd;
    cmd.nsid = nsid;
    cmd.cdw2 = cdw2;
    cmd.cdw3 = cdw3;
    cmd.metadata = AddressOf(metadata);
    cmd.addr = AddressOf(data);
    cmd.metadata_len = metadata_len;
    cmd.data_len = data_len;
    cmd.cdw10 = cdw10;
    cmd.cdw11 = cdw11;
    cmd.cdw12 = cdw12;
    cmd.cdw13 = cdw13;
    cmd.cdw14 = cdw14;
    cmd.cdw15 = cdw15;
    cmd.timeout_ms = timeout_ms;
    int err = nvme_submit_passthru(fd, ioctl_cmd, &cmd);
    // cmd.result carries completion dword 0 from the driver; it is copied only on success, so a
    // positive NVMe status or -1 leaves *result as the caller had it.
    if (err == 0 && result != nullptr) *result = cmd.result;
    return err;
}

int nvme_passthru_admin(int fd, uint8_t opcode, uint8_t flags, uint16_t rsvd, uint32_t nsid, uint32_t cdw2,
                        uint32_t cdw3, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14,
                        uint32_t cdw15, uint32_t data_len, void* data, uint32_t metadata_len, void* metadata,
                        uint32_t timeout_ms) {
    // Admin commands pass no result pointer, so completion dword 0 is dropped for every helper
    // built on this one.
    return nvme_passthru(fd, static_cast<int>(NVME_IOCTL_ADMIN_CMD), opcode, flags, rsvd, nsid, cdw2, cdw3, cdw10,
                         cdw11, cdw12, cdw13, cdw14, cdw15, data_len, data, metadata_len, metadata, timeout_ms,
                         nullptr);
}

int nvme_identify(int fd, uint32_t nsid, uint32_t cdw10, void* data) { return IdentifyWith(fd, nsid, cdw10, data); }

int nvme_identify_ctrl(int fd, void* data) { return IdentifyWith(fd, 0, NVME_ID_CNS_CTRL, data); }

int nvme_identify_ns(int fd, uint32_t nsid, bool present, void* data) {
    // present selects CNS 0x11, which can identify an allocated namespace that is not attached;
    // otherwise CNS 0x00, for an active namespace.
    return IdentifyWith(fd, nsid, present ? NVME_ID_CNS_NS_PRESENT : NVME_ID_CNS_NS, data);
}

int nvme_identify_ns_list(int fd, uint32_t nsid, bool all, void* data) {
    // all lists namespaces allocated on the controller (0x10), otherwise only active ones (0x02);
    // the list starts after nsid.
    return IdentifyWith(fd, nsid, all ? NVME_ID_CNS_NS_PRESENT_LIST : NVME_ID_CNS_NS_ACTIVE_LIST, data);
}

int nvme_identify_ctrl_list(int fd, uint32_t nsid, uint16_t cntid, void* data) {
    // Example: nsid 0 and cntid 2 give CNS 0x13 and cdw10 0x00020013; any nonzero nsid switches to
    // the controllers attached to that namespace (0x12).
    uint32_t cns = nsid != 0 ? NVME_ID_CNS_CTRL_NS_LIST : NVME_ID_CNS_CTRL_LIST;
    return IdentifyWith(fd, nsid, static_cast<uint32_t>(cntid) << 16 | cns, data);
}

int nvme_identify_ns_descs(int fd, uint32_t nsid, void* data) {
    return IdentifyWith(fd, nsid, NVME_ID_CNS_NS_DESC_LIST, data);
}

int nvme_get_log13(int fd, uint32_t nsid, uint8_t log_id, uint8_t lsp, uint64_t lpo, uint16_t lsi, uint32_t data_len,
                   void* data) {
    if (data_len < 4 || data_len % 4 != 0) {
        errno = EINVAL;
        return -1;
    }
    // numd is zero-based and split across two dwords. Example: data_len 512 gives numd 127, numdl
    // 127, numdu 0; data_len 0x40004 gives numd 0x10000, so numdl 0 and numdu 1.
    uint32_t numd = data_len / 4 - 1;
    uint32_t numdl = numd & 0xFFFF;
    uint32_t numdu = numd >> 16;
    // Worked for the SMART log: log_id 0x02, lsp 0 and numdl 127 make cdw10 0x007F0002.
    uint32_t cdw10 = log_id | static_cast<uint32_t>(lsp) << 8 | numdl << 16;
    uint32_t cdw11 = numdu | static_cast<uint32_t>(lsi) << 16;
    // The 64-bit byte offset is split into a low half (cdw12) and a high half (cdw13).
    uint32_t cdw12 = static_cast<uint32_t>(lpo);
    uint32_t cdw13 = static_cast<uint32_t>(lpo >> 32);
    auto submit = [&] {
        return nvme_passthru_admin(fd, nvme_admin_get_log_page, 0, 0, nsid, 0, 0, cdw10, cdw11, cdw12, cdw13, 0, 0,
                                   data_len, data, 0, nullptr, 0);
    };
    if (log_id != NVME_LOG_DISC) return submit();
    // A discovery controller answers EAGAIN while its log changes.
    int err = -1;
    for (int attempt = 0; attempt < kDiscoverySubmissions; ++attempt) {
        err = submit();
        // Only -1 with EAGAIN repeats; success, a positive status or any other errno ends the loop
        // at once.
        if (err != -1 || errno != EAGAIN) break;
        // usleep may change errno, so EAGAIN is restored and the caller still sees it if the
        // attempts run out.
        int saved = errno;
        usleep(kDiscoveryPauseMicros);
        errno = saved;
    }
    return err;
}

int nvme_get_log(int fd, uint32_t nsid, uint8_t log_id, uint32_t data_len, void* data) {
    return nvme_get_log13(fd, nsid, log_id, NVME_NO_LOG_LSP, NVME_NO_LOG_LPO, 0, data_len, data);
}

int nvme_get_telemetry_log(int fd, void* lp, int generate_report, int ctrl_init, size_t log_page_size,
                           uint64_t offset) {
    uint8_t log_id = ctrl_init != 0 ? NVME_LOG_TELEMETRY_CTRL : NVME_LOG_TELEMETRY_HOST;
    // The create bit goes only with host-initiated telemetry; a controller-initiated request never
    // asks for a new capture.
    uint8_t lsp = ctrl_init == 0 && generate_report != 0 ? NVME_TELEM_LSP_CREATE : NVME_NO_LOG_LSP;
    return nvme_get_log13(fd, NVME_NSID_ALL, log_id, lsp, offset, 0, static_cast<uint32_t>(log_page_size), lp);
}

int nvme_fw_log(int fd, nvme_firmware_log_page* fw_log) {
    return nvme_get_log(fd, NVME_NSID_ALL, NVME_LOG_FW_SLOT, sizeof *fw_log, fw_log);
}

int nvme_error_log(int fd, int entries, nvme_error_log_page* err_log) {
    // For 64-byte entries this is 67108863, and 67108863 × 64 = 4294967232 bytes, the largest
    // length that still fits in 32 bits.
    constexpr int kMaxEntries = static_cast<int>(UINT32_MAX / sizeof(nvme_error_log_page));
    if (entries < 1 || entries > kMaxEntries) {
        errno = EINVAL;
        return -1;
    }
    return nvme_get_log(fd, NVME_NSID_ALL, NVME_LOG_ERROR,
                        static_cast<uint32_t>(entries) * static_cast<uint32_t>(sizeof *err_log), err_log);
}

int nvme_endurance_log(int fd, uint16_t group_id, nvme_endurance_group_log* endurance_log) {
    // The endurance group ID travels as the LSI, in cdw11 bits 31:16, with nsid 0.
    return nvme_get_log13(fd, 0, NVME_LOG_ENDURANCE_GROUP, NVME_NO_LOG_LSP, NVME_NO_LOG_LPO, group_id,
                          sizeof *endurance_log, endurance_log);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int nvme_smart_log(int fd, uint32_t nsid, struct nvme_smart_log* smart_log) {
    // The 512-byte page is a valid length and goes out as numd 127.
    return nvme_get_log(fd, nsid, NVME_LOG_SMART, sizeof *smart_log, smart_log);
}
#pragma GCC diagnostic pop

int nvme_effects_log(int fd, nvme_effects_log_page* effects_log) {
    return nvme_get_log(fd, 0, NVME_LOG_CMD_EFFECTS, sizeof *effects_log, effects_log);
}

int nvme_discovery_log(int fd, nvmf_disc_rsp_page_hdr* log, uint32_t size) {
    // To read every record, size must cover the 1024-byte header plus numrec 1024-byte entries,
    // and it must be a multiple of 4.
    return nvme_get_log(fd, 0, NVME_LOG_DISC, size, log);
}

int nvme_sanitize_log(int fd, nvme_sanitize_log_page* sanitize_log) {
    // The 20-byte page is a multiple of 4 and goes out as numd 4.
    return nvme_get_log(fd, 0, NVME_LOG_SANITIZE, sizeof *sanitize_log, sanitize_log);
}

int nvme_vendor_specific_log(int fd, uint32_t nsid, void* data, uint32_t data_len) {
    return nvme_get_log(fd, nsid, NVME_LOG_VENDOR_SPEC, data_len, data);
}

int nvme_vendor_specific_log_by_id(int fd, uint32_t nsid, uint8_t log_id, void* data, uint32_t data_len) {
    // Any log ID is passed through, with LSP, LSI and offset 0.
    return nvme_get_log(fd, nsid, log_id, data_len, data);
}

int nvme_get_nsid(int fd) {
    struct stat nvme_stat;
    int err = fstat(fd, &nvme_stat);
    // A failed fstat returns its -1 and leaves errno as fstat set it.
    if (err < 0) return err;
    if (!S_ISBLK(nvme_stat.st_mode)) {
        std::fprintf(stderr, "Error: requesting namespace-id from non-block device\n");
        return -kNotBlockDevice;
    }
    // The driver answers with the namespace ID of the block device, or -1 with errno.
    return ioctl(fd, NVME_IOCTL_ID);
}

int nvme_verify_chr(int fd) {
    struct stat nvme_stat;
    if (fstat(fd, &nvme_stat) < 0) {
        // errno is saved before fprintf and strerror run, since either may overwrite it.
        int error = errno;
        std::fprintf(stderr, "fstat: %s\n", std::strerror(error));
        return error;
    }
    if (!S_ISCHR(nvme_stat.st_mode)) {
        std::fprintf(stderr, "Error: requesting reset on non-controller handle\n");
        return kNotBlockDevice;
    }
    return 0;
}
