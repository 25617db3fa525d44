/*
 * Prints Identify Controller and Identify Namespace data and the namespace identification
 * descriptors as text, plus a hex dump, all through print_out to print_stream().
 * __show_nvme_id_ctrl and show_nvme_id_ns write one "name : value" line per field. When HUMAN is
 * in the mode, each bit-field line is followed by its show_nvme_id_* decoder, which lists each bit
 * range with a label and prints reserved ranges only when nonzero. The controller printer ends
 * with the power-state descriptors, then either the caller's vendor hook or, with VS, a dump of
 * the vendor area by d. The namespace printer ends with its LBA formats and the same optional
 * dump.
 */
#include "nvme/nvme-print.h"

#include <cstdio>
#include <string>

#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

// The "%s" of a "...%sSupported" line.
const char* no(unsigned bit) { return bit ? "" : "Not "; }

// Names the 2-bit Relative Performance value: 3 is the slowest, and 0 or any value above 3 prints
// as "Best".
const char* rp_name(uint8_t rp) {
    switch (rp) {
        case 3:
            return "Degraded";
        case 2:
            return "Good";
        case 1:
            return "Better";
        default:
            return "Best";
    }
}

// Prints one power-state descriptor on two lines: max power, the operational flag and the
// latencies, then idle and active power with their scales.
void show_power_state(int i, const nvme_id_power_state& ps) {
    print_out("ps %4d : mp:", i);
    // flags bit 0 picks the max-power unit. When set the unit is 0.0001 W, so 25000 prints
    // 2.5000W; when clear it is 0.01 W, so 250 prints 2.50W.
    if (ps.flags & 0x1) {
        print_out("%01u.%04uW ", ps.max_power / 10000u, ps.max_power % 10000u);
    } else {
        print_out("%01u.%02uW ", ps.max_power / 100u, ps.max_power % 100u);
    }
    // Bit 1 set marks a non-operational state.
    if (ps.flags & 0x2) print_out("non-");
    print_out("operational enlat:%d exlat:%d rrt:%d rrl:%d\n          rwt:%d rwl:%d idle_power:", ps.entry_lat,
              ps.exit_lat, ps.read_tput, ps.read_lat, ps.write_tput, ps.write_lat);
    // The scale sits in the top two bits of its byte, hence the shift by 6.
    print_ps_power_and_scale(ps.idle_power, ps.idle_scale >> 6);
    print_out(" active_power:");
    print_ps_power_and_scale(ps.active_power, ps.active_work_scale >> 6);
    print_out("\n");
}

// Prints the bytes as one unbroken lowercase hex string and ends the line; a count of 0 prints
// only the line break.
void hex_bytes(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) print_out("%02x", bytes[i]);
    print_out("\n");
}

}  // namespace

// Hex dump with an offset on each line and a character column. width bytes go on each line, and
// group sets where an extra space starts a byte group; both must be nonzero, since the code
// divides by them. The header row always labels columns 0 to f, whatever width is.
void d(const unsigned char* buf, int len, int width, int group) {
    print_out("     ");
    for (int i = 0; i <= 15; ++i) print_out("%3x", i);
    // Filled as bytes are printed and flushed into quotes at the end of each full line.
    std::string chars;  // the character column of the current line
    int offset = 0;
    // Tells the tail step whether the last line still needs its character column.
    bool line_done = false;
    for (int i = 0; i < len; ++i) {
        line_done = false;
        // A new line starts every width bytes, headed by the offset of its first byte, such as
        // 0010 for the second line with width 16.
        if (i % width == 0) print_out("\n%04x:", offset);
        // The first byte of each group gets a leading space and the rest are packed together, so
        // group 4 gives " 00112233 44556677".
        if (i % group == 0) {
            print_out(" %02x", buf[i]);
        } else {
            print_out("%02x", buf[i]);
        }
        // Only 0x21 to 0x7E show as themselves; space, control bytes and bytes above 0x7E show as
        // '.'.
        chars += (buf[i] >= 0x21 && buf[i] <= 0x7E) ? static_cast<char>(buf[i]) : '.';
        if ((i + 1) % width == 0) {
            print_out(" \"%s\"", chars.c_str());
            chars.clear();
            offset += width;
            line_done = true;
        }
    }
    // A partial last line is padded where its missing bytes would be, then gets its character
    // column. With len 0 no byte was printed, so an empty padded column follows the header.
    if (!line_done) {
        const int shown = len > 0 ? len % width : 0;
        const int b = width - shown;
        // Two hex digits per missing byte plus ceil(b / group) group spaces: width 16, group 1 and
        // 4 bytes on the last line give b = 12 and pad = 36.
        const int pad = 2 * b + b / group + (b % group ? 1 : 0);
        print_out(" %*s \"%s\"", pad, "", chars.c_str());
    }
    print_out("\n");
}

// Writes the bytes unchanged to print_stream(), with no formatting and no trailing line break.
void d_raw(const unsigned char* buf, unsigned len) {
    FILE* stream = print_stream();
    for (unsigned i = 0; i < len; ++i) fputc(buf[i], stream);
}

