// Arbitrary sense areas through both sense parsers: each gives one of the
// three outcomes the parsers produce and reads no more than the sense area.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "utility/cmd/BaseCommand.h"
#include "utility/cmd/CommandConstants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    unsigned char sense[cmdconst::kSgSenseLength] = {};
    std::memcpy(sense, input, size < sizeof sense ? size : sizeof sense);
    eCommandError fixed = BaseCommand::ParseSense(sense);
    eCommandError descriptor = BaseCommand::ParseSATSense(sense);
    if (fixed != CMD_ERROR_NONE && fixed != CMD_ERROR_UNKN) __builtin_trap();
    if (descriptor != CMD_ERROR_NONE && descriptor != CMD_ERROR_UNKN && descriptor != CMD_ERROR_ABORT) {
        __builtin_trap();
    }
    if (BaseCommand::GetErrorString(fixed).empty() || BaseCommand::GetErrorString(descriptor).empty()) {
        __builtin_trap();
    }
    return 0;
}
