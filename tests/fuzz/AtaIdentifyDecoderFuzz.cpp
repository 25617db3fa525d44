// Any sector and any identity strings decode without reading past the sector.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/AtaIdentifyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 512) return 0;
    // An exact-size heap copy lets the sanitizer catch any read beyond it.
    std::vector<unsigned char> sector(data, data + 512);
    const std::string rest(reinterpret_cast<const char*>(data + 512), size - 512);
    sIdentifyInfo info;
    const std::size_t third = rest.size() / 3;
    info.serial = rest.substr(0, third);
    info.version = rest.substr(third, third);
    info.model = rest.substr(2 * third);
    const std::string text = ParseIdenity(info, sector.data());
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "}\n") != 0) std::abort();
    return 0;
}