// Prints a power value by its 2-bit scale: 0 prints "-", 1 means 0.0001 W units (12 gives
// 0.0012W), 2 means 0.01 W units, and 3 prints "reserved". A larger scale prints nothing.
void print_ps_power_and_scale(uint16_t ctr_power, uint8_t scale) {
    switch (scale) {
        case 0:
            print_out("-");
            break;
        case 1:
            print_out("%01u.%04uW", ctr_power / 10000u, ctr_power % 10000u);
            break;
        case 2:
            print_out("%01u.%02uW", ctr_power / 100u, ctr_power % 100u);
            break;
        case 3:
            print_out("reserved");
            break;
        default:
            break;
    }
}

// ---- Identify Controller fields ------------------------------------------------

void show_nvme_id_ctrl_cmic(uint8_t cmic) {
    // Each decoder below splits its field into bit ranges and prints one line per range: the
    // range, its value in hex and a label. Reserved ranges print only when nonzero, and every
    // decoder ends with a blank line.
    const unsigned rsvd = (cmic & 0xF8) >> 3, sriov = (cmic & 0x4) >> 2, mctl = (cmic & 0x2) >> 1, mp = cmic & 0x1;
    if (rsvd) print_out("  [7:3] : %#x\tReserved\n", rsvd);
    // Bit 2 labels the controller function SR-IOV when set and PCI when clear.
    print_out("  [2:2] : %#x\t%s\n", sriov, sriov ? "SR-IOV" : "PCI");
    print_out("  [1:1] : %#x\t%s Controller\n", mctl, mctl ? "Multi" : "Single");
    print_out("  [0:0] : %#x\t%s Port\n", mp, mp ? "Multi" : "Single");
    print_out("\n");
}

void show_nvme_id_ctrl_oaes(uint32_t oaes) {
    // Bit 8 is the only named bit; the reserved bits on either side are shifted down before
    // printing, so oaes 0x200 shows 0x1 for bits 31:9.
    const unsigned rsvd9 = (oaes & 0xFFFFFE00) >> 9, nace = (oaes & 0x100) >> 8, rsvd0 = oaes & 0xFF;
    if (rsvd9) print_out(" [31:9] : %#x\tReserved\n", rsvd9);
    print_out("  [8:8] : %#x\tNamespace Attribute Changed Event %sSupported\n", nace, no(nace));
    if (rsvd0) print_out("  [7:0] : %#x\tReserved\n", rsvd0);
    print_out("\n");
}

void show_nvme_id_ctrl_ctratt(uint32_t ctratt) {
    // Everything above bit 5 counts as reserved, so ctratt 0x41 prints 0x1 reserved and the host
    // identifier bit set.
    const unsigned rsvd = ctratt >> 6;
    const unsigned plm = (ctratt >> 5) & 1, egs = (ctratt >> 4) & 1, rrl = (ctratt >> 3) & 1;
    const unsigned nvms = (ctratt >> 2) & 1, nopspm = (ctratt >> 1) & 1, hostid = ctratt & 1;
    if (rsvd) print_out(" [31:6] : %#x\tReserved\n", rsvd);
    print_out("  [5:5] : %#x\tPredictable Latency Mode %sSupported\n", plm, no(plm));
    print_out("  [4:4] : %#x\tEndurance Groups %sSupported\n", egs, no(egs));
    print_out("  [3:3] : %#x\tRead Recovery Levels %sSupported\n", rrl, no(rrl));
    print_out("  [2:2] : %#x\tNVM Sets %sSupported\n", nvms, no(nvms));
    print_out("  [1:1] : %#x\tNon-Operational Power State Permissive %sSupported\n", nopspm, no(nopspm));
    print_out("  [0:0] : %#x\t128-bit Host Identifier %sSupported\n", hostid, no(hostid));
    print_out("\n");
}

void show_nvme_id_ctrl_oacs(uint16_t oacs) {
    // Bits 15:9 are reserved; bits 8 to 0 each name one optional admin command group.
    const unsigned rsvd = oacs >> 9;
    const unsigned dbc = (oacs >> 8) & 1, vir = (oacs >> 7) & 1, nmi = (oacs >> 6) & 1, dir = (oacs >> 5) & 1;
    const unsigned sft = (oacs >> 4) & 1, nsm = (oacs >> 3) & 1, fwc = (oacs >> 2) & 1, fmt = (oacs >> 1) & 1;
    const unsigned sec = oacs & 1;
    if (rsvd) print_out(" [15:9] : %#x\tReserved\n", rsvd);
    print_out("  [8:8] : %#x\tDoorbell Buffer Config %sSupported\n", dbc, no(dbc));
    print_out("  [7:7] : %#x\tVirtualization Management %sSupported\n", vir, no(vir));
    print_out("  [6:6] : %#x\tNVMe-MI Send and Receive %sSupported\n", nmi, no(nmi));
    print_out("  [5:5] : %#x\tDirectives %sSupported\n", dir, no(dir));
    print_out("  [4:4] : %#x\tDevice Self-test %sSupported\n", sft, no(sft));
    print_out("  [3:3] : %#x\tNS Management and Attachment %sSupported\n", nsm, no(nsm));
    print_out("  [2:2] : %#x\tFW Commit and Download %sSupported\n", fwc, no(fwc));
    print_out("  [1:1] : %#x\tFormat NVM %sSupported\n", fmt, no(fmt));
    print_out("  [0:0] : %#x\tSecurity Send and Receive %sSupported\n", sec, no(sec));
    print_out("\n");
}

