/*
 * Turns each NVMe command's arguments into command dwords and hands them to the Linux NVMe driver.
 * Public functions check field widths, pack fields into cdw10 to cdw15 by shifting, and call Io
 * (I/O passthrough) or Admin (admin passthrough); both zero every field the command does not use.
 * Read, write and compare instead fill an nvme_user_io record for NVME_IOCTL_SUBMIT_IO, and the
 * three controller requests issue a bare ioctl once the descriptor is verified. No state is shared
 * between calls; each call makes at most one request, except nvme_get_properties, which loops over
 * the registers.
 */
#include "nvme/NvmeCommands.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "nvme/NvmeIoctl.h"

namespace {

// Bit 3 of cdw10. Each reservation command ORs it in when its iekey argument is true.
constexpr uint32_t kIekey = 8;  // ignore-existing-key bit of the reservation commands
// cdw10 select values of namespace management and of namespace attachment.
constexpr uint32_t kNsMgmtCreate = 0, kNsMgmtDelete = 1;
constexpr uint32_t kNsAttach = 0, kNsDetach = 1;
// The number of entries in the list's identifier array, so the copy loop in nvme_ns_attachment
// stays inside the record.
constexpr uint16_t kMaxControllers = sizeof(nvme_controller_list::identifier) / sizeof(uint16_t);
// The 0-based count field is 8 bits wide, so 256 ranges encode as 255.
constexpr uint16_t kMaxDsmRanges = 256;
// The attrib values passed as cdw10 of a fabrics property command.
constexpr uint32_t kPropertyFourBytes = 0, kPropertyEightBytes = 1;

// The ioctl record carries user buffers as 64-bit integers.
uint64_t AddressOf(const void* buffer) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer)); }
// Low and High split a 64-bit value across two dwords, e.g. slba 0x100000002 gives Low 2 and High
// 1.
uint32_t Low(uint64_t value) { return static_cast<uint32_t>(value); }
uint32_t High(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

// Matches the driver's failure convention of -1 with errno, so callers need only one check.
int Refuse() {
    errno = EINVAL;
    return -1;
}

// Least significant byte first, e.g. 0x0102 at width 2 is written as 02 01.
void PutLE(uint8_t* at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// flags, rsvd, cdw2, cdw3, cdw13, metadata and timeout all go as 0.
int Io(int fd, uint8_t opcode, uint32_t nsid, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t cdw14,
       uint32_t cdw15, uint32_t data_len, void* data) {
    return nvme_passthru_io(fd, opcode, 0, 0, nsid, 0, 0, cdw10, cdw11, cdw12, 0, cdw14, cdw15, data_len, data, 0,
                            nullptr, 0);
}

// A non-null result receives dword 0 of the completion. cdw2, cdw3 and cdw13 to cdw15 go as 0.
int Admin(int fd, uint8_t opcode, uint32_t nsid, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t data_len,
          void* data, uint32_t timeout_ms, uint32_t* result) {
    return nvme_passthru(fd, static_cast<int>(NVME_IOCTL_ADMIN_CMD), opcode, 0, 0, nsid, 0, 0, cdw10, cdw11, cdw12, 0,
                         0, 0, data_len, data, 0, nullptr, timeout_ms, result);
}

// Reservation commands carry their keys as a little-endian payload.
int ReservationWithKeys(int fd, uint8_t opcode, uint32_t nsid, uint32_t cdw10, uint64_t crkey, const uint64_t* nrkey) {
    // Current key in bytes 0 to 7. The new key fills bytes 8 to 15 only when given, so release
    // sends 8 bytes and acquire and register send 16.
    uint8_t keys[16] = {};
    PutLE(keys, crkey, 8);
    uint32_t length = 8;
    if (nrkey != nullptr) {
        PutLE(keys + 8, *nrkey, 8);
        length = 16;
    }
    return Io(fd, opcode, nsid, cdw10, 0, 0, 0, 0, length, keys);
}

int SecurityCommand(int fd, uint8_t opcode, uint32_t nsid, uint8_t nssf, uint16_t spsp, uint8_t secp, uint32_t cdw11,
                    uint32_t data_len, void* data, uint32_t* result) {
    // secp in bits 31:24, spsp in 23:8, nssf in 7:0, e.g. secp 1, spsp 1, nssf 0 gives 0x01000100.
    uint32_t cdw10 = static_cast<uint32_t>(secp) << 24 | static_cast<uint32_t>(spsp) << 8 | nssf;
    return Admin(fd, opcode, nsid, cdw10, cdw11, 0, data_len, data, 0, result);
}

int DirectiveCommand(int fd, uint8_t opcode, uint32_t nsid, uint16_t dspec, uint8_t dtype, uint8_t doper,
                     uint32_t data_len, uint32_t dw12, void* data, uint32_t* result) {
    // 1 to 3 bytes would wrap the 0-based dword count.
    if (data_len > 0 && data_len < 4) return Refuse();
    // 0-based dword count, e.g. 8 bytes gives 1; with no data the count is left 0.
    uint32_t cdw10 = data_len != 0 ? data_len / 4 - 1 : 0;
    // dspec in bits 31:16, dtype in 15:8, doper in 7:0.
    uint32_t cdw11 = static_cast<uint32_t>(dspec) << 16 | static_cast<uint32_t>(dtype) << 8 | doper;
    return Admin(fd, opcode, nsid, cdw10, cdw11, dw12, data_len, data, 0, result);
}

// One fabrics property get (fctype 4) or set (fctype 0).
int nvme_property(int fd, uint8_t fctype, uint32_t off, uint64_t* value, uint32_t attrib) {
    // Unlike Refuse, this path returns the negative errno, -22.
    if (value == nullptr || (fctype != nvme_fabrics_type_property_get && fctype != nvme_fabrics_type_property_set)) {
        errno = EINVAL;
        return -EINVAL;
    }
    if (fctype == nvme_fabrics_type_property_set) {
        // fctype goes in the nsid slot, attrib in cdw10 and the offset in cdw11. Only the low 32
        // bits of the value go, in cdw12.
        return Admin(fd, nvme_fabrics_command, fctype, attrib, off, Low(*value), 0, nullptr, 0, nullptr);
    }
    // The value comes back through dword 0 alone, so a read leaves the upper 32 bits 0. *value is
    // written only on success.
    uint32_t dword0 = 0;
    int err = Admin(fd, nvme_fabrics_command, fctype, attrib, off, 0, 0, nullptr, 0, &dword0);
    if (err == 0) *value = dword0;
    return err;
}

// The registers treated as 8 bytes wide. Every other offset is read and written as 4 bytes.
bool IsEightByteRegister(uint32_t offset) {
    return offset == NVME_REG_CAP || offset == NVME_REG_ASQ || offset == NVME_REG_ACQ;
}

// A nonzero result of the controller check is returned without making the request. The request
// itself takes no argument.
int ControllerRequest(int fd, unsigned long request) {
    int err = nvme_verify_chr(fd);
    if (err != 0) return err;
    return ioctl(fd, request);
}

}  // namespace

int nvme_passthru_io(int fd, uint8_t opcode, uint8_t flags, uint16_t rsvd, uint32_t nsid, uint32_t cdw2, uint32_t cdw3,
                     uint32_t cdw10, uint32_t cdw11, uint32_t cdw12, uint32_t cdw13, uint32_t cdw14, uint32_t cdw15,
                     uint32_t data_len, void* data, uint32_t metadata_len, void* metadata, uint32_t timeout_ms) {
    // No result pointer is passed, so dword 0 of the completion is not returned to the caller.
    return nvme_passthru(fd, static_cast<int>(NVME_IOCTL_IO_CMD), opcode, flags, rsvd, nsid, cdw2, cdw3, cdw10, cdw11,
                         cdw12, cdw13, cdw14, cdw15, data_len, data, metadata_len, metadata, timeout_ms, nullptr);
}

int nvme_write_zeros(int fd, uint32_t nsid, uint64_t slba, uint16_t nlb, uint16_t control, uint32_t reftag,
                     uint16_t apptag, uint16_t appmask) {
    // control in bits 31:16 and nlb in 15:0. The starting LBA spans cdw10 and cdw11, reftag goes
    // in cdw14, and appmask and apptag share cdw15.
    uint32_t cdw12 = static_cast<uint32_t>(control) << 16 | nlb;
    uint32_t cdw15 = static_cast<uint32_t>(appmask) << 16 | apptag;
    return Io(fd, nvme_cmd_write_zeroes, nsid, Low(slba), High(slba), cdw12, reftag, cdw15, 0, nullptr);
}

int nvme_write_uncorrectable(int fd, uint32_t nsid, uint64_t slba, uint16_t nlb) {
    // nlb alone fills cdw12, with no control bits.
    return Io(fd, nvme_cmd_write_uncor, nsid, Low(slba), High(slba), nlb, 0, 0, 0, nullptr);
}

int nvme_flush(int fd, uint32_t nsid) { return Io(fd, nvme_cmd_flush, nsid, 0, 0, 0, 0, 0, 0, nullptr); }

int nvme_dsm(int fd, uint32_t nsid, uint32_t cdw11, nvme_dsm_range* dsm, uint16_t nr_ranges) {
    // The 0-based range count is 8 bits wide.
    if (nr_ranges == 0 || nr_ranges > kMaxDsmRanges) return Refuse();
    // Bytes sent for the whole range array. cdw10 carries the 0-based count, e.g. 3 ranges give 2.
    uint32_t length = static_cast<uint32_t>(nr_ranges) * static_cast<uint32_t>(sizeof *dsm);
    return Io(fd, nvme_cmd_dsm, nsid, static_cast<uint32_t>(nr_ranges) - 1, cdw11, 0, 0, 0, length, dsm);
}

int nvme_resv_acquire(int fd, uint32_t nsid, uint8_t rtype, uint8_t racqa, bool iekey, uint64_t crkey, uint64_t nrkey) {
    // rtype in bits 15:8, the iekey bit 3, the action in the low bits.
    uint32_t cdw10 = static_cast<uint32_t>(rtype) << 8 | (iekey ? kIekey : 0) | racqa;
    return ReservationWithKeys(fd, nvme_cmd_resv_acquire, nsid, cdw10, crkey, &nrkey);
}

int nvme_resv_register(int fd, uint32_t nsid, uint8_t rrega, uint8_t cptpl, bool iekey, uint64_t crkey,
                       uint64_t nrkey) {
    // cptpl in bits 31:30.
    uint32_t cdw10 = static_cast<uint32_t>(cptpl) << 30 | (iekey ? kIekey : 0) | rrega;
    return ReservationWithKeys(fd, nvme_cmd_resv_register, nsid, cdw10, crkey, &nrkey);
}

int nvme_resv_release(int fd, uint32_t nsid, uint8_t rtype, uint8_t rrela, bool iekey, uint64_t crkey) {
    uint32_t cdw10 = static_cast<uint32_t>(rtype) << 8 | (iekey ? kIekey : 0) | rrela;
    return ReservationWithKeys(fd, nvme_cmd_resv_release, nsid, cdw10, crkey, nullptr);
}

int nvme_resv_report(int fd, uint32_t nsid, uint32_t numd, uint32_t cdw11, void* data) {
    // The dword count is 0-based; 0 would wrap, and so would a byte length past 32 bits.
    if (numd == 0 || numd > UINT32_MAX / 4) return Refuse();
    // e.g. numd 4 gives cdw10 3 and a 16-byte buffer.
    return Io(fd, nvme_cmd_resv_report, nsid, numd - 1, cdw11, 0, 0, 0, numd * 4, data);
}

int nvme_io(int fd, uint8_t opcode, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
            uint16_t apptag, uint16_t appmask, void* data, void* metadata) {
    nvme_user_io io;
    // Zeroing first leaves every field not assigned below at 0. The record has no namespace field;
    // the namespace is the descriptor's own.
    std::memset(&io, 0, sizeof io);
    io.opcode = opcode;
    io.flags = 0;
    io.control = control;
    io.nblocks = nblocks;
    io.rsvd = 0;
    io.metadata = AddressOf(metadata);
    io.addr = AddressOf(data);
    io.slba = slba;
    io.dsmgmt = dsmgmt;
    io.reftag = reftag;
    io.apptag = apptag;
    io.appmask = appmask;
    return ioctl(fd, NVME_IOCTL_SUBMIT_IO, &io);
}

int nvme_read(int fd, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
              uint16_t apptag, uint16_t appmask, void* data, void* metadata) {
    return nvme_io(fd, nvme_cmd_read, slba, nblocks, control, dsmgmt, reftag, apptag, appmask, data, metadata);
}

int nvme_write(int fd, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
               uint16_t apptag, uint16_t appmask, void* data, void* metadata) {
    return nvme_io(fd, nvme_cmd_write, slba, nblocks, control, dsmgmt, reftag, apptag, appmask, data, metadata);
}

int nvme_compare(int fd, uint64_t slba, uint16_t nblocks, uint16_t control, uint32_t dsmgmt, uint32_t reftag,
                 uint16_t apptag, uint16_t appmask, void* data, void* metadata) {
    return nvme_io(fd, nvme_cmd_compare, slba, nblocks, control, dsmgmt, reftag, apptag, appmask, data, metadata);
}

int nvme_feature(int fd, uint8_t opcode, uint32_t nsid, uint32_t cdw10, uint32_t cdw11, uint32_t cdw12,
                 uint32_t data_len, void* data, uint32_t* result) {
    return Admin(fd, opcode, nsid, cdw10, cdw11, cdw12, data_len, data, 0, result);
}

int nvme_set_feature(int fd, uint32_t nsid, uint8_t fid, uint32_t value, uint32_t cdw12, bool save, uint32_t data_len,
                     void* data, uint32_t* result) {
    // Save is bit 31, e.g. fid 7 with save gives 0x80000007.
    uint32_t cdw10 = fid | (save ? 0x80000000u : 0);
    return nvme_feature(fd, nvme_admin_set_features, nsid, cdw10, value, cdw12, data_len, data, result);
}

int nvme_get_feature(int fd, uint32_t nsid, uint8_t fid, uint8_t sel, uint32_t cdw11, uint32_t data_len, void* data,
                     uint32_t* result) {
    // sel from bit 8 up, fid in the low byte.
    uint32_t cdw10 = static_cast<uint32_t>(sel) << 8 | fid;
    return nvme_feature(fd, nvme_admin_get_features, nsid, cdw10, cdw11, 0, data_len, data, result);
}

int nvme_format(int fd, uint32_t nsid, uint8_t lbaf, uint8_t ses, uint8_t pi, uint8_t pil, uint8_t ms,
                uint32_t timeout) {
    // A value wider than its field would spill into the next one.
    if (lbaf > 15 || ses > 7 || pi > 7 || pil > 1 || ms > 1) return Refuse();
    // ses in bits 11:9, pil in bit 8, pi in 7:5, ms in bit 4, lbaf in 3:0, e.g. lbaf 1 with ses 1
    // gives 0x201. The caller's timeout is passed to the driver.
    uint32_t cdw10 = static_cast<uint32_t>(ses) << 9 | static_cast<uint32_t>(pil) << 8 |
                     static_cast<uint32_t>(pi) << 5 | static_cast<uint32_t>(ms) << 4 | lbaf;
    return Admin(fd, nvme_admin_format_nvm, nsid, cdw10, 0, 0, 0, nullptr, timeout, nullptr);
}

int nvme_ns_create(int fd, uint64_t nsze, uint64_t ncap, uint8_t flbas, uint8_t dps, uint8_t nmic, uint32_t* result) {
    nvme_id_ns ns;
    // The record is zeroed, and only size, capacity, format, protection and sharing are set. It
    // goes to the controller as the command's data.
    std::memset(&ns, 0, sizeof ns);
    ns.nsze = nsze;
    ns.ncap = ncap;
    ns.flbas = flbas;
    ns.dps = dps;
    ns.nmic = nmic;
    return Admin(fd, nvme_admin_ns_mgmt, 0, kNsMgmtCreate, 0, 0, sizeof ns, &ns, 0, result);
}

int nvme_ns_delete(int fd, uint32_t nsid) {
    return Admin(fd, nvme_admin_ns_mgmt, nsid, kNsMgmtDelete, 0, 0, 0, nullptr, 0, nullptr);
}

int nvme_ns_attachment(int fd, uint32_t nsid, uint16_t num_ctrls, const uint16_t* ctrlist, bool attach) {
    if (num_ctrls > kMaxControllers) return Refuse();
    nvme_controller_list list;
    std::memset(&list, 0, sizeof list);
    list.num = num_ctrls;
    // ctrlist must hold num_ctrls entries; the rest of the record stays zero.
    for (uint16_t i = 0; i < num_ctrls; ++i) list.identifier[i] = ctrlist[i];
    return Admin(fd, nvme_admin_ns_attach, nsid, attach ? kNsAttach : kNsDetach, 0, 0, sizeof list, &list, 0, nullptr);
}

int nvme_ns_attach_ctrls(int fd, uint32_t nsid, uint16_t num_ctrls, const uint16_t* ctrlist) {
    return nvme_ns_attachment(fd, nsid, num_ctrls, ctrlist, true);
}

int nvme_ns_detach_ctrls(int fd, uint32_t nsid, uint16_t num_ctrls, const uint16_t* ctrlist) {
    return nvme_ns_attachment(fd, nsid, num_ctrls, ctrlist, false);
}

int nvme_fw_download(int fd, uint32_t offset, uint32_t data_len, void* data) {
    // The 0-based dword count wraps for 0 and cuts off a partial dword.
    if (data_len == 0 || data_len % 4 != 0) return Refuse();
    // Length and offset both travel in dwords, e.g. 4096 bytes at offset 8192 give cdw10 1023 and
    // cdw11 2048.
    return Admin(fd, nvme_admin_download_fw, 0, data_len / 4 - 1, offset / 4, 0, data_len, data, 0, nullptr);
}

int nvme_fw_commit(int fd, uint8_t slot, uint8_t action, uint8_t bpid) {
    // bpid in bit 31, action from bit 3, slot in the low bits.
    uint32_t cdw10 = static_cast<uint32_t>(bpid) << 31 | static_cast<uint32_t>(action) << 3 | slot;
    return Admin(fd, nvme_admin_activate_fw, 0, cdw10, 0, 0, 0, nullptr, 0, nullptr);
}

int nvme_sec_send(int fd, uint32_t nsid, uint8_t nssf, uint16_t spsp, uint8_t secp, uint32_t tl, uint32_t data_len,
                  void* data, uint32_t* result) {
    // tl travels in cdw11.
    return SecurityCommand(fd, nvme_admin_security_send, nsid, nssf, spsp, secp, tl, data_len, data, result);
}

int nvme_sec_recv(int fd, uint32_t nsid, uint8_t nssf, uint16_t spsp, uint8_t secp, uint32_t al, uint32_t data_len,
                  void* data, uint32_t* result) {
    // al travels in cdw11.
    return SecurityCommand(fd, nvme_admin_security_recv, nsid, nssf, spsp, secp, al, data_len, data, result);
}

int nvme_dir_send(int fd, uint32_t nsid, uint16_t dspec, uint8_t dtype, uint8_t doper, uint32_t data_len, uint32_t dw12,
                  void* data, uint32_t* result) {
    return DirectiveCommand(fd, nvme_admin_directive_send, nsid, dspec, dtype, doper, data_len, dw12, data, result);
}

int nvme_dir_recv(int fd, uint32_t nsid, uint16_t dspec, uint8_t dtype, uint8_t doper, uint32_t data_len, uint32_t dw12,
                  void* data, uint32_t* result) {
    return DirectiveCommand(fd, nvme_admin_directive_recv, nsid, dspec, dtype, doper, data_len, dw12, data, result);
}

int nvme_sanitize(int fd, uint8_t sanact, uint8_t ause, uint8_t owpass, uint8_t oipbp, uint8_t no_dealloc,
                  uint32_t ovrpat) {
    if (sanact > 7 || ause > 1 || owpass > 15 || oipbp > 1 || no_dealloc > 1) return Refuse();
    // no_dealloc in bit 9, oipbp in bit 8, owpass in 7:4, ause in bit 3, sanact in 2:0. The
    // overwrite pattern goes in cdw11.
    uint32_t cdw10 = static_cast<uint32_t>(no_dealloc) << 9 | static_cast<uint32_t>(oipbp) << 8 |
                     static_cast<uint32_t>(owpass) << 4 | static_cast<uint32_t>(ause) << 3 | sanact;
    return Admin(fd, nvme_admin_sanitize_nvm, 0, cdw10, ovrpat, 0, 0, nullptr, 0, nullptr);
}

int nvme_set_property(int fd, int offset, int value) {
    // Sign extension, e.g. -1 becomes all ones; nvme_property then sends only the low 32 bits.
    uint64_t widened = static_cast<uint64_t>(static_cast<int64_t>(value));
    uint32_t off = static_cast<uint32_t>(offset);
    return nvme_property(fd, nvme_fabrics_type_property_set, off, &widened,
                         IsEightByteRegister(off) ? kPropertyEightBytes : kPropertyFourBytes);
}

int nvme_get_properties(int fd, void** pbar) {
    long page = sysconf(_SC_PAGESIZE);
    // Falls back to 4096 when sysconf gives no positive page size.
    size_t size = page > 0 ? static_cast<size_t>(page) : 4096;
    auto* bar = static_cast<uint8_t*>(std::malloc(size));
    *pbar = bar;
    if (bar == nullptr) return -EINVAL;
    // 0xFF marks every register byte that no read replaced.
    std::memset(bar, 0xFF, size);
    // Stays -EINVAL unless at least one register read succeeds.
    int err = -EINVAL;
    uint32_t offset = 0;
    // Walks register offsets in 4-byte steps, each value written into bar at its own offset.
    while (offset <= NVME_REG_CMBSZ) {
        uint64_t value = 0;
        if (IsEightByteRegister(offset)) {
            if (nvme_property(fd, nvme_fabrics_type_property_get, offset, &value, kPropertyEightBytes) == 0) {
                PutLE(bar + offset, value, 8);
                err = 0;
                // The result dword holds only the low half; the upper one is read next as its own register.
                offset += 4;
            } else {
                // A failed 8-byte read skips both halves, leaving all 8 bytes 0xFF.
                offset += 8;
            }
            continue;
        }
        if (nvme_property(fd, nvme_fabrics_type_property_get, offset, &value, kPropertyFourBytes) == 0) {
            PutLE(bar + offset, value, 4);
            err = 0;
        }
        offset += 4;
    }
    return err;
}

// Reset, subsystem reset and rescan differ only in the ioctl request.
int nvme_reset_controller(int fd) { return ControllerRequest(fd, NVME_IOCTL_RESET); }

int nvme_subsystem_reset(int fd) { return ControllerRequest(fd, NVME_IOCTL_SUBSYS_RESET); }

int nvme_ns_rescan(int fd) { return ControllerRequest(fd, NVME_IOCTL_RESCAN); }

nvme_dsm_range* nvme_setup_dsm_range(const uint32_t* ctx_attrs, const uint32_t* llbas, const uint64_t* slbas,
                                     uint16_t nr_ranges) {
    // The three arrays are parallel and must each hold nr_ranges entries. Entry i takes its
    // attribute, length and start from index i of each.
    auto* ranges = static_cast<nvme_dsm_range*>(std::malloc(static_cast<size_t>(nr_ranges) * sizeof(nvme_dsm_range)));
    if (ranges == nullptr) return nullptr;
    for (uint16_t i = 0; i < nr_ranges; ++i) {
        ranges[i].cattr = ctx_attrs[i];
        ranges[i].nlb = llbas[i];
        ranges[i].slba = slbas[i];
    }
    return ranges;
}
