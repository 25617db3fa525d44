#pragma once
// The NVMe over Fabrics Discovery log as the host reads it: the names of its
// numbers, its listing and raw save, and the checks that keep a page from a
// Discovery controller (outside input) within its bytes and out of the
// option strings the host writes to the kernel.

#include <cstddef>
#include <cstdint>

#include "nvme/NvmeStruct.h"

namespace nvmetool {

enum nvme_subsys_type : uint8_t { NVME_NQN_DISC = 1, NVME_NQN_NVME = 2 };

enum : uint8_t {
    NVMF_ADDR_FAMILY_PCI = 0,
    NVMF_ADDR_FAMILY_IP4 = 1,
    NVMF_ADDR_FAMILY_IP6 = 2,
    NVMF_ADDR_FAMILY_IB = 3,
    NVMF_ADDR_FAMILY_FC = 4,
};

enum : uint8_t { NVMF_TRTYPE_RDMA = 1, NVMF_TRTYPE_FC = 2, NVMF_TRTYPE_LOOP = 254, NVMF_TRTYPE_MAX = 255 };

enum : uint8_t { NVMF_TREQ_NOT_SPECIFIED = 0, NVMF_TREQ_REQUIRED = 1, NVMF_TREQ_NOT_REQUIRED = 2 };

enum : uint8_t { NVMF_RDMA_QPTYPE_CONNECTED = 1, NVMF_RDMA_QPTYPE_DATAGRAM = 2 };

enum : uint8_t {
    NVMF_RDMA_PRTYPE_NOT_SPECIFIED = 1,
    NVMF_RDMA_PRTYPE_IB = 2,
    NVMF_RDMA_PRTYPE_ROCE = 3,
    NVMF_RDMA_PRTYPE_ROCEV2 = 4,
    NVMF_RDMA_PRTYPE_IWARP = 5,
};

enum : uint8_t { NVMF_RDMA_CMS_RDMA_CM = 1 };

// Width of the fixed text fields of an entry.
constexpr int kTrsvcidWidth = 32;
constexpr int kSubnqnWidth = 256;
constexpr int kTraddrWidth = 256;
constexpr size_t kDiscoveryRecordSize = sizeof(nvmf_disc_rsp_page_entry);
constexpr size_t kDiscoveryHeaderSize = sizeof(nvmf_disc_rsp_page_hdr);

// strings[index] when index is inside the table and the slot holds a text,
// else "unrecognized".
const char* arg_str(const char* const* strings, size_t size, size_t index);
const char* trtype_str(uint8_t trtype);
const char* adrfam_str(uint8_t adrfam);
const char* subtype_str(uint8_t subtype);
const char* treq_str(uint8_t treq);
const char* prtype_str(uint8_t prtype);
const char* qptype_str(uint8_t qptype);
const char* cms_str(uint8_t cms);

// Length of str[0, max) without the NULs and blanks at its end.
int space_strip_len(int max, const char* str);

// Length of the entry's subnqn up to its first NUL, at most 256.
int subnqn_len(const nvmf_disc_rsp_page_entry& entry);

// True when text[0, length) holds no comma, line break or byte below 20h:
// such a text would add or split pieces of a kernel option string.
bool option_text_safe(const char* text, size_t length);

// Records of a page of `bytes` bytes: its count, bounded by the entries
// the bytes hold.
uint32_t discovery_log_records(const nvmf_disc_rsp_page_hdr* log, size_t bytes);

// The listing, to the printers' stream. log holds numrec entries.
void print_discovery_log(const nvmf_disc_rsp_page_hdr* log, uint32_t numrec);

// The header and numrec entries, to the file `path` (created or truncated,
// mode 0600). 0, or -1 after a message.
int save_discovery_log(const char* path, const nvmf_disc_rsp_page_hdr* log, uint32_t numrec);

}  // namespace nvmetool
