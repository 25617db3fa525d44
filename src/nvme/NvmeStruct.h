/*
 * Defines the NVMe pages, logs and command-data records that device buffers are read into. It also
 * holds the opcode, CNS, log, feature, register and bit-mask constants that commands and decoders
 * build on, and the printers' mode bits. Each record is a plain struct whose fields sit at the
 * byte offsets of the NVMe layout, so a buffer filled by an Identify or Get Log Page helper in
 * NvmeIoctl.cpp can be read field by field without parsing. 128-bit counters are kept as
 * little-endian byte arrays. The assert block after each struct fixes its size and every offset.
 */
#pragma once
// NVMe data structures, Linux NVMe driver records and constants, byte for
// byte. Every multi-byte field is little-endian on the wire; the records are
// laid out so that their natural C++ layout is the wire layout, which the
// static_asserts below pin down.

#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>

#include <cstddef>
#include <cstdint>

// ---- Linux NVMe driver records and requests --------------------------------
// The driver records come from the kernel's own header; the asserts check it
// against the layout this code relies on.

static_assert(sizeof(nvme_passthru_cmd) == 72, "nvme_passthru_cmd size");
// cdw3 ends at byte 16, so the 8-byte metadata and addr fields need no padding; result at 68 is
// where the driver writes the completion dword 0 that nvme_passthru copies back.
static_assert(offsetof(nvme_passthru_cmd, opcode) == 0, "nvme_passthru_cmd.opcode");
static_assert(offsetof(nvme_passthru_cmd, flags) == 1, "nvme_passthru_cmd.flags");
static_assert(offsetof(nvme_passthru_cmd, rsvd1) == 2, "nvme_passthru_cmd.rsvd1");
static_assert(offsetof(nvme_passthru_cmd, nsid) == 4, "nvme_passthru_cmd.nsid");
static_assert(offsetof(nvme_passthru_cmd, cdw2) == 8, "nvme_passthru_cmd.cdw2");
static_assert(offsetof(nvme_passthru_cmd, cdw3) == 12, "nvme_passthru_cmd.cdw3");
static_assert(offsetof(nvme_passthru_cmd, metadata) == 16, "nvme_passthru_cmd.metadata");
static_assert(offsetof(nvme_passthru_cmd, addr) == 24, "nvme_passthru_cmd.addr");
static_assert(offsetof(nvme_passthru_cmd, metadata_len) == 32, "nvme_passthru_cmd.metadata_len");
static_assert(offsetof(nvme_passthru_cmd, data_len) == 36, "nvme_passthru_cmd.data_len");
static_assert(offsetof(nvme_passthru_cmd, cdw10) == 40, "nvme_passthru_cmd.cdw10");
static_assert(offsetof(nvme_passthru_cmd, cdw11) == 44, "nvme_passthru_cmd.cdw11");
static_assert(offsetof(nvme_passthru_cmd, cdw12) == 48, "nvme_passthru_cmd.cdw12");
static_assert(offsetof(nvme_passthru_cmd, cdw13) == 52, "nvme_passthru_cmd.cdw13");
static_assert(offsetof(nvme_passthru_cmd, cdw14) == 56, "nvme_passthru_cmd.cdw14");
static_assert(offsetof(nvme_passthru_cmd, cdw15) == 60, "nvme_passthru_cmd.cdw15");
static_assert(offsetof(nvme_passthru_cmd, timeout_ms) == 64, "nvme_passthru_cmd.timeout_ms");
static_assert(offsetof(nvme_passthru_cmd, result) == 68, "nvme_passthru_cmd.result");

// nvme_user_io is the 48-byte record of NVME_IOCTL_SUBMIT_IO: slba is the first block and nblocks
// is zero-based, so 0 means one block.
static_assert(sizeof(nvme_user_io) == 48, "nvme_user_io size");
static_assert(offsetof(nvme_user_io, opcode) == 0, "nvme_user_io.opcode");
static_assert(offsetof(nvme_user_io, flags) == 1, "nvme_user_io.flags");
static_assert(offsetof(nvme_user_io, control) == 2, "nvme_user_io.control");
static_assert(offsetof(nvme_user_io, nblocks) == 4, "nvme_user_io.nblocks");
static_assert(offsetof(nvme_user_io, rsvd) == 6, "nvme_user_io.rsvd");
static_assert(offsetof(nvme_user_io, metadata) == 8, "nvme_user_io.metadata");
static_assert(offsetof(nvme_user_io, addr) == 16, "nvme_user_io.addr");
static_assert(offsetof(nvme_user_io, slba) == 24, "nvme_user_io.slba");
static_assert(offsetof(nvme_user_io, dsmgmt) == 32, "nvme_user_io.dsmgmt");
static_assert(offsetof(nvme_user_io, reftag) == 36, "nvme_user_io.reftag");
static_assert(offsetof(nvme_user_io, apptag) == 40, "nvme_user_io.apptag");
static_assert(offsetof(nvme_user_io, appmask) == 42, "nvme_user_io.appmask");

static_assert(NVME_IOCTL_ID == 0x4E40, "NVME_IOCTL_ID");
// The byte 0x48 inside the admin and I/O command codes is 72, the nvme_passthru_cmd size asserted
// above, and the 0x30 inside NVME_IOCTL_SUBMIT_IO is 48, the nvme_user_io size; the ID, reset and
// rescan requests carry no record and no size.
static_assert(NVME_IOCTL_ADMIN_CMD == 0xC0484E41, "NVME_IOCTL_ADMIN_CMD");
static_assert(NVME_IOCTL_SUBMIT_IO == 0x40304E42, "NVME_IOCTL_SUBMIT_IO");
static_assert(NVME_IOCTL_IO_CMD == 0xC0484E43, "NVME_IOCTL_IO_CMD");
static_assert(NVME_IOCTL_RESET == 0x4E44, "NVME_IOCTL_RESET");
static_assert(NVME_IOCTL_SUBSYS_RESET == 0x4E45, "NVME_IOCTL_SUBSYS_RESET");
static_assert(NVME_IOCTL_RESCAN == 0x4E46, "NVME_IOCTL_RESCAN");

// ---- Identify ----------------------------------------------------------------

struct nvme_id_power_state {
    // max_power counts 0.01 W units when flags bit 0 is 0 and 0.0001 W units when it is 1;
    // example: 900 with scale 0 is 9 W.
    uint16_t max_power;
    uint8_t rsvd2;
    uint8_t flags;  // bit 0 max power scale, bit 1 non-operational state
    // Entry and exit latencies are in microseconds.
    uint32_t entry_lat;
    uint32_t exit_lat;
    // read_tput through write_lat are relative ranks among the states; a smaller value means
    // better performance.
    uint8_t read_tput;
    uint8_t read_lat;
    uint8_t write_tput;
    uint8_t write_lat;
    uint16_t idle_power;
    uint8_t idle_scale;
    uint8_t rsvd19;
    uint16_t active_power;
    uint8_t active_work_scale;
    // Pads each entry to 32 bytes, so psd[32] fills bytes 2048 to 3071 of the Identify page.
    uint8_t rsvd23[9];
};
static_assert(sizeof(nvme_id_power_state) == 32, "nvme_id_power_state size");
static_assert(offsetof(nvme_id_power_state, rsvd2) == 2, "nvme_id_power_state.rsvd2");
static_assert(offsetof(nvme_id_power_state, flags) == 3, "nvme_id_power_state.flags");
static_assert(offsetof(nvme_id_power_state, entry_lat) == 4, "nvme_id_power_state.entry_lat");
static_assert(offsetof(nvme_id_power_state, exit_lat) == 8, "nvme_id_power_state.exit_lat");
static_assert(offsetof(nvme_id_power_state, read_tput) == 12, "nvme_id_power_state.read_tput");
static_assert(offsetof(nvme_id_power_state, read_lat) == 13, "nvme_id_power_state.read_lat");
static_assert(offsetof(nvme_id_power_state, write_tput) == 14, "nvme_id_power_state.write_tput");
static_assert(offsetof(nvme_id_power_state, write_lat) == 15, "nvme_id_power_state.write_lat");
static_assert(offsetof(nvme_id_power_state, idle_power) == 16, "nvme_id_power_state.idle_power");
static_assert(offsetof(nvme_id_power_state, idle_scale) == 18, "nvme_id_power_state.idle_scale");
static_assert(offsetof(nvme_id_power_state, rsvd19) == 19, "nvme_id_power_state.rsvd19");
static_assert(offsetof(nvme_id_power_state, active_power) == 20, "nvme_id_power_state.active_power");
static_assert(offsetof(nvme_id_power_state, active_work_scale) == 22, "nvme_id_power_state.active_work_scale");
static_assert(offsetof(nvme_id_power_state, rsvd23) == 23, "nvme_id_power_state.rsvd23");

