#pragma once
// NVMe admin command core: one NVMe command becomes one request to the Linux
// NVMe driver on a descriptor the caller opened and owns. Every function
// returns the driver request's result unchanged: 0 success, a positive NVMe
// completion status, or -1 with errno set. Nothing here prints, except the
// two handle checks.

#include <cstddef>
#include <cstdint>

#include "nvme/NvmeStruct.h"

// Submitters.
int nvme_submit_passthru(int fd, int ioctl_cmd, nvme_passthru_cmd* cmd);
int nvme_passthru(int fd, int ioctl_cmd, uint8_t opcode, uint8_t flags, uint16_t rsvd, uint32_t nsid, uint32_t cdw2,
                  uint32_t cdw3, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14,
                  uint32_t cdw15, uint32_t data_len, void* data, uint32_t metadata_len, void* metadata,
                  uint32_t timeout_ms, uint32_t* result);
int nvme_passthru_admin(int fd, uint8_t opcode, uint8_t flags, uint16_t rsvd, uint32_t nsid, uint32_t cdw2,
                        uint32_t cdw3, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14,
                        uint32_t cdw15, uint32_t data_len, void* data, uint32_t metadata_len, void* metadata,
                        uint32_t timeout_ms);

// Identify: data must hold 4096 bytes.
constexpr uint32_t kNvmeIdentifyLength = 4096;
int nvme_identify(int fd, uint32_t nsid, uint32_t cdw10, void* data);
int nvme_identify_ctrl(int fd, void* data);
int nvme_identify_ns(int fd, uint32_t nsid, bool present, void* data);
int nvme_identify_ns_list(int fd, uint32_t nsid, bool all, void* data);
int nvme_identify_ctrl_list(int fd, uint32_t nsid, uint16_t cntid, void* data);
int nvme_identify_ns_descs(int fd, uint32_t nsid, void* data);

// Get Log Page. data_len must be a multiple of 4 and at least 4; any other
// length is refused with -1 and EINVAL before a command is sent, since the
// dword count would wrap and ask the device for more than the buffer holds.
int nvme_get_log13(int fd, uint32_t nsid, uint8_t log_id, uint8_t lsp, uint64_t lpo, uint16_t lsi, uint32_t data_len,
                   void* data);
int nvme_get_log(int fd, uint32_t nsid, uint8_t log_id, uint32_t data_len, void* data);
int nvme_get_telemetry_log(int fd, void* lp, int generate_report, int ctrl_init, size_t log_page_size, uint64_t offset);
int nvme_fw_log(int fd, nvme_firmware_log_page* fw_log);
// entries must be at least 1 (-1 with EINVAL otherwise).
int nvme_error_log(int fd, int entries, nvme_error_log_page* err_log);
int nvme_endurance_log(int fd, uint16_t group_id, nvme_endurance_group_log* endurance_log);
// The wrapper is named after the page it reads; the page type stays usable
// as "struct nvme_smart_log".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int nvme_smart_log(int fd, uint32_t nsid, struct nvme_smart_log* smart_log);
#pragma GCC diagnostic pop
int nvme_effects_log(int fd, nvme_effects_log_page* effects_log);
// Retried while the driver answers EAGAIN: up to 241 submissions, 250 ms apart.
int nvme_discovery_log(int fd, nvmf_disc_rsp_page_hdr* log, uint32_t size);
int nvme_sanitize_log(int fd, nvme_sanitize_log_page* sanitize_log);
int nvme_vendor_specific_log(int fd, uint32_t nsid, void* data, uint32_t data_len);
int nvme_vendor_specific_log_by_id(int fd, uint32_t nsid, uint8_t log_id, void* data, uint32_t data_len);

// Namespace ID of a namespace block device; -15 with a message on standard
// error for any other descriptor, or the failed status query's result.
int nvme_get_nsid(int fd);
// 0 for a controller character device; +15 (with a message) otherwise, or
// the positive errno of a failed status query.
int nvme_verify_chr(int fd);
