// Arbitrary sense areas through both sense parsers, with any delivered length:
// each gives one of the three outcomes the parsers produce, reads no more than
// the delivered bytes (they sit at the very end of a heap copy, so a read past
// them is caught) and ignores what the area holds behind them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "utility/cmd/BaseCommand.h"
#include "utility/cmd/CommandConstants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size == 0) return 0;
    unsigned char area[cmdconst::kSgSenseLength] = {};
    std::memcpy(area, input + 1, size - 1 < sizeof area ? size - 1 : sizeof area);
    const std::uint32_t delivered = input[0] % (cmdconst::kSgSenseLength + 1);

    const eCommandError fixed = BaseCommand::ParseSense(area, delivered);
    const eCommandError descriptor = BaseCommand::ParseSATSense(area, delivered);
    if (fixed != CMD_ERROR_NONE && fixed != CMD_ERROR_UNKN) __builtin_trap();
    if (descriptor != CMD_ERROR_NONE && descriptor != CMD_ERROR_UNKN && descriptor != CMD_ERROR_ABORT) {
        __builtin_trap();
    }
    if (BaseCommand::GetErrorString(fixed).empty() || BaseCommand::GetErrorString(descriptor).empty()) {
        __builtin_trap();
    }

    std::unique_ptr<unsigned char[]> exact(new unsigned char[delivered + 1]);
    unsigned char* start = exact.get() + 1;  // never null, even for 0 bytes
    std::memcpy(start, area, delivered);
    if (BaseCommand::ParseSense(start, delivered) != fixed) __builtin_trap();
    if (BaseCommand::ParseSATSense(start, delivered) != descriptor) __builtin_trap();

    // The whole area is the same rule with every byte delivered.
    if (BaseCommand::ParseSense(area) != BaseCommand::ParseSense(area, cmdconst::kSgSenseLength)) __builtin_trap();
    if (BaseCommand::ParseSATSense(area) != BaseCommand::ParseSATSense(area, cmdconst::kSgSenseLength)) {
        __builtin_trap();
    }
    return 0;
}
