/*
 * Runs the tool's LightNVM commands. Control requests (init, list, info, create, remove, factory)
 * each build a zeroed record and send it through ControlRequest, which opens and closes the
 * control device per request; failures are then reported from errno. Device-side commands
 * (identify geometry, get and set bad-block table) go as admin passthrough on the caller's
 * descriptor. Both table commands first read identify geometry, check their ids against group 0,
 * and build the physical address from its ppaf through lnvm_block_address.
 */
#include "nvme/nvme-lightnvm.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nvme/NvmeIoctl.h"
#include "nvme/nvme-lightnvm-ioctl.h"
#include "nvme/nvme-names.h"
#include "nvme/nvme-print-stream.h"
#include "nvme/nvme-print.h"

namespace nvmetool {
namespace {

// The table commands always send namespace 1; the nsid they are given is used only for the
// identify read.
constexpr uint32_t kTableNamespace = 1;
const int kAdminRequest = static_cast<int>(NVME_IOCTL_ADMIN_CMD);

// A text into a fixed field: at most the field's width, the rest zero (a
// text of the full width keeps no terminator).
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
    // Zeroed first, so a short or null text leaves the rest of the field zero. With N = 8, "pblk"
    // copies 4 bytes and leaves 4 zeros, while a 10-character text copies only its first 8.
    std::memset(field, 0, N);
    if (text != nullptr) std::memcpy(field, text, strnlen(text, N));
}

// Width of a fixed text field up to its terminator, if it has one.
template <size_t N>
int FieldLength(const char (&field)[N]) {
    // Paired with %.*s when printing, so a field with no terminator is never read past its width.
    return static_cast<int>(strnlen(field, N));
}

// One control request on a freshly opened control device; sent is false
// when the device did not open (lnvm_open has said so).
int ControlRequest(unsigned long request, void* record, bool& sent) {
    // Cleared before the open so callers see false when lnvm_open failed and has already printed,
    // and they skip a second message.
    sent = false;
    int fd = lnvm_open();
    if (fd < 0) return fd;
    sent = true;
    int ret = lnvm_request(fd, request, record);
    // errno is saved across close, which may change it, because callers pick their failure
    // messages from errno after the request.
    int error = errno;
    ::close(fd);
    errno = error;
    return ret;
}

// A zero-filled record that one control request fills; shown only when the
// request succeeded.
template <typename Record, typename Show>
int ReadAndShow(unsigned long request, Show show) {
    // Heap-allocated and zero-filled: the records are 4096 bytes, and any field the kernel leaves
    // untouched reads as zero.
    auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
    // Returns before opening the device, so nothing has been printed for this failure.
    if (record == nullptr) return -ENOMEM;
    bool sent = false;
    int ret = ControlRequest(request, record, sent);
    if (ret == 0) show(*record, print_stream());
    std::free(record);
    return ret;
}

// A shift of 64 or more on a 64-bit value is undefined in C++, so such offsets yield 0; an offset
// of 70 contributes nothing.
uint64_t FieldAt(uint64_t value, uint8_t offset) { return offset < 64 ? value << offset : 0; }

void BitLine(FILE* out, bool human, uint32_t value, int bit, const char* text) {
    // Prints only in human mode and only when the bit is set; value 0x5 prints for bits 0 and 2.
    if (human && (value >> bit & 1u) != 0) std::fprintf(out, "           [%d]: %s\n", bit, text);
}

void ShowGroup(FILE* out, const nvme_nvm_id_group& g, int index, bool human) {
    std::fprintf(out, "grp      : %d\n", index);
    std::fprintf(out, " mtype   : %d\n", g.mtype);
    if (human) std::fprintf(out, g.mtype == 0 ? "           NAND Flash Memory\n" : "           Reserved\n");
    std::fprintf(out, " fmtype  : %d\n", g.fmtype);
    if (human) {
        static const char* const kFmtypes[] = {"           Single bit Level Cell flash (SLC)\n",
                                               "           Two bit Level Cell flash (MLC)\n",
                                               "           Three bit Level Cell flash (TLC)\n"};
        // The bound keeps fmtype inside the three-entry table; 3 and above print as Reserved.
        std::fputs(g.fmtype < 3 ? kFmtypes[g.fmtype] : "           Reserved\n", out);
    }
    std::fprintf(out, " chnls   : %d\n", g.num_ch);
    std::fprintf(out, " luns    : %d\n", g.num_lun);
    std::fprintf(out, " plns    : %d\n", g.num_pln);
    std::fprintf(out, " blks    : %d\n", g.num_blk);
    std::fprintf(out, " pgs     : %d\n", g.num_pg);
    std::fprintf(out, " fpg_sz  : %d\n", g.fpg_sz);
    std::fprintf(out, " csecs   : %d\n", g.csecs);
    std::fprintf(out, " sos     : %d\n", g.sos);
    std::fprintf(out, " trdt    : %d\n", static_cast<int>(g.trdt));
    std::fprintf(out, " trdm    : %d\n", static_cast<int>(g.trdm));
    std::fprintf(out, " tprt    : %d\n", static_cast<int>(g.tprt));
    std::fprintf(out, " tprm    : %d\n", static_cast<int>(g.tprm));
    std::fprintf(out, " tbet    : %d\n", static_cast<int>(g.tbet));
    std::fprintf(out, " tbem    : %d\n", static_cast<int>(g.tbem));
    std::fprintf(out, " mpos    : %#x\n", g.mpos);
    static const struct {
        int bit;
        const char* text;
    } kMpos[] = {{0, "Single plane read"},    {1, "Dual plane read"},    {2, "Quad plane read"},
                 {8, "Single plane program"}, {9, "Dual plane program"}, {10, "Quad plane program"},
                 {16, "Single plane erase"},  {17, "Dual plane erase"},  {18, "Quad plane erase"}};
    for (const auto& m : kMpos) BitLine(out, human, g.mpos, m.bit, m.text);
    std::fprintf(out, " mccap   : %#x\n", g.mccap);
    BitLine(out, human, g.mccap, 0, "SLC mode");
    BitLine(out, human, g.mccap, 1, "Command suspension");
    BitLine(out, human, g.mccap, 2, "Scramble");
    BitLine(out, human, g.mccap, 3, "Encryption");
    std::fprintf(out, " cpar    : %#x\n", g.cpar);
}

void StatusMessage(int ret) {
    // Used for positive results, which carry an NVMe status rather than a system error.
    std::fprintf(complaint_stream(), "NVMe Status:%s(%x)\n", nvme_status_to_string(static_cast<uint32_t>(ret)),
                 static_cast<unsigned>(ret));
}

// A failed table command: an NVMe status with its text, a system failure
// with the system's.
void TableFailure(const char* what, int ret) {
    // A negative result is a system failure, so its text comes from errno as it stands when this
    // runs.
    if (ret > 0) {
        StatusMessage(ret);
    } else {
        std::fprintf(complaint_stream(), "%s: %s\n", what, std::strerror(errno));
    }
}

// The geometry the table commands check their ids against; a failure is
// reported with its status.
int TableGeometry(int fd, uint32_t nsid, nvme_nvm_id& id) {
    // Zeroed so the struct holds no stale bytes if the read fills less.
    std::memset(&id, 0, sizeof id);
    int ret = lnvm_get_identity(fd, nsid, &id);
    // Every nonzero result is reported here, so the table commands return it without printing
    // again.
    if (ret != 0) StatusMessage(ret);
    return ret;
}

}  // namespace

