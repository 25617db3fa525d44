// Arbitrary bytes printed as each CSMI structure type: the first byte picks
// the type, the second the level, the rest fills the structure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "utility/csmi/CSMIPrinter.h"

namespace {

using Printer = std::size_t (*)(const uint8_t* data, std::size_t size, unsigned level);

template <class T>
std::size_t Print(const uint8_t* data, std::size_t size, unsigned level) {
    T s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(&s, data, size < sizeof s ? size : sizeof s);
    return CSMIPrinter::ToString(s, level).size() + CSMIPrinter::ToTypeString(s).size();
}

#define TW_CSMI_FUZZ_PRINTER(T) Print<T>,
const Printer kPrinters[] = {TW_CSMI_STRUCTURE_TYPES(TW_CSMI_FUZZ_PRINTER)};
#undef TW_CSMI_FUZZ_PRINTER

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Printer print = kPrinters[data[0] % (sizeof kPrinters / sizeof kPrinters[0])];
    volatile std::size_t printed = print(data + 2, size - 2, data[1] % 12);
    (void)printed;
    return 0;
}
