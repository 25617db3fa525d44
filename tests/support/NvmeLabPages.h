#pragma once
// The NVMe pages read from the emulated machine's controller (tests/data/nvme/lab/), as blocks of
//   page NAME nsid N status S result 0xRRRRRRRR length L
//   OOOO: 16 hex bytes   (rows left out are zero)
//   end

#include <cstdint>
#include <string>
#include <vector>

namespace twtest {

struct NvmeLabPage {
    std::string name;
    uint32_t nsid = 0;
    int status = 0;  // 0 success, the NVMe status, or -1 for a failed request
    uint32_t result = 0;
    std::vector<uint8_t> data;  // `length` bytes; empty for a page that was not read
};

// The page NAME of the capture FILE (relative to tests/data/nvme/lab/); false when the file or the page is
// missing or a line of the block is malformed.
bool LoadNvmeLabPage(const std::string& file, const std::string& name, NvmeLabPage* page);

}  // namespace twtest
