#pragma once
// Points the product-name lookup at the test fixture (tests/data/nvme: a
// small pci.ids and a sysfs tree with controllers nvme0 and nvme1, the
// second without its class node) for as long as it lives.

#include <string>

#include "nvme/nvme-models.h"

namespace nvmetool_test {

const std::string kFixtureDatabase = std::string(TW_TEST_DATA_DIR) + "/nvme/pci.ids";
const std::string kFixtureSysfs = std::string(TW_TEST_DATA_DIR) + "/nvme/sysfs";
// The name of fixture controller nvme0.
const std::string kFixtureName = "Non-Volatile memory controller: Alpha Storage Alpha NVMe Controller A Alpha SSD 2TB";

class FixtureProductNames {
public:
    FixtureProductNames() {
        nvmetool::set_pci_ids_path(kFixtureDatabase.c_str());
        nvmetool::set_sysfs_root(kFixtureSysfs.c_str());
    }
    ~FixtureProductNames() {
        nvmetool::set_pci_ids_path(nullptr);
        nvmetool::set_sysfs_root(nullptr);
    }
    FixtureProductNames(const FixtureProductNames&) = delete;
    FixtureProductNames& operator=(const FixtureProductNames&) = delete;
};

}  // namespace nvmetool_test