struct nvme_id_ctrl {
    uint16_t vid;  // PCI vendor ID
    uint16_t ssvid;
    // sn, mn and fr are ASCII padded with spaces and carry no NUL when full, so readers stop at
    // the field end; NvmeIdentityOf trims sn and mn only.
    char sn[20];
    char mn[40];
    char fr[8];
    // rab is the recommended arbitration burst as a power of two: 3 means 8 commands.
    uint8_t rab;
    uint8_t ieee[3];
    uint8_t cmic;
    // mdts is a power of two of the minimum memory page size, 0 meaning no limit: 5 with 4096-byte
    // pages allows 131072 bytes per transfer.
    uint8_t mdts;
    uint16_t cntlid;
    // ver holds the major number in bits 31:16, minor in 15:8 and tertiary in 7:0: 0x00010400
    // reads as 1.4.0.
    uint32_t ver;
    uint32_t rtd3r;
    uint32_t rtd3e;
    uint32_t oaes;
    uint32_t ctratt;
    uint16_t rrls;
    // Fills bytes 102 to 255, putting the admin capability fields at 256.
    uint8_t rsvd102[154];
    uint16_t oacs;
    uint8_t acl;
    uint8_t aerl;
    uint8_t frmw;
    uint8_t lpa;
    uint8_t elpe;
    // npss is zero-based: 4 means psd[0] to psd[4] are valid, five states.
    uint8_t npss;
    uint8_t avscc;
    uint8_t apsta;
    // Temperature thresholds in kelvin: 343 is about 70 °C.
    uint16_t wctemp;
    uint16_t cctemp;
    uint16_t mtfa;
    uint32_t hmpre;
    uint32_t hmmin;
    // 128-bit little-endian byte counts; kept as bytes so the struct needs no 16-byte alignment
    // and gains no padding before them.
    uint8_t tnvmcap[16];
    uint8_t unvmcap[16];
    uint32_t rpmbs;
    uint16_t edstt;
    uint8_t dsto;
    uint8_t fwug;
    uint16_t kas;
    uint16_t hctma;
    uint16_t mntmt;
    uint16_t mxtmt;
    uint32_t sanicap;
    uint32_t hmminds;
    uint16_t hmmaxd;
    uint16_t nsetidmax;
    // Fills bytes 340 to 511, so sqes lands on 512.
    uint8_t rsvd340[172];
    // Low nibble the required and high nibble the largest entry size, each a power of two: sqes
    // 0x66 means 64-byte submission entries, cqes 0x44 16-byte completion entries.
    uint8_t sqes;
    uint8_t cqes;
    uint16_t maxcmd;
    // nn is the highest namespace ID the controller supports.
    uint32_t nn;
    uint16_t oncs;
    uint16_t fuses;
    uint8_t fna;
    uint8_t vwc;
    uint16_t awun;
    uint16_t awupf;
    uint8_t nvscc;
    uint8_t rsvd531;
    uint16_t acwu;
    uint8_t rsvd534[2];
    uint32_t sgls;
    // 540 plus 228 puts subnqn at 768.
    uint8_t rsvd540[228];
    // NVMe Qualified Name text, NUL-terminated within its 256 bytes.
    char subnqn[256];
    // 768 reserved bytes run to 1791, leaving ioccsz at 1792 for the fabrics fields.
    uint8_t rsvd1024[768];
    uint32_t ioccsz;
    uint32_t iorcsz;
    uint16_t icdoff;
    uint8_t ctrattr;
    uint8_t msdbd;
    // Pads to 2048, where the power state table starts.
    uint8_t rsvd1804[244];
    nvme_id_power_state psd[32];
    // The last 1024 bytes, up to 4096, are vendor-specific; NvmeIdentityOf hexes them along with
    // the rest.
    uint8_t vs[1024];
};
// 4096 matches kNvmeIdentifyLength, the byte count every Identify transfers into this record.
static_assert(sizeof(nvme_id_ctrl) == 4096, "nvme_id_ctrl size");
static_assert(offsetof(nvme_id_ctrl, ssvid) == 2, "nvme_id_ctrl.ssvid");
static_assert(offsetof(nvme_id_ctrl, sn) == 4, "nvme_id_ctrl.sn");
static_assert(offsetof(nvme_id_ctrl, mn) == 24, "nvme_id_ctrl.mn");
static_assert(offsetof(nvme_id_ctrl, fr) == 64, "nvme_id_ctrl.fr");
static_assert(offsetof(nvme_id_ctrl, rab) == 72, "nvme_id_ctrl.rab");
static_assert(offsetof(nvme_id_ctrl, ieee) == 73, "nvme_id_ctrl.ieee");
static_assert(offsetof(nvme_id_ctrl, cmic) == 76, "nvme_id_ctrl.cmic");
static_assert(offsetof(nvme_id_ctrl, mdts) == 77, "nvme_id_ctrl.mdts");
static_assert(offsetof(nvme_id_ctrl, cntlid) == 78, "nvme_id_ctrl.cntlid");
static_assert(offsetof(nvme_id_ctrl, ver) == 80, "nvme_id_ctrl.ver");
static_assert(offsetof(nvme_id_ctrl, rtd3r) == 84, "nvme_id_ctrl.rtd3r");
static_assert(offsetof(nvme_id_ctrl, rtd3e) == 88, "nvme_id_ctrl.rtd3e");
static_assert(offsetof(nvme_id_ctrl, oaes) == 92, "nvme_id_ctrl.oaes");
static_assert(offsetof(nvme_id_ctrl, ctratt) == 96, "nvme_id_ctrl.ctratt");
static_assert(offsetof(nvme_id_ctrl, rrls) == 100, "nvme_id_ctrl.rrls");
static_assert(offsetof(nvme_id_ctrl, rsvd102) == 102, "nvme_id_ctrl.rsvd102");
static_assert(offsetof(nvme_id_ctrl, oacs) == 256, "nvme_id_ctrl.oacs");
static_assert(offsetof(nvme_id_ctrl, acl) == 258, "nvme_id_ctrl.acl");
static_assert(offsetof(nvme_id_ctrl, aerl) == 259, "nvme_id_ctrl.aerl");
static_assert(offsetof(nvme_id_ctrl, frmw) == 260, "nvme_id_ctrl.frmw");
static_assert(offsetof(nvme_id_ctrl, lpa) == 261, "nvme_id_ctrl.lpa");
static_assert(offsetof(nvme_id_ctrl, elpe) == 262, "nvme_id_ctrl.elpe");
static_assert(offsetof(nvme_id_ctrl, npss) == 263, "nvme_id_ctrl.npss");
static_assert(offsetof(nvme_id_ctrl, avscc) == 264, "nvme_id_ctrl.avscc");
static_assert(offsetof(nvme_id_ctrl, apsta) == 265, "nvme_id_ctrl.apsta");
static_assert(offsetof(nvme_id_ctrl, wctemp) == 266, "nvme_id_ctrl.wctemp");
static_assert(offsetof(nvme_id_ctrl, cctemp) == 268, "nvme_id_ctrl.cctemp");
static_assert(offsetof(nvme_id_ctrl, mtfa) == 270, "nvme_id_ctrl.mtfa");
static_assert(offsetof(nvme_id_ctrl, hmpre) == 272, "nvme_id_ctrl.hmpre");
static_assert(offsetof(nvme_id_ctrl, hmmin) == 276, "nvme_id_ctrl.hmmin");
static_assert(offsetof(nvme_id_ctrl, tnvmcap) == 280, "nvme_id_ctrl.tnvmcap");
static_assert(offsetof(nvme_id_ctrl, unvmcap) == 296, "nvme_id_ctrl.unvmcap");
static_assert(offsetof(nvme_id_ctrl, rpmbs) == 312, "nvme_id_ctrl.rpmbs");
static_assert(offsetof(nvme_id_ctrl, edstt) == 316, "nvme_id_ctrl.edstt");
static_assert(offsetof(nvme_id_ctrl, dsto) == 318, "nvme_id_ctrl.dsto");
static_assert(offsetof(nvme_id_ctrl, fwug) == 319, "nvme_id_ctrl.fwug");
static_assert(offsetof(nvme_id_ctrl, kas) == 320, "nvme_id_ctrl.kas");
static_assert(offsetof(nvme_id_ctrl, hctma) == 322, "nvme_id_ctrl.hctma");
static_assert(offsetof(nvme_id_ctrl, mntmt) == 324, "nvme_id_ctrl.mntmt");
static_assert(offsetof(nvme_id_ctrl, mxtmt) == 326, "nvme_id_ctrl.mxtmt");
static_assert(offsetof(nvme_id_ctrl, sanicap) == 328, "nvme_id_ctrl.sanicap");
static_assert(offsetof(nvme_id_ctrl, hmminds) == 332, "nvme_id_ctrl.hmminds");
static_assert(offsetof(nvme_id_ctrl, hmmaxd) == 336, "nvme_id_ctrl.hmmaxd");
static_assert(offsetof(nvme_id_ctrl, nsetidmax) == 338, "nvme_id_ctrl.nsetidmax");
static_assert(offsetof(nvme_id_ctrl, rsvd340) == 340, "nvme_id_ctrl.rsvd340");
static_assert(offsetof(nvme_id_ctrl, sqes) == 512, "nvme_id_ctrl.sqes");
static_assert(offsetof(nvme_id_ctrl, cqes) == 513, "nvme_id_ctrl.cqes");
static_assert(offsetof(nvme_id_ctrl, maxcmd) == 514, "nvme_id_ctrl.maxcmd");
static_assert(offsetof(nvme_id_ctrl, nn) == 516, "nvme_id_ctrl.nn");
static_assert(offsetof(nvme_id_ctrl, oncs) == 520, "nvme_id_ctrl.oncs");
static_assert(offsetof(nvme_id_ctrl, fuses) == 522, "nvme_id_ctrl.fuses");
static_assert(offsetof(nvme_id_ctrl, fna) == 524, "nvme_id_ctrl.fna");
static_assert(offsetof(nvme_id_ctrl, vwc) == 525, "nvme_id_ctrl.vwc");
static_assert(offsetof(nvme_id_ctrl, awun) == 526, "nvme_id_ctrl.awun");
static_assert(offsetof(nvme_id_ctrl, awupf) == 528, "nvme_id_ctrl.awupf");
static_assert(offsetof(nvme_id_ctrl, nvscc) == 530, "nvme_id_ctrl.nvscc");
static_assert(offsetof(nvme_id_ctrl, rsvd531) == 531, "nvme_id_ctrl.rsvd531");
static_assert(offsetof(nvme_id_ctrl, acwu) == 532, "nvme_id_ctrl.acwu");
static_assert(offsetof(nvme_id_ctrl, rsvd534) == 534, "nvme_id_ctrl.rsvd534");
static_assert(offsetof(nvme_id_ctrl, sgls) == 536, "nvme_id_ctrl.sgls");
static_assert(offsetof(nvme_id_ctrl, rsvd540) == 540, "nvme_id_ctrl.rsvd540");
static_assert(offsetof(nvme_id_ctrl, subnqn) == 768, "nvme_id_ctrl.subnqn");
static_assert(offsetof(nvme_id_ctrl, rsvd1024) == 1024, "nvme_id_ctrl.rsvd1024");
static_assert(offsetof(nvme_id_ctrl, ioccsz) == 1792, "nvme_id_ctrl.ioccsz");
static_assert(offsetof(nvme_id_ctrl, iorcsz) == 1796, "nvme_id_ctrl.iorcsz");
static_assert(offsetof(nvme_id_ctrl, icdoff) == 1800, "nvme_id_ctrl.icdoff");
static_assert(offsetof(nvme_id_ctrl, ctrattr) == 1802, "nvme_id_ctrl.ctrattr");
static_assert(offsetof(nvme_id_ctrl, msdbd) == 1803, "nvme_id_ctrl.msdbd");
static_assert(offsetof(nvme_id_ctrl, rsvd1804) == 1804, "nvme_id_ctrl.rsvd1804");
static_assert(offsetof(nvme_id_ctrl, psd) == 2048, "nvme_id_ctrl.psd");
static_assert(offsetof(nvme_id_ctrl, vs) == 3072, "nvme_id_ctrl.vs");