void show_nvme_id_ctrl_frmw(uint8_t frmw) {
    // NFWS is bits 3:1, a slot count printed as is; frmw 0x06 shows 3 slots with slot 1 writable.
    const unsigned rsvd = (frmw & 0xE0) >> 5, fawr = (frmw & 0x10) >> 4, nfws = (frmw & 0xE) >> 1;
    const unsigned s1ro = frmw & 0x1;
    if (rsvd) print_out("  [7:5] : %#x\tReserved\n", rsvd);
    print_out("  [4:4] : %#x\tFirmware Activate Without Reset %sSupported\n", fawr, no(fawr));
    print_out("  [3:1] : %#x\tNumber of Firmware Slots\n", nfws);
    print_out("  [0:0] : %#x\tFirmware Slot 1 Read%s\n", s1ro, s1ro ? "-Only" : "/Write");
    print_out("\n");
}

void show_nvme_id_ctrl_lpa(uint8_t lpa) {
    // Bits 3 to 0 each report one log page capability; bits 7:4 are reserved.
    const unsigned rsvd = (lpa & 0xF0) >> 4, telem = (lpa & 0x8) >> 3, ed = (lpa & 0x4) >> 2;
    const unsigned celp = (lpa & 0x2) >> 1, smlp = lpa & 0x1;
    if (rsvd) print_out("  [7:4] : %#x\tReserved\n", rsvd);
    print_out("  [3:3] : %#x\tTelemetry host/controller initiated log page %sSuporrted\n", telem, no(telem));
    print_out("  [2:2] : %#x\tExtended data for Get Log Page %sSupported\n", ed, no(ed));
    print_out("  [1:1] : %#x\tCommand Effects Log Page %sSupported\n", celp, no(celp));
    print_out("  [0:0] : %#x\tSMART/Health Log Page per NS %sSupported\n", smlp, no(smlp));
    print_out("\n");
}

void show_nvme_id_ctrl_avscc(uint8_t avscc) {
    const unsigned rsvd = (avscc & 0xFE) >> 1, fmt = avscc & 0x1;
    if (rsvd) print_out("  [7:1] : %#x\tReserved\n", rsvd);
    // Bit 0 set labels the admin vendor-specific commands as using the NVMe format.
    print_out("  [0:0] : %#x\tAdmin Vendor Specific Commands uses %s Format\n", fmt, fmt ? "NVMe" : "Vendor Specific");
    print_out("\n");
}

void show_nvme_id_ctrl_apsta(uint8_t apsta) {
    const unsigned rsvd = (apsta & 0xFE) >> 1, apst = apsta & 0x1;
    if (rsvd) print_out("  [7:1] : %#x\tReserved\n", rsvd);
    print_out("  [0:0] : %#x\tAutonomous Power State Transitions %sSupported\n", apst, no(apst));
    print_out("\n");
}

void show_nvme_id_ctrl_rpmbs(uint32_t rpmbs) {
    // Each part is printed as its raw value: 0x01020001 shows access size 0x1, total size 0x2 and
    // one unit.
    const unsigned asz = (rpmbs & 0xFF000000) >> 24, tsz = (rpmbs & 0xFF0000) >> 16;
    const unsigned rsvd = (rpmbs & 0xFFC0) >> 6, auth = (rpmbs & 0x38) >> 3, units = rpmbs & 0x7;
    print_out(" [31:24]: %#x\tAccess Size\n", asz);
    print_out(" [23:16]: %#x\tTotal Size\n", tsz);
    if (rsvd) print_out(" [15:6] : %#x\tReserved\n", rsvd);
    print_out("  [5:3] : %#x\tAuthentication Method\n", auth);
    print_out("  [2:0] : %#x\tNumber of RPMB Units\n", units);
    print_out("\n");
}

void show_nvme_id_ctrl_hctma(uint16_t hctma) {
    const unsigned rsvd = (hctma & 0xFFFE) >> 1, hctm = hctma & 0x1;
    if (rsvd) print_out(" [15:1] : %#x\tReserved\n", rsvd);
    print_out("  [0:0] : %#x\tHost Controlled Thermal Management %sSupported\n", hctm, no(hctm));
    print_out("\n");
}

void show_nvme_id_ctrl_sanicap(uint32_t sanicap) {
    // Bits 2 to 0 each flag one sanitize operation; every bit above them is reserved.
    const unsigned rsvd = sanicap >> 3, owr = (sanicap >> 2) & 1, ber = (sanicap >> 1) & 1, cer = sanicap & 1;
    if (rsvd) print_out(" [31:3] : %#x\tReserved\n", rsvd);
    print_out("  [2:2] : %#x\tOverwrite Sanitize Operation %sSupported\n", owr, no(owr));
    print_out("  [1:1] : %#x\tBlock Erase Sanitize Operation %sSupported\n", ber, no(ber));
    print_out("  [0:0] : %#x\tCrypto Erase Sanitize Operation %sSupported\n", cer, no(cer));
    print_out("\n");
}

