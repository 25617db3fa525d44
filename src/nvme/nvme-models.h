#pragma once
// Product names of NVMe controllers: the PCI identity that sysfs shows for
// a controller, looked up in the machine's PCI ID database.

#include <cstddef>
#include <istream>
#include <string>

namespace nvmetool {

// Where the database and the sysfs tree are; null restores the defaults
// "/usr/share/hwdata/pci.ids" and "/sys". The paths are copied.
void set_pci_ids_path(const char* path);
void set_sysfs_root(const char* root);

// The PCI identity of one controller as sysfs gives it ("0x1b36",
// "0x010802"), each text NUL-terminated and cut at its line break.
struct pci_identity {
    char subsystem_vendor[7];
    char subsystem_device[7];
    char vendor[7];
    char device[7];
    char class_code[13];
};

// The product name of controller nvme<id> as a malloc'ed text the caller
// frees: "Unknown Device" when the database or a sysfs node cannot be read,
// "Unknown device" when the database lacks what a name needs.
char* nvme_product_name(int id);

// The name of ids in the database text, composed as nvme_product_name does
// once the sysfs nodes are read.
std::string lookup_product_name(std::istream& database, const pci_identity& ids);

// Reads at most savesz - 1 bytes of the file where into the zero-filled save
// and cuts them at the first line break. Returns 0 when something was read,
// 1 when the file cannot be opened (with a message on the complaint stream),
// cannot be read or is empty.
int read_sys_node(const char* where, char* save, size_t savesz);

}  // namespace nvmetool
