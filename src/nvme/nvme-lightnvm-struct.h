/*
 * Declares the fixed-size records passed to the control device and to admin passthrough.
 * Static_asserts pin every record size and the key offsets, so a layout change fails to compile
 * instead of reaching the kernel or device in a shape it does not expect. The lnvm_do_* functions
 * fill the control records and send them under the request numbers LnvmRequest builds, each
 * encoding the sizeof of its own record. Identify geometry fills nvme_nvm_id. The table command
 * records are copied byte for byte into the generic passthrough record before submission, so their
 * field offsets decide which command dword each value lands in.
 */
#pragma once
// Records of Open-Channel (LightNVM) SSDs: the Linux LightNVM control
// requests and their records, exchanged with /dev/lightnvm/control in the
// kernel's layout, and the device-side identify geometry, bad-block table
// and table commands. Kept here because the platform has no header for them.

#include <cstddef>
#include <cstdint>

namespace nvmetool {

// Name field widths; a name filling the whole width carries no terminator, as CopyField writes it,
// so readers bound it by the width.
constexpr int NVM_TTYPE_NAME_MAX = 48;
// Target slots in nvm_ioctl_info: 64 header bytes plus 63 × 64 = 4032 slot bytes make the
// 4096-byte record.
constexpr int NVM_TTYPE_MAX = 63;
constexpr int NVM_MMTYPE_LEN = 8;
constexpr int DISK_NAME_LEN = 32;
// Device slots in nvm_ioctl_get_devices: 128 header bytes plus 31 × 128 = 4096.
constexpr int NVM_MAX_DEVICES = 31;

// One registered target type, a three-part version and a name; 12 + 4 + 48 = 64 bytes.
struct nvm_ioctl_info_tgt {
    uint32_t version[3];
    uint32_t reserved;
    char tgtname[NVM_TTYPE_NAME_MAX];
};
static_assert(sizeof(nvm_ioctl_info_tgt) == 64, "nvm_ioctl_info_tgt size");
static_assert(offsetof(nvm_ioctl_info_tgt, reserved) == 12, "nvm_ioctl_info_tgt.reserved");
static_assert(offsetof(nvm_ioctl_info_tgt, tgtname) == 16, "nvm_ioctl_info_tgt.tgtname");

// Filled by NVM_INFO; tgtsize says how many tgts slots hold data, and lnvm_do_info clamps it to
// NVM_TTYPE_MAX before indexing.
struct nvm_ioctl_info {
    uint32_t version[3];
    uint16_t tgtsize;
    uint16_t reserved16;
    uint32_t reserved[12];
    nvm_ioctl_info_tgt tgts[NVM_TTYPE_MAX];
};
static_assert(sizeof(nvm_ioctl_info) == 4096, "nvm_ioctl_info size");
static_assert(offsetof(nvm_ioctl_info, tgtsize) == 12, "nvm_ioctl_info.tgtsize");
static_assert(offsetof(nvm_ioctl_info, reserved16) == 14, "nvm_ioctl_info.reserved16");
static_assert(offsetof(nvm_ioctl_info, reserved) == 16, "nvm_ioctl_info.reserved");
static_assert(offsetof(nvm_ioctl_info, tgts) == 64, "nvm_ioctl_info.tgts");

// One row of the device list; devname and bmname are printed only up to their terminator or their
// width.
struct nvm_ioctl_device_info {
    char devname[DISK_NAME_LEN];
    char bmname[NVM_TTYPE_NAME_MAX];
    uint32_t bmversion[3];
    uint32_t flags;
    uint32_t reserved[8];
};
static_assert(sizeof(nvm_ioctl_device_info) == 128, "nvm_ioctl_device_info size");
static_assert(offsetof(nvm_ioctl_device_info, bmname) == 32, "nvm_ioctl_device_info.bmname");
static_assert(offsetof(nvm_ioctl_device_info, bmversion) == 80, "nvm_ioctl_device_info.bmversion");
static_assert(offsetof(nvm_ioctl_device_info, flags) == 92, "nvm_ioctl_device_info.flags");
static_assert(offsetof(nvm_ioctl_device_info, reserved) == 96, "nvm_ioctl_device_info.reserved");

// Filled by NVM_GET_DEVICES; nr_devices is not bounded by the 31 slots, so readers clamp it before
// indexing info.
struct nvm_ioctl_get_devices {
    uint32_t nr_devices;
    uint32_t reserved[31];
    nvm_ioctl_device_info info[NVM_MAX_DEVICES];
};
static_assert(sizeof(nvm_ioctl_get_devices) == 4096, "nvm_ioctl_get_devices size");
static_assert(offsetof(nvm_ioctl_get_devices, reserved) == 4, "nvm_ioctl_get_devices.reserved");
static_assert(offsetof(nvm_ioctl_get_devices, info) == 128, "nvm_ioctl_get_devices.info");

// Stored in nvm_ioctl_create_conf.type to say which union member was filled.
enum : uint32_t { NVM_CONFIG_TYPE_SIMPLE = 0, NVM_CONFIG_TYPE_EXTENDED = 1 };

// LUN range with 32-bit bounds, chosen by lnvm_do_create_tgt when no over-provisioning is given.
struct nvm_ioctl_create_simple {
    uint32_t lun_begin;
    uint32_t lun_end;
};
static_assert(sizeof(nvm_ioctl_create_simple) == 8, "nvm_ioctl_create_simple size");
static_assert(offsetof(nvm_ioctl_create_simple, lun_end) == 4, "nvm_ioctl_create_simple.lun_end");

// LUN range with 16-bit bounds plus over-provisioning; lnvm_do_create_tgt truncates its int
// arguments to 16 bits when storing them.
struct nvm_ioctl_create_extended {
    uint16_t lun_begin;
    uint16_t lun_end;
    uint16_t over_prov;
    uint16_t rsv;
};
static_assert(sizeof(nvm_ioctl_create_extended) == 8, "nvm_ioctl_create_extended size");
static_assert(offsetof(nvm_ioctl_create_extended, lun_end) == 2, "nvm_ioctl_create_extended.lun_end");
static_assert(offsetof(nvm_ioctl_create_extended, over_prov) == 4, "nvm_ioctl_create_extended.over_prov");
static_assert(offsetof(nvm_ioctl_create_extended, rsv) == 6, "nvm_ioctl_create_extended.rsv");

// type must name the member that was filled; both members start at offset 4 and take 8 bytes,
// giving 12 in all.
struct nvm_ioctl_create_conf {
    uint32_t type;
    union {
        nvm_ioctl_create_simple s;
        nvm_ioctl_create_extended e;
    };
};
static_assert(sizeof(nvm_ioctl_create_conf) == 12, "nvm_ioctl_create_conf size");
static_assert(offsetof(nvm_ioctl_create_conf, s) == 4, "nvm_ioctl_create_conf.s");
static_assert(offsetof(nvm_ioctl_create_conf, e) == 4, "nvm_ioctl_create_conf.e");

// Target creation request: 32 + 48 + 32 + 4 + 12 = 128 bytes, the size encoded in NVM_DEV_CREATE.
struct nvm_ioctl_create {
    char dev[DISK_NAME_LEN];
    char tgttype[NVM_TTYPE_NAME_MAX];
    char tgtname[DISK_NAME_LEN];
    uint32_t flags;
    nvm_ioctl_create_conf conf;
};
static_assert(sizeof(nvm_ioctl_create) == 128, "nvm_ioctl_create size");
static_assert(offsetof(nvm_ioctl_create, tgttype) == 32, "nvm_ioctl_create.tgttype");
static_assert(offsetof(nvm_ioctl_create, tgtname) == 80, "nvm_ioctl_create.tgtname");
static_assert(offsetof(nvm_ioctl_create, flags) == 112, "nvm_ioctl_create.flags");
static_assert(offsetof(nvm_ioctl_create, conf) == 116, "nvm_ioctl_create.conf");

struct nvm_ioctl_remove {
    char tgtname[DISK_NAME_LEN];
    uint32_t flags;
};
static_assert(sizeof(nvm_ioctl_remove) == 36, "nvm_ioctl_remove size");
static_assert(offsetof(nvm_ioctl_remove, flags) == 32, "nvm_ioctl_remove.flags");

// Device name plus media manager type for NVM_DEV_INIT: 32 + 8 + 4 = 44 bytes.
struct nvm_ioctl_dev_init {
    char dev[DISK_NAME_LEN];
    char mmtype[NVM_MMTYPE_LEN];
    uint32_t flags;
};
static_assert(sizeof(nvm_ioctl_dev_init) == 44, "nvm_ioctl_dev_init size");
static_assert(offsetof(nvm_ioctl_dev_init, mmtype) == 32, "nvm_ioctl_dev_init.mmtype");
static_assert(offsetof(nvm_ioctl_dev_init, flags) == 40, "nvm_ioctl_dev_init.flags");

// Bits of nvm_ioctl_dev_factory.flags, combined with OR; all three set give 7.
enum : uint32_t {
    NVM_FACTORY_ERASE_ONLY_USER = 1,
    NVM_FACTORY_RESET_HOST_BLKS = 2,
    NVM_FACTORY_RESET_GRWN_BBLKS = 4,
};

// Factory reset request: 32 name bytes and the flag word, 36 bytes.
struct nvm_ioctl_dev_factory {
    char dev[DISK_NAME_LEN];
    uint32_t flags;
};
static_assert(sizeof(nvm_ioctl_dev_factory) == 36, "nvm_ioctl_dev_factory size");
static_assert(offsetof(nvm_ioctl_dev_factory, flags) == 32, "nvm_ioctl_dev_factory.flags");

// Control request numbers: direction, record size, type letter 'L' and
// command number, as the platform encodes them.
enum : uint8_t {
    NVM_INFO_CMD = 0x20,
    NVM_GET_DEVICES_CMD = 0x21,
    NVM_DEV_CREATE_CMD = 0x22,
    NVM_DEV_REMOVE_CMD = 0x23,
    NVM_DEV_INIT_CMD = 0x24,
    NVM_DEV_FACTORY_CMD = 0x25,
};
// Packs direction into bits 30-31, record size into bits 16-29, the type letter into bits 8-15 and
// the command number into bits 0-7. For NVM_DEV_CREATE: 1 << 30 | 128 << 16 | 0x4C << 8 | 0x22 =
// 0x40804C22. A size of 16384 or more would spill into the direction bits.
constexpr unsigned long LnvmRequest(unsigned long direction, size_t size, uint8_t number) {
    return direction << 30 | static_cast<unsigned long>(size) << 16 | 0x4Cul << 8 | number;
}
// Direction in the platform's encoding: 1 writes the record to the kernel, 2 reads it back and 3
// does both. Info is therefore sent and returned, the device list only returned, and the rest only
// sent.
constexpr unsigned long NVM_INFO = LnvmRequest(3, sizeof(nvm_ioctl_info), NVM_INFO_CMD);
constexpr unsigned long NVM_GET_DEVICES = LnvmRequest(2, sizeof(nvm_ioctl_get_devices), NVM_GET_DEVICES_CMD);
constexpr unsigned long NVM_DEV_CREATE = LnvmRequest(1, sizeof(nvm_ioctl_create), NVM_DEV_CREATE_CMD);
constexpr unsigned long NVM_DEV_REMOVE = LnvmRequest(1, sizeof(nvm_ioctl_remove), NVM_DEV_REMOVE_CMD);
constexpr unsigned long NVM_DEV_INIT = LnvmRequest(1, sizeof(nvm_ioctl_dev_init), NVM_DEV_INIT_CMD);
constexpr unsigned long NVM_DEV_FACTORY = LnvmRequest(1, sizeof(nvm_ioctl_dev_factory), NVM_DEV_FACTORY_CMD);
// These pin the encoded numbers, so a change to any record's size fails here before a wrong
// request can be sent.
static_assert(NVM_INFO == 0xD0004C20, "NVM_INFO");
static_assert(NVM_GET_DEVICES == 0x90004C21, "NVM_GET_DEVICES");
static_assert(NVM_DEV_CREATE == 0x40804C22, "NVM_DEV_CREATE");
static_assert(NVM_DEV_REMOVE == 0x40244C23, "NVM_DEV_REMOVE");
static_assert(NVM_DEV_INIT == 0x402C4C24, "NVM_DEV_INIT");
static_assert(NVM_DEV_FACTORY == 0x40244C25, "NVM_DEV_FACTORY");

// ---- device side: vendor admin commands --------------------------------------

enum : uint8_t {
    // Vendor admin opcodes placed in the passthrough command's opcode byte.
    nvme_nvm_admin_identity = 0xE2,
    nvme_nvm_admin_get_bb_tbl = 0xF2,
    nvme_nvm_admin_set_bb_tbl = 0xF1,
};

// Bit offset and width of each field of a physical address. lnvm_block_address uses only the
// offsets and applies fixed masks in place of these widths.
struct nvme_nvm_addr_format {
    uint8_t ch_offset;
    uint8_t ch_len;
    uint8_t lun_offset;
    uint8_t lun_len;
    uint8_t pln_offset;
    uint8_t pln_len;
    uint8_t blk_offset;
    uint8_t blk_len;
    uint8_t pg_offset;
    uint8_t pg_len;
    uint8_t sect_offset;
    uint8_t sect_len;
    uint8_t res[4];
};
static_assert(sizeof(nvme_nvm_addr_format) == 16, "nvme_nvm_addr_format size");
static_assert(offsetof(nvme_nvm_addr_format, blk_offset) == 6, "nvme_nvm_addr_format.blk_offset");
static_assert(offsetof(nvme_nvm_addr_format, sect_len) == 11, "nvme_nvm_addr_format.sect_len");
static_assert(offsetof(nvme_nvm_addr_format, res) == 12, "nvme_nvm_addr_format.res");

// num_pairs followed by the pair bytes: 2 + 886 = 888.
struct nvme_nvm_lp_mlc {
    uint16_t num_pairs;
    uint8_t pairs[886];
};
static_assert(sizeof(nvme_nvm_lp_mlc) == 888, "nvme_nvm_lp_mlc size");

struct nvme_nvm_lp_tbl {
    uint8_t id[8];
    nvme_nvm_lp_mlc mlc;
};
static_assert(sizeof(nvme_nvm_lp_tbl) == 896, "nvme_nvm_lp_tbl size");
static_assert(offsetof(nvme_nvm_lp_tbl, mlc) == 8, "nvme_nvm_lp_tbl.mlc");

// Geometry of one configuration group; the table commands take their id bounds from group 0 alone.
struct nvme_nvm_id_group {
    uint8_t mtype;
    uint8_t fmtype;
    uint16_t res16;
    uint8_t num_ch;
    uint8_t num_lun;
    uint8_t num_pln;
    uint8_t rsvd1;
    // num_blk × num_pln is the number of one-byte entries in the bad-block table read for one LUN.
    uint16_t num_blk;
    uint16_t num_pg;
    uint16_t fpg_sz;
    uint16_t csecs;
    uint16_t sos;
    uint16_t rsvd2;
    uint32_t trdt;
    uint32_t trdm;
    uint32_t tprt;
    uint32_t tprm;
    uint32_t tbet;
    uint32_t tbem;
    uint32_t mpos;
    uint32_t mccap;
    uint16_t cpar;
    uint8_t reserved[10];
    nvme_nvm_lp_tbl lptbl;
};
static_assert(sizeof(nvme_nvm_id_group) == 960, "nvme_nvm_id_group size");
static_assert(offsetof(nvme_nvm_id_group, res16) == 2, "nvme_nvm_id_group.res16");
static_assert(offsetof(nvme_nvm_id_group, num_ch) == 4, "nvme_nvm_id_group.num_ch");
static_assert(offsetof(nvme_nvm_id_group, num_blk) == 8, "nvme_nvm_id_group.num_blk");
static_assert(offsetof(nvme_nvm_id_group, sos) == 16, "nvme_nvm_id_group.sos");
static_assert(offsetof(nvme_nvm_id_group, trdt) == 20, "nvme_nvm_id_group.trdt");
static_assert(offsetof(nvme_nvm_id_group, mccap) == 48, "nvme_nvm_id_group.mccap");
static_assert(offsetof(nvme_nvm_id_group, cpar) == 52, "nvme_nvm_id_group.cpar");
static_assert(offsetof(nvme_nvm_id_group, reserved) == 54, "nvme_nvm_id_group.reserved");
static_assert(offsetof(nvme_nvm_id_group, lptbl) == 64, "nvme_nvm_id_group.lptbl");

// Group slots in nvme_nvm_id; lnvm_show_id_ns rejects a cgrps above this before indexing groups.
constexpr int kNvmIdGroups = 4;

// Identify geometry data: 256 bytes of header and address format, then 4 × 960 group bytes, 4096
// in all, the data length the identify command asks for.
struct nvme_nvm_id {
    uint8_t ver_id;
    uint8_t vmnt;
    uint8_t cgrps;
    uint8_t res;
    uint32_t cap;
    uint32_t dom;
    // Address layout the table commands use to build their ppa.
    nvme_nvm_addr_format ppaf;
    uint8_t resv[228];
    nvme_nvm_id_group groups[kNvmIdGroups];
};
static_assert(sizeof(nvme_nvm_id) == 4096, "nvme_nvm_id size");
static_assert(offsetof(nvme_nvm_id, cap) == 4, "nvme_nvm_id.cap");
static_assert(offsetof(nvme_nvm_id, dom) == 8, "nvme_nvm_id.dom");
static_assert(offsetof(nvme_nvm_id, ppaf) == 12, "nvme_nvm_id.ppaf");
static_assert(offsetof(nvme_nvm_id, resv) == 28, "nvme_nvm_id.resv");
static_assert(offsetof(nvme_nvm_id, groups) == 256, "nvme_nvm_id.groups");

// Header of the bad-block table; one byte per block follows it.
struct nvme_nvm_bb_tbl {
    uint8_t tblid[4];
    uint16_t verid;
    uint16_t revid;
    uint32_t rvsd1;
    // Counts that lnvm_do_get_bbtbl prints in its formatted view.
    uint32_t tblks;
    uint32_t tfact;
    uint32_t tgrown;
    uint32_t tdresv;
    uint32_t thresv;
    uint32_t rsvd2[8];
};
static_assert(sizeof(nvme_nvm_bb_tbl) == 64, "nvme_nvm_bb_tbl size");
static_assert(offsetof(nvme_nvm_bb_tbl, verid) == 4, "nvme_nvm_bb_tbl.verid");
static_assert(offsetof(nvme_nvm_bb_tbl, revid) == 6, "nvme_nvm_bb_tbl.revid");
static_assert(offsetof(nvme_nvm_bb_tbl, tblks) == 12, "nvme_nvm_bb_tbl.tblks");
static_assert(offsetof(nvme_nvm_bb_tbl, thresv) == 28, "nvme_nvm_bb_tbl.thresv");
static_assert(offsetof(nvme_nvm_bb_tbl, rsvd2) == 32, "nvme_nvm_bb_tbl.rsvd2");

// The admin command record with dwords 10-11 holding the physical address.
struct nvme_nvm_getbbtbl {
    uint8_t opcode;
    uint8_t flags;
    uint16_t rsvd1;
    uint32_t nsid;
    uint32_t cdw2;
    uint32_t cdw3;
    uint64_t metadata;
    uint64_t addr;
    uint32_t metadata_len;
    uint32_t data_len;
    // Offset 40, the start of the two dwords, where the LUN address for the table read goes.
    uint64_t ppa;
    uint32_t cdw12;
    uint32_t cdw13;
    uint32_t cdw14;
    uint32_t cdw15;
    uint32_t timeout_ms;
    uint32_t result;
};
static_assert(sizeof(nvme_nvm_getbbtbl) == 72, "nvme_nvm_getbbtbl size");
static_assert(offsetof(nvme_nvm_getbbtbl, addr) == 24, "nvme_nvm_getbbtbl.addr");
static_assert(offsetof(nvme_nvm_getbbtbl, data_len) == 36, "nvme_nvm_getbbtbl.data_len");
static_assert(offsetof(nvme_nvm_getbbtbl, ppa) == 40, "nvme_nvm_getbbtbl.ppa");
static_assert(offsetof(nvme_nvm_getbbtbl, result) == 68, "nvme_nvm_getbbtbl.result");

struct nvme_nvm_setbbtbl {
    uint8_t opcode;
    uint8_t flags;
    uint16_t rsvd1;
    uint32_t nsid;
    uint32_t cdw2;
    uint32_t cdw3;
    uint64_t metadata;
    uint64_t addr;
    uint32_t metadata_len;
    uint32_t data_len;
    uint64_t ppa;
    // Dword 12 differs from the get record: nlb fills its low half and value its third byte
    // (offsets 48 and 50).
    uint16_t nlb;
    uint8_t value;
    uint8_t rsvd3;
    uint32_t cdw13;
    uint32_t cdw14;
    uint32_t cdw15;
    uint32_t timeout_ms;
    uint32_t result;
};
static_assert(sizeof(nvme_nvm_setbbtbl) == 72, "nvme_nvm_setbbtbl size");
static_assert(offsetof(nvme_nvm_setbbtbl, ppa) == 40, "nvme_nvm_setbbtbl.ppa");
static_assert(offsetof(nvme_nvm_setbbtbl, nlb) == 48, "nvme_nvm_setbbtbl.nlb");
static_assert(offsetof(nvme_nvm_setbbtbl, value) == 50, "nvme_nvm_setbbtbl.value");
static_assert(offsetof(nvme_nvm_setbbtbl, cdw13) == 52, "nvme_nvm_setbbtbl.cdw13");

}  // namespace nvmetool