void show_nvme_id_ctrl_sqes(uint8_t sqes) {
    // Both nibbles are log2 sizes, so sqes 0x66 shows 64 bytes for both max and min.
    const unsigned max = (sqes & 0xF0) >> 4, min = sqes & 0xF;
    print_out("  [7:4] : %#x\tMax SQ Entry Size (%d)\n", max, 1 << max);
    print_out("  [3:0] : %#x\tMin SQ Entry Size (%d)\n", min, 1 << min);
    print_out("\n");
}

void show_nvme_id_ctrl_cqes(uint8_t cqes) {
    // Same split as sqes: cqes 0x44 shows 16-byte entries.
    const unsigned max = (cqes & 0xF0) >> 4, min = cqes & 0xF;
    print_out("  [7:4] : %#x\tMax CQ Entry Size (%d)\n", max, 1 << max);
    print_out("  [3:0] : %#x\tMin CQ Entry Size (%d)\n", min, 1 << min);
    print_out("\n");
}

void show_nvme_id_ctrl_oncs(uint16_t oncs) {
    // Bits 6 to 0 each flag an optional NVM command; bits 15:7 are reserved.
    const unsigned rsvd = (oncs & 0xFF80) >> 7;
    const unsigned tmst = (oncs >> 6) & 1, resv = (oncs >> 5) & 1, save = (oncs >> 4) & 1, wzro = (oncs >> 3) & 1;
    const unsigned dsms = (oncs >> 2) & 1, wunc = (oncs >> 1) & 1, cmp = oncs & 1;
    if (rsvd) print_out(" [15:7] : %#x\tReserved\n", rsvd);
    print_out("  [6:6] : %#x\tTimestamp %sSupported\n", tmst, no(tmst));
    print_out("  [5:5] : %#x\tReservations %sSupported\n", resv, no(resv));
    print_out("  [4:4] : %#x\tSave and Select %sSupported\n", save, no(save));
    print_out("  [3:3] : %#x\tWrite Zeroes %sSupported\n", wzro, no(wzro));
    print_out("  [2:2] : %#x\tData Set Management %sSupported\n", dsms, no(dsms));
    print_out("  [1:1] : %#x\tWrite Uncorrectable %sSupported\n", wunc, no(wunc));
    print_out("  [0:0] : %#x\tCompare %sSupported\n", cmp, no(cmp));
    print_out("\n");
}

void show_nvme_id_ctrl_fuses(uint16_t fuses) {
    const unsigned rsvd = (fuses & 0xFFFE) >> 1, cmpw = fuses & 0x1;
    if (rsvd) print_out(" [15:1] : %#x\tReserved\n", rsvd);
    print_out("  [0:0] : %#x\tFused Compare and Write %sSupported\n", cmpw, no(cmpw));
    print_out("\n");
}

void show_nvme_id_ctrl_fna(uint8_t fna) {
    // cens and fmns pick "All" or "Single" instead of a supported flag.
    const unsigned rsvd = (fna & 0xF8) >> 3, cese = (fna & 0x4) >> 2, cens = (fna & 0x2) >> 1, fmns = fna & 0x1;
    if (rsvd) print_out("  [7:3] : %#x\tReserved\n", rsvd);
    print_out("  [2:2] : %#x\tCrypto Erase %sSupported as part of Secure Erase\n", cese, no(cese));
    print_out("  [1:1] : %#x\tCrypto Erase Applies to %s Namespace(s)\n", cens, cens ? "All" : "Single");
    print_out("  [0:0] : %#x\tFormat Applies to %s Namespace(s)\n", fmns, fmns ? "All" : "Single");
    print_out("\n");
}

void show_nvme_id_ctrl_vwc(uint8_t vwc) {
    const unsigned rsvd = (vwc & 0xFE) >> 1, vwcp = vwc & 0x1;
    if (rsvd) print_out("  [7:1] : %#x\tReserved\n", rsvd);
    print_out("  [0:0] : %#x\tVolatile Write Cache %sPresent\n", vwcp, no(vwcp));
    print_out("\n");
}

void show_nvme_id_ctrl_nvscc(uint8_t nvscc) {
    const unsigned rsvd = (nvscc & 0xFE) >> 1, fmt = nvscc & 0x1;
    if (rsvd) print_out("  [7:1] : %#x\tReserved\n", rsvd);
    print_out("  [0:0] : %#x\tNVM Vendor Specific Commands uses %s Format\n", fmt, fmt ? "NVMe" : "Vendor Specific");
    print_out("\n");
}

