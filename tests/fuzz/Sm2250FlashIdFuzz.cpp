// Arbitrary flash ID answers through the geometry decoder, the page-index
// split and the geometry report; the input also serves as a page to dump.
// The decoder reads two whole sectors, so short inputs are padded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "utility/sm2250/SM2250.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    unsigned char data[SM2250::kFlashIdBytes] = {};
    std::memcpy(data, input, size < sizeof data ? size : sizeof data);

    SM2250::sFlashIdInfo info;
    SM2250::ReadInfo(data, info);
    if (info.channels < 1 || info.channels > 8) __builtin_trap();
    if (info.interleave != 1 && info.interleave != 2 && info.interleave != 4 && info.interleave != 8) __builtin_trap();
    if (info.sectorsPerPhysicalPage != info.sectorsPerPage * info.planes) __builtin_trap();

    std::uint32_t limit = static_cast<std::uint32_t>(info.pagesPerBlock) * info.interleave * info.channels;
    std::uint32_t index = static_cast<std::uint32_t>(data[12] << 8 | data[13]);
    std::uint8_t ce = 0, channel = 0, page = 0, plane = 0;
    bool split = SM2250::ReadPageAddress(info, index, ce, channel, page);
    if (split != (index < limit)) __builtin_trap();
    if (split && (ce >= info.interleave || channel >= info.channels || page >= info.pagesPerBlock)) __builtin_trap();
    if (SM2250::ReadPageAddress(info, index, ce, channel, page, plane) && plane >= info.planes) __builtin_trap();

    if (SM2250::ToString(info).empty()) __builtin_trap();
    std::uint32_t pageSize = static_cast<std::uint32_t>(size < sizeof data ? size : sizeof data);
    std::uint32_t spareSize = pageSize / 4;
    SM2250::ToString(data, pageSize - spareSize, spareSize, SM2250::ToString(data[0], data[1], data[2], data[3]));
    return 0;
}