struct nvme_lbaf {
    uint16_t ms;  // metadata bytes
    uint8_t ds;   // LBA data size as a power of two
    uint8_t rp;   // relative performance
};
// ds 9 means 512-byte blocks and ds 12 means 4096-byte blocks; values below 9 are not valid sizes.
static_assert(sizeof(nvme_lbaf) == 4, "nvme_lbaf size");
static_assert(offsetof(nvme_lbaf, ds) == 2, "nvme_lbaf.ds");
static_assert(offsetof(nvme_lbaf, rp) == 3, "nvme_lbaf.rp");

struct nvme_id_ns {
    uint64_t nsze;  // size in logical blocks
    // Capacity in blocks that may be allocated, at most nsze.
    uint64_t ncap;
    uint64_t nuse;  // blocks in use
    uint8_t nsfeat;
    // nlbaf is zero-based: 0 means only lbaf[0] describes a format.
    uint8_t nlbaf;
    uint8_t flbas;  // bits 0-3: index of the LBA format in use
    uint8_t mc;
    uint8_t dpc;
    uint8_t dps;
    // nmic bit 0 set means the namespace may be attached to more than one controller.
    uint8_t nmic;
    uint8_t rescap;
    uint8_t fpi;
    uint8_t rsvd33;
    uint16_t nawun;
    uint16_t nawupf;
    uint16_t nacwu;
    uint16_t nabsn;
    uint16_t nabo;
    uint16_t nabspf;
    uint16_t noiob;
    // Namespace size in bytes as a 128-bit little-endian count.
    uint8_t nvmcap[16];
    uint8_t rsvd64[40];
    // Globally unique identifiers; all zero when the namespace does not report one.
    uint8_t nguid[16];
    uint8_t eui64[8];
    // 16 formats of 4 bytes fill bytes 128 to 191.
    nvme_lbaf lbaf[16];
    uint8_t rsvd192[192];
    // Vendor area from byte 384 to 4095.
    uint8_t vs[3712];
};
static_assert(sizeof(nvme_id_ns) == 4096, "nvme_id_ns size");
static_assert(offsetof(nvme_id_ns, ncap) == 8, "nvme_id_ns.ncap");
static_assert(offsetof(nvme_id_ns, nuse) == 16, "nvme_id_ns.nuse");
static_assert(offsetof(nvme_id_ns, nsfeat) == 24, "nvme_id_ns.nsfeat");
static_assert(offsetof(nvme_id_ns, nlbaf) == 25, "nvme_id_ns.nlbaf");
static_assert(offsetof(nvme_id_ns, flbas) == 26, "nvme_id_ns.flbas");
static_assert(offsetof(nvme_id_ns, mc) == 27, "nvme_id_ns.mc");
static_assert(offsetof(nvme_id_ns, dpc) == 28, "nvme_id_ns.dpc");
static_assert(offsetof(nvme_id_ns, dps) == 29, "nvme_id_ns.dps");
static_assert(offsetof(nvme_id_ns, nmic) == 30, "nvme_id_ns.nmic");
static_assert(offsetof(nvme_id_ns, rescap) == 31, "nvme_id_ns.rescap");
static_assert(offsetof(nvme_id_ns, fpi) == 32, "nvme_id_ns.fpi");
static_assert(offsetof(nvme_id_ns, rsvd33) == 33, "nvme_id_ns.rsvd33");
static_assert(offsetof(nvme_id_ns, nawun) == 34, "nvme_id_ns.nawun");
static_assert(offsetof(nvme_id_ns, nawupf) == 36, "nvme_id_ns.nawupf");
static_assert(offsetof(nvme_id_ns, nacwu) == 38, "nvme_id_ns.nacwu");
static_assert(offsetof(nvme_id_ns, nabsn) == 40, "nvme_id_ns.nabsn");
static_assert(offsetof(nvme_id_ns, nabo) == 42, "nvme_id_ns.nabo");
static_assert(offsetof(nvme_id_ns, nabspf) == 44, "nvme_id_ns.nabspf");
static_assert(offsetof(nvme_id_ns, noiob) == 46, "nvme_id_ns.noiob");
static_assert(offsetof(nvme_id_ns, nvmcap) == 48, "nvme_id_ns.nvmcap");
static_assert(offsetof(nvme_id_ns, rsvd64) == 64, "nvme_id_ns.rsvd64");
static_assert(offsetof(nvme_id_ns, nguid) == 104, "nvme_id_ns.nguid");
static_assert(offsetof(nvme_id_ns, eui64) == 120, "nvme_id_ns.eui64");
static_assert(offsetof(nvme_id_ns, lbaf) == 128, "nvme_id_ns.lbaf");
static_assert(offsetof(nvme_id_ns, rsvd192) == 192, "nvme_id_ns.rsvd192");
static_assert(offsetof(nvme_id_ns, vs) == 384, "nvme_id_ns.vs");