void show_nvme_id_ctrl_sgls(uint32_t sgls) {
    // SGLS splits into reserved bits 31:21 and 15:3, feature bits 20:16 and 2, and the 2-bit
    // support field in bits 1:0.
    const unsigned rsvd21 = (sgls & 0xFFE00000) >> 21;
    const unsigned offsets = (sgls >> 20) & 1, mptr = (sgls >> 19) & 1, larger = (sgls >> 18) & 1;
    const unsigned aligned = (sgls >> 17) & 1, bucket = (sgls >> 16) & 1;
    const unsigned rsvd3 = (sgls & 0xFFF8) >> 3, keyed = (sgls >> 2) & 1, support = sgls & 0x3;
    if (rsvd21) print_out(" [31:21]: %#x\tReserved\n", rsvd21);
    // A feature bit is listed when SGLs are supported at all or when the bit itself is set, so
    // sgls 0 prints only the support line and the blank line.
    if (support || offsets) print_out(" [20:20]: %#x\tAddress Offsets %sSupported\n", offsets, no(offsets));
    if (support || mptr) {
        print_out(" [19:19]: %#x\tMetadata Pointer Containing SGL Descriptor is %sSupported\n", mptr, no(mptr));
    }
    if (support || larger) print_out(" [18:18]: %#x\tSGL Length Larger than Buffer %sSupported\n", larger, no(larger));
    if (support || aligned)
        print_out(" [17:17]: %#x\tByte-Aligned Contig. MD Buffer %sSupported\n", aligned, no(aligned));
    if (support || bucket) print_out(" [16:16]: %#x\tSGL Bit-Bucket %sSupported\n", bucket, no(bucket));
    if (rsvd3) print_out(" [15:3] : %#x\tReserved\n", rsvd3);
    if (support || keyed) print_out("  [2:2] : %#x\tKeyed SGL Data Block descriptor %sSupported\n", keyed, no(keyed));
    // Support values 1 and 2 differ only in Dword alignment; 3 is reserved.
    switch (support) {
        case 0:
            print_out(" [1:0]  : %#x\tScatter-Gather Lists Not Supported\n", support);
            break;
        case 1:
            print_out("  [1:0] : %#x\tScatter-Gather Lists Supported. No Dword alignment required.\n", support);
            break;
        case 2:
            print_out("  [1:0] : %#x\tScatter-Gather Lists Supported. Dword alignment required.\n", support);
            break;
        default:
            print_out("  [1:0] : %#x\tReserved\n", support);
            break;
    }
    print_out("\n");
}

void show_nvme_id_ctrl_ctrattr(uint8_t ctrattr) {
    const unsigned rsvd = (ctrattr & 0xFE) >> 1, scm = ctrattr & 0x1;
    if (rsvd) print_out("  [7:1] : %#x\tReserved\n", rsvd);
    // Bit 0 set means a static controller model, clear a dynamic one.
    print_out("  [0:0] : %#x\t%s Controller Model\n", scm, scm ? "Static" : "Dynamic");
    print_out("\n");
}

// Same listing with no vendor hook, so the vendor area is dumped only when VS is in mode.
void show_nvme_id_ctrl(const nvme_id_ctrl* ctrl, unsigned int mode) { __show_nvme_id_ctrl(ctrl, mode, nullptr); }

