#pragma once
// Open-Channel (LightNVM) SSD commands: management requests to the kernel's
// LightNVM control device (initialise a device, list devices, show target
// types, create and remove targets, factory reset) and the device's vendor
// admin commands (identify geometry, get and set the bad-block table), with
// their text. Each returns 0 or the failing request's result.

#include <cstdint>

#include "nvme/nvme-lightnvm-struct.h"

namespace nvmetool {

int lnvm_do_init(const char* dev, const char* mmtype);
int lnvm_do_list_devices();
int lnvm_do_info();
// over_prov -1 selects the simple configuration, anything else the extended.
int lnvm_do_create_tgt(const char* devname, const char* tgtname, const char* tgttype, int lun_begin, int lun_end,
                       int over_prov, int flags);
int lnvm_do_remove_tgt(const char* tgtname);
int lnvm_do_factory_init(const char* devname, int erase_only_marked, int clear_host_marks, int clear_bb_marks);

// Device commands on an NVMe descriptor; flags takes HUMAN and RAW.
int lnvm_get_identity(int fd, uint32_t nsid, nvme_nvm_id* nvm_id);
int lnvm_do_id_ns(int fd, uint32_t nsid, unsigned int flags);
int lnvm_do_get_bbtbl(int fd, uint32_t nsid, int lunid, int chid, unsigned int flags);
int lnvm_do_set_bbtbl(int fd, uint32_t nsid, int chid, int lunid, int plnid, int blkid, uint8_t value);

// The text of an identify geometry page (what lnvm_do_id_ns prints after
// its heading line); 0, or after "invalid identify geometry returned".
void lnvm_show_id_ns(const nvme_nvm_id& id, unsigned int flags);

// The device address of a block: each field shifted to its offset in ppaf,
// in 64 bits; a field whose offset is 64 or more adds nothing.
uint64_t lnvm_block_address(const nvme_nvm_addr_format& ppaf, int chid, int lunid, int plnid, int blkid);

}  // namespace nvmetool