int lnvm_do_init(const char* dev, const char* mmtype) {
    nvm_ioctl_dev_init init;
    std::memset(&init, 0, sizeof init);
    CopyField(init.dev, dev);
    CopyField(init.mmtype, mmtype);
    bool sent = false;
    int ret = ControlRequest(NVM_DEV_INIT, &init, sent);
    // sent false means lnvm_open already reported the failure; otherwise errno as kept by
    // ControlRequest picks the message.
    if (sent && ret != 0) {
        FILE* out = print_stream();
        if (errno == EEXIST) {
            std::fprintf(out, "Device has already been initialized.\n");
        } else if (errno == EINVAL) {
            std::fprintf(out, "Initialization failed.\n");
        } else {
            std::fprintf(out, "Unknown error occurred (%d)\n", errno);
        }
    }
    return ret;
}

int lnvm_do_list_devices() {
    return ReadAndShow<nvm_ioctl_get_devices>(NVM_GET_DEVICES, [](const nvm_ioctl_get_devices& devices, FILE* out) {
        std::fprintf(out, "Number of devices: %u\n", devices.nr_devices);
        std::fprintf(out, "%-12s\t%-12s\tVersion\n", "Device", "Block manager");
        // The count line shows nr_devices unclamped, but rows stop at 31: a count of 40 prints
        // "Number of devices: 40" and 31 rows.
        uint32_t shown = devices.nr_devices < NVM_MAX_DEVICES ? devices.nr_devices : NVM_MAX_DEVICES;
        for (uint32_t i = 0; i < shown; ++i) {
            const nvm_ioctl_device_info& d = devices.info[i];
            std::fprintf(out, "%-12.*s\t%-12.*s\t(%u,%u,%u)\n", FieldLength(d.devname), d.devname,
                         FieldLength(d.bmname), d.bmname, d.bmversion[0], d.bmversion[1], d.bmversion[2]);
        }
    });
}

