// Sense data as a drive or bridge may return it: the delivered bytes exactly
// (reads past them are caught), and the same bytes at the start of the zeroed
// sense area of a request with any delivered length, which must be judged
// alike: the zeros behind a reply cut short are no registers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ata_sense.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    unsigned host = data[0] & 1 ? data[0] : 0;
    unsigned driver = data[1];
    size_t delivered = data[2] % (kSenseBytes + 1);
    std::vector<uint8_t> sense(data + 3, data + size);
    ata_regs regs{};
    sat_reply reply = judge_sat_reply(sense.data(), sense.size(), host, driver, &regs);
    if (reply == SAT_REPLY_OK && ((regs.status & (kAtaStatusErr | kAtaStatusDf)) != 0 || regs.error != 0)) {
        std::abort();
    }

    uint8_t area[kSenseBytes] = {};
    if (!sense.empty()) std::memcpy(area, sense.data(), sense.size() < sizeof area ? sense.size() : sizeof area);
    std::vector<uint8_t> exact(area, area + delivered);
    ata_regs from_area{}, from_exact{};
    sat_reply area_reply = judge_sat_reply(area, delivered, host, driver, &from_area);
    if (area_reply != judge_sat_reply(exact.data(), exact.size(), host, driver, &from_exact)) std::abort();
    if (area_reply == SAT_REPLY_OK && (from_area.status != from_exact.status || from_area.error != from_exact.error)) {
        std::abort();
    }
    return 0;
}
