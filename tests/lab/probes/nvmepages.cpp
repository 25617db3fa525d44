// Reads the NVMe pages the text printers decode from a real controller and dumps each to standard output
// with its completion status and result dword, so that host tests can print pages a device really sent.
//
//   probe_nvmepages CONTROLLER_NODE NSID
//
// Each page is a block:
//   page NAME nsid N status S result 0xRRRRRRRR length L
//   OOOO: 16 hex bytes               (rows that are all zero are left out)
//   end
// S is the driver request's result: 0x0000 on success, the NVMe status otherwise, -1 when the request failed.
// A page that was not read has length 0. The probe fails only when the node cannot be opened.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "nvme/NvmeIoctl.h"
#include "nvme/NvmeStruct.h"

namespace {

constexpr uint32_t kPageBytes = 4096;
constexpr uint32_t kRowBytes = 16;
constexpr size_t kElpeOffset = 262;  // error log page entries, zero based, in Identify Controller
constexpr uint32_t kMaxErrorEntries = kPageBytes / sizeof(nvme_error_log_page);

void DumpPage(const char* name, uint32_t nsid, int status, uint32_t result, const uint8_t* data, uint32_t length) {
    if (status != 0) length = 0;
    if (status < 0) {
        std::printf("page %s nsid %u status -1 result 0x%08X length %u\n", name, nsid, result, length);
    } else {
        std::printf("page %s nsid %u status 0x%04X result 0x%08X length %u\n", name, nsid,
                    static_cast<unsigned>(status), result, length);
    }
    for (uint32_t row = 0; row < length; row += kRowBytes) {
        uint32_t count = length - row < kRowBytes ? length - row : kRowBytes;
        bool zero = true;
        for (uint32_t i = 0; i < count; ++i) zero = zero && data[row + i] == 0;
        if (zero) continue;
        std::printf("%04X:", row);
        for (uint32_t i = 0; i < count; ++i) std::printf(" %02X", data[row + i]);
        std::printf("\n");
    }
    std::printf("end\n");
}

struct Feature {
    uint8_t fid;
    bool per_namespace;
    uint32_t data_len;  // bytes of the feature's data buffer, 0 for a feature without one
};

// The features the text decoders handle.
constexpr Feature kFeatures[] = {
    {0x01, false, 0}, {0x02, false, 0},   {0x03, true, 4096},  {0x04, false, 0},   {0x05, true, 0},
    {0x06, false, 0}, {0x07, false, 0},   {0x08, false, 0},    {0x09, false, 0},   {0x0A, false, 0},
    {0x0B, false, 0}, {0x0C, false, 256}, {0x0D, false, 4096}, {0x13, false, 512}, {0x14, false, 0},
    {0x80, false, 0}, {0x81, false, 8},   {0x82, true, 0},     {0x83, true, 0},
};

void DumpFeatures(int fd, uint32_t nsid) {
    std::vector<uint8_t> data(kPageBytes);
    for (const Feature& feature : kFeatures) {
        std::fill(data.begin(), data.end(), 0);
        uint32_t result = 0;
        uint32_t feature_nsid = feature.per_namespace ? nsid : 0;
        int status = nvme_passthru(fd, static_cast<int>(NVME_IOCTL_ADMIN_CMD), nvme_admin_get_features, 0, 0,
                                   feature_nsid, 0, 0, feature.fid, 0, 0, 0, 0, 0, feature.data_len,
                                   feature.data_len != 0 ? data.data() : nullptr, 0, nullptr, 0, &result);
        char name[32];
        std::snprintf(name, sizeof name, "feature-%02x", feature.fid);
        DumpPage(name, feature_nsid, status, result, data.data(), feature.data_len);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CONTROLLER_NODE NSID\n", argv[0]);
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    uint32_t nsid = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    std::vector<uint8_t> page(kPageBytes);

    int status = nvme_identify_ns(fd, nsid, false, page.data());
    DumpPage("identify-ns", nsid, status, 0, page.data(), kPageBytes);

    std::fill(page.begin(), page.end(), 0);
    status = nvme_identify_ns_descs(fd, nsid, page.data());
    DumpPage("ns-descs", nsid, status, 0, page.data(), kPageBytes);

    // Get Features first: the features a controller refuses may leave entries in the error log.
    DumpFeatures(fd, nsid);

    std::fill(page.begin(), page.end(), 0);
    uint32_t entries = 1;
    if (nvme_identify_ctrl(fd, page.data()) == 0) entries = page[kElpeOffset] + 1u;
    if (entries > kMaxErrorEntries) entries = kMaxErrorEntries;
    std::fill(page.begin(), page.end(), 0);
    status = nvme_error_log(fd, static_cast<int>(entries), reinterpret_cast<nvme_error_log_page*>(page.data()));
    DumpPage("error-log", 0xFFFFFFFF, status, 0, page.data(),
             entries * static_cast<uint32_t>(sizeof(nvme_error_log_page)));

    std::fill(page.begin(), page.end(), 0);
    status = nvme_effects_log(fd, reinterpret_cast<nvme_effects_log_page*>(page.data()));
    DumpPage("effects-log", 0, status, 0, page.data(), kPageBytes);

    close(fd);
    return 0;
}