int lnvm_do_info() {
    return ReadAndShow<nvm_ioctl_info>(NVM_INFO, [](const nvm_ioctl_info& info, FILE* out) {
        std::fprintf(out, "LightNVM (%u,%u,%u). %u target type(s) registered.\n", info.version[0], info.version[1],
                     info.version[2], info.tgtsize);
        std::fprintf(out, "Type\tVersion\n");
        // Clamped to the 63 slots so a larger tgtsize never indexes past tgts.
        int shown = info.tgtsize < NVM_TTYPE_MAX ? info.tgtsize : NVM_TTYPE_MAX;
        for (int i = 0; i < shown; ++i) {
            const nvm_ioctl_info_tgt& t = info.tgts[i];
            std::fprintf(out, "%.*s\t(%u,%u,%u)\n", FieldLength(t.tgtname), t.tgtname, t.version[0], t.version[1],
                         t.version[2]);
        }
    });
}

int lnvm_do_create_tgt(const char* devname, const char* tgtname, const char* tgttype, int lun_begin, int lun_end,
                       int over_prov, int flags) {
    nvm_ioctl_create c;
    std::memset(&c, 0, sizeof c);
    CopyField(c.dev, devname);
    CopyField(c.tgtname, tgtname);
    CopyField(c.tgttype, tgttype);
    c.flags = static_cast<uint32_t>(flags);
    // -1 selects the simple layout with 32-bit bounds. Any other value selects the extended one,
    // whose 16-bit fields truncate: a lun_end of 70000 is stored as 4464.
    if (over_prov == -1) {
        c.conf.type = NVM_CONFIG_TYPE_SIMPLE;
        c.conf.s.lun_begin = static_cast<uint32_t>(lun_begin);
        c.conf.s.lun_end = static_cast<uint32_t>(lun_end);
    } else {
        c.conf.type = NVM_CONFIG_TYPE_EXTENDED;
        c.conf.e.lun_begin = static_cast<uint16_t>(lun_begin);
        c.conf.e.lun_end = static_cast<uint16_t>(lun_end);
        c.conf.e.over_prov = static_cast<uint16_t>(over_prov);
    }
    bool sent = false;
    int ret = ControlRequest(NVM_DEV_CREATE, &c, sent);
    if (sent && ret != 0) std::fprintf(complaint_stream(), "Creation of target failed. Please see dmesg.\n");
    return ret;
}

int lnvm_do_remove_tgt(const char* tgtname) {
    nvm_ioctl_remove r;
    std::memset(&r, 0, sizeof r);
    CopyField(r.tgtname, tgtname);
    bool sent = false;
    int ret = ControlRequest(NVM_DEV_REMOVE, &r, sent);
    if (sent && ret != 0) std::fprintf(complaint_stream(), "Remove of target failed. Please see dmesg.\n");
    return ret;
}

int lnvm_do_factory_init(const char* devname, int erase_only_marked, int clear_host_marks, int clear_bb_marks) {
    nvm_ioctl_dev_factory f;
    std::memset(&f, 0, sizeof f);
    CopyField(f.dev, devname);
    // Each nonzero argument sets its own bit; all three give flags 7.
    if (erase_only_marked) f.flags |= NVM_FACTORY_ERASE_ONLY_USER;
    if (clear_host_marks) f.flags |= NVM_FACTORY_RESET_HOST_BLKS;
    if (clear_bb_marks) f.flags |= NVM_FACTORY_RESET_GRWN_BBLKS;
    bool sent = false;
    int ret = ControlRequest(NVM_DEV_FACTORY, &f, sent);
    if (sent && ret != 0) {
        if (errno == EINVAL) {
            std::fprintf(complaint_stream(), "Factory reset failed.\n");
        } else {
            std::fprintf(complaint_stream(), "Unknown error occurred (%d)\n", errno);
        }
    }
    return ret;
}

int lnvm_get_identity(int fd, uint32_t nsid, nvme_nvm_id* nvm_id) {
    nvme_passthru_cmd cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.opcode = nvme_nvm_admin_identity;
    cmd.nsid = nsid;
    // The device writes the 4096-byte geometry straight into the caller's buffer. The result is 0,
    // a positive NVMe status or a negative failure, and lnvm_do_id_ns tells the last two apart.
    cmd.addr = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(nvm_id));
    cmd.data_len = sizeof *nvm_id;
    return nvme_submit_passthru(fd, kAdminRequest, &cmd);
}