// Prints every field in structure order, each HUMAN decoder following its raw value line;
// vendor_show may be null.
void __show_nvme_id_ctrl(const nvme_id_ctrl* ctrl, unsigned int mode, vendor_show_fn vendor_show) {
    const bool human = mode & HUMAN;
    const nvme_id_ctrl& c = *ctrl;

    print_out("vid       : %#x\n", c.vid);
    print_out("ssvid     : %#x\n", c.ssvid);
    // The precision bounds each fixed-size string at its field size, so sn, mn and fr are read
    // only up to that size whether or not they hold a NUL.
    print_out("sn        : %-.*s\n", static_cast<int>(sizeof c.sn), c.sn);
    print_out("mn        : %-.*s\n", static_cast<int>(sizeof c.mn), c.mn);
    print_out("fr        : %-.*s\n", static_cast<int>(sizeof c.fr), c.fr);
    print_out("rab       : %d\n", c.rab);
    // The bytes print from ieee[2] down to ieee[0], so {0x01, 0x02, 0x03} shows 030201.
    print_out("ieee      : %02x%02x%02x\n", c.ieee[2], c.ieee[1], c.ieee[0]);
    print_out("cmic      : %#x\n", c.cmic);
    if (human) show_nvme_id_ctrl_cmic(c.cmic);
    print_out("mdts      : %d\n", c.mdts);
    print_out("cntlid    : %x\n", c.cntlid);
    print_out("ver       : %x\n", c.ver);
    print_out("rtd3r     : %x\n", c.rtd3r);
    print_out("rtd3e     : %x\n", c.rtd3e);
    print_out("oaes      : %#x\n", c.oaes);
    if (human) show_nvme_id_ctrl_oaes(c.oaes);
    print_out("ctratt    : %#x\n", c.ctratt);
    if (human) show_nvme_id_ctrl_ctratt(c.ctratt);
    print_out("rrls      : %#x\n", c.rrls);
    print_out("oacs      : %#x\n", c.oacs);
    if (human) show_nvme_id_ctrl_oacs(c.oacs);
    print_out("acl       : %d\n", c.acl);
    print_out("aerl      : %d\n", c.aerl);
    print_out("frmw      : %#x\n", c.frmw);
    if (human) show_nvme_id_ctrl_frmw(c.frmw);
    print_out("lpa       : %#x\n", c.lpa);
    if (human) show_nvme_id_ctrl_lpa(c.lpa);
    print_out("elpe      : %d\n", c.elpe);
    print_out("npss      : %d\n", c.npss);
    print_out("avscc     : %#x\n", c.avscc);
    if (human) show_nvme_id_ctrl_avscc(c.avscc);
    print_out("apsta     : %#x\n", c.apsta);
    if (human) show_nvme_id_ctrl_apsta(c.apsta);
    print_out("wctemp    : %d\n", c.wctemp);
    print_out("cctemp    : %d\n", c.cctemp);
    print_out("mtfa      : %d\n", c.mtfa);
    print_out("hmpre     : %d\n", c.hmpre);
    print_out("hmmin     : %d\n", c.hmmin);
    // The 128-bit capacities go through int128_to_double and print in long double format with no
    // fraction digits.
    print_out("tnvmcap   : %.0Lf\n", int128_to_double(c.tnvmcap));
    print_out("unvmcap   : %.0Lf\n", int128_to_double(c.unvmcap));
    print_out("rpmbs     : %#x\n", c.rpmbs);
    if (human) show_nvme_id_ctrl_rpmbs(c.rpmbs);
    print_out("edstt     : %d\n", c.edstt);
    print_out("dsto      : %d\n", c.dsto);
    print_out("fwug      : %d\n", c.fwug);
    print_out("kas       : %d\n", c.kas);
    print_out("hctma     : %#x\n", c.hctma);
    if (human) show_nvme_id_ctrl_hctma(c.hctma);
    print_out("mntmt     : %d\n", c.mntmt);
    print_out("mxtmt     : %d\n", c.mxtmt);
    print_out("sanicap   : %#x\n", c.sanicap);
    if (human) show_nvme_id_ctrl_sanicap(c.sanicap);
    print_out("hmminds   : %d\n", c.hmminds);
    print_out("hmmaxd    : %d\n", c.hmmaxd);
    print_out("nsetidmax : %d\n", c.nsetidmax);
    print_out("sqes      : %#x\n", c.sqes);
    if (human) show_nvme_id_ctrl_sqes(c.sqes);
    print_out("cqes      : %#x\n", c.cqes);
    if (human) show_nvme_id_ctrl_cqes(c.cqes);
    print_out("maxcmd    : %d\n", c.maxcmd);
    print_out("nn        : %d\n", c.nn);
    print_out("oncs      : %#x\n", c.oncs);
    if (human) show_nvme_id_ctrl_oncs(c.oncs);
    print_out("fuses     : %#x\n", c.fuses);
    if (human) show_nvme_id_ctrl_fuses(c.fuses);
    print_out("fna       : %#x\n", c.fna);
    if (human) show_nvme_id_ctrl_fna(c.fna);
    print_out("vwc       : %#x\n", c.vwc);
    if (human) show_nvme_id_ctrl_vwc(c.vwc);
    print_out("awun      : %d\n", c.awun);
    print_out("awupf     : %d\n", c.awupf);
    print_out("nvscc     : %d\n", c.nvscc);
    if (human) show_nvme_id_ctrl_nvscc(c.nvscc);
    print_out("acwu      : %d\n", c.acwu);
    print_out("sgls      : %x\n", c.sgls);
    if (human) show_nvme_id_ctrl_sgls(c.sgls);
    // Bounded the same way as sn, mn and fr.
    print_out("subnqn    : %-.*s\n", static_cast<int>(sizeof c.subnqn), c.subnqn);
    print_out("ioccsz    : %d\n", c.ioccsz);
    print_out("iorcsz    : %d\n", c.iorcsz);
    print_out("icdoff    : %d\n", c.icdoff);
    print_out("ctrattr   : %x\n", c.ctrattr);
    if (human) show_nvme_id_ctrl_ctrattr(c.ctrattr);
    print_out("msdbd     : %d\n", c.msdbd);

    // npss is 0-based and may claim more states than the page holds.
    constexpr int kStates = sizeof c.psd / sizeof c.psd[0];
    for (int i = 0; i <= c.npss && i < kStates; ++i) show_power_state(i, c.psd[i]);

    // A vendor hook takes precedence over VS: when one is given, it receives the vendor area with
    // a null second argument and no dump is printed.
    if (vendor_show) {
        vendor_show(c.vs, nullptr);
    } else if (mode & VS) {
        print_out("vs[]:\n");
        // Dumped at 16 bytes per line, with each byte its own group.
        d(c.vs, sizeof c.vs, 16, 1);
    }
}

// ---- Identify Namespace fields -------------------------------------------------

void show_nvme_id_ns_nsfeat(uint8_t nsfeat) {
    // Bit 1 switches which set of atomicity fields the label names; bits 2 and 0 are support
    // flags.
    const unsigned rsvd = (nsfeat & 0xF8) >> 3, dulbe = (nsfeat & 0x4) >> 2, na = (nsfeat & 0x2) >> 1;
    const unsigned thin = nsfeat & 0x1;
    if (rsvd) print_out("  [7:3] : %#x\tReserved\n", rsvd);
    print_out("  [2:2] : %#x\tDeallocated or Unwritten Logical Block error %sSupported\n", dulbe, no(dulbe));
    print_out("  [1:1] : %#x\tNamespace uses %s\n", na, na ? "NAWUN, NAWUPF, and NACWU" : "AWUN, AWUPF, and ACWU");
    print_out("  [0:0] : %#x\tThin Provisioning %sSupported\n", thin, no(thin));
    print_out("\n");
}