// Header of one namespace identification descriptor; nidl identifier bytes follow.
struct nvme_ns_id_desc {
    uint8_t nidt;  // 1 EUI-64, 2 NGUID, 3 UUID
    // nidl counts the identifier bytes after this 4-byte header, so the next descriptor starts at
    // 4 + nidl: a UUID (nidl 16) is followed by the next header 20 bytes on.
    uint8_t nidl;
    uint16_t reserved;
};
static_assert(sizeof(nvme_ns_id_desc) == 4, "nvme_ns_id_desc size");
static_assert(offsetof(nvme_ns_id_desc, nidl) == 1, "nvme_ns_id_desc.nidl");
static_assert(offsetof(nvme_ns_id_desc, reserved) == 2, "nvme_ns_id_desc.reserved");

// ---- Log pages ---------------------------------------------------------------

struct nvme_smart_log {
    // Each set bit is one warning: bit 0 spare below threshold, bit 1 temperature, bit 2
    // reliability degraded, bit 3 read-only, bit 4 volatile backup failed.
    uint8_t critical_warning;
    // Example: bytes 0x2C, 0x01 give 0x012C = 300 K, about 27 °C.
    uint8_t temperature[2];  // kelvin, little-endian
    // Percentages from 0 to 100; a warning is raised once avail_spare drops below spare_thresh.
    uint8_t avail_spare;
    uint8_t spare_thresh;
    // percent_used may exceed 100; the reported value stops at 255.
    uint8_t percent_used;
    uint8_t rsvd6[26];
    // Data units count thousands of 512-byte units: a value of 2 means 1,024,000 bytes.
    uint8_t data_units_read[16];  // 128-bit little-endian counters from here on
    uint8_t data_units_written[16];
    uint8_t host_reads[16];
    uint8_t host_writes[16];
    // ctrl_busy_time counts minutes busy with I/O; power_on_hours counts hours.
    uint8_t ctrl_busy_time[16];
    uint8_t power_cycles[16];
    uint8_t power_on_hours[16];
    uint8_t unsafe_shutdowns[16];
    uint8_t media_errors[16];
    uint8_t num_err_log_entries[16];
    // Minutes spent above the warning and the critical temperature thresholds.
    uint32_t warning_temp_time;
    uint32_t critical_comp_time;
    // Eight sensors in kelvin; 0 means that sensor is not implemented.
    uint16_t temp_sensor[8];
    // Thermal management transition counts and total seconds for the two thresholds.
    uint32_t thm_temp1_trans_count;
    uint32_t thm_temp2_trans_count;
    uint32_t thm_temp1_total_time;
    uint32_t thm_temp2_total_time;
    // 232 + 280 = 512 bytes.
    uint8_t rsvd232[280];
};
// 512 bytes is a valid Get Log Page length: nvme_smart_log sends it as numd 127.
static_assert(sizeof(nvme_smart_log) == 512, "nvme_smart_log size");
static_assert(offsetof(nvme_smart_log, temperature) == 1, "nvme_smart_log.temperature");
static_assert(offsetof(nvme_smart_log, avail_spare) == 3, "nvme_smart_log.avail_spare");
static_assert(offsetof(nvme_smart_log, spare_thresh) == 4, "nvme_smart_log.spare_thresh");
static_assert(offsetof(nvme_smart_log, percent_used) == 5, "nvme_smart_log.percent_used");
static_assert(offsetof(nvme_smart_log, rsvd6) == 6, "nvme_smart_log.rsvd6");
static_assert(offsetof(nvme_smart_log, data_units_read) == 32, "nvme_smart_log.data_units_read");
static_assert(offsetof(nvme_smart_log, data_units_written) == 48, "nvme_smart_log.data_units_written");
static_assert(offsetof(nvme_smart_log, host_reads) == 64, "nvme_smart_log.host_reads");
static_assert(offsetof(nvme_smart_log, host_writes) == 80, "nvme_smart_log.host_writes");
static_assert(offsetof(nvme_smart_log, ctrl_busy_time) == 96, "nvme_smart_log.ctrl_busy_time");
static_assert(offsetof(nvme_smart_log, power_cycles) == 112, "nvme_smart_log.power_cycles");
static_assert(offsetof(nvme_smart_log, power_on_hours) == 128, "nvme_smart_log.power_on_hours");
static_assert(offsetof(nvme_smart_log, unsafe_shutdowns) == 144, "nvme_smart_log.unsafe_shutdowns");
static_assert(offsetof(nvme_smart_log, media_errors) == 160, "nvme_smart_log.media_errors");
static_assert(offsetof(nvme_smart_log, num_err_log_entries) == 176, "nvme_smart_log.num_err_log_entries");
static_assert(offsetof(nvme_smart_log, warning_temp_time) == 192, "nvme_smart_log.warning_temp_time");
static_assert(offsetof(nvme_smart_log, critical_comp_time) == 196, "nvme_smart_log.critical_comp_time");
static_assert(offsetof(nvme_smart_log, temp_sensor) == 200, "nvme_smart_log.temp_sensor");
static_assert(offsetof(nvme_smart_log, thm_temp1_trans_count) == 216, "nvme_smart_log.thm_temp1_trans_count");
static_assert(offsetof(nvme_smart_log, thm_temp2_trans_count) == 220, "nvme_smart_log.thm_temp2_trans_count");
static_assert(offsetof(nvme_smart_log, thm_temp1_total_time) == 224, "nvme_smart_log.thm_temp1_total_time");
static_assert(offsetof(nvme_smart_log, thm_temp2_total_time) == 228, "nvme_smart_log.thm_temp2_total_time");
static_assert(offsetof(nvme_smart_log, rsvd232) == 232, "nvme_smart_log.rsvd232");

struct nvme_firmware_log_page {
    // Bits 2:0 give the active slot, bits 6:4 the slot to activate at the next reset, 0 meaning
    // none.
    uint8_t afi;  // active firmware info
    uint8_t resv[7];
    // frs[0] is slot 1; each element is read as 8 characters, not as a number.
    uint64_t frs[7];  // revision of slots 1 to 7, 8 ASCII bytes each
    uint8_t resv2[448];
};
static_assert(sizeof(nvme_firmware_log_page) == 512, "nvme_firmware_log_page size");
static_assert(offsetof(nvme_firmware_log_page, resv) == 1, "nvme_firmware_log_page.resv");
static_assert(offsetof(nvme_firmware_log_page, frs) == 8, "nvme_firmware_log_page.frs");
static_assert(offsetof(nvme_firmware_log_page, resv2) == 64, "nvme_firmware_log_page.resv2");

// One 64-byte entry; nvme_error_log reads entries × 64 bytes into an array of these.
struct nvme_error_log_page {
    // A non-zero count identifies an entry; 0 marks an unused one.
    uint64_t error_count;
    uint16_t sqid;
    uint16_t cmdid;
    // Bit 0 is the phase tag and the status sits in bits 15:1, so shift right by 1 before
    // comparing status values.
    uint16_t status_field;
    // Byte and bit within the failing command that caused the error.
    uint16_t parm_error_location;
    uint64_t lba;
    uint32_t nsid;
    uint8_t vs;
    uint8_t resv[3];
    uint64_t cs;
    uint8_t resv2[24];
};
static_assert(sizeof(nvme_error_log_page) == 64, "nvme_error_log_page size");
static_assert(offsetof(nvme_error_log_page, sqid) == 8, "nvme_error_log_page.sqid");
static_assert(offsetof(nvme_error_log_page, cmdid) == 10, "nvme_error_log_page.cmdid");
static_assert(offsetof(nvme_error_log_page, status_field) == 12, "nvme_error_log_page.status_field");
static_assert(offsetof(nvme_error_log_page, parm_error_location) == 14, "nvme_error_log_page.parm_error_location");
static_assert(offsetof(nvme_error_log_page, lba) == 16, "nvme_error_log_page.lba");
static_assert(offsetof(nvme_error_log_page, nsid) == 24, "nvme_error_log_page.nsid");
static_assert(offsetof(nvme_error_log_page, vs) == 28, "nvme_error_log_page.vs");
static_assert(offsetof(nvme_error_log_page, resv) == 29, "nvme_error_log_page.resv");
static_assert(offsetof(nvme_error_log_page, cs) == 32, "nvme_error_log_page.cs");
static_assert(offsetof(nvme_error_log_page, resv2) == 40, "nvme_error_log_page.resv2");