void lnvm_show_id_ns(const nvme_nvm_id& id, unsigned int flags) {
    FILE* out = print_stream();
    bool human = (flags & HUMAN) != 0;
    // Checked before anything is printed so the group loop never indexes past the four group
    // slots.
    if (id.cgrps > kNvmIdGroups) {
        std::fprintf(complaint_stream(), "invalid identify geometry returned\n");
        return;
    }
    std::fprintf(out, "verid    : %#x\n", id.ver_id);
    std::fprintf(out, "vmnt     : %#x\n", id.vmnt);
    if (human) {
        // Neither text ends in a newline; the following fprintf ends the line in both modes.
        std::fputs(id.vmnt != 0 ? "           Reserved/Reserved for future opcode configurations"
                                : "           Generic/Enable opcodes as found in this spec.",
                   out);
    }
    std::fprintf(out, "\n");
    std::fprintf(out, "cgrps    : %d\n", id.cgrps);
    std::fprintf(out, "cap      : %#x\n", id.cap);
    BitLine(out, human, id.cap, 0, "Bad block table management");
    BitLine(out, human, id.cap, 1, "Hybrid command support");
    std::fprintf(out, "dom      : %#x\n", id.dom);
    BitLine(out, human, id.dom, 0, "Hybrid mode (L2P MAP is in device)");
    BitLine(out, human, id.dom, 1, "Error Code Correction(ECC) mode");
    const nvme_nvm_addr_format& f = id.ppaf;
    std::fprintf(out, "ppaf     :\n");
    std::fprintf(out, " ch offs : %d ch bits  : %d\n", f.ch_offset, f.ch_len);
    std::fprintf(out, " lun offs: %d lun bits : %d\n", f.lun_offset, f.lun_len);
    std::fprintf(out, " pl offs : %d pl bits  : %d\n", f.pln_offset, f.pln_len);
    std::fprintf(out, " blk offs: %d blk bits : %d\n", f.blk_offset, f.blk_len);
    std::fprintf(out, " pg offs : %d pg bits  : %d\n", f.pg_offset, f.pg_len);
    std::fprintf(out, " sec offs: %d sec bits : %d\n", f.sect_offset, f.sect_len);
    for (int g = 0; g < id.cgrps; ++g) ShowGroup(out, id.groups[g], g, human);
}

int lnvm_do_id_ns(int fd, uint32_t nsid, unsigned int flags) {
    nvme_nvm_id id;
    std::memset(&id, 0, sizeof id);
    int ret = lnvm_get_identity(fd, nsid, &id);
    // A status is reported with the namespace; a negative result is returned without a message.
    if (ret > 0) {
        std::fprintf(complaint_stream(), "NVMe Status:%s(%x) NSID:%d\n",
                     nvme_status_to_string(static_cast<uint32_t>(ret)), static_cast<unsigned>(ret),
                     static_cast<int>(nsid));
        return ret;
    }
    if (ret < 0) return ret;
    if ((flags & RAW) != 0) {
        // Raw mode passes the whole 4096-byte record to d_raw instead of the formatted view.
        d_raw(reinterpret_cast<unsigned char*>(&id), sizeof id);
        return 0;
    }
    std::fprintf(print_stream(), "LightNVM Identify Geometry (%d):\n", static_cast<int>(nsid));
    lnvm_show_id_ns(id, flags);
    return 0;
}

uint64_t lnvm_block_address(const nvme_nvm_addr_format& ppaf, int chid, int lunid, int plnid, int blkid) {
    // Each id is masked to a fixed width (block 16 bits, plane and LUN 8, channel 7) and shifted
    // to its ppaf offset; ppaf's lengths are not used. With offsets ch 24, lun 16, pln 8, blk 0,
    // channel 3, LUN 1, plane 0, block 5 give 0x03010005; a channel of 130 masks to 2.
    return FieldAt(static_cast<uint64_t>(blkid) & 0xFFFF, ppaf.blk_offset) |
           FieldAt(static_cast<uint64_t>(plnid) & 0xFF, ppaf.pln_offset) |
           FieldAt(static_cast<uint64_t>(lunid) & 0xFF, ppaf.lun_offset) |
           FieldAt(static_cast<uint64_t>(chid) & 0x7F, ppaf.ch_offset);
}

