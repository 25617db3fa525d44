/*
 * Checks show_ctrl_registers against a 0x50-byte little-endian image of controller registers built
 * by RegisterBlock. Typical() describes one controller. Its full human listing is split into the
 * part printed for fabrics and the rest, and both that listing and the plain one-line-per-register
 * listing are compared exactly. Further tests set single registers to all-ones or to chosen bit
 * patterns. They then look for the expected decode as a substring of the human listing, so each
 * case states only its own fields. Every check builds a fresh block, so tests share no register
 * state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "NvmePrintCapture.h"
#include "nvme/nvme-print-registers.h"

namespace {

using namespace nvmetool;

// Raw register bytes handed to show_ctrl_registers, zero-filled so any register never set reads as
// 0.
struct RegisterBlock {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x50, 0);
    // Stores value least significant byte first over width bytes from offset, so width 8 fills a
    // 64-bit register such as CAP in one call. For example, set(NVME_REG_VS, 0x00010400) writes 00
    // 04 01 00. It returns itself so calls chain.
    RegisterBlock& set(uint32_t offset, uint64_t value, int width = 4) {
        for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return *this;
    }
    // The capture is constructed before show_ctrl_registers runs and read through out()
    // afterwards, and that text is what the tests compare.
    std::string show(unsigned mode, bool fabrics) const {
        twtest::NvmePrintCapture capture;
        show_ctrl_registers(bytes.data(), mode, fabrics);
        return capture.out();
    }
};

// A controller as an emulator presents it: 2048 queue entries, 4 KiB pages,
// enabled and ready, no memory buffer and no boot partitions.
RegisterBlock Typical() {
    // Sample decodes: CAP low 16 bits 0x07FF = 2047 print as 2048 entries. CAP bits 31:24 = 0x0F
    // give 15 × 500 = 7500 ms. AQA 0x1F in each half gives 32-entry admin queues. CC sets EN, with
    // entry sizes 2^6 = 64 and 2^4 = 16 bytes.
    return RegisterBlock()
        .set(NVME_REG_CAP, 0x004000200F0107FF, 8)
        .set(NVME_REG_VS, 0x00010400)
        .set(NVME_REG_CC, 0x00460001)
        .set(NVME_REG_CSTS, 0x1)
        .set(NVME_REG_AQA, 0x001F001F)
        .set(NVME_REG_ASQ, 0x12345000, 8)
        .set(NVME_REG_ACQ, 0x12346000, 8);
}

// Expected human listing of Typical() from cap through nssr, which is the whole output when
// fabrics is true. Each register's plain line is followed by its tab-indented fields and a blank
// line.
const std::string kTypicalUpToNssr =
    "cap     : 4000200f0107ff\n"
    "\tMemory Page Size Maximum      (MPSMAX): 65536 bytes\n"
    "\tMemory Page Size Minimum      (MPSMIN): 4096 bytes\n"
    "\tBoot Partition Support           (BPS): No\n"
    "\tCommand Sets Supported           (CSS): NVM command set is supported\n"
    "\tNVM Subsystem Reset Supported  (NSSRS): No\n"
    "\tDoorbell Stride                (DSTRD): 4 bytes\n"
    "\tTimeout                           (TO): 7500 ms\n"
    "\tArbitration Mechanism Supported  (AMS): Weighted Round Robin with Urgent Priority Class is not supported\n"
    "\tContiguous Queues Required       (CQR): Yes\n"
    "\tMaximum Queue Entries Supported (MQES): 2048\n\n"
    "version : 10400\n"
    "\tNVMe specification 1.4\n\n"
    "cc      : 460001\n"
    "\tI/O Completion Queue Entry Size (IOCQES): 16 bytes\n"
    "\tI/O Submission Queue Entry Size (IOSQES): 64 bytes\n"
    "\tShutdown Notification              (SHN): No notification; no effect\n"
    "\tArbitration Mechanism Selected     (AMS): Round Robin\n"
    "\tMemory Page Size                   (MPS): 4096 bytes\n"
    "\tI/O Command Sets Selected          (CSS): NVM Command Set\n"
    "\tEnable                              (EN): Yes\n\n"
    "csts    : 1\n"
    "\tProcessing Paused               (PP): No\n"
    "\tNVM Subsystem Reset Occurred (NSSRO): No\n"
    "\tShutdown Status               (SHST): Normal operation (no shutdown has been requested)\n"
    "\tController Fatal Status        (CFS): False\n"
    "\tReady                          (RDY): Yes\n\n"
    "nssr    : 0\n"
    "\tNVM Subsystem Reset Control (NSSRC): 0\n\n";

// Expected human listing after nssr, printed only when fabrics is false. With CMBSZ zero, both
// buffer registers print a not-supported line instead of fields, and the zero boot-partition
// registers do likewise.
const std::string kTypicalRest =
    "intms   : 0\n"
    "\tInterrupt Vector Mask Set (IVMS): 0\n\n"
    "intmc   : 0\n"
    "\tInterrupt Vector Mask Clear (IVMC): 0\n\n"
    "aqa     : 1f001f\n"
    "\tAdmin Completion Queue Size (ACQS): 32\n"
    "\tAdmin Submission Queue Size (ASQS): 32\n\n"
    "asq     : 12345000\n"
    "\tAdmin Submission Queue Base (ASQB): 12345000\n\n"
    "acq     : 12346000\n"
    "\tAdmin Completion Queue Base (ACQB): 12346000\n\n"
    "cmbloc  : 0\n"
    "\tController Memory Buffer feature is not supported\n\n"
    "cmbsz   : 0\n"
    "\tController Memory Buffer feature is not supported\n\n"
    "bpinfo  : 0\n"
    "\tBoot Partition feature is not supported\n\n"
    "bprsel  : 0\n"
    "\tBoot Partition feature is not supported\n\n"
    "bpmbl   : 0\n"
    "\tBoot Partition feature is not supported\n\n";

// Fabrics stops the listing after nssr, so the non-fabrics output must be exactly the fabrics
// output followed by kTypicalRest.
TEST(NvmePrintRegistersTest, HumanListingOfATypicalController) {
    EXPECT_EQ(Typical().show(HUMAN, false), kTypicalUpToNssr + kTypicalRest);
    EXPECT_EQ(Typical().show(HUMAN, true), kTypicalUpToNssr);
}

// Without HUMAN each register is one line of name and hex value, with no decode and no blank
// lines.
TEST(NvmePrintRegistersTest, PlainListing) {
    EXPECT_EQ(Typical().show(0, false),
              "cap     : 4000200f0107ff\nversion : 10400\ncc      : 460001\ncsts    : 1\nnssr    : 0\n"
              "intms   : 0\nintmc   : 0\naqa     : 1f001f\nasq     : 12345000\nacq     : 12346000\n"
              "cmbloc  : 0\ncmbsz   : 0\nbpinfo  : 0\nbprsel  : 0\nbpmbl   : 0\n");
    // VS, TERSE and RAW together still give the plain form here, cut after nssr by the fabrics
    // flag.
    EXPECT_EQ(Typical().show(VS | TERSE | RAW, true),
              "cap     : 4000200f0107ff\nversion : 10400\ncc      : 460001\ncsts    : 1\nnssr    : 0\n");
}

TEST(NvmePrintRegistersTest, RegistersThatReadAllOnesAreLeftOut) {
    RegisterBlock ones;
    for (uint8_t& byte : ones.bytes) byte = 0xFF;
    // Clearing CAP's upper four bytes leaves the 64-bit value 0xffffffff, which is left out just
    // like a 32-bit register reading all ones.
    ones.set(NVME_REG_CAP + 4, 0);  // CAP = 0x00000000ffffffff
    const std::string always =
        "intms   : ffffffff\nintmc   : ffffffff\naqa     : ffffffff\nasq     : ffffffffffffffff\n"
        "acq     : ffffffffffffffff\ncmbloc  : ffffffff\ncmbsz   : ffffffff\nbpinfo  : ffffffff\n"
        "bprsel  : ffffffff\nbpmbl   : ffffffffffffffff\n";
    // With fabrics only cap through nssr are printed, and all five read all ones, so the output is
    // empty.
    EXPECT_EQ(ones.show(0, true), "");
    // Registers from intms onward are printed even when all ones, including the 64-bit asq, acq
    // and bpmbl.
    EXPECT_EQ(ones.show(0, false), always);

    // All 64 bits set is a value, not a missing register.
    ones.set(NVME_REG_CAP, 0xFFFFFFFFFFFFFFFF, 8);
    EXPECT_EQ(ones.show(0, true), "cap     : ffffffffffffffff\n");
    // Full-ones CAP decode: the MPSMAX and MPSMIN nibbles 0xF give 4096 << 15 = 134217728 bytes.
    // TO 0xFF gives 255 × 500 = 127500 ms, DSTRD 0xF gives 4 << 15 = 131072 bytes, and MQES 0xFFFF
    // + 1 = 65536.
    EXPECT_EQ(ones.show(HUMAN, true),
              "cap     : ffffffffffffffff\n"
              "\tMemory Page Size Maximum      (MPSMAX): 134217728 bytes\n"
              "\tMemory Page Size Minimum      (MPSMIN): 134217728 bytes\n"
              "\tBoot Partition Support           (BPS): Yes\n"
              "\tCommand Sets Supported           (CSS): NVM command set is supported\n"
              "\tNVM Subsystem Reset Supported  (NSSRS): Yes\n"
              "\tDoorbell Stride                (DSTRD): 131072 bytes\n"
              "\tTimeout                           (TO): 127500 ms\n"
              "\tArbitration Mechanism Supported  (AMS): Weighted Round Robin with Urgent Priority Class is supported\n"
              "\tContiguous Queues Required       (CQR): Yes\n"
              "\tMaximum Queue Entries Supported (MQES): 65536\n\n");

    // Each of the others alone.
    for (uint32_t reg : {NVME_REG_VS, NVME_REG_CC, NVME_REG_CSTS, NVME_REG_NSSR}) {
        RegisterBlock block = Typical();
        block.set(reg, 0xFFFFFFFF);
        // The typical cap line contains no ffffffff run, so a hit could only come from the
        // all-ones register being printed.
        EXPECT_EQ(block.show(0, true).find("ffffffff"), std::string::npos) << reg;
    }
}

TEST(NvmePrintRegistersTest, DecodedRegisterFields) {
    // Each case overwrites one register of Typical() and searches the human non-fabrics listing.
    // Ending the text with the next register's name proves the decode has no further lines.
    struct Case {
        uint32_t reg;
        uint64_t value;
        int width;
        std::string text;  // the plain line, its decode and the next plain line's start
    } cases[] = {
        {NVME_REG_CC, 0xFFF0, 4,
         "cc      : fff0\n"
         "\tI/O Completion Queue Entry Size (IOCQES): 1 bytes\n"
         "\tI/O Submission Queue Entry Size (IOSQES): 1 bytes\n"
         "\tShutdown Notification              (SHN): Reserved\n"
         "\tArbitration Mechanism Selected     (AMS): Vendor Specific\n"
         "\tMemory Page Size                   (MPS): 134217728 bytes\n"
         "\tI/O Command Sets Selected          (CSS): Reserved\n"
         "\tEnable                              (EN): No\n\ncsts"},
        {NVME_REG_CC, 0x4800, 4,
         "\tShutdown Notification              (SHN): Normal shutdown notification\n"
         "\tArbitration Mechanism Selected     (AMS): Weighted Round Robin with Urgent Priority Class\n"},
        {NVME_REG_CC, 0x9000, 4,
         "\tShutdown Notification              (SHN): Abrupt shutdown notification\n"
         "\tArbitration Mechanism Selected     (AMS): Reserved\n"},
        {NVME_REG_CSTS, 0x3E, 4,
         "csts    : 3e\n"
         "\tProcessing Paused               (PP): Yes\n"
         "\tNVM Subsystem Reset Occurred (NSSRO): Yes\n"
         "\tShutdown Status               (SHST): Reserved\n"
         "\tController Fatal Status        (CFS): True\n"
         "\tReady                          (RDY): No\n\nnssr"},
        {NVME_REG_CSTS, 0x4, 4, "\tShutdown Status               (SHST): Shutdown processing occurring\n"},
        {NVME_REG_CSTS, 0x8, 4, "\tShutdown Status               (SHST): Shutdown processing complete\n"},
        {NVME_REG_NSSR, 0x4E564D65, 4, "nssr    : 4e564d65\n\tNVM Subsystem Reset Control (NSSRC): 1314278757\n\n"},
        {NVME_REG_CMBSZ, 0x0010051F, 4,
         "cmbloc  : 0\n"
         "\tOffset                 (OFST): 0 (See cmbsz.szu for granularity)\n"
         "\tBase Indicator Register (BIR): 0\n\n"
         "cmbsz   : 10051f\n"
         "\tSize                      (SZ): 256\n"
         "\tSize Units               (SZU): 4 GB\n"
         "\tWrite Data Support       (WDS): Write Data and metadata transfer in Controller Memory Buffer is Supported\n"
         "\tRead Data Support        (RDS): Read Data and metadata transfer in Controller Memory Buffer is Supported\n"
         "\tPRP SGL List Support   (LISTS): PRP/SG Lists in Controller Memory Buffer is Supported\n"
         "\tCompletion Queue Support (CQS): Admin and I/O Completion Queues in Controller Memory Buffer is Supported\n"
         "\tSubmission Queue Support (SQS): Admin and I/O Submission Queues in Controller Memory Buffer is "
         "Supported\n\nbpinfo"},
        {NVME_REG_CMBSZ, 0x00001702, 4,
         "cmbsz   : 1702\n"
         "\tSize                      (SZ): 1\n"
         "\tSize Units               (SZU): Reserved\n"
         "\tWrite Data Support       (WDS): Write Data and metadata transfer in Controller Memory Buffer is Not "
         "supported\n"
         "\tRead Data Support        (RDS): Read Data and metadata transfer in Controller Memory Buffer is Not "
         "supported\n"
         "\tPRP SGL List Support   (LISTS): PRP/SG Lists in Controller Memory Buffer is Not supported\n"
         "\tCompletion Queue Support (CQS): Admin and I/O Completion Queues in Controller Memory Buffer is Supported\n"
         "\tSubmission Queue Support (SQS): Admin and I/O Submission Queues in Controller Memory Buffer is Not "
         "supported\n\n"},
        {NVME_REG_CMBSZ, 0x00000000 | (6u << 8) | 0x1000, 4, "\tSize Units               (SZU): 64 GB\n"},
        {NVME_REG_BPINFO, 0x81000123, 4,
         "bpinfo  : 81000123\n"
         "\tActive Boot Partition ID      (ABPID): 1\n"
         "\tBoot Read Status                (BRS): Boot Partition read in progres\n"
         "\tBoot Partition Size            (BPSZ): 291\nbprsel"},
        {NVME_REG_BPINFO, 0x03000000, 4,
         "\tActive Boot Partition ID      (ABPID): 0\n"
         "\tBoot Read Status                (BRS): Error completing Boot Partition read\n"
         "\tBoot Partition Size            (BPSZ): 0\nbprsel"},
        {NVME_REG_BPINFO, 0x02000000, 4,
         "\tBoot Read Status                (BRS): Boot Partition read completed successfully\n"},
        {NVME_REG_BPINFO, 0x00008000, 4,
         "\tBoot Read Status                (BRS): No Boot Partition read operation requested\n"
         "\tBoot Partition Size            (BPSZ): 0\n"},
        {NVME_REG_BPRSEL, 0x80000C05, 4,
         "bprsel  : 80000c05\n"
         "\tBoot Partition Identifier      (BPID): 1\n"
         "\tBoot Partition Read Offset    (BPROF): 3\n"
         "\tBoot Partition Read Size      (BPRSZ): 5\nbpmbl"},
        {NVME_REG_BPMBL, 0x123456000, 8,
         "bpmbl   : 123456000\n\tBoot Partition Memory Buffer Base Address (BMBBA): 123456000\n"},
        {NVME_REG_AQA, 0xFFFFFFFF, 4,
         "aqa     : ffffffff\n\tAdmin Completion Queue Size (ACQS): 4096\n"
         "\tAdmin Submission Queue Size (ASQS): 4096\n\nasq"},
        {NVME_REG_VS, 0x00020100, 4, "version : 20100\n\tNVMe specification 2.1\n\ncc"},
    };
    // Worked values: CC 0xFFF0 has EN 0, CSS bits 6:4 = 7 (Reserved), MPS 0xF (4096 << 15), AMS 7
    // (Vendor Specific) and SHN 3 (Reserved). CSTS 0x3E sets PP, NSSRO, CFS and SHST 3 but not
    // RDY. CMBSZ 0x0010051F has SZ 0x100 = 256, SZU 5 (4 GB) and all five support bits. BPINFO
    // 0x81000123 has ABPID 1, BRS 1 and BPSZ 0x123 = 291. BPRSEL 0x80000C05 has BPID 1, offset
    // 0xC05 >> 10 = 3 and size 5.
    for (const Case& c : cases) {
        // A fresh Typical() per case means only that case's register differs. Width 8 is needed
        // for the BPMBL value, which is wider than 32 bits.
        const std::string text = Typical().set(c.reg, c.value, c.width).show(HUMAN, false);
        // On a miss the register and value print in hex, followed by the whole listing for
        // comparison.
        EXPECT_NE(text.find(c.text), std::string::npos) << std::hex << c.reg << " " << c.value << "\n" << text;
    }
    // The location is decoded only when the size says there is a buffer.
    std::string text = Typical().set(NVME_REG_CMBLOC, 0x12345006).set(NVME_REG_CMBSZ, 0x1000).show(HUMAN, false);
    // CMBLOC 0x12345006 splits into BIR = low 3 bits = 6 and OFST = bits 31:12 = 0x12345, printed
    // in hex. CMBSZ 0x1000 is SZ 1, enough for the location to be decoded.
    EXPECT_NE(text.find("cmbloc  : 12345006\n"
                        "\tOffset                 (OFST): 12345 (See cmbsz.szu for granularity)\n"
                        "\tBase Indicator Register (BIR): 6\n\ncmbsz"),
              std::string::npos);
    // The same CMBLOC with CMBSZ left at zero prints only the not-supported line.
    text = Typical().set(NVME_REG_CMBLOC, 0x12345006).show(HUMAN, false);
    EXPECT_NE(text.find("cmbloc  : 12345006\n\tController Memory Buffer feature is not supported\n\ncmbsz"),
              std::string::npos);
}

}  // namespace
