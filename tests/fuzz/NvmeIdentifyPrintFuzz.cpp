// Arbitrary Identify Controller, Identify Namespace and namespace descriptor
// pages, with arbitrary power state and LBA format counts, through the text
// printers, and arbitrary bytes through the dump, one of the four per input,
// chosen by its first byte. Each page lies in its own allocation of exactly
// its size, so that any read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "nvme/nvme-print-stream.h"
#include "nvme/nvme-print.h"

namespace {

// Copies the input into `out` from `from` on, starting over at the input's
// end, so that short inputs still reach the fields deep inside a page.
void Fill(void* out, size_t length, const uint8_t* data, size_t size, size_t from) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < length; ++i) bytes[i] = size == 0 ? 0 : data[(from + i) % size];
}

void ShowVendorArea(const uint8_t* vs, nvmetool::json_object*) { nvmetool::d(vs, 1024, 16, 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "a");
    if (!sink) return 0;
    nvmetool::set_print_stream(sink);
    nvmetool::set_complaint_stream(sink);
    if (size < 5) return 0;
    const unsigned choice = data[0] % 4;
    ++data;
    --size;
    const unsigned mode = data[0];

    if (choice == 0) {
        auto ctrl = std::make_unique<nvme_id_ctrl>();
        Fill(ctrl.get(), sizeof *ctrl, data, size, 4);
        ctrl->npss = data[1];
        nvmetool::__show_nvme_id_ctrl(ctrl.get(), mode, (mode & 0x10) ? ShowVendorArea : nullptr);
    } else if (choice == 1) {
        auto ns = std::make_unique<nvme_id_ns>();
        Fill(ns.get(), sizeof *ns, data, size, 4);
        ns->nlbaf = data[2];
        nvmetool::show_nvme_id_ns(ns.get(), mode);
    } else if (choice == 2) {
        std::vector<uint8_t> descriptors(4096);
        Fill(descriptors.data(), descriptors.size(), data, size, 4);
        nvmetool::show_nvme_id_ns_descs(descriptors.data());
    } else {
        std::vector<uint8_t> bytes(data + 4, data + size);
        nvmetool::d(bytes.data(), static_cast<int>(bytes.size()), 1 + data[3] % 32, 1 + data[3] / 32);
    }
    return 0;
}
