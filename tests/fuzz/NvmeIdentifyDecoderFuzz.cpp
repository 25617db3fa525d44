// Any controller data and any index decode without reading outside the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/NvmeIdentifyDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The count is 0, 1 or 2.
    const std::size_t count = data[0] % 3;  // an empty list too
    // The remainder keeps the sign of the signed byte, so the index ranges from -3 to 3. For
    // example, byte 0xFE is -2, and -2 % 4 is -2.
    const std::int32_t index = static_cast<std::int8_t>(data[1]) % 4;
    data += 2;
    size -= 2;
    std::vector<list_item> items(count);
    // Zeroing leaves controller fields past the end of the input at zero.
    if (count > 0) std::memset(static_cast<void*>(items.data()), 0, count * sizeof(list_item));
    // Each item takes up to one controller's worth of the next bytes, so a short input leaves
    // later items zero.
    for (std::size_t i = 0; i < count && size > 0; ++i) {
        const std::size_t take = size < sizeof(nvme_id_ctrl) ? size : sizeof(nvme_id_ctrl);
        std::memcpy(&items[i].ctrl, data, take);
        data += take;
        size -= take;
    }
    // An empty list is passed with a null pointer.
    const device_list list{count > 0 ? items.data() : nullptr, static_cast<std::uint32_t>(count)};
    NvmeIdenStr identity;
    identity.index = index;
    identity.serial.assign(reinterpret_cast<const char*>(data), size);
    const std::string text = ParseNvmeIdenity(list, identity);
    // Both results must be non-empty exactly when the index falls inside the list. With count 2,
    // index 2 or -1 must give empty text.
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < count;
    if (text.empty() == inside) std::abort();
    if (BuildPowerDescriptor(list, identity).empty() == inside) std::abort();
    return 0;
}
