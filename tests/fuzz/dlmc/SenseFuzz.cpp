// Sense data as a drive or bridge may return it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ata_sense.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    unsigned host = data[0] & 1 ? data[0] : 0;
    unsigned driver = data[1];
    std::vector<uint8_t> sense(data + 2, data + size);  // exactly the bytes given: reads past them are caught
    ata_regs regs{};
    sat_reply reply = judge_sat_reply(sense.data(), sense.size(), host, driver, &regs);
    if (reply == SAT_REPLY_OK && ((regs.status & (kAtaStatusErr | kAtaStatusDf)) != 0 || regs.error != 0)) {
        std::abort();
    }
    return 0;
}
