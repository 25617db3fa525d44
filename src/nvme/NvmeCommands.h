#pragma once
// The NVMe commands beyond the core's identify and log pages: I/O, reservations,
// features, fabrics properties, format, namespace management and attachment,
// firmware, security, directives, sanitize and the controller requests. Each
// builds one command, makes one request to the Linux NVMe driver on the
// caller's descriptor and returns its result unchanged: 0 success, a positive
// NVMe status, or -1 with errno set. Nothing here prints, except the handle
// check of the three controller requests.
//
// Counts that would wrap a dword count, lists larger than their record, and
// values wider than the command field they go into are refused with -1 and
// EINVAL before anything is sent.

#include <cstdint>

#include "nvme/NvmeStruct.h"

// ---- I/O commands (NVME_IOCTL_IO_CMD) ------------------------------------------

int nvme_passthru_io(int fd, uint8_t opcode, uint8_t flags, uint16_t rsvd, uint32_t nsid, uint32_t cdw2, uint32_t cdw3,
                     uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14, uint32_t cdw15,
                     uint32_t data_len, void* data, uint32_t metadata_len, void* metadata, uint32_t timeout_ms);
int nvme_write_zeros(int fd, uint32_t nsid, uint64_t slba, uint16_t nlb, uint16_t control, uint32_t reftag,
                     uint16_t apptag, uint16_t appmask);
int nvme_write_uncorrectable(int fd, uint32_t nsid, uint64_t slba, uint16_t nlb);
int nvme_flush(int fd, uint32_t nsid);
// dsm holds nr_ranges ranges, 1 to 256.
int nvme_dsm(int fd, uint32_t nsid, uint32_t cdw11, nvme_dsm_range* dsm, uint16_t nr_ranges);
int nvme_resv_acquire(int fd, uint32_t nsid, uint8_t rtype, uint8_t racqa, bool iekey, uint64_t crkey, uint64_t nrkey);
int nvme_resv_register(int fd, uint32_t nsid, uint8_t rrega, uint8_t cptpl, bool iekey, uint64_t crkey, uint64_t nrkey);
int nvme_resv_release(int fd, uint32_t nsid, uint8_t rtype, uint8_t rrela, bool iekey, uint64_t crkey);
// data holds numd dwords; numd 0, or a count whose byte length passes 32 bits, is refused.
int nvme_resv_report(int fd, uint32_t nsid, uint32_t numd, uint32_t cdw11, void* data);

// ---- Read, write and compare (NVME_IOCTL_SUBMIT_IO) ------------------------------
// nblocks is 0-based; the namespace is the block device's own.

int nvme_io(int fd, uint8_t opcode, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
            uint16_t apptag, uint16_t appmask, void* data, void* metadata);
int nvme_read(int fd, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
              uint16_t apptag, uint16_t appmask, void* data, void* metadata);
int nvme_write(int fd, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
               uint16_t apptag, uint16_t appmask, void* data, void* metadata);
int nvme_compare(int fd, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
                 uint16_t apptag, uint16_t appmask, void* data, void* metadata);

// ---- Admin commands (NVME_IOCTL_ADMIN_CMD) ---------------------------------------
// A non-null result receives the completion's dword 0 when the request returned 0.

int nvme_feature(int fd, uint8_t opcode, uint32_t nsid, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12,
                 uint32_t data_len, void* data, uint32_t* result);
int nvme_set_feature(int fd, uint32_t nsid, uint8_t fid, uint32_t value, uint32_t cdw12, bool save, uint32_t data_len,
                     void* data, uint32_t* result);
int nvme_get_feature(int fd, uint32_t nsid, uint8_t fid, uint8_t sel, uint32_t cdw11, uint32_t data_len, void* data,
                     uint32_t* result);
// lbaf 0 to 15, ses and pi 0 to 7, pil and ms 0 or 1.
int nvme_format(int fd, uint32_t nsid, uint8_t lbaf, uint8_t ses, uint8_t pi, uint8_t pil, uint8_t ms,
                uint32_t timeout);
// result receives the new namespace ID.
int nvme_ns_create(int fd, uint64_t nsze, uint64_t ncap, uint8_t flbas, uint8_t dps, uint8_t nmic, uint32_t* result);
int nvme_ns_delete(int fd, uint32_t nsid);
// ctrlist holds num_ctrls identifiers, at most 2047 (what the list's 4096 bytes hold).
int nvme_ns_attachment(int fd, uint32_t nsid, uint16_t num_ctrls, const uint16_t* ctrlist, bool attach);
int nvme_ns_attach_ctrls(int fd, uint32_t nsid, uint16_t num_ctrls, const uint16_t* ctrlist);
int nvme_ns_detach_ctrls(int fd, uint32_t nsid, uint16_t num_ctrls, const uint16_t* ctrlist);
// data_len must be a positive multiple of 4.
int nvme_fw_download(int fd, uint32_t offset, uint32_t data_len, void* data);
int nvme_fw_commit(int fd, uint8_t slot, uint8_t action, uint8_t bpid);
int nvme_sec_send(int fd, uint32_t nsid, uint8_t nssf, uint16_t spsp, uint8_t secp, uint32_t tl, uint32_t data_len,
                  void* data, uint32_t* result);
int nvme_sec_recv(int fd, uint32_t nsid, uint8_t nssf, uint16_t spsp, uint8_t secp, uint32_t al, uint32_t data_len,
                  void* data, uint32_t* result);
// data_len 0 sends no data; 1 to 3 are refused.
int nvme_dir_send(int fd, uint32_t nsid, uint16_t dspec, uint8_t dtype, uint8_t doper, uint32_t data_len, uint32_t dw12,
                  void* data, uint32_t* result);
int nvme_dir_recv(int fd, uint32_t nsid, uint16_t dspec, uint8_t dtype, uint8_t doper, uint32_t data_len, uint32_t dw12,
                  void* data, uint32_t* result);
// sanact 0 to 7, owpass 0 to 15, ause, oipbp and no_dealloc 0 or 1.
int nvme_sanitize(int fd, uint8_t sanact, uint8_t ause, uint8_t owpass, uint8_t oipbp, uint8_t no_dealloc,
                  uint32_t ovrpat);

// ---- Fabrics properties ----------------------------------------------------------

// Sets the register at offset to value (widened with its sign); CAP, ASQ and ACQ
// are set as 8-byte properties. Only the low 32 bits travel.
int nvme_set_property(int fd, int offset, int value);
// Reads the registers CAP to CMBSZ into a new page of the system's page size,
// stored through pbar (the caller frees it); registers that could not be read
// stay 0xFF. 0 when at least one was read, else -22.
int nvme_get_properties(int fd, void** pbar);

// ---- Controller requests (controller character device only) ----------------------
// A descriptor that is not a controller is refused with a message (15, or the
// positive errno of a failed status query) before the request.

int nvme_reset_controller(int fd);
int nvme_subsystem_reset(int fd);
int nvme_ns_rescan(int fd);

// ---- Dataset-management ranges ---------------------------------------------------

// A heap array of nr_ranges ranges (the caller frees it), or null without memory.
nvme_dsm_range* nvme_setup_dsm_range(const uint32_t* ctx_attrs, const uint32_t* llbas, const uint64_t* slbas,
                                     uint16_t nr_ranges);