struct nvme_effects_log_page {
    // Indexed by opcode: acs[0x06] describes Identify; each entry uses the NVME_CMD_EFFECTS_ bits
    // at the end of this file.
    uint32_t acs[256];   // admin opcodes
    uint32_t iocs[256];  // I/O opcodes
    uint8_t resv[2048];
};
static_assert(sizeof(nvme_effects_log_page) == 4096, "nvme_effects_log_page size");
// 256 dwords each: the I/O table starts at 1024 and the reserved area at 2048.
static_assert(offsetof(nvme_effects_log_page, iocs) == 1024, "nvme_effects_log_page.iocs");
static_assert(offsetof(nvme_effects_log_page, resv) == 2048, "nvme_effects_log_page.resv");

struct nvme_endurance_group_log {
    uint32_t rsvd0;
    uint8_t avl_spare_threshold;
    uint8_t percent_used;
    uint8_t rsvd6[26];
    // 128-bit little-endian counters, in the same data units as the SMART log.
    uint8_t endurance_estimate[16];
    uint8_t data_units_read[16];
    uint8_t data_units_written[16];
    uint8_t media_units_written[16];
    uint8_t rsvd96[416];
};
static_assert(sizeof(nvme_endurance_group_log) == 512, "nvme_endurance_group_log size");
static_assert(offsetof(nvme_endurance_group_log, avl_spare_threshold) == 4, "nvme_endurance_group_log.avl_spare");
static_assert(offsetof(nvme_endurance_group_log, percent_used) == 5, "nvme_endurance_group_log.percent_used");
static_assert(offsetof(nvme_endurance_group_log, rsvd6) == 6, "nvme_endurance_group_log.rsvd6");
static_assert(offsetof(nvme_endurance_group_log, endurance_estimate) == 32, "nvme_endurance_group_log.estimate");
static_assert(offsetof(nvme_endurance_group_log, data_units_read) == 48, "nvme_endurance_group_log.read");
static_assert(offsetof(nvme_endurance_group_log, data_units_written) == 64, "nvme_endurance_group_log.written");
static_assert(offsetof(nvme_endurance_group_log, media_units_written) == 80, "nvme_endurance_group_log.media");
static_assert(offsetof(nvme_endurance_group_log, rsvd96) == 96, "nvme_endurance_group_log.rsvd96");

struct nvme_sanitize_log_page {
    // Progress out of 65536: 32768 is halfway; 65535 when no sanitize is in progress.
    uint16_t progress;
    // Decoded with the NVME_SANITIZE_LOG_ masks below.
    uint16_t status;
    // cdw10 of the sanitize command that started the latest operation.
    uint32_t cdw10_info;
    // Estimated seconds for each method; 0xFFFFFFFF means no estimate is reported.
    uint32_t est_ovrwrt_time;
    uint32_t est_blk_erase_time;
    uint32_t est_crypto_erase_time;
};
// 20 bytes is a multiple of 4, so nvme_sanitize_log sends numd 4.
static_assert(sizeof(nvme_sanitize_log_page) == 20, "nvme_sanitize_log_page size");
static_assert(offsetof(nvme_sanitize_log_page, status) == 2, "nvme_sanitize_log_page.status");
static_assert(offsetof(nvme_sanitize_log_page, cdw10_info) == 4, "nvme_sanitize_log_page.cdw10_info");
static_assert(offsetof(nvme_sanitize_log_page, est_ovrwrt_time) == 8, "nvme_sanitize_log_page.est_ovrwrt_time");
static_assert(offsetof(nvme_sanitize_log_page, est_blk_erase_time) == 12, "nvme_sanitize_log_page.blk_erase");
static_assert(offsetof(nvme_sanitize_log_page, est_crypto_erase_time) == 16, "nvme_sanitize_log_page.crypto");

// ---- Command data --------------------------------------------------------------

struct nvme_controller_list {
    // num counts the identifiers that follow.
    uint16_t num;
    uint16_t identifier[2047];  // controller identifiers; 2047 fill the 4096-byte list
};
static_assert(sizeof(nvme_controller_list) == 4096, "nvme_controller_list size");
static_assert(offsetof(nvme_controller_list, identifier) == 2, "nvme_controller_list.identifier");

// Data Set Management range; unlike the LBA range type below, nlb here is a plain count, not
// zero-based.
struct nvme_dsm_range {
    uint32_t cattr;  // context attributes
    uint32_t nlb;    // length in blocks
    uint64_t slba;   // starting block
};
static_assert(sizeof(nvme_dsm_range) == 16, "nvme_dsm_range size");
static_assert(offsetof(nvme_dsm_range, nlb) == 4, "nvme_dsm_range.nlb");
static_assert(offsetof(nvme_dsm_range, slba) == 8, "nvme_dsm_range.slba");

struct nvme_lba_range_type {
    uint8_t type;
    uint8_t attributes;
    uint8_t rsvd2[14];
    uint64_t slba;
    // nlb is zero-based here: 0 means a one-block range starting at slba.
    uint64_t nlb;
    uint8_t guid[16];
    uint8_t rsvd48[16];
};
static_assert(sizeof(nvme_lba_range_type) == 64, "nvme_lba_range_type size");
static_assert(offsetof(nvme_lba_range_type, attributes) == 1, "nvme_lba_range_type.attributes");
static_assert(offsetof(nvme_lba_range_type, rsvd2) == 2, "nvme_lba_range_type.rsvd2");
static_assert(offsetof(nvme_lba_range_type, slba) == 16, "nvme_lba_range_type.slba");
static_assert(offsetof(nvme_lba_range_type, nlb) == 24, "nvme_lba_range_type.nlb");
static_assert(offsetof(nvme_lba_range_type, guid) == 32, "nvme_lba_range_type.guid");
static_assert(offsetof(nvme_lba_range_type, rsvd48) == 48, "nvme_lba_range_type.rsvd48");

struct nvme_plm_config {
    uint16_t enable_event;
    uint8_t rsvd2[30];
    uint64_t dtwin_reads_thresh;
    uint64_t dtwin_writes_thresh;
    uint64_t dtwin_time_thresh;
    // 56 + 456 = 512 bytes.
    uint8_t rsvd56[456];
};
static_assert(sizeof(nvme_plm_config) == 512, "nvme_plm_config size");
static_assert(offsetof(nvme_plm_config, rsvd2) == 2, "nvme_plm_config.rsvd2");
static_assert(offsetof(nvme_plm_config, dtwin_reads_thresh) == 32, "nvme_plm_config.dtwin_reads_thresh");
static_assert(offsetof(nvme_plm_config, dtwin_writes_thresh) == 40, "nvme_plm_config.dtwin_writes_thresh");
static_assert(offsetof(nvme_plm_config, dtwin_time_thresh) == 48, "nvme_plm_config.dtwin_time_thresh");
static_assert(offsetof(nvme_plm_config, rsvd56) == 56, "nvme_plm_config.rsvd56");

// Reservation Report data: a 24-byte header, then one nvme_registered_ctrl per
// registered controller.
struct nvme_registered_ctrl {
    uint16_t cntlid;
    // rcsts bit 0 set marks the controller that holds the reservation.
    uint8_t rcsts;
    uint8_t resv3[5];
    // A 64-bit host identifier in this form; the extended form carries 128 bits.
    uint64_t hostid;
    uint64_t rkey;
};
static_assert(sizeof(nvme_registered_ctrl) == 24, "nvme_registered_ctrl size");
static_assert(offsetof(nvme_registered_ctrl, rcsts) == 2, "nvme_registered_ctrl.rcsts");
static_assert(offsetof(nvme_registered_ctrl, resv3) == 3, "nvme_registered_ctrl.resv3");
static_assert(offsetof(nvme_registered_ctrl, hostid) == 8, "nvme_registered_ctrl.hostid");
static_assert(offsetof(nvme_registered_ctrl, rkey) == 16, "nvme_registered_ctrl.rkey");

