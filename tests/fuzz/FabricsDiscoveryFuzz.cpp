// Arbitrary Discovery log pages, fabrics control-device reply lines and
// LightNVM identify geometry pages through their parsing and printing code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "nvme/NvmeStruct.h"
#include "nvme/fabrics-discovery-log.h"
#include "nvme/fabrics-host.h"
#include "nvme/nvme-lightnvm.h"
#include "nvme/nvme-print-stream.h"

namespace {

FILE* Sink() {
    static FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nvmetool::set_print_stream(Sink());
    nvmetool::set_complaint_stream(Sink());

    // A reply line as the control device sends it: at most 4096 bytes.
    std::vector<char> reply(data, data + (size < 4096 ? size : 4096));
    reply.push_back('\0');
    int instance = -1;
    nvmetool::parse_ctrl_reply(reply.data(), &instance);

    // A Discovery log page of exactly the bytes received.
    std::vector<uint64_t> aligned((size + sizeof(uint64_t) - 1) / sizeof(uint64_t) + 1);
    std::memcpy(aligned.data(), data, size);
    const auto* log = reinterpret_cast<const nvmf_disc_rsp_page_hdr*>(aligned.data());
    uint32_t records = nvmetool::discovery_log_records(log, size);
    if (records != 0 && size < nvmetool::kDiscoveryHeaderSize + records * nvmetool::kDiscoveryRecordSize) {
        __builtin_trap();  // a count beyond the bytes
    }
    if (records != 0) {
        nvmetool::print_discovery_log(log, records);
        const auto* entries = reinterpret_cast<const nvmf_disc_rsp_page_entry*>(log + 1);
        for (uint32_t i = 0; i < records; ++i) {
            const nvmf_disc_rsp_page_entry& e = entries[i];
            nvmetool::option_text_safe(e.subnqn, static_cast<size_t>(nvmetool::subnqn_len(e)));
            nvmetool::option_text_safe(e.traddr, static_cast<size_t>(nvmetool::space_strip_len(256, e.traddr)));
        }
    }

    // An identify geometry page, zero-filled past the input.
    nvmetool::nvme_nvm_id id;
    std::memset(&id, 0, sizeof id);
    std::memcpy(&id, data, size < sizeof id ? size : sizeof id);
    nvmetool::lnvm_show_id_ns(id, nvmetool::HUMAN);
    return 0;
}