// Takes lunid before chid, the reverse of lnvm_do_set_bbtbl.
int lnvm_do_get_bbtbl(int fd, uint32_t nsid, int lunid, int chid, unsigned int flags) {
    nvme_nvm_id id;
    int ret = TableGeometry(fd, nsid, id);
    if (ret != 0) return ret;
    const nvme_nvm_id_group& g = id.groups[0];
    // Only channel and LUN are checked, against group 0's counts.
    if (chid < 0 || chid >= g.num_ch || lunid < 0 || lunid >= g.num_lun) {
        std::fprintf(complaint_stream(), "Out of bound channel id or LUN id\n");
        return -EINVAL;
    }
    size_t table = static_cast<size_t>(g.num_blk) * g.num_pln;
    // One byte per block and plane after the 64-byte header: 1024 blocks on 2 planes give 2048 +
    // 64 = 2112 bytes.
    size_t length = table + sizeof(nvme_nvm_bb_tbl);
    auto* buffer = static_cast<unsigned char*>(std::calloc(1, length));
    if (buffer == nullptr) return -ENOMEM;
    nvme_nvm_getbbtbl cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.opcode = nvme_nvm_admin_get_bb_tbl;
    cmd.nsid = kTableNamespace;
    cmd.addr = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer));
    cmd.data_len = static_cast<uint32_t>(length);
    // Plane and block are 0, so the address names the whole LUN whose table is read.
    cmd.ppa = lnvm_block_address(id.ppaf, chid, lunid, 0, 0);
    nvme_passthru_cmd passthru;
    // The table record is copied byte for byte, so ppa lands in the passthrough record's dwords 10
    // and 11.
    std::memcpy(&passthru, &cmd, sizeof passthru);
    ret = nvme_submit_passthru(fd, kAdminRequest, &passthru);
    if (ret != 0) {
        TableFailure("get bad block table", ret);
        std::free(buffer);
        return ret;
    }
    if ((flags & RAW) != 0) {
        // Raw mode dumps only the per-block bytes after the header; the formatted view shows just
        // the header counts.
        d_raw(buffer + sizeof(nvme_nvm_bb_tbl), static_cast<unsigned>(table));
    } else {
        nvme_nvm_bb_tbl head;
        std::memcpy(&head, buffer, sizeof head);
        FILE* out = print_stream();
        std::fprintf(out, "LightNVM Bad Block Stats:\n");
        std::fprintf(out, "verid    : %#x\n", head.verid);
        std::fprintf(out, "tblks    : %d\n", static_cast<int>(head.tblks));
        std::fprintf(out, "tfact    : %d\n", static_cast<int>(head.tfact));
        std::fprintf(out, "tgrown   : %d\n", static_cast<int>(head.tgrown));
        std::fprintf(out, "tdresv   : %d\n", static_cast<int>(head.tdresv));
        std::fprintf(out, "thresv   : %d\n", static_cast<int>(head.thresv));
        std::fprintf(out, "Use raw output to retrieve table.\n");
    }
    std::free(buffer);
    return 0;
}

int lnvm_do_set_bbtbl(int fd, uint32_t nsid, int chid, int lunid, int plnid, int blkid, uint8_t value) {
    nvme_nvm_id id;
    int ret = TableGeometry(fd, nsid, id);
    if (ret != 0) return ret;
    const nvme_nvm_id_group& g = id.groups[0];
    // All four ids are bounded by group 0's counts before any command is sent.
    if (chid < 0 || chid >= g.num_ch || lunid < 0 || lunid >= g.num_lun || plnid < 0 || plnid >= g.num_pln ||
        blkid < 0 || blkid >= g.num_blk) {
        std::fprintf(complaint_stream(), "Out of bound channel id, LUN id, plane id, orblock id\n");
        return -EINVAL;
    }
    nvme_nvm_setbbtbl cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.opcode = nvme_nvm_admin_set_bb_tbl;
    cmd.nsid = kTableNamespace;
    // Unlike the table read, this addresses a single plane and block.
    cmd.ppa = lnvm_block_address(id.ppaf, chid, lunid, plnid, blkid);
    // No data buffer goes with this command: addr and data_len stay zero from the memset.
    cmd.nlb = 0;
    cmd.value = value;
    nvme_passthru_cmd passthru;
    std::memcpy(&passthru, &cmd, sizeof passthru);
    ret = nvme_submit_passthru(fd, kAdminRequest, &passthru);
    if (ret != 0) {
        TableFailure("set bad block table", ret);
        return ret;
    }
    return 0;
}

}  // namespace nvmetool
