// Arbitrary identify data, log pages, Reservation Report data of any length
// and namespace table rows through the JSON printers, one printer per input,
// chosen by its first byte. Every page lives in a heap block of exactly its
// size, so that a read past it is a finding, and every printed tree must
// parse as JSON whenever its text is ASCII (device strings are copied byte
// for byte, so other text need not be UTF-8).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "nvme/nvme-models.h"
#include "nvme/nvme-print-json.h"
#include "nvme/nvme-print-stream.h"

using namespace nvmetool;

namespace {

// Runs one printer into memory and checks that what it printed is JSON.
void check(const std::function<void()>& printer) {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    if (out == nullptr) return;
    set_print_stream(out);
    printer();
    set_print_stream(nullptr);
    std::fclose(out);
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) ascii = false;
    }
    if (ascii) {
        const nlohmann::json parsed = nlohmann::json::parse(text, text + length, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) std::abort();
    }
    std::free(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = [] {
        // Product names come from the test fixture, never from the machine.
        set_pci_ids_path(TW_TEST_DATA_DIR "/nvme/pci.ids");
        set_sysfs_root(TW_TEST_DATA_DIR "/nvme/sysfs");
        return std::fopen("/dev/null", "a");
    }();
    if (sink == nullptr || size == 0) return 0;
    set_complaint_stream(sink);
    const uint8_t choice = data[0];
    ++data;
    --size;
    // The bytes after the choice in order, wrapping around, so that a short
    // input still fills whole pages.
    size_t next = 0;
    auto byte = [&] { return size == 0 ? uint8_t{0} : data[next++ % size]; };
    auto block = [&](size_t length) {
        std::vector<uint8_t> page(length);
        for (uint8_t& b : page) b = byte();
        return page;
    };

    const std::function<void()> printers[] = {
        [&] {
            const auto ctrl = block(sizeof(nvme_id_ctrl));
            check([&] { json_nvme_id_ctrl(reinterpret_cast<const nvme_id_ctrl*>(ctrl.data()), 0, nullptr); });
        },
        [&] {
            const auto ns = block(sizeof(nvme_id_ns));
            check([&] { json_nvme_id_ns(reinterpret_cast<const nvme_id_ns*>(ns.data()), 0); });
        },
        [&] {
            const auto descs = block(4096);
            check([&] { json_nvme_id_ns_descs(descs.data()); });
        },
        [&] {
            const int entries = byte() % 5;
            const auto errors = block(entries * sizeof(nvme_error_log_page) + (entries == 0 ? 1 : 0));
            check(
                [&] { json_error_log(reinterpret_cast<const nvme_error_log_page*>(errors.data()), entries, "fuzz"); });
        },
        [&] {
            // Any length from well below zero to past a page; the data holds
            // exactly that many bytes (one for a length below one, to hand
            // over an address).
            const int high = byte();
            const int bytes = ((high << 8) | byte()) % 4400 - 200;
            const auto report = block(bytes > 0 ? static_cast<size_t>(bytes) : 1);
            const uint32_t cdw11 = byte();
            check([&] { json_nvme_resv_report(report.data(), bytes, cdw11); });
        },
        [&] {
            const auto fw = block(sizeof(nvme_firmware_log_page));
            check([&] { json_fw_log(reinterpret_cast<const nvme_firmware_log_page*>(fw.data()), "fuzz"); });
        },
        [&] {
            const auto endurance = block(sizeof(nvme_endurance_group_log));
            check([&] {
                json_endurance_log(reinterpret_cast<const nvme_endurance_group_log*>(endurance.data()), 1, "fuzz");
            });
        },
        [&] {
            const auto smart = block(sizeof(nvme_smart_log));
            check([&] { json_smart_log(reinterpret_cast<const nvme_smart_log*>(smart.data()), 1, "fuzz"); });
        },
        [&] {
            const auto effects = block(sizeof(nvme_effects_log_page));
            check([&] { json_effects_log(reinterpret_cast<const nvme_effects_log_page*>(effects.data()), "fuzz"); });
        },
        [&] {
            const auto sanitize = block(sizeof(nvme_sanitize_log_page));
            check([&] { json_sanitize_log(reinterpret_cast<const nvme_sanitize_log_page*>(sanitize.data()), "fuzz"); });
        },
        [&] {
            // The node is the caller's NUL-terminated path; everything else
            // is what a device sent.
            const unsigned items = byte() % 3;
            std::vector<list_item> list(items);
            for (list_item& item : list) {
                const auto raw = block(sizeof item);
                std::memcpy(&item, raw.data(), sizeof item);
                item.node[byte() % sizeof item.node] = '\0';
                item.node[sizeof item.node - 1] = '\0';
            }
            check([&] { json_print_list_items(list.data(), items); });
        },
    };
    printers[choice % std::size(printers)]();
    set_complaint_stream(nullptr);
    return 0;
}
