// Arbitrary Get Features results and data, Directive Receive results of any
// length and controller register blocks through the text decoders. Every
// buffer is an allocation of exactly the size the decoder may read, so that
// any read past it is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "nvme/nvme-print-feature.h"
#include "nvme/nvme-print-registers.h"
#include "nvme/nvme-print-stream.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "a");
    if (!sink) return 0;
    nvmetool::set_print_stream(sink);
    nvmetool::set_complaint_stream(sink);
    constexpr size_t kHead = 8;  // feature id, directive type and operation, mode, result
    if (size < kHead) return 0;
    const uint8_t* rest = data + kHead;
    const size_t restSize = size - kHead;
    const uint32_t result = Le32(data + 4);

    // The largest feature data is a 4096-byte buffer (LBA ranges, host memory buffer).
    std::vector<uint8_t> feature(4096);
    std::copy_n(rest, std::min(restSize, feature.size()), feature.begin());
    nvmetool::nvme_feature_show_fields(data[0], result, feature.data());
    std::vector<nvme_lba_range_type> ranges(64);
    std::memcpy(ranges.data(), feature.data(), feature.size());
    nvmetool::show_lba_range(ranges.data(), static_cast<int>(result % 65) - 1);

    // Directive data as long as the input, but never shorter than the fixed
    // fields (33 bytes of identify parameters) that every caller provides.
    std::vector<uint8_t> directive(std::max<size_t>(restSize, 33));
    std::copy_n(rest, restSize, directive.begin());
    nvmetool::nvme_directive_show_fields(data[1] % 4, data[2] % 5, result, directive.data(), restSize);

    std::vector<uint8_t> bar(0x50);
    std::copy_n(rest, std::min(restSize, bar.size()), bar.begin());
    nvmetool::show_ctrl_registers(bar.data(), data[3], data[3] & 0x80);
    return 0;
}
