// Prints the product name of every NVMe controller the guest's sysfs shows,
// one "nvmeN: name" line each, looked up in the PCI ID database (the given
// path, else the default one).
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "nvme/nvme-models.h"

int main(int argc, char** argv) {
    if (argc > 1) nvmetool::set_pci_ids_path(argv[1]);
    std::vector<int> ids;
    if (DIR* dir = opendir("/sys/class/nvme")) {
        while (dirent* entry = readdir(dir)) {
            int id = 0;
            char rest = 0;
            if (std::sscanf(entry->d_name, "nvme%d%c", &id, &rest) == 1) ids.push_back(id);
        }
        closedir(dir);
    }
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        char* name = nvmetool::nvme_product_name(id);
        std::printf("nvme%d: %s\n", id, name);
        std::free(name);
    }
    return ids.empty() ? 1 : 0;
}
