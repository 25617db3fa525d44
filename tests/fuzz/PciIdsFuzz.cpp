// Any database text through the product-name reader. The text sits in an
// anonymous memory file that the database setting points at, and the
// controller is the test fixture's nvme0; the same text read for the same
// identity straight from memory must give the same name, and a name is
// never longer than 1023 characters. A second identity taken from the
// input's first bytes searches the rest of it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "nvme/nvme-models.h"

using namespace nvmetool;

namespace {

// The identity the fixture's sysfs tree gives controller nvme0.
pci_identity fixture_identity() {
    pci_identity ids{};
    std::snprintf(ids.vendor, sizeof ids.vendor, "0x1d0a");
    std::snprintf(ids.device, sizeof ids.device, "0xa808");
    std::snprintf(ids.subsystem_vendor, sizeof ids.subsystem_vendor, "0x1d0a");
    std::snprintf(ids.subsystem_device, sizeof ids.subsystem_device, "0xa801");
    std::snprintf(ids.class_code, sizeof ids.class_code, "0x010802");
    return ids;
}

void take(const uint8_t*& data, size_t& size, char* field, size_t field_size, size_t count) {
    std::memset(field, 0, field_size);
    for (size_t i = 0; i < count && size > 0 && i + 1 < field_size; ++i, ++data, --size) field[i] = *data ? *data : '0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool configured = [] {
        set_sysfs_root(TW_TEST_DATA_DIR "/nvme/sysfs");
        return true;
    }();
    (void)configured;

    const std::string content(reinterpret_cast<const char*>(data), size);
    const int fd = memfd_create("pci.ids", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        close(fd);
        return 0;
    }
    set_pci_ids_path(("/proc/self/fd/" + std::to_string(fd)).c_str());
    char* name = nvme_product_name(0);
    close(fd);
    if (!name || std::strlen(name) > 1023) std::abort();
    std::istringstream database(content);
    if (lookup_product_name(database, fixture_identity()) != name) std::abort();
    std::free(name);

    pci_identity ids;
    take(data, size, ids.vendor, sizeof ids.vendor, 6);
    take(data, size, ids.device, sizeof ids.device, 6);
    take(data, size, ids.subsystem_vendor, sizeof ids.subsystem_vendor, 6);
    take(data, size, ids.subsystem_device, sizeof ids.subsystem_device, 6);
    take(data, size, ids.class_code, sizeof ids.class_code, 12);
    std::istringstream rest(std::string(reinterpret_cast<const char*>(data), size));
    if (lookup_product_name(rest, ids).size() > 1023) std::abort();
    return 0;
}
