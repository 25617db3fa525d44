/*
 * Turns the numeric fields of Discovery log entries into names, then prints a page or saves it
 * raw. Each field has a table indexed by its value, and arg_str maps out-of-range indexes and null
 * slots to "unrecognized", so any byte a controller sends still prints. discovery_log_records
 * bounds the header's count by the bytes actually held, and the print and save functions expect a
 * count already bounded that way. Fixed-width text fields are printed with explicit lengths
 * because they need not end in a NUL.
 */
#include "nvme/fabrics-discovery-log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

// Indexes 0 to 254; 255 lies beyond the table.
struct TransportNames {
    const char* names[255] = {};
    // The table is filled here because the transport codes used are sparse (1, 2 and 254). Every
    // other slot stays null and so reads as unrecognized.
    TransportNames() {
        names[NVMF_TRTYPE_RDMA] = "rdma";
        names[NVMF_TRTYPE_FC] = "fibre-channel";
        names[NVMF_TRTYPE_LOOP] = "loop";
    }
};
const TransportNames kTrtypes;
const char* const kAdrfams[] = {"pci", "ipv4", "ipv6", "infiniband", "fibre-channel"};
// Tables whose codes start at 1 keep a null slot 0, so a zero value prints as unrecognized rather
// than as a name.
const char* const kSubtypes[] = {nullptr, "discovery subsystem", "nvme subsystem"};
const char* const kTreqs[] = {"not specified", "required", "not required"};
const char* const kPrtypes[] = {nullptr, "not specified", "infiniband", "roce", "roce-v2", "iwarp"};
const char* const kQptypes[] = {nullptr, "connected", "datagram"};
const char* const kCms[] = {nullptr, "rdma-cm"};

// N comes from the array's own type, so the bound passed to arg_str always matches the table. For
// example, adrfam 5 with N 5 gives "unrecognized".
template <size_t N>
const char* Lookup(const char* const (&table)[N], uint8_t index) {
    return arg_str(table, N, index);
}

}  // namespace

const char* arg_str(const char* const* strings, size_t size, size_t index) {
    if (index < size && strings[index] != nullptr) return strings[index];
    return "unrecognized";
}

const char* trtype_str(uint8_t trtype) { return Lookup(kTrtypes.names, trtype); }
const char* adrfam_str(uint8_t adrfam) { return Lookup(kAdrfams, adrfam); }
const char* subtype_str(uint8_t subtype) { return Lookup(kSubtypes, subtype); }
const char* treq_str(uint8_t treq) { return Lookup(kTreqs, treq); }
const char* prtype_str(uint8_t prtype) { return Lookup(kPrtypes, prtype); }
const char* qptype_str(uint8_t qptype) { return Lookup(kQptypes, qptype); }
const char* cms_str(uint8_t cms) { return Lookup(kCms, cms); }

// Scans backward from the last byte and stops at the first byte that is neither NUL nor blank. For
// "4420" followed by 28 blanks in a width of 32, the result is 4. NULs and blanks inside the text
// are kept.
int space_strip_len(int max, const char* str) {
    for (int i = max - 1; i >= 0; --i) {
        if (str[i] != '\0' && str[i] != ' ') return i + 1;
    }
    return 0;
}

// strnlen caps the scan at the field width, so a subnqn without a NUL is never read past its 256
// bytes.
int subnqn_len(const nvmf_disc_rsp_page_entry& entry) { return static_cast<int>(strnlen(entry.subnqn, kSubnqnWidth)); }

bool option_text_safe(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The byte is compared as unsigned, so bytes from 80h up pass and are not taken as
        // negative control codes.
        if (c < 0x20 || c == ',') return false;
    }
    return true;
}

// Whole records only. With bytes equal to the header plus 2.5 records, held is 2, and a header
// count of 10 gives 2. A buffer shorter than the header gives 0.
uint32_t discovery_log_records(const nvmf_disc_rsp_page_hdr* log, size_t bytes) {
    if (bytes < kDiscoveryHeaderSize) return 0;
    uint64_t held = (bytes - kDiscoveryHeaderSize) / kDiscoveryRecordSize;
    uint64_t numrec = static_cast<uint32_t>(log->numrec);
    return static_cast<uint32_t>(numrec < held ? numrec : held);
}

void print_discovery_log(const nvmf_disc_rsp_page_hdr* log, uint32_t numrec) {
    FILE* out = print_stream();
    // The entries follow the header directly, which is the same layout the page is read and saved
    // in.
    const auto* entries = reinterpret_cast<const nvmf_disc_rsp_page_entry*>(log + 1);
    std::fprintf(out, "\nDiscovery Log Number of Records %d, Generation counter %" PRIu64 "\n",
                 static_cast<int>(numrec), log->genctr);
    for (uint32_t i = 0; i < numrec; ++i) {
        const nvmf_disc_rsp_page_entry& e = entries[i];
        std::fprintf(out, "=====Discovery Log Entry %d======\n", static_cast<int>(i));
        std::fprintf(out, "trtype:  %s\n", trtype_str(e.trtype));
        std::fprintf(out, "adrfam:  %s\n", adrfam_str(e.adrfam));
        std::fprintf(out, "subtype: %s\n", subtype_str(e.subtype));
        std::fprintf(out, "treq:    %s\n", treq_str(e.treq));
        std::fprintf(out, "portid:  %d\n", static_cast<int>(e.portid));
        std::fprintf(out, "trsvcid: %.*s\n", space_strip_len(kTrsvcidWidth, e.trsvcid), e.trsvcid);
        std::fprintf(out, "subnqn:  %.*s\n", subnqn_len(e), e.subnqn);
        std::fprintf(out, "traddr:  %.*s\n", space_strip_len(kTraddrWidth, e.traddr), e.traddr);
        // The tsas bytes are read as RDMA fields only for an RDMA entry; other transports print
        // nothing for them.
        if (e.trtype == NVMF_TRTYPE_RDMA) {
            std::fprintf(out, "rdma_prtype: %s\n", prtype_str(e.tsas.rdma.prtype));
            std::fprintf(out, "rdma_qptype: %s\n", qptype_str(e.tsas.rdma.qptype));
            std::fprintf(out, "rdma_cms:    %s\n", cms_str(e.tsas.rdma.cms));
            std::fprintf(out, "rdma_pkey: 0x%04x\n", static_cast<unsigned>(e.tsas.rdma.pkey));
        }
    }
}

int save_discovery_log(const char* path, const nvmf_disc_rsp_page_hdr* log, uint32_t numrec) {
    int fd = ::open(path, O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0) {
        std::fprintf(complaint_stream(), "failed to open %s: %s\n", path, std::strerror(errno));
        return -1;
    }
    // The same header-plus-records length that nvmf_get_log_page_discovery allocates for numrec
    // entries.
    size_t length = kDiscoveryHeaderSize + static_cast<size_t>(numrec) * kDiscoveryRecordSize;
    ssize_t written = ::write(fd, log, length);
    int result = 0;
    if (written < 0) {
        std::fprintf(complaint_stream(), "failed to write to %s: %s\n", path, std::strerror(errno));
        result = -1;
    } else {
        std::fprintf(print_stream(), "Discovery log is saved to %s\n", path);
    }
    ::close(fd);
    return result;
}

}  // namespace nvmetool
