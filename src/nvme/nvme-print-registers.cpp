/*
 * Decodes the NVMe controller register block into text. show_ctrl_registers reads every register
 * once, assembling each 32- or 64-bit value from bytes in little-endian order. It then prints each
 * register as "name : hex" and, in HUMAN mode, passes the value to a show_registers_* decoder that
 * splits it into named bit fields. CAP, VS, CC, CSTS and NSSR are skipped when they read as all
 * ones. The remaining registers print unconditionally but are left out entirely for fabrics. All
 * output goes through out(), a printf wrapper on print_stream().
 */
#include "nvme/nvme-print-registers.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

// A printf-style wrapper over print_stream(); the format attribute lets the compiler check each
// call's arguments.
__attribute__((format(printf, 1, 2))) void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(print_stream(), format, args);
    va_end(args);
}

uint32_t mmio_read32(const void* addr) {
    const auto* p = static_cast<const uint8_t*>(addr);
    // p[3] is widened to uint32_t before the shift by 24, since a promoted int shifted into bit 31
    // would overflow. For example, bytes {0x01, 0x00, 0x00, 0x80} give 0x80000001.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t mmio_read64(const void* addr) {
    const auto* p = static_cast<const uint8_t*>(addr);
    // The low word comes from the first four bytes and the high word from the next four.
    return mmio_read32(p) | static_cast<uint64_t>(mmio_read32(p + 4)) << 32;
}

const char* yes_no(uint32_t bit) { return bit ? "Yes" : "No"; }
const char* supported(uint32_t bit) { return bit ? "Supported" : "Not supported"; }

// Each unit is 16 times the last, starting at 4 KB; szu 0 to 6 index the table, and 7 or above
// prints "Reserved".
const char* nvme_register_szu_to_string(uint32_t szu) {
    static const char* const kUnits[] = {"4 KB", "64 KB", "1 MB", "16 MB", "256 MB", "4 GB", "64 GB"};
    return szu < sizeof kUnits / sizeof kUnits[0] ? kUnits[szu] : "Reserved";
}

void show_registers_cc(uint32_t cc) {
    static const char* const kShutdown[] = {"No notification; no effect", "Normal shutdown notification",
                                            "Abrupt shutdown notification", "Reserved"};
    // AMS occupies bits 13:11; only the values 0, 1 and 7 have names.
    const uint32_t ams = (cc & 0x3800) >> 11;
    // Queue entry sizes are powers of two: a field of 4 gives 16 bytes, and 6 gives 64.
    out("\tI/O Completion Queue Entry Size (IOCQES): %u bytes\n", 1u << ((cc & 0x00F00000) >> 20));
    out("\tI/O Submission Queue Entry Size (IOSQES): %u bytes\n", 1u << ((cc & 0x000F0000) >> 16));
    out("\tShutdown Notification              (SHN): ");
    // The 2-bit SHN field always indexes within the four-entry table.
    out("%s\n", kShutdown[(cc & 0xC000) >> 14]);
    out("\tArbitration Mechanism Selected     (AMS): ");
    out("%s\n", ams == 0   ? "Round Robin"
                : ams == 1 ? "Weighted Round Robin with Urgent Priority Class"
                : ams == 7 ? "Vendor Specific"
                           : "Reserved");
    // MPS is stored as an exponent above 12: a field of 0 is 4096 bytes, and 1 is 8192.
    out("\tMemory Page Size                   (MPS): %u bytes\n", 1u << (12 + ((cc & 0x780) >> 7)));
    // Any nonzero CSS value is shown as reserved; zero means the NVM command set.
    out("\tI/O Command Sets Selected          (CSS): %s\n", (cc & 0x70) ? "Reserved" : "NVM Command Set");
    out("\tEnable                              (EN): %s\n\n", yes_no(cc & 0x1));
}

void show_registers_csts(uint32_t csts) {
    static const char* const kShutdown[] = {"Normal operation (no shutdown has been requested)",
                                            "Shutdown processing occurring", "Shutdown processing complete",
                                            "Reserved"};
    out("\tProcessing Paused               (PP): %s\n", yes_no(csts & 0x20));
    out("\tNVM Subsystem Reset Occurred (NSSRO): %s\n", yes_no(csts & 0x10));
    out("\tShutdown Status               (SHST): ");
    // SHST in bits 3:2 gives an index 0 to 3 into kShutdown.
    out("%s\n", kShutdown[(csts & 0xC) >> 2]);
    out("\tController Fatal Status        (CFS): %s\n", (csts & 0x2) ? "True" : "False");
    out("\tReady                          (RDY): %s\n\n", yes_no(csts & 0x1));
}

void show_registers_aqa(uint32_t aqa) {
    // Both sizes are 0-based, hence the +1: aqa 0x001F001F shows 32 and 32.
    out("\tAdmin Completion Queue Size (ACQS): %u\n", ((aqa & 0x0FFF0000) >> 16) + 1);
    out("\tAdmin Submission Queue Size (ASQS): %u\n\n", (aqa & 0x00000FFF) + 1);
}

