// Arbitrary log pages, Reservation Report data of any length and namespace
// table rows through the NVMe log and list printers, one printer per input,
// chosen by its first byte. Every page lives in a heap block of exactly its
// size, so that a read past it is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "nvme/nvme-print-log.h"
#include "nvme/nvme-print-stream.h"

namespace {

// Hands out the input's bytes in order, wrapping around it, so that a short
// input still fills whole pages.
class Source {
public:
    Source(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_size == 0 ? 0 : m_data[m_next++ % m_size]; }
    uint32_t word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | byte();
        return value;
    }
    std::vector<uint8_t> block(size_t length) {
        std::vector<uint8_t> out(length);
        for (uint8_t& b : out) b = byte();
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_next = 0;
};

template <typename T>
const T* As(const std::vector<uint8_t>& block) {
    return reinterpret_cast<const T*>(block.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "a");
    if (sink == nullptr || size == 0) return 0;
    nvmetool::set_print_stream(sink);
    const uint8_t choice = data[0];
    Source in(data + 1, size - 1);
    const unsigned flags = in.byte();

    const std::function<void()> printers[] = {
        [&] { nvmetool::show_fw_log(As<nvme_firmware_log_page>(in.block(sizeof(nvme_firmware_log_page))), "fuzz"); },
        [&] { nvmetool::show_smart_log(As<nvme_smart_log>(in.block(sizeof(nvme_smart_log))), in.word(), "fuzz"); },
        [&] {
            const int entries = in.byte() % 5;
            auto errors = in.block(entries * sizeof(nvme_error_log_page) + (entries == 0 ? 1 : 0));
            nvmetool::show_error_log(As<nvme_error_log_page>(errors), entries, "fuzz");
        },
        [&] { nvmetool::show_effects_log(As<nvme_effects_log_page>(in.block(sizeof(nvme_effects_log_page))), flags); },
        [&] {
            nvmetool::show_endurance_log(As<nvme_endurance_group_log>(in.block(sizeof(nvme_endurance_group_log))),
                                         static_cast<uint16_t>(in.word()), "fuzz");
        },
        [&] {
            nvmetool::show_sanitize_log(As<nvme_sanitize_log_page>(in.block(sizeof(nvme_sanitize_log_page))), flags,
                                        "fuzz");
        },
        [&] {
            // Any length from well below zero to past a page; the data holds
            // exactly that many bytes (one for a length below one, to hand
            // over an address).
            const int bytes = static_cast<int>(in.word() % 4400) - 200;
            auto report = in.block(bytes > 0 ? static_cast<size_t>(bytes) : 1);
            nvmetool::show_nvme_resv_report(As<nvme_reservation_status>(report), bytes, in.byte());
        },
        [&] {
            // The node is the caller's NUL-terminated path; everything else
            // is what a device sent.
            const unsigned items = in.byte() % 3;
            std::vector<list_item> list(items);
            for (list_item& item : list) {
                auto raw = in.block(sizeof item);
                std::memcpy(&item, raw.data(), sizeof item);
                item.node[in.byte() % sizeof item.node] = '\0';
                item.node[sizeof item.node - 1] = '\0';
            }
            nvmetool::show_list_items(list.data(), items);
        },
    };
    printers[choice % std::size(printers)]();
    nvmetool::set_print_stream(nullptr);
    return 0;
}