void show_nvme_id_ns_flbas(uint8_t flbas) {
    // The low nibble is the LBA format index, also used for the "(in use)" mark below; bit 4 says
    // where metadata travels.
    const unsigned rsvd = (flbas & 0xE0) >> 5, mdedata = (flbas & 0x10) >> 4, lbaf = flbas & 0xF;
    if (rsvd) print_out("  [7:5] : %#x\tReserved\n", rsvd);
    print_out("  [4:4] : %#x\tMetadata Transferred %s\n", mdedata,
              mdedata ? "at End of Data LBA" : "in Separate Contiguous Buffer");
    print_out("  [3:0] : %#x\tCurrent LBA Format Selected\n", lbaf);
    print_out("\n");
}

void show_nvme_id_ns_mc(uint8_t mc) {
    // Bits 1 and 0 report the two ways metadata can be transferred.
    const unsigned rsvd = (mc & 0xFC) >> 2, mdp = (mc & 0x2) >> 1, extdlba = mc & 0x1;
    if (rsvd) print_out("  [7:2] : %#x\tReserved\n", rsvd);
    print_out("  [1:1] : %#x\tMetadata Pointer %sSupported\n", mdp, no(mdp));
    print_out("  [0:0] : %#x\tMetadata as Part of Extended Data LBA %sSupported\n", extdlba, no(extdlba));
    print_out("\n");
}

void show_nvme_id_ns_dpc(uint8_t dpc) {
    // Bits 4 and 3 say where protection information may sit in metadata; bits 2 to 0 say which
    // protection types are supported.
    const unsigned rsvd = (dpc & 0xE0) >> 5, last = (dpc >> 4) & 1, first = (dpc >> 3) & 1;
    const unsigned pit3 = (dpc >> 2) & 1, pit2 = (dpc >> 1) & 1, pit1 = dpc & 1;
    if (rsvd) print_out("  [7:5] : %#x\tReserved\n", rsvd);
    print_out("  [4:4] : %#x\tProtection Information Transferred as Last 8 Bytes of Metadata %sSupported\n", last,
              no(last));
    print_out("  [3:3] : %#x\tProtection Information Transferred as First 8 Bytes of Metadata %sSupported\n", first,
              no(first));
    print_out("  [2:2] : %#x\tProtection Information Type 3 %sSupported\n", pit3, no(pit3));
    print_out("  [1:1] : %#x\tProtection Information Type 2 %sSupported\n", pit2, no(pit2));
    print_out("  [0:0] : %#x\tProtection Information Type 1 %sSupported\n", pit1, no(pit1));
    print_out("\n");
}

void show_nvme_id_ns_dps(uint8_t dps) {
    static const char* const kTypes[] = {"Disabled", "Type 1 Enabled", "Type 2 Enabled", "Type 3 Enabled"};
    // Bits 2:0 index kTypes for values 0 to 3, and 4 to 7 print "Reserved Enabled".
    const unsigned rsvd = (dps & 0xF0) >> 4, first = (dps & 0x8) >> 3, pit = dps & 0x7;
    if (rsvd) print_out("  [7:4] : %#x\tReserved\n", rsvd);
    print_out("  [3:3] : %#x\tProtection Information is Transferred as %s 8 Bytes of Metadata\n", first,
              first ? "First" : "Last");
    print_out("  [2:0] : %#x\tProtection Information %s\n", pit, pit < 4 ? kTypes[pit] : "Reserved Enabled");
    print_out("\n");
}

void show_nvme_id_ns_nmic(uint8_t nmic) {
    const unsigned rsvd = (nmic & 0xFE) >> 1, mp = nmic & 0x1;
    if (rsvd) print_out("  [7:1] : %#x\tReserved\n", rsvd);
    print_out("  [0:0] : %#x\tNamespace Multipath %sCapable\n", mp, no(mp));
    print_out("\n");
}

void show_nvme_id_ns_rescap(uint8_t rescap) {
    // Bit 7 is reserved; bits 6 to 0 each flag one reservation type or persist-through-power-loss
    // support.
    const unsigned rsvd = (rescap >> 7) & 1, eaar = (rescap >> 6) & 1, wear = (rescap >> 5) & 1;
    const unsigned earo = (rescap >> 4) & 1, wero = (rescap >> 3) & 1, ea = (rescap >> 2) & 1;
    const unsigned we = (rescap >> 1) & 1, ptpl = rescap & 1;
    if (rsvd) print_out("  [7:7] : %#x\tReserved\n", rsvd);
    print_out("  [6:6] : %#x\tExclusive Access - All Registrants %sSupported\n", eaar, no(eaar));
    print_out("  [5:5] : %#x\tWrite Exclusive - All Registrants %sSupported\n", wear, no(wear));
    print_out("  [4:4] : %#x\tExclusive Access - Registrants Only %sSupported\n", earo, no(earo));
    print_out("  [3:3] : %#x\tWrite Exclusive - Registrants Only %sSupported\n", wero, no(wero));
    print_out("  [2:2] : %#x\tExclusive Access %sSupported\n", ea, no(ea));
    print_out("  [1:1] : %#x\tWrite Exclusive %sSupported\n", we, no(we));
    print_out("  [0:0] : %#x\tPersist Through Power Loss %sSupported\n", ptpl, no(ptpl));
    print_out("\n");
}