struct nvme_reservation_status {
    // gen changes whenever the registrations or the reservation change; rtype 0 means no
    // reservation is held.
    uint32_t gen;
    uint8_t rtype;
    uint8_t regctl[2];  // number of registered controllers, little-endian
    uint8_t resv5[2];
    uint8_t ptpls;
    uint8_t resv10[13];
    uint8_t resv23;
    // nvme_registered_ctrl regctl_ds[] follows at byte 24
};
// Reading: count = regctl[0] | regctl[1] << 8; entry i sits at 24 + 24 × i, so two controllers
// need 72 bytes.
static_assert(sizeof(nvme_reservation_status) == 24, "nvme_reservation_status size");
static_assert(offsetof(nvme_reservation_status, rtype) == 4, "nvme_reservation_status.rtype");
static_assert(offsetof(nvme_reservation_status, regctl) == 5, "nvme_reservation_status.regctl");
static_assert(offsetof(nvme_reservation_status, resv5) == 7, "nvme_reservation_status.resv5");
static_assert(offsetof(nvme_reservation_status, ptpls) == 9, "nvme_reservation_status.ptpls");
static_assert(offsetof(nvme_reservation_status, resv10) == 10, "nvme_reservation_status.resv10");
static_assert(offsetof(nvme_reservation_status, resv23) == 23, "nvme_reservation_status.resv23");

// Extended Reservation Report data: a 64-byte header, then one
// nvme_registered_ctrl_ext per registered controller.
struct nvme_registered_ctrl_ext {
    uint16_t cntlid;
    uint8_t rcsts;
    uint8_t resv3[5];
    uint64_t rkey;
    uint8_t hostid[16];  // 128-bit host identifier
    uint8_t resv32[32];
};
// Entry i of the extended report sits at 64 + 64 × i: two controllers need 192 bytes.
static_assert(sizeof(nvme_registered_ctrl_ext) == 64, "nvme_registered_ctrl_ext size");
static_assert(offsetof(nvme_registered_ctrl_ext, rcsts) == 2, "nvme_registered_ctrl_ext.rcsts");
static_assert(offsetof(nvme_registered_ctrl_ext, resv3) == 3, "nvme_registered_ctrl_ext.resv3");
static_assert(offsetof(nvme_registered_ctrl_ext, rkey) == 8, "nvme_registered_ctrl_ext.rkey");
static_assert(offsetof(nvme_registered_ctrl_ext, hostid) == 16, "nvme_registered_ctrl_ext.hostid");
static_assert(offsetof(nvme_registered_ctrl_ext, resv32) == 32, "nvme_registered_ctrl_ext.resv32");

struct nvme_reservation_status_ext {
    uint32_t gen;
    uint8_t rtype;
    uint8_t regctl[2];
    uint8_t resv5[2];
    uint8_t ptpls;
    uint8_t resv10[14];
    // 14 + 40 reserved bytes take the header from 10 to 64.
    uint8_t resv24[40];
    // nvme_registered_ctrl_ext regctl_eds[] follows at byte 64
};
static_assert(sizeof(nvme_reservation_status_ext) == 64, "nvme_reservation_status_ext size");
static_assert(offsetof(nvme_reservation_status_ext, rtype) == 4, "nvme_reservation_status_ext.rtype");
static_assert(offsetof(nvme_reservation_status_ext, regctl) == 5, "nvme_reservation_status_ext.regctl");
static_assert(offsetof(nvme_reservation_status_ext, resv5) == 7, "nvme_reservation_status_ext.resv5");
static_assert(offsetof(nvme_reservation_status_ext, ptpls) == 9, "nvme_reservation_status_ext.ptpls");
static_assert(offsetof(nvme_reservation_status_ext, resv10) == 10, "nvme_reservation_status_ext.resv10");
static_assert(offsetof(nvme_reservation_status_ext, resv24) == 24, "nvme_reservation_status_ext.resv24");

struct nvme_host_mem_buffer {
    // hsize counts memory pages of the configured size; hmdlal and hmdlau are the low and high
    // halves of the descriptor list address, hmdlec its entry count.
    uint32_t hsize;
    uint32_t hmdlal;
    uint32_t hmdlau;
    uint32_t hmdlec;
    uint8_t rsvd16[4080];
};
static_assert(sizeof(nvme_host_mem_buffer) == 4096, "nvme_host_mem_buffer size");
static_assert(offsetof(nvme_host_mem_buffer, hmdlal) == 4, "nvme_host_mem_buffer.hmdlal");
static_assert(offsetof(nvme_host_mem_buffer, hmdlau) == 8, "nvme_host_mem_buffer.hmdlau");
static_assert(offsetof(nvme_host_mem_buffer, hmdlec) == 12, "nvme_host_mem_buffer.hmdlec");
static_assert(offsetof(nvme_host_mem_buffer, rsvd16) == 16, "nvme_host_mem_buffer.rsvd16");

struct nvme_auto_pst {
    uint32_t data;
    uint32_t rsvd32;
};
static_assert(sizeof(nvme_auto_pst) == 8, "nvme_auto_pst size");
static_assert(offsetof(nvme_auto_pst, rsvd32) == 4, "nvme_auto_pst.rsvd32");

// The controller capabilities register (64-bit).
struct nvme_bar_cap {
    // mqes is zero-based: 1023 allows queues of 1024 entries.
    uint16_t mqes;
    // Bit 0 is cqr and bits 2:1 are ams.
    uint8_t ams_cqr;
    // Timeout in 500 ms units: 20 means 10 s for ready transitions.
    uint8_t to;
    // Packs register bits 47:32: the low nibble is dstrd (doorbell stride 4 << dstrd bytes), bit 4
    // nssrs, bits 12:5 css, bit 13 bps.
    uint16_t bps_css_nssrs_dstrd;
    // Low nibble mpsmin, high nibble mpsmax; the page size is 2^(12 + value), so 0 gives 4096
    // bytes.
    uint8_t mpsmax_mpsmin;
    uint8_t reserved;
};
static_assert(sizeof(nvme_bar_cap) == 8, "nvme_bar_cap size");
static_assert(offsetof(nvme_bar_cap, ams_cqr) == 2, "nvme_bar_cap.ams_cqr");
static_assert(offsetof(nvme_bar_cap, to) == 3, "nvme_bar_cap.to");
static_assert(offsetof(nvme_bar_cap, bps_css_nssrs_dstrd) == 4, "nvme_bar_cap.bps_css_nssrs_dstrd");
static_assert(offsetof(nvme_bar_cap, mpsmax_mpsmin) == 6, "nvme_bar_cap.mpsmax_mpsmin");
static_assert(offsetof(nvme_bar_cap, reserved) == 7, "nvme_bar_cap.reserved");

// ---- NVMe over Fabrics Discovery log -----------------------------------------

struct nvmf_tsas_rdma {
    uint8_t qptype;
    uint8_t prtype;
    uint8_t cms;
    uint8_t resv3[5];
    uint16_t pkey;
    uint8_t resv10[246];
};
static_assert(sizeof(nvmf_tsas_rdma) == 256, "nvmf_tsas_rdma size");
static_assert(offsetof(nvmf_tsas_rdma, prtype) == 1, "nvmf_tsas_rdma.prtype");
static_assert(offsetof(nvmf_tsas_rdma, cms) == 2, "nvmf_tsas_rdma.cms");
static_assert(offsetof(nvmf_tsas_rdma, resv3) == 3, "nvmf_tsas_rdma.resv3");
static_assert(offsetof(nvmf_tsas_rdma, pkey) == 8, "nvmf_tsas_rdma.pkey");
static_assert(offsetof(nvmf_tsas_rdma, resv10) == 10, "nvmf_tsas_rdma.resv10");

// Transport-specific address subtype.
union nvmf_tsas {
    // common lets readers take the 256 bytes as raw data when the transport is not RDMA.
    char common[256];
    nvmf_tsas_rdma rdma;
};
static_assert(sizeof(nvmf_tsas) == 256, "nvmf_tsas size");

