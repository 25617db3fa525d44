// Arbitrary Identify Controller, Identify Namespace, SMART / Health and
// vendor pages through the adapter's decoders and the identity builder.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nvme/NvmeData.h"

namespace {

// Fills the next page from the input, wrapping around it: a long input gives
// arbitrary pages, a short one repeats through them, so that a few bytes
// already reach the fields deep inside a page.
class PageSource {
public:
    PageSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    void fill(void* out, size_t length) {
        auto* bytes = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < length; ++i) bytes[i] = m_size == 0 ? 0 : m_data[m_next++ % m_size];
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_next = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PageSource source(data, size);
    unsigned char vendor[kVendorLogLength];
    source.fill(vendor, sizeof vendor);
    long double toshiba = DecodeVendorNandWrites(kNvmeVendorToshiba, vendor);
    long double realtek = DecodeVendorNandWrites(kNvmeVendorRealtek, vendor);
    if (!(toshiba >= 0) || !(realtek >= 0)) __builtin_trap();  // neither may be NaN or negative

    struct nvme_smart_log page;
    source.fill(&page, sizeof page);
    smart_log_t log;
    std::memset(&log, 0, sizeof log);
    DecodeSmartLog(page, log);

    static list_item item;
    source.fill(&item.ctrl, sizeof item.ctrl);
    source.fill(&item.ns, sizeof item.ns);
    source.fill(item.node, sizeof item.node);  // possibly without a NUL
    NvmeIdenStr identity = NvmeIdentityOf(item, 0);
    if (identity.serial.size() > sizeof item.ctrl.sn || identity.model.size() > sizeof item.ctrl.mn ||
        identity.firmware.size() > sizeof item.ctrl.fr || identity.identifyHex.size() != 2 * sizeof item.ctrl ||
        !(identity.capacity >= 0) || !(identity.used >= 0)) {
        __builtin_trap();
    }
    device_list list{&item, 1};
    if (NvmeData::GetIdentifyInfo(identity.node, list).identifyHex != identity.identifyHex) __builtin_trap();

    return 0;
}