void show_nvme_id_ns_fpi(uint8_t fpi) {
    // Bit 7 says whether the indicator is supported; the line for bits 6:0 appears only when
    // either part is nonzero.
    const unsigned fpis = (fpi & 0x80) >> 7, remaining = fpi & 0x7F;
    print_out("  [7:7] : %#x\tFormat Progress Indicator %sSupported\n", fpis, no(fpis));
    if (fpis || remaining) {
        // The printed percentage is 100 minus the field, so a field of 30 prints "Remaining 70%".
        print_out("  [6:0] : %#x\tFormat Progress Indicator (Remaining %d%%)\n", remaining,
                  100 - static_cast<int>(remaining));
    }
    print_out("\n");
}

// Prints every Identify Namespace field in structure order, each HUMAN decoder after its raw line.
// It then lists the LBA formats and, with VS, dumps the vendor area.
void show_nvme_id_ns(const nvme_id_ns* ns, unsigned int mode) {
    const bool human = mode & HUMAN;
    const nvme_id_ns& n = *ns;

    // The 64-bit block counts print in hex.
    print_out("nsze    : %#lx\n", n.nsze);
    print_out("ncap    : %#lx\n", n.ncap);
    print_out("nuse    : %#lx\n", n.nuse);
    print_out("nsfeat  : %#x\n", n.nsfeat);
    if (human) show_nvme_id_ns_nsfeat(n.nsfeat);
    print_out("nlbaf   : %d\n", n.nlbaf);
    print_out("flbas   : %#x\n", n.flbas);
    if (human) show_nvme_id_ns_flbas(n.flbas);
    print_out("mc      : %#x\n", n.mc);
    if (human) show_nvme_id_ns_mc(n.mc);
    print_out("dpc     : %#x\n", n.dpc);
    if (human) show_nvme_id_ns_dpc(n.dpc);
    print_out("dps     : %#x\n", n.dps);
    if (human) show_nvme_id_ns_dps(n.dps);
    print_out("nmic    : %#x\n", n.nmic);
    if (human) show_nvme_id_ns_nmic(n.nmic);
    print_out("rescap  : %#x\n", n.rescap);
    if (human) show_nvme_id_ns_rescap(n.rescap);
    print_out("fpi     : %#x\n", n.fpi);
    if (human) show_nvme_id_ns_fpi(n.fpi);
    print_out("nawun   : %d\n", n.nawun);
    print_out("nawupf  : %d\n", n.nawupf);
    print_out("nacwu   : %d\n", n.nacwu);
    print_out("nabsn   : %d\n", n.nabsn);
    print_out("nabo    : %d\n", n.nabo);
    print_out("nabspf  : %d\n", n.nabspf);
    print_out("noiob   : %d\n", n.noiob);
    // nvmcap is 128-bit and prints through int128_to_double, like the controller capacities.
    print_out("nvmcap  : %.0Lf\n", int128_to_double(n.nvmcap));
    print_out("nguid   : ");
    // Both identifiers print as plain hex strings, zero bytes included.
    hex_bytes(n.nguid, sizeof n.nguid);
    print_out("eui64   : ");
    hex_bytes(n.eui64, sizeof n.eui64);

    // nlbaf is 0-based and may claim more formats than the page holds.
    constexpr int kFormats = sizeof n.lbaf / sizeof n.lbaf[0];
    for (int i = 0; i <= n.nlbaf && i < kFormats; ++i) {
        const nvme_lbaf& f = n.lbaf[i];
        // The format whose index equals the low nibble of flbas is marked, so flbas 0x01 marks
        // format 1.
        const char* in_use = i == (n.flbas & 0xF) ? "(in use)" : "";
        // HUMAN mode shows the size lba_data_size gives for ds and the rp name; the other form
        // shows the raw ds value.
        if (human) {
            print_out(
                "LBA Format %2d : Metadata Size: %-3d bytes - Data Size: %-2d bytes - Relative Performance: %#x %s "
                "%s\n",
                i, f.ms, lba_data_size(f.ds), f.rp, rp_name(f.rp), in_use);
        } else {
            print_out("lbaf %2d : ms:%-3d lbads:%-2d rp:%#x %s\n", i, f.ms, f.ds, f.rp, in_use);
        }
    }
    if (mode & VS) {
        print_out("vs[]:\n");
        // The same 16-bytes-per-line dump as the controller's vendor area.
        d(n.vs, sizeof n.vs, 16, 1);
    }
}

// ---- Namespace identification descriptors ----------------------------------------

void show_nvme_id_ns_descs(const void* data) {
    // walk_ns_id_descs calls the lambda with each descriptor's type, identifier bytes and length.
    // Type 1 prints as eui64, type 2 as nguid, and other types print nothing.
    walk_ns_id_descs(data, [](uint8_t nidt, const uint8_t* id, size_t length) {
        if (nidt == 1) {
            print_out("eui64   : ");
            // The hex string is as long as the length passed in, not a fixed size.
            hex_bytes(id, length);
        } else if (nidt == 2) {
            print_out("nguid   : ");
            hex_bytes(id, length);
        }
    });
}

}  // namespace nvmetool