struct nvmf_disc_rsp_page_entry {
    // trtype and adrfam select how traddr and tsas are read.
    uint8_t trtype;
    uint8_t adrfam;
    uint8_t subtype;
    uint8_t treq;
    uint16_t portid;
    uint16_t cntlid;
    uint16_t asqsz;
    uint8_t resv8[22];
    // trsvcid, subnqn and traddr are fixed-size text fields of 32, 256 and 256 bytes.
    char trsvcid[32];
    uint8_t resv64[192];
    char subnqn[256];
    char traddr[256];
    nvmf_tsas tsas;
};
static_assert(sizeof(nvmf_disc_rsp_page_entry) == 1024, "nvmf_disc_rsp_page_entry size");
static_assert(offsetof(nvmf_disc_rsp_page_entry, adrfam) == 1, "nvmf_disc_rsp_page_entry.adrfam");
static_assert(offsetof(nvmf_disc_rsp_page_entry, subtype) == 2, "nvmf_disc_rsp_page_entry.subtype");
static_assert(offsetof(nvmf_disc_rsp_page_entry, treq) == 3, "nvmf_disc_rsp_page_entry.treq");
static_assert(offsetof(nvmf_disc_rsp_page_entry, portid) == 4, "nvmf_disc_rsp_page_entry.portid");
static_assert(offsetof(nvmf_disc_rsp_page_entry, cntlid) == 6, "nvmf_disc_rsp_page_entry.cntlid");
static_assert(offsetof(nvmf_disc_rsp_page_entry, asqsz) == 8, "nvmf_disc_rsp_page_entry.asqsz");
static_assert(offsetof(nvmf_disc_rsp_page_entry, resv8) == 10, "nvmf_disc_rsp_page_entry.resv8");
static_assert(offsetof(nvmf_disc_rsp_page_entry, trsvcid) == 32, "nvmf_disc_rsp_page_entry.trsvcid");
static_assert(offsetof(nvmf_disc_rsp_page_entry, resv64) == 64, "nvmf_disc_rsp_page_entry.resv64");
static_assert(offsetof(nvmf_disc_rsp_page_entry, subnqn) == 256, "nvmf_disc_rsp_page_entry.subnqn");
static_assert(offsetof(nvmf_disc_rsp_page_entry, traddr) == 512, "nvmf_disc_rsp_page_entry.traddr");
static_assert(offsetof(nvmf_disc_rsp_page_entry, tsas) == 768, "nvmf_disc_rsp_page_entry.tsas");

// numrec entries of nvmf_disc_rsp_page_entry follow at byte 1024.
struct nvmf_disc_rsp_page_hdr {
    // genctr changes when the log changes; comparing it before and after a transfer tells whether
    // the entries belong together.
    uint64_t genctr;
    // numrec entries of 1024 bytes follow the header: 3 records need 1024 + 3 × 1024 = 4096 bytes
    // as nvme_discovery_log's size.
    uint64_t numrec;
    uint16_t recfmt;
    uint8_t resv14[1006];
};
static_assert(sizeof(nvmf_disc_rsp_page_hdr) == 1024, "nvmf_disc_rsp_page_hdr size");
static_assert(offsetof(nvmf_disc_rsp_page_hdr, numrec) == 8, "nvmf_disc_rsp_page_hdr.numrec");
static_assert(offsetof(nvmf_disc_rsp_page_hdr, recfmt) == 16, "nvmf_disc_rsp_page_hdr.recfmt");
static_assert(offsetof(nvmf_disc_rsp_page_hdr, resv14) == 18, "nvmf_disc_rsp_page_hdr.resv14");

// ---- Constants -----------------------------------------------------------------

enum nvme_admin_opcode : uint8_t {
    // Bits 1:0 of an opcode give the data direction, 01 host to controller and 10 controller to
    // host: get_log_page 0x02 and identify 0x06 read, security_send 0x81 writes.
    nvme_admin_delete_sq = 0x00,
    nvme_admin_create_sq = 0x01,
    nvme_admin_get_log_page = 0x02,
    nvme_admin_delete_cq = 0x04,
    nvme_admin_create_cq = 0x05,
    nvme_admin_identify = 0x06,
    nvme_admin_abort_cmd = 0x08,
    nvme_admin_set_features = 0x09,
    nvme_admin_get_features = 0x0A,
    nvme_admin_async_event = 0x0C,
    nvme_admin_ns_mgmt = 0x0D,
    nvme_admin_activate_fw = 0x10,
    nvme_admin_download_fw = 0x11,
    nvme_admin_dev_self_test = 0x14,
    nvme_admin_ns_attach = 0x15,
    nvme_admin_keep_alive = 0x18,
    nvme_admin_directive_send = 0x19,
    nvme_admin_directive_recv = 0x1A,
    nvme_admin_virtual_mgmt = 0x1C,
    nvme_admin_nvme_mi_send = 0x1D,
    nvme_admin_nvme_mi_recv = 0x1E,
    nvme_admin_dbbuf = 0x7C,
    nvme_admin_format_nvm = 0x80,
    nvme_admin_security_send = 0x81,
    nvme_admin_security_recv = 0x82,
    nvme_admin_sanitize_nvm = 0x84,
};

// Fabrics commands share opcode 0x7F; the capsule type below picks the command.
constexpr uint8_t nvme_fabrics_command = 0x7F;
enum nvmf_capsule_command : uint8_t {
    nvme_fabrics_type_property_set = 0,
    nvme_fabrics_type_connect = 1,
    nvme_fabrics_type_property_get = 4,
};

// The same direction bits hold here: write 0x01 sends data, read 0x02 receives it.
enum nvme_opcode : uint8_t {
    nvme_cmd_flush = 0x00,
    nvme_cmd_write = 0x01,
    nvme_cmd_read = 0x02,
    nvme_cmd_write_uncor = 0x04,
    nvme_cmd_compare = 0x05,
    nvme_cmd_write_zeroes = 0x08,
    nvme_cmd_dsm = 0x09,
    nvme_cmd_resv_register = 0x0D,
    nvme_cmd_resv_report = 0x0E,
    nvme_cmd_resv_acquire = 0x11,
    nvme_cmd_resv_release = 0x15,
};

// Identify CNS values.
constexpr uint32_t NVME_ID_CNS_NS = 0x00;
// Written into cdw10 by the Identify helpers; 0x12 and 0x13 also take a controller ID in cdw10
// bits 31:16.
constexpr uint32_t NVME_ID_CNS_CTRL = 0x01;
constexpr uint32_t NVME_ID_CNS_NS_ACTIVE_LIST = 0x02;
constexpr uint32_t NVME_ID_CNS_NS_DESC_LIST = 0x03;
constexpr uint32_t NVME_ID_CNS_NS_PRESENT_LIST = 0x10;
constexpr uint32_t NVME_ID_CNS_NS_PRESENT = 0x11;
constexpr uint32_t NVME_ID_CNS_CTRL_NS_LIST = 0x12;
constexpr uint32_t NVME_ID_CNS_CTRL_LIST = 0x13;

// Log page identifiers.
constexpr uint8_t NVME_LOG_ERROR = 0x01;
constexpr uint8_t NVME_LOG_SMART = 0x02;
constexpr uint8_t NVME_LOG_FW_SLOT = 0x03;
constexpr uint8_t NVME_LOG_CMD_EFFECTS = 0x05;
constexpr uint8_t NVME_LOG_TELEMETRY_HOST = 0x07;
constexpr uint8_t NVME_LOG_TELEMETRY_CTRL = 0x08;
constexpr uint8_t NVME_LOG_ENDURANCE_GROUP = 0x09;
// The only log ID that nvme_get_log13 resubmits on EAGAIN.
constexpr uint8_t NVME_LOG_DISC = 0x70;
constexpr uint8_t NVME_LOG_RESERVATION = 0x80;
constexpr uint8_t NVME_LOG_SANITIZE = 0x81;
// Start of the vendor-specific log ID range.
constexpr uint8_t NVME_LOG_VENDOR_SPEC = 0xC0;
constexpr uint8_t TOSHIBA_NVME_LOG_VENDOR_SPEC = 0xC0;  // vendor log of PCI vendor 0x1179
constexpr uint8_t REALTEK_NVME_LOG_VENDOR_SPEC = 0xFF;  // vendor log of PCI vendor 0x10EC
// LSP 0 and LPO 0 ask for the page as stored, from byte 0.
constexpr uint8_t NVME_NO_LOG_LSP = 0;
constexpr uint64_t NVME_NO_LOG_LPO = 0;
// LSP bit 0: the controller captures new host-initiated data before returning it.
constexpr uint8_t NVME_TELEM_LSP_CREATE = 1;