// The shared message for both CMB registers when CMBSZ is zero.
void cmb_not_supported() { out("%s\n", "\tController Memory Buffer feature is not supported\n"); }
void boot_partition_not_supported() { out("%s\n", "\tBoot Partition feature is not supported\n"); }

// The location is decoded only when cmbsz is nonzero; otherwise the not-supported line replaces
// it.
void show_registers_cmbloc(uint32_t cmbloc, uint32_t cmbsz) {
    if (cmbsz == 0) {
        cmb_not_supported();
        return;
    }
    // OFST is bits 31:12, counted in the units that cmbsz's SZU names.
    out("\tOffset                 (OFST): %x (See cmbsz.szu for granularity)\n", (cmbloc & 0xFFFFF000) >> 12);
    out("\tBase Indicator Register (BIR): %x\n\n", cmbloc & 0x7);
}

void show_registers_cmbsz(uint32_t cmbsz) {
    if (cmbsz == 0) {
        cmb_not_supported();
        return;
    }
    // SZ is bits 31:12; multiplied by the SZU unit it gives the buffer size, so SZ 16 in 1 MB
    // units is 16 MB.
    out("\tSize                      (SZ): %u\n", (cmbsz & 0xFFFFF000) >> 12);
    out("\tSize Units               (SZU): %s\n", nvme_register_szu_to_string((cmbsz & 0xF00) >> 8));
    out("\tWrite Data Support       (WDS): Write Data and metadata transfer in Controller Memory Buffer is %s\n",
        supported(cmbsz & 0x10));
    out("\tRead Data Support        (RDS): Read Data and metadata transfer in Controller Memory Buffer is %s\n",
        supported(cmbsz & 0x8));
    out("\tPRP SGL List Support   (LISTS): PRP/SG Lists in Controller Memory Buffer is %s\n", supported(cmbsz & 0x4));
    out("\tCompletion Queue Support (CQS): Admin and I/O Completion Queues in Controller Memory Buffer is %s\n",
        supported(cmbsz & 0x2));
    out("\tSubmission Queue Support (SQS): Admin and I/O Submission Queues in Controller Memory Buffer is %s\n\n",
        supported(cmbsz & 0x1));
}

// A value of zero means no boot partition support and replaces the decoded lines.
void show_registers_bpinfo(uint32_t bpinfo) {
    static const char* const kReadStatus[] = {
        "No Boot Partition read operation requested", "Boot Partition read in progres",
        "Boot Partition read completed successfully", "Error completing Boot Partition read"};
    if (bpinfo == 0) {
        boot_partition_not_supported();
        return;
    }
    out("\tActive Boot Partition ID      (ABPID): %u\n", (bpinfo & 0x80000000) >> 31);
    out("\tBoot Read Status                (BRS): ");
    // BRS bits 25:24 index 0 to 3 into kReadStatus.
    out("%s\n", kReadStatus[(bpinfo & 0x03000000) >> 24]);
    out("\tBoot Partition Size            (BPSZ): %u\n", bpinfo & 0x7FFF);
}

void show_registers_bprsel(uint32_t bprsel) {
    if (bprsel == 0) {
        boot_partition_not_supported();
        return;
    }
    out("\tBoot Partition Identifier      (BPID): %u\n", (bprsel & 0x80000000) >> 31);
    // BPROF is bits 29:10 and BPRSZ is bits 9:0, both printed in hex.
    out("\tBoot Partition Read Offset    (BPROF): %x\n", (bprsel & 0x3FFFFC00) >> 10);
    out("\tBoot Partition Read Size      (BPRSZ): %x\n", bprsel & 0x3FF);
}

void show_registers_bpmbl(uint64_t bpmbl) {
    if (bpmbl == 0) {
        boot_partition_not_supported();
        return;
    }
    out("\tBoot Partition Memory Buffer Base Address (BMBBA): %lx\n", bpmbl);
}

}  // namespace

// Decodes the CAP fields already split into nvme_bar_cap members.
void show_registers_cap(const nvme_bar_cap* cap) {
    const unsigned mps = cap->mpsmax_mpsmin, caps = cap->bps_css_nssrs_dstrd, ams_cqr = cap->ams_cqr;
    // Page sizes are exponents above 12, MPSMAX in the upper nibble and MPSMIN in the lower: 0x40
    // gives a 65536-byte maximum and a 4096-byte minimum.
    out("\tMemory Page Size Maximum      (MPSMAX): %u bytes\n", 1u << (12 + ((mps & 0xF0) >> 4)));
    out("\tMemory Page Size Minimum      (MPSMIN): %u bytes\n", 1u << (12 + (mps & 0x0F)));
    out("\tBoot Partition Support           (BPS): %s\n", yes_no(caps & 0x2000));
    out("\tCommand Sets Supported           (CSS): NVM command set is %s\n",
        (caps & 0x0020) ? "supported" : "not supported");
    out("\tNVM Subsystem Reset Supported  (NSSRS): %s\n", yes_no(caps & 0x0010));
    // The doorbell stride is 2^(2 + DSTRD) bytes, so 0 gives 4 bytes.
    out("\tDoorbell Stride                (DSTRD): %u bytes\n", 1u << (2 + (caps & 0x000F)));
    // TO counts 500 ms units, so 30 prints 15000 ms.
    out("\tTimeout                           (TO): %u ms\n", cap->to * 500u);
    out("\tArbitration Mechanism Supported  (AMS): Weighted Round Robin with Urgent Priority Class is %s\n",
        (ams_cqr & 0x02) ? "supported" : "not supported");
    out("\tContiguous Queues Required       (CQR): %s\n", yes_no(ams_cqr & 0x01));
    // MQES is 0-based, so 1023 shows 1024 entries.
    out("\tMaximum Queue Entries Supported (MQES): %u\n\n", cap->mqes + 1u);
}