// Namespace ID that addresses every namespace of the controller.
constexpr uint32_t NVME_NSID_ALL = 0xFFFFFFFF;

// Feature identifiers.
constexpr uint8_t NVME_FEAT_ARBITRATION = 0x01;
// Feature IDs go in cdw10 bits 7:0 of Get Features and Set Features.
constexpr uint8_t NVME_FEAT_POWER_MGMT = 0x02;
constexpr uint8_t NVME_FEAT_LBA_RANGE = 0x03;
constexpr uint8_t NVME_FEAT_TEMP_THRESH = 0x04;
constexpr uint8_t NVME_FEAT_ERR_RECOVERY = 0x05;
constexpr uint8_t NVME_FEAT_VOLATILE_WC = 0x06;
constexpr uint8_t NVME_FEAT_NUM_QUEUES = 0x07;
constexpr uint8_t NVME_FEAT_IRQ_COALESCE = 0x08;
constexpr uint8_t NVME_FEAT_IRQ_CONFIG = 0x09;
constexpr uint8_t NVME_FEAT_WRITE_ATOMIC = 0x0A;
constexpr uint8_t NVME_FEAT_ASYNC_EVENT = 0x0B;
constexpr uint8_t NVME_FEAT_AUTO_PST = 0x0C;
constexpr uint8_t NVME_FEAT_HOST_MEM_BUF = 0x0D;
constexpr uint8_t NVME_FEAT_TIMESTAMP = 0x0E;
constexpr uint8_t NVME_FEAT_KATO = 0x0F;
constexpr uint8_t NVME_FEAT_RRL = 0x12;
constexpr uint8_t NVME_FEAT_PLM_CONFIG = 0x13;
constexpr uint8_t NVME_FEAT_PLM_WINDOW = 0x14;
// IDs from 0x80 up are command-set-specific features.
constexpr uint8_t NVME_FEAT_SW_PROGRESS = 0x80;
constexpr uint8_t NVME_FEAT_HOST_ID = 0x81;
constexpr uint8_t NVME_FEAT_RESV_MASK = 0x82;
constexpr uint8_t NVME_FEAT_RESV_PERSIST = 0x83;

// Firmware commit actions, already shifted into bits 3-5.
constexpr uint32_t NVME_FWACT_REPL = 0x00;
// The slot goes in bits 2:0: replacing slot 2 and activating at the next reset gives 0x08 | 2 =
// 0x0A.
constexpr uint32_t NVME_FWACT_REPL_ACTV = 0x08;
constexpr uint32_t NVME_FWACT_ACTV = 0x10;

// Sanitize.
constexpr uint32_t NVME_SANITIZE_ACT_EXIT = 1;
// The action goes in bits 2:0, combined with the flags below: overwrite with 2 passes and pattern
// inversion is 3 | 2 << 4 | 0x100 = 0x123.
constexpr uint32_t NVME_SANITIZE_ACT_BLOCK_ERASE = 2;
constexpr uint32_t NVME_SANITIZE_ACT_OVERWRITE = 3;
constexpr uint32_t NVME_SANITIZE_ACT_CRYPTO_ERASE = 4;
constexpr uint32_t NVME_SANITIZE_AUSE = 0x08;
constexpr uint32_t NVME_SANITIZE_OWPASS_SHIFT = 4;
constexpr uint32_t NVME_SANITIZE_OIPBP = 0x100;
constexpr uint32_t NVME_SANITIZE_NO_DEALLOC = 0x200;
constexpr uint32_t NVME_SANITIZE_LOG_DATA_LEN = 20;
// Example status 0x0109: & 0x07 gives 1, completed; (& 0xF8) >> 3 gives 1 pass; bit 0x100 says
// global data was erased.
constexpr uint32_t NVME_SANITIZE_LOG_STATUS_MASK = 0x07;
constexpr uint32_t NVME_SANITIZE_LOG_NUM_CMPLTED_PASS_MASK = 0xF8;
constexpr uint32_t NVME_SANITIZE_LOG_GLOBAL_DATA_ERASED = 0x100;
// The four values that status & 0x07 can take.
constexpr uint32_t NVME_SANITIZE_LOG_NEVER_SANITIZED = 0;
constexpr uint32_t NVME_SANITIZE_LOG_COMPLETED_SUCCESS = 1;
constexpr uint32_t NVME_SANITIZE_LOG_IN_PROGESS = 2;
constexpr uint32_t NVME_SANITIZE_LOG_COMPLETED_FAILED = 3;
// Ties the log length the sanitize code passes to the 20-byte record.
static_assert(NVME_SANITIZE_LOG_DATA_LEN == sizeof(nvme_sanitize_log_page), "sanitize log length");

// Controller register offsets; CAP, ASQ and ACQ are 64-bit.
constexpr uint32_t NVME_REG_CAP = 0x00;
// VS, INTMS, INTMC, CC, CSTS, NSSR and AQA are 32-bit registers.
constexpr uint32_t NVME_REG_VS = 0x08;
constexpr uint32_t NVME_REG_INTMS = 0x0C;
constexpr uint32_t NVME_REG_INTMC = 0x10;
constexpr uint32_t NVME_REG_CC = 0x14;
constexpr uint32_t NVME_REG_CSTS = 0x1C;
constexpr uint32_t NVME_REG_NSSR = 0x20;
constexpr uint32_t NVME_REG_AQA = 0x24;
constexpr uint32_t NVME_REG_ASQ = 0x28;
constexpr uint32_t NVME_REG_ACQ = 0x30;
constexpr uint32_t NVME_REG_CMBLOC = 0x38;
constexpr uint32_t NVME_REG_CMBSZ = 0x3C;
constexpr uint32_t NVME_REG_BPINFO = 0x40;
constexpr uint32_t NVME_REG_BPRSEL = 0x44;
constexpr uint32_t NVME_REG_BPMBL = 0x48;
// Doorbells start here: the tail doorbell of submission queue y sits at 0x1000 + 2y × (4 <<
// dstrd), and the head doorbell of completion queue y one stride later; queue 1 with dstrd 0 gives
// 0x1008 and 0x100C.
constexpr uint32_t NVME_REG_DBS = 0x1000;

// Directive types and Directive Receive operations.
constexpr uint8_t NVME_DIR_IDENTIFY = 0x00;
constexpr uint8_t NVME_DIR_STREAMS = 0x01;
// Operation codes count per directive type, so the identify and streams parameter operations both
// use 0x01.
constexpr uint8_t NVME_DIR_RCV_ID_OP_PARAM = 0x01;
constexpr uint8_t NVME_DIR_RCV_ST_OP_PARAM = 0x01;
constexpr uint8_t NVME_DIR_RCV_ST_OP_STATUS = 0x02;
constexpr uint8_t NVME_DIR_RCV_ST_OP_RESOURCE = 0x03;

// ---- Output modes of the command-line tool's printers ---------------------------

namespace nvmetool {

// Bits of the printers' mode or flags argument.
enum {
    TERSE = 0x1,  // for callers; the printers do not test it
    // The bits combine with |: HUMAN | VS is 0x6.
    HUMAN = 0x2,  // decoded lines after the plain ones
    VS = 0x4,     // hex dump of the vendor-specific area
    RAW = 0x8,    // for callers; the printers do not test it
};

}  // namespace nvmetool

// Commands Supported and Effects log: the bits of one acs or iocs entry.
constexpr uint32_t NVME_CMD_EFFECTS_CSUPP = 0x1;         // command supported
// Example entry 0x3: the command is supported and may change block contents.
constexpr uint32_t NVME_CMD_EFFECTS_LBCC = 0x2;          // logical block content change
constexpr uint32_t NVME_CMD_EFFECTS_NCC = 0x4;           // namespace capability change
constexpr uint32_t NVME_CMD_EFFECTS_NIC = 0x8;           // namespace inventory change
constexpr uint32_t NVME_CMD_EFFECTS_CCC = 0x10;          // controller capability change
// (entry & mask) >> 16 gives 0 for no limit, 1 for one at a time per namespace, 2 for one at a
// time on the controller.
constexpr uint32_t NVME_CMD_EFFECTS_CSE_MASK = 0x30000;  // command submission and execution, bits 17:16