// Every register is read before anything is printed, including the ones a fabrics listing never
// shows.
void show_ctrl_registers(const void* bar, unsigned int mode, bool fabrics) {
    const auto* base = static_cast<const uint8_t*>(bar);
    const bool human = mode & HUMAN;
    const uint64_t cap = mmio_read64(base + NVME_REG_CAP);
    const uint32_t vs = mmio_read32(base + NVME_REG_VS);
    const uint32_t intms = mmio_read32(base + NVME_REG_INTMS);
    const uint32_t intmc = mmio_read32(base + NVME_REG_INTMC);
    const uint32_t cc = mmio_read32(base + NVME_REG_CC);
    const uint32_t csts = mmio_read32(base + NVME_REG_CSTS);
    const uint32_t nssr = mmio_read32(base + NVME_REG_NSSR);
    const uint32_t aqa = mmio_read32(base + NVME_REG_AQA);
    const uint64_t asq = mmio_read64(base + NVME_REG_ASQ);
    const uint64_t acq = mmio_read64(base + NVME_REG_ACQ);
    const uint32_t cmbloc = mmio_read32(base + NVME_REG_CMBLOC);
    const uint32_t cmbsz = mmio_read32(base + NVME_REG_CMBSZ);
    const uint32_t bpinfo = mmio_read32(base + NVME_REG_BPINFO);
    const uint32_t bprsel = mmio_read32(base + NVME_REG_BPRSEL);
    const uint64_t bpmbl = mmio_read64(base + NVME_REG_BPMBL);

    // A register the controller does not have reads as all ones; a 64-bit CAP
    // counts as missing only when its upper half read as zero.
    constexpr uint32_t kAbsent = 0xFFFFFFFF;
    if (cap != 0x00000000FFFFFFFFull) {
        out("cap     : %lx\n", cap);
        if (human) {
            nvme_bar_cap fields;
            // The raw 64-bit value is copied byte for byte into the field struct for the HUMAN
            // decoder.
            std::memcpy(&fields, &cap, sizeof fields);
            show_registers_cap(&fields);
        }
    }
    if (vs != kAbsent) {
        out("version : %x\n", vs);
        // The major version is in bits 31:16 and the minor in 15:8, so 0x00010300 prints 1.3.
        if (human) out("\tNVMe specification %d.%d\n\n", (vs & 0xFFFF0000) >> 16, (vs & 0x0000FF00) >> 8);
    }
    if (cc != kAbsent) {
        out("cc      : %x\n", cc);
        if (human) show_registers_cc(cc);
    }
    if (csts != kAbsent) {
        out("csts    : %x\n", csts);
        if (human) show_registers_csts(csts);
    }
    if (nssr != kAbsent) {
        out("nssr    : %x\n", nssr);
        if (human) out("\tNVM Subsystem Reset Control (NSSRC): %u\n\n", nssr);
    }
    // The registers after NSSR are printed only for a non-fabrics controller, and without the
    // all-ones test.
    if (fabrics) return;

    out("intms   : %x\n", intms);
    if (human) out("\tInterrupt Vector Mask Set (IVMS): %x\n\n", intms);
    out("intmc   : %x\n", intmc);
    if (human) out("\tInterrupt Vector Mask Clear (IVMC): %x\n\n", intmc);
    out("aqa     : %x\n", aqa);
    if (human) show_registers_aqa(aqa);
    out("asq     : %lx\n", asq);
    if (human) out("\tAdmin Submission Queue Base (ASQB): %lx\n\n", asq);
    out("acq     : %lx\n", acq);
    if (human) out("\tAdmin Completion Queue Base (ACQB): %lx\n\n", acq);
    out("cmbloc  : %x\n", cmbloc);
    if (human) show_registers_cmbloc(cmbloc, cmbsz);
    out("cmbsz   : %x\n", cmbsz);
    if (human) show_registers_cmbsz(cmbsz);
    out("bpinfo  : %x\n", bpinfo);
    if (human) show_registers_bpinfo(bpinfo);
    out("bprsel  : %x\n", bprsel);
    if (human) show_registers_bprsel(bprsel);
    out("bpmbl   : %lx\n", bpmbl);
    if (human) show_registers_bpmbl(bpmbl);
}

}  // namespace nvmetool
