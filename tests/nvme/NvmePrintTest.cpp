/*
 * Checks the nvme-print text printers by running each one inside Printed, which returns the output
 * that a twtest::NvmePrintCapture collected, and comparing it with expected text. The expected
 * text is either built inline or read from golden files made from pages of an emulated machine.
 * Small cases pin the number helpers, the hex dump, the power figures and the one-field bit
 * decoders. Whole Identify Controller and Identify Namespace listings are built from zeroed
 * structures with a few fields set. Count and LbaFormatLines pick out parts of a long listing, and
 * the vendor-area test shares two globals with its callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "IdentifyDumpBytes.h"
#include "NvmeLabPages.h"
#include "NvmePrintCapture.h"
#include "ProcessRunner.h"
#include "nvme/nvme-print.h"

namespace {

using namespace nvmetool;

// The capture object is created before print runs and read after it, so the returned text holds
// only what that one call wrote.
std::string Printed(const std::function<void()>& print) {
    twtest::NvmePrintCapture capture;
    print();
    return capture.out();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    // The next search starts one character past the last hit, so overlapping matches are counted:
    // "\n\n" occurs twice in "\n\n\n".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The column header that d() prints first, without its newline. Most expected dumps add "\n"
// before the first offset line.
const std::string kDumpHeader = "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f";

// The 16 bytes are read least significant byte first: a lone 0x01 at index 8 is 2^64, printed as
// 18446744073709551616.
TEST(NvmePrintTest, CountersReadLittleEndian) {
    struct Case {
        std::vector<uint8_t> bytes;  // the rest of the 16 are zero
        const char* text;
    } cases[] = {
        {{}, "0"},
        {{0x01}, "1"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x01}, "18446744073709551616"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
        // 2^128 - 1 no longer fits the significand and rounds up.
        {std::vector<uint8_t>(16, 0xFF), "340282366920938463463374607431768211456"},
    };
    for (const Case& c : cases) {
        // The counter is zero-filled, so each case only lists its low bytes.
        uint8_t counter[16] = {};
        std::copy(c.bytes.begin(), c.bytes.end(), counter);
        char text[64];
        // %.0Lf prints the long double result as a whole number with no fraction or exponent, so
        // exact values compare digit for digit.
        std::snprintf(text, sizeof text, "%.0Lf", int128_to_double(counter));
        EXPECT_STREQ(text, c.text);
    }

    // The two trailing 0xAA bytes show that only the first six bytes are read, low byte first: 01
    // 02 03 04 05 06 becomes 0x060504030201.
    const uint8_t six[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xAA, 0xAA};
    EXPECT_EQ(int48_to_long(six), 0x060504030201u);
    const uint8_t ones[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(int48_to_long(ones), 0xFFFFFFFFFFFFu);
}

// Only bytes 0x21 to 0x7E appear in the quoted column. 0x20, 0x7F and the high bytes print as '.',
// and a '"' byte prints as itself. A short last line is padded with three blanks per missing byte:
// 12 missing columns give 36 spaces. An empty buffer prints no offset line and pads on the header
// line itself (16 × 3 = 48 blanks).
TEST(NvmePrintTest, DumpPadsTheLastLineAndShowsOnlyPrintableCharacters) {
    const std::vector<uint8_t> twenty = {0x00, 0x20, 0x21, 0x7E, 0x7F, 0x80, 0xFF, 'A', 'B', 'C',
                                         'D',  'E',  'F',  'G',  'H',  'I',  'J',  'K', 'L', '"'};
    const std::vector<uint8_t> sixteen(twenty.begin(), twenty.begin() + 16);
    const std::vector<uint8_t> three = {'A', 0x00, 0x7F};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int group;
        std::string text;
    } cases[] = {
        {"one line and four bytes", twenty, 1,
         kDumpHeader + "\n0000: 00 20 21 7e 7f 80 ff 41 42 43 44 45 46 47 48 49 \"..!~...ABCDEFGHI\"" +
             "\n0010: 4a 4b 4c 22 " + std::string(36, ' ') + " \"JKL\"\"\n"},
        {"one full line", sixteen, 1,
         kDumpHeader + "\n0000: 00 20 21 7e 7f 80 ff 41 42 43 44 45 46 47 48 49 \"..!~...ABCDEFGHI\"\n"},
        {"nothing", {}, 1, kDumpHeader + " " + std::string(48, ' ') + " \"\"\n"},
        // 13 columns left in groups of two: 26 digits, 6 blanks and one for the odd column.
        {"pairs", three, 2, kDumpHeader + "\n0000: 4100 7f " + std::string(33, ' ') + " \"A..\"\n"},
    };
    // Every case dumps 16 bytes per line and varies only the grouping. With group 2 the digits of
    // a pair are joined and a blank follows each group.
    for (const Case& c : cases) {
        EXPECT_EQ(Printed([&] { d(c.bytes.data(), static_cast<int>(c.bytes.size()), 16, c.group); }), c.text) << c.name;
    }
}

TEST(NvmePrintTest, RawBytesAndPowerFigures) {
    const unsigned char bytes[] = {'a', 0x00, 0xFF, '\n'};
    // The length 4 keeps the NUL inside the expected string. d_raw must write every byte
    // unchanged, including 0x00, 0xFF and the newline.
    EXPECT_EQ(Printed([&] { d_raw(bytes, sizeof bytes); }), std::string("a\0\xFF\n", 4));

    // Scale 1 divides by 10000 and shows four decimals (25000 → 2.5000W). Scale 2 divides by 100
    // and shows two (905 → 9.05W). Scale 0 prints "-", scale 3 prints "reserved", and scale 4
    // prints nothing.
    struct Case {
        uint16_t power;
        uint8_t scale;
        const char* text;
    } cases[] = {
        {905, 0, "-"},   {25000, 1, "2.5000W"}, {7, 1, "0.0007W"}, {905, 2, "9.05W"},
        {5, 2, "0.05W"}, {905, 3, "reserved"},  {905, 4, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printed([&] { print_ps_power_and_scale(c.power, c.scale); }), c.text)
            << c.power << " scale " << int(c.scale);
    }
}

// One decoder check: name labels a failure, show runs one decoder, and text is its exact expected
// output.
struct DecoderCase {
    const char* name;
    std::function<void()> show;
    std::string text;
};

void ExpectDecoded(const std::vector<DecoderCase>& cases) {
    for (const DecoderCase& c : cases) EXPECT_EQ(Printed(c.show), c.text) << c.name;
}

// Each decoder prints one line per bit range as "[hi:lo] : value\tmeaning", with the value shifted
// down to bit 0 and printed as 0 or 0x-hex. The block ends with a blank line. Reserved ranges get
// a line only when they hold set bits, which is why cmic 0 and rpmbs 0 show fewer lines than their
// nonzero cases.
TEST(NvmePrintTest, ControllerFieldDecoders) {
    // Worked values: cmic 0x0e gives [7:3] = 0x0e >> 3 = 1. rpmbs 0x12345678 gives [15:6] = 0x5678
    // >> 6 = 0x159 and [5:3] = 7. frmw 0x17 gives [3:1] = 3. sqes 0x66 shows 2^6 = 64 bytes, and
    // cqes 0x42 shows 2^4 = 16 and 2^2 = 4.
    ExpectDecoded({
        {"cmic 0x0e", [] { show_nvme_id_ctrl_cmic(0x0E); },
         "  [7:3] : 0x1\tReserved\n  [2:2] : 0x1\tSR-IOV\n  [1:1] : 0x1\tMulti Controller\n"
         "  [0:0] : 0\tSingle Port\n\n"},
        {"cmic 0", [] { show_nvme_id_ctrl_cmic(0); },
         "  [2:2] : 0\tPCI\n  [1:1] : 0\tSingle Controller\n  [0:0] : 0\tSingle Port\n\n"},
        {"oaes 0x301", [] { show_nvme_id_ctrl_oaes(0x301); },
         " [31:9] : 0x1\tReserved\n  [8:8] : 0x1\tNamespace Attribute Changed Event Supported\n"
         "  [7:0] : 0x1\tReserved\n\n"},
        {"ctratt 0x21", [] { show_nvme_id_ctrl_ctratt(0x21); },
         "  [5:5] : 0x1\tPredictable Latency Mode Supported\n  [4:4] : 0\tEndurance Groups Not Supported\n"
         "  [3:3] : 0\tRead Recovery Levels Not Supported\n  [2:2] : 0\tNVM Sets Not Supported\n"
         "  [1:1] : 0\tNon-Operational Power State Permissive Not Supported\n"
         "  [0:0] : 0x1\t128-bit Host Identifier Supported\n\n"},
        {"oacs 0x301", [] { show_nvme_id_ctrl_oacs(0x301); },
         " [15:9] : 0x1\tReserved\n  [8:8] : 0x1\tDoorbell Buffer Config Supported\n"
         "  [7:7] : 0\tVirtualization Management Not Supported\n  [6:6] : 0\tNVMe-MI Send and Receive Not Supported\n"
         "  [5:5] : 0\tDirectives Not Supported\n  [4:4] : 0\tDevice Self-test Not Supported\n"
         "  [3:3] : 0\tNS Management and Attachment Not Supported\n  [2:2] : 0\tFW Commit and Download Not Supported\n"
         "  [1:1] : 0\tFormat NVM Not Supported\n  [0:0] : 0x1\tSecurity Send and Receive Supported\n\n"},
        {"frmw 0x17", [] { show_nvme_id_ctrl_frmw(0x17); },
         "  [4:4] : 0x1\tFirmware Activate Without Reset Supported\n  [3:1] : 0x3\tNumber of Firmware Slots\n"
         "  [0:0] : 0x1\tFirmware Slot 1 Read-Only\n\n"},
        {"frmw 0xe2", [] { show_nvme_id_ctrl_frmw(0xE2); },
         "  [7:5] : 0x7\tReserved\n  [4:4] : 0\tFirmware Activate Without Reset Not Supported\n"
         "  [3:1] : 0x1\tNumber of Firmware Slots\n  [0:0] : 0\tFirmware Slot 1 Read/Write\n\n"},
        {"lpa 0x18", [] { show_nvme_id_ctrl_lpa(0x18); },
         "  [7:4] : 0x1\tReserved\n  [3:3] : 0x1\tTelemetry host/controller initiated log page Suporrted\n"
         "  [2:2] : 0\tExtended data for Get Log Page Not Supported\n"
         "  [1:1] : 0\tCommand Effects Log Page Not Supported\n  [0:0] : 0\tSMART/Health Log Page per NS Not "
         "Supported\n\n"},
        {"avscc 0x3", [] { show_nvme_id_ctrl_avscc(0x3); },
         "  [7:1] : 0x1\tReserved\n  [0:0] : 0x1\tAdmin Vendor Specific Commands uses NVMe Format\n\n"},
        {"apsta 0", [] { show_nvme_id_ctrl_apsta(0); },
         "  [0:0] : 0\tAutonomous Power State Transitions Not Supported\n\n"},
        {"rpmbs 0x12345678", [] { show_nvme_id_ctrl_rpmbs(0x12345678); },
         " [31:24]: 0x12\tAccess Size\n [23:16]: 0x34\tTotal Size\n [15:6] : 0x159\tReserved\n"
         "  [5:3] : 0x7\tAuthentication Method\n  [2:0] : 0\tNumber of RPMB Units\n\n"},
        {"rpmbs 0", [] { show_nvme_id_ctrl_rpmbs(0); },
         " [31:24]: 0\tAccess Size\n [23:16]: 0\tTotal Size\n  [5:3] : 0\tAuthentication Method\n"
         "  [2:0] : 0\tNumber of RPMB Units\n\n"},
        {"hctma 0x3", [] { show_nvme_id_ctrl_hctma(0x3); },
         " [15:1] : 0x1\tReserved\n  [0:0] : 0x1\tHost Controlled Thermal Management Supported\n\n"},
        {"sanicap 0x9", [] { show_nvme_id_ctrl_sanicap(0x9); },
         " [31:3] : 0x1\tReserved\n  [2:2] : 0\tOverwrite Sanitize Operation Not Supported\n"
         "  [1:1] : 0\tBlock Erase Sanitize Operation Not Supported\n"
         "  [0:0] : 0x1\tCrypto Erase Sanitize Operation Supported\n\n"},
        {"sqes 0x66", [] { show_nvme_id_ctrl_sqes(0x66); },
         "  [7:4] : 0x6\tMax SQ Entry Size (64)\n  [3:0] : 0x6\tMin SQ Entry Size (64)\n\n"},
        {"cqes 0x42", [] { show_nvme_id_ctrl_cqes(0x42); },
         "  [7:4] : 0x4\tMax CQ Entry Size (16)\n  [3:0] : 0x2\tMin CQ Entry Size (4)\n\n"},
        {"oncs 0x180", [] { show_nvme_id_ctrl_oncs(0x180); },
         " [15:7] : 0x3\tReserved\n  [6:6] : 0\tTimestamp Not Supported\n  [5:5] : 0\tReservations Not Supported\n"
         "  [4:4] : 0\tSave and Select Not Supported\n  [3:3] : 0\tWrite Zeroes Not Supported\n"
         "  [2:2] : 0\tData Set Management Not Supported\n  [1:1] : 0\tWrite Uncorrectable Not Supported\n"
         "  [0:0] : 0\tCompare Not Supported\n\n"},
        {"fuses 0x100", [] { show_nvme_id_ctrl_fuses(0x100); },
         " [15:1] : 0x80\tReserved\n  [0:0] : 0\tFused Compare and Write Not Supported\n\n"},
        {"fna 0x5", [] { show_nvme_id_ctrl_fna(0x5); },
         "  [2:2] : 0x1\tCrypto Erase Supported as part of Secure Erase\n"
         "  [1:1] : 0\tCrypto Erase Applies to Single Namespace(s)\n"
         "  [0:0] : 0x1\tFormat Applies to All Namespace(s)\n\n"},
        {"vwc 0x2", [] { show_nvme_id_ctrl_vwc(0x2); },
         "  [7:1] : 0x1\tReserved\n  [0:0] : 0\tVolatile Write Cache Not Present\n\n"},
        {"nvscc 0", [] { show_nvme_id_ctrl_nvscc(0); },
         "  [0:0] : 0\tNVM Vendor Specific Commands uses Vendor Specific Format\n\n"},
        {"ctrattr 0x1", [] { show_nvme_id_ctrl_ctrattr(0x1); }, "  [0:0] : 0x1\tStatic Controller Model\n\n"},
        {"ctrattr 0x2", [] { show_nvme_id_ctrl_ctrattr(0x2); },
         "  [7:1] : 0x1\tReserved\n  [0:0] : 0\tDynamic Controller Model\n\n"},
    });
}

TEST(NvmePrintTest, SglSupportLinesDependOnTheSupportField) {
    // With support bits [1:0] at 0, only the capability bits that are set above them get lines,
    // followed by this closing line.
    const std::string notSupported = " [1:0]  : 0\tScatter-Gather Lists Not Supported\n\n";
    // When support bits [1:0] are nonzero, all five of these lines print, even with every bit
    // clear.
    const std::string fiveClear =
        " [20:20]: 0\tAddress Offsets Not Supported\n"
        " [19:19]: 0\tMetadata Pointer Containing SGL Descriptor is Not Supported\n"
        " [18:18]: 0\tSGL Length Larger than Buffer Not Supported\n"
        " [17:17]: 0\tByte-Aligned Contig. MD Buffer Not Supported\n"
        " [16:16]: 0\tSGL Bit-Bucket Not Supported\n";
    // Bit 2 likewise prints its line whenever support is nonzero.
    const std::string keyedClear = "  [2:2] : 0\tKeyed SGL Data Block descriptor Not Supported\n";
    // Worked: 0xFFE00009 has [31:21] = 0x7FF, [15:3] = 9 >> 3 = 1 and support 1, which means no
    // Dword alignment. Support 2 requires alignment, and support 3 is shown as Reserved.
    ExpectDecoded({
        {"none", [] { show_nvme_id_ctrl_sgls(0); }, notSupported},
        {"none, but bits set", [] { show_nvme_id_ctrl_sgls(0x00050004); },
         " [18:18]: 0x1\tSGL Length Larger than Buffer Supported\n [16:16]: 0x1\tSGL Bit-Bucket Supported\n"
         "  [2:2] : 0x1\tKeyed SGL Data Block descriptor Supported\n" +
             notSupported},
        {"reserved bits", [] { show_nvme_id_ctrl_sgls(0xFFE00009); },
         " [31:21]: 0x7ff\tReserved\n" + fiveClear + " [15:3] : 0x1\tReserved\n" + keyedClear +
             "  [1:0] : 0x1\tScatter-Gather Lists Supported. No Dword alignment required.\n\n"},
        {"dword aligned", [] { show_nvme_id_ctrl_sgls(0x2); },
         fiveClear + keyedClear + "  [1:0] : 0x2\tScatter-Gather Lists Supported. Dword alignment required.\n\n"},
        {"reserved support", [] { show_nvme_id_ctrl_sgls(0x00100007); },
         " [20:20]: 0x1\tAddress Offsets Supported\n" + fiveClear.substr(fiveClear.find(" [19:19]")) +
             "  [2:2] : 0x1\tKeyed SGL Data Block descriptor Supported\n  [1:0] : 0x3\tReserved\n\n"},
    });
}

// Several meanings depend on the bit value. nsfeat bit 1 picks the NAWUN or AWUN wording. dps
// [2:0] gives 2 → Type 2, 5 → Reserved and 0 → Disabled. fpi shows 100 minus [6:0] as the
// remaining percentage (0x19 = 25 → 75%) and omits the [6:0] line when it is 0 and bit 7 is clear.
TEST(NvmePrintTest, NamespaceFieldDecoders) {
    // flbas [3:0] is the index of the LBA format in use, and its bit 4 chooses where metadata
    // goes.
    ExpectDecoded({
        {"nsfeat 0xa", [] { show_nvme_id_ns_nsfeat(0xA); },
         "  [7:3] : 0x1\tReserved\n  [2:2] : 0\tDeallocated or Unwritten Logical Block error Not Supported\n"
         "  [1:1] : 0x1\tNamespace uses NAWUN, NAWUPF, and NACWU\n  [0:0] : 0\tThin Provisioning Not Supported\n\n"},
        {"nsfeat 0x5", [] { show_nvme_id_ns_nsfeat(0x5); },
         "  [2:2] : 0x1\tDeallocated or Unwritten Logical Block error Supported\n"
         "  [1:1] : 0\tNamespace uses AWUN, AWUPF, and ACWU\n  [0:0] : 0x1\tThin Provisioning Supported\n\n"},
        {"flbas 0x13", [] { show_nvme_id_ns_flbas(0x13); },
         "  [4:4] : 0x1\tMetadata Transferred at End of Data LBA\n  [3:0] : 0x3\tCurrent LBA Format Selected\n\n"},
        {"flbas 0xe0", [] { show_nvme_id_ns_flbas(0xE0); },
         "  [7:5] : 0x7\tReserved\n  [4:4] : 0\tMetadata Transferred in Separate Contiguous Buffer\n"
         "  [3:0] : 0\tCurrent LBA Format Selected\n\n"},
        {"mc 0x6", [] { show_nvme_id_ns_mc(0x6); },
         "  [7:2] : 0x1\tReserved\n  [1:1] : 0x1\tMetadata Pointer Supported\n"
         "  [0:0] : 0\tMetadata as Part of Extended Data LBA Not Supported\n\n"},
        {"dpc 0x31", [] { show_nvme_id_ns_dpc(0x31); },
         "  [7:5] : 0x1\tReserved\n"
         "  [4:4] : 0x1\tProtection Information Transferred as Last 8 Bytes of Metadata Supported\n"
         "  [3:3] : 0\tProtection Information Transferred as First 8 Bytes of Metadata Not Supported\n"
         "  [2:2] : 0\tProtection Information Type 3 Not Supported\n"
         "  [1:1] : 0\tProtection Information Type 2 Not Supported\n"
         "  [0:0] : 0x1\tProtection Information Type 1 Supported\n\n"},
        {"dps 0xa", [] { show_nvme_id_ns_dps(0xA); },
         "  [3:3] : 0x1\tProtection Information is Transferred as First 8 Bytes of Metadata\n"
         "  [2:0] : 0x2\tProtection Information Type 2 Enabled\n\n"},
        {"dps 0x15", [] { show_nvme_id_ns_dps(0x15); },
         "  [7:4] : 0x1\tReserved\n  [3:3] : 0\tProtection Information is Transferred as Last 8 Bytes of Metadata\n"
         "  [2:0] : 0x5\tProtection Information Reserved Enabled\n\n"},
        {"dps 0", [] { show_nvme_id_ns_dps(0); },
         "  [3:3] : 0\tProtection Information is Transferred as Last 8 Bytes of Metadata\n"
         "  [2:0] : 0\tProtection Information Disabled\n\n"},
        {"nmic 0x1", [] { show_nvme_id_ns_nmic(0x1); }, "  [0:0] : 0x1\tNamespace Multipath Capable\n\n"},
        {"rescap 0x81", [] { show_nvme_id_ns_rescap(0x81); },
         "  [7:7] : 0x1\tReserved\n  [6:6] : 0\tExclusive Access - All Registrants Not Supported\n"
         "  [5:5] : 0\tWrite Exclusive - All Registrants Not Supported\n"
         "  [4:4] : 0\tExclusive Access - Registrants Only Not Supported\n"
         "  [3:3] : 0\tWrite Exclusive - Registrants Only Not Supported\n  [2:2] : 0\tExclusive Access Not Supported\n"
         "  [1:1] : 0\tWrite Exclusive Not Supported\n  [0:0] : 0x1\tPersist Through Power Loss Supported\n\n"},
        {"fpi 0x80", [] { show_nvme_id_ns_fpi(0x80); },
         "  [7:7] : 0x1\tFormat Progress Indicator Supported\n"
         "  [6:0] : 0\tFormat Progress Indicator (Remaining 100%)\n\n"},
        {"fpi 0", [] { show_nvme_id_ns_fpi(0); }, "  [7:7] : 0\tFormat Progress Indicator Not Supported\n\n"},
        {"fpi 0x19", [] { show_nvme_id_ns_fpi(0x19); },
         "  [7:7] : 0\tFormat Progress Indicator Not Supported\n"
         "  [6:0] : 0x19\tFormat Progress Indicator (Remaining 75%)\n\n"},
    });
}

// ---- Identify Controller ------------------------------------------------------

nvme_id_ctrl ZeroController() {
    nvme_id_ctrl ctrl;
    // Every byte, including text fields and arrays, starts at zero, so each test sets only what it
    // checks and the rest prints as 0.
    std::memset(&ctrl, 0, sizeof ctrl);
    return ctrl;
}

// npss counts power states from zero: 0 prints ps 0 only and 1 prints two. For max power, flags
// bit 0 selects units of 0.0001 W (25000 → 2.5000W) and otherwise 0.01 W (2500 → 25.00W). Flags
// 0x2 prints non-operational. The scale of idle and active power is the top two bits of the scale
// byte: 0x80 → 2 → 9.05W, 0x40 → 1 → 1.2345W, 0xC0 → 3 → reserved.
TEST(NvmePrintTest, PowerStatesFollowNpssUpToTheThirtyTwoDescriptors) {
    nvme_id_ctrl ctrl = ZeroController();
    ctrl.psd[0].flags = 0x1;
    ctrl.psd[0].max_power = 25000;
    ctrl.psd[0].entry_lat = 5;
    ctrl.psd[0].exit_lat = 0xFFFFFFFF;  // "%d" of an unsigned field
    ctrl.psd[0].read_tput = 1;
    ctrl.psd[0].read_lat = 2;
    ctrl.psd[0].write_tput = 3;
    ctrl.psd[0].write_lat = 4;
    ctrl.psd[0].idle_power = 905;
    ctrl.psd[0].idle_scale = 0x80;
    ctrl.psd[1].flags = 0x2;
    ctrl.psd[1].max_power = 2500;
    ctrl.psd[1].idle_power = 12345;
    ctrl.psd[1].idle_scale = 0x40;
    ctrl.psd[1].active_power = 1;
    ctrl.psd[1].active_work_scale = 0xC0;
    const std::string ps0 =
        "ps    0 : mp:2.5000W operational enlat:5 exlat:-1 rrt:1 rrl:2\n"
        "          rwt:3 rwl:4 idle_power:9.05W active_power:-\n";
    const std::string ps1 =
        "ps    1 : mp:25.00W non-operational enlat:0 exlat:0 rrt:0 rrl:0\n"
        "          rwt:0 rwl:0 idle_power:1.2345W active_power:reserved\n";

    std::string text = Printed([&] { show_nvme_id_ctrl(&ctrl, 0); });
    // The power state lines end the listing, so everything from the first "ps " must equal them
    // with nothing following.
    EXPECT_EQ(text.substr(text.find("ps ")), ps0);

    ctrl.npss = 1;
    text = Printed([&] { show_nvme_id_ctrl(&ctrl, 0); });
    EXPECT_EQ(text.substr(text.find("ps ")), ps0 + ps1);

    // 31 already names all 32 descriptors. 32 and 255 must be capped there, so ps 31 appears and
    // ps 32 never does.
    for (uint8_t npss : {31, 32, 255}) {
        ctrl.npss = npss;
        text = Printed([&] { show_nvme_id_ctrl(&ctrl, 0); });
        EXPECT_EQ(Count(text, "\nps "), 32u) << int(npss);
        EXPECT_NE(text.find("\nps   31 : "), std::string::npos) << int(npss);
        EXPECT_EQ(text.find("\nps   32 : "), std::string::npos) << int(npss);
    }
}

TEST(NvmePrintTest, ControllerTextFieldsStopAtTheirWidth) {
    nvme_id_ctrl ctrl = ZeroController();
    // sn, mn and fr are filled to their full width with no NUL. The listing must show exactly 20,
    // 40 and 8 characters and nothing from the next field.
    std::memset(ctrl.sn, 'S', sizeof ctrl.sn);
    std::memset(ctrl.mn, 'M', sizeof ctrl.mn);
    std::memset(ctrl.fr, 'F', sizeof ctrl.fr);
    // The NUL inside subnqn ends the printed text, so "hidden" must not appear.
    std::memcpy(ctrl.subnqn, "nqn.test\0hidden", 15);
    // ieee bytes print highest index first: bytes 11 00 33 print as 330011.
    ctrl.ieee[0] = 0x11;
    ctrl.ieee[2] = 0x33;
    ctrl.vid = 0x1B36;
    const std::string text = Printed([&] { show_nvme_id_ctrl(&ctrl, 0); });
    // The listing begins vid, ssvid, sn, mn, fr. Nonzero numbers print as 0x-hex and zero prints
    // as a bare 0.
    EXPECT_EQ(text.substr(0, text.find("rab")),
              "vid       : 0x1b36\nssvid     : 0\nsn        : " + std::string(20, 'S') +
                  "\nmn        : " + std::string(40, 'M') + "\nfr        : FFFFFFFF\n");
    EXPECT_NE(text.find("\nieee      : 330011\n"), std::string::npos);
    EXPECT_NE(text.find("\nsubnqn    : nqn.test\nioccsz"), std::string::npos);
}

// Plain mode prints no decoder lines. HUMAN puts each decoder's block directly under its field's
// line, before the next field. Without VS there is no vs[] dump.
TEST(NvmePrintTest, HumanModeDecodesRightAfterThePlainLine) {
    nvme_id_ctrl ctrl = ZeroController();
    ctrl.vwc = 0x1;
    const std::string plain = Printed([&] { show_nvme_id_ctrl(&ctrl, 0); });
    EXPECT_EQ(plain.find("  ["), std::string::npos);
    EXPECT_NE(plain.find("\nvwc       : 0x1\nawun      : 0\n"), std::string::npos);

    const std::string human = Printed([&] { show_nvme_id_ctrl(&ctrl, HUMAN); });
    EXPECT_NE(human.find("\nvwc       : 0x1\n  [0:0] : 0x1\tVolatile Write Cache Present\n\nawun      : 0\n"),
              std::string::npos);
    EXPECT_EQ(human.find("vs[]:"), std::string::npos);
    // Every decoded field once, each block closed by a blank line.
    EXPECT_EQ(Count(human, "\n\n"), 20u);
}

// Record what the vendor callback received; the test resets the call count before use.
const uint8_t* g_shownVendorArea = nullptr;
int g_vendorCalls = 0;
void ShowVendorArea(const uint8_t* vs, json_object* root) {
    g_shownVendorArea = vs;
    ++g_vendorCalls;
    // The text listing passes no JSON object to the callback.
    EXPECT_EQ(root, nullptr);
}

// VS without a callback dumps all 1024 vendor bytes: a "vs[]:" line, the header and 64 lines of
// 16, hence 1 + 64 + 1 newlines. The last line starts at 0x3f0 = 1008 and ends with byte 1023 =
// 0xEE.
TEST(NvmePrintTest, VendorAreaGoesToTheCallbackOrTheDump) {
    nvme_id_ctrl ctrl = ZeroController();
    ctrl.vs[0] = 'V';
    ctrl.vs[1023] = 0xEE;
    std::string text = Printed([&] { show_nvme_id_ctrl(&ctrl, VS); });
    const std::string dump = text.substr(text.find("vs[]:\n"));
    // The cut ends at the first closing quote, so only the header and the offset-0000 line are
    // compared.
    EXPECT_EQ(dump.substr(0, dump.find("\"\n") + 1),
              "vs[]:\n" + kDumpHeader + "\n0000: 56 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \"V...............\"");
    EXPECT_EQ(Count(dump, "\n"), 1u + 64u + 1u);
    EXPECT_NE(dump.find("\n03f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ee \"................\"\n"),
              std::string::npos);

    g_vendorCalls = 0;
    // With a callback, the callback runs once with the address of ctrl.vs itself and the dump is
    // left out. The listing then ends with the 15 characters of the last power state line.
    text = Printed([&] { __show_nvme_id_ctrl(&ctrl, VS | HUMAN, ShowVendorArea); });
    EXPECT_EQ(g_vendorCalls, 1);
    EXPECT_EQ(g_shownVendorArea, ctrl.vs);
    EXPECT_EQ(text.find("vs[]:"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), "active_power:-\n");
}

// ---- Identify Namespace ---------------------------------------------------------

nvme_id_ns ZeroNamespace() {
    nvme_id_ns ns;
    // Same zeroing as for the controller, so unset namespace fields print as 0.
    std::memset(&ns, 0, sizeof ns);
    return ns;
}

// rfind with position 0 only matches at the start, so this keeps lines that begin with the plain
// ("lbaf ") or human ("LBA Format ") prefix.
std::string LbaFormatLines(const std::string& text) {
    std::string lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("lbaf ", 0) == 0 || line.rfind("LBA Format ", 0) == 0) lines += line + "\n";
    }
    return lines;
}

// nlbaf counts from zero and is capped at the 16 entries. The low nibble of flbas marks the entry
// in use. In human mode the data size is 1 << lbads, so 9 → 512 and 12 → 4096.
TEST(NvmePrintTest, LbaFormatsFollowNlbafWithinTheSixteenEntries) {
    nvme_id_ns ns = ZeroNamespace();
    ns.flbas = 0x11;  // format 1, metadata at the end
    // Each entry is given as ms, lbads, rp, in the order the plain line prints them.
    ns.lbaf[0] = {8, 9, 5};
    ns.lbaf[1] = {0, 12, 3};
    ns.lbaf[2] = {64, 31, 2};
    ns.lbaf[3] = {16, 40, 1};
    // Only the sixteenth entry gets a data size, so the capped cases can show it printed as "lbaf
    // 15".
    ns.lbaf[15].ds = 9;

    EXPECT_EQ(LbaFormatLines(Printed([&] { show_nvme_id_ns(&ns, 0); })), "lbaf  0 : ms:8   lbads:9  rp:0x5 \n");

    ns.nlbaf = 3;
    EXPECT_EQ(LbaFormatLines(Printed([&] { show_nvme_id_ns(&ns, 0); })),
              "lbaf  0 : ms:8   lbads:9  rp:0x5 \n"
              "lbaf  1 : ms:0   lbads:12 rp:0x3 (in use)\n"
              "lbaf  2 : ms:64  lbads:31 rp:0x2 \n"
              "lbaf  3 : ms:16  lbads:40 rp:0x1 \n");
    // 2 to the 31 keeps its negative int; anything wider gives 0.
    EXPECT_EQ(
        LbaFormatLines(Printed([&] { show_nvme_id_ns(&ns, HUMAN); })),
        "LBA Format  0 : Metadata Size: 8   bytes - Data Size: 512 bytes - Relative Performance: 0x5 Best \n"
        "LBA Format  1 : Metadata Size: 0   bytes - Data Size: 4096 bytes - Relative Performance: 0x3 Degraded "
        "(in use)\n"
        "LBA Format  2 : Metadata Size: 64  bytes - Data Size: -2147483648 bytes - Relative Performance: 0x2 Good \n"
        "LBA Format  3 : Metadata Size: 16  bytes - Data Size: 0  bytes - Relative Performance: 0x1 Better \n");

    for (uint8_t nlbaf : {15, 16, 255}) {
        ns.nlbaf = nlbaf;
        const std::string lines = LbaFormatLines(Printed([&] { show_nvme_id_ns(&ns, 0); }));
        EXPECT_EQ(Count(lines, "\n"), 16u) << int(nlbaf);
        EXPECT_NE(lines.find("lbaf 15 : ms:0   lbads:9  rp:0 \n"), std::string::npos) << int(nlbaf);
    }
}

// With nlbaf 0 the plain listing is exactly these lines. nvmcap is read low byte first, so
// nvmcap[1] = 0x10 gives 0x1000 = 4096. nawun prints in decimal, and nguid and eui64 print their
// bytes in index order.
TEST(NvmePrintTest, NamespaceListing) {
    nvme_id_ns ns = ZeroNamespace();
    ns.nsze = 0x200000;
    ns.ncap = 0x1FFFFF;
    ns.nlbaf = 0;
    ns.fpi = 0x80;
    ns.nawun = 0xFFFF;
    ns.nvmcap[1] = 0x10;
    for (int i = 0; i < 16; ++i) ns.nguid[i] = static_cast<uint8_t>(0xA0 + i);
    for (int i = 0; i < 8; ++i) ns.eui64[i] = static_cast<uint8_t>(i);
    ns.lbaf[0].ds = 9;
    const std::string head =
        "nsze    : 0x200000\nncap    : 0x1fffff\nnuse    : 0\nnsfeat  : 0\nnlbaf   : 0\nflbas   : 0\n"
        "mc      : 0\ndpc     : 0\ndps     : 0\nnmic    : 0\nrescap  : 0\nfpi     : 0x80\n";
    const std::string tail =
        "nawun   : 65535\nnawupf  : 0\nnacwu   : 0\nnabsn   : 0\nnabo    : 0\nnabspf  : 0\nnoiob   : 0\n"
        "nvmcap  : 4096\nnguid   : a0a1a2a3a4a5a6a7a8a9aaabacadaeaf\neui64   : 0001020304050607\n"
        "lbaf  0 : ms:0   lbads:9  rp:0 (in use)\n";
    EXPECT_EQ(Printed([&] { show_nvme_id_ns(&ns, 0); }), head + tail);

    // HUMAN adds eight decoded blocks. VS dumps the namespace vendor area as 232 lines of 16 bytes
    // (3712 bytes), so the last offset is 0x0e70 = 3696.
    const std::string human = Printed([&] { show_nvme_id_ns(&ns, HUMAN | VS); });
    EXPECT_NE(human.find("fpi     : 0x80\n  [7:7] : 0x1\tFormat Progress Indicator Supported\n"
                         "  [6:0] : 0\tFormat Progress Indicator (Remaining 100%)\n\nnawun"),
              std::string::npos);
    EXPECT_EQ(Count(human, "\n\n"), 8u);
    const std::string dump = human.substr(human.find("vs[]:\n"));
    EXPECT_EQ(Count(dump, "\n"), 1u + 232u + 1u);
    EXPECT_NE(dump.find("\n0e70: 00 "), std::string::npos);
}

// ---- Namespace identification descriptors ------------------------------------------

struct DescriptorList {
    // Builds a 4096-byte descriptor list. add writes the type and claimed length into a 4-byte
    // header, leaves header bytes 2 and 3 zero, and fills idLength identifier bytes, clipped at
    // the buffer end. It then advances by 4 + idLength whatever nidl says, so a header can claim a
    // length that differs from its real size.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096, 0);
    size_t end = 0;
    DescriptorList& add(uint8_t nidt, uint8_t nidl, size_t idLength, uint8_t fill) {
        bytes[end] = nidt;
        bytes[end + 1] = nidl;
        for (size_t i = 0; i < idLength && end + 4 + i < bytes.size(); ++i) bytes[end + 4 + i] = fill;
        end += 4 + idLength;
        return *this;
    }
};

// Type 1 prints an 8-byte EUI-64 and type 2 a 16-byte NGUID. Both advance by their own size even
// when nidl disagrees. Type 3 and unknown types print nothing and are skipped by nidl. A zero nidl
// ends the walk even for type 2, and an all-zero list prints nothing.
TEST(NvmePrintTest, DescriptorWalk) {
    const std::string eui = "eui64   : 1111111111111111\n";
    const std::string nguid = "nguid   : 22222222222222222222222222222222\n";
    struct Case {
        const char* name;
        DescriptorList list;
        std::string text;
    } cases[] = {
        {"EUI-64 then NGUID at 12", DescriptorList().add(1, 8, 8, 0x11).add(2, 16, 16, 0x22), eui + nguid},
        {"UUID skipped by its length", DescriptorList().add(3, 16, 16, 0x33).add(1, 8, 8, 0x11), eui},
        {"unknown type skipped by its length", DescriptorList().add(9, 5, 5, 0x11).add(2, 16, 16, 0x22), nguid},
        // EUI-64 and NGUID take their own lengths whatever the descriptor claims.
        {"lengths by type", DescriptorList().add(1, 200, 8, 0x11).add(2, 1, 16, 0x22), eui + nguid},
        {"zero length ends the list", DescriptorList().add(1, 8, 8, 0x11).add(2, 0, 16, 0x22), eui},
        {"empty list", DescriptorList(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printed([&] { show_nvme_id_ns_descs(c.list.bytes.data()); }), c.text) << c.name;
    }
}

TEST(NvmePrintTest, DescriptorWalkStopsAtTheEndOfTheList) {
    // 204 NGUID descriptors fill 4080 bytes; a 205th would end at byte 4099.
    DescriptorList nguids;
    while (nguids.end + 20 <= 4096) nguids.add(2, 16, 16, 0x22);
    // The header of a 205th NGUID at 4080, whose identifier would run past byte 4095, must not be
    // printed.
    nguids.bytes[nguids.end] = 2;
    nguids.bytes[nguids.end + 1] = 16;
    std::string text = Printed([&] { show_nvme_id_ns_descs(nguids.bytes.data()); });
    EXPECT_EQ(Count(text, "nguid"), 204u);

    // An EUI-64 header at 4088 has 4 identifier bytes left, an unknown one
    // at 4092 claims bytes past the end.
    for (size_t last : {4088u, 4092u}) {
        DescriptorList list;
        while (list.end + 12 <= last) list.add(3, 8, 8, 0);
        // The list is padded with 12-byte UUID descriptors plus one shorter descriptor, so the
        // final header starts exactly at last.
        list.add(3, static_cast<uint8_t>(last - list.end - 4), last - list.end - 4, 0);
        ASSERT_EQ(list.end, last);
        // Neither final descriptor can be printed inside the 4096 bytes, and UUIDs print nothing,
        // so the whole output must be empty.
        list.bytes[last] = last == 4088 ? 1 : 7;
        list.bytes[last + 1] = 8;
        EXPECT_EQ(Printed([&] { show_nvme_id_ns_descs(list.bytes.data()); }), "") << last;
    }
}

// ---- Pages of the emulated machine --------------------------------------------------

TEST(NvmePrintTest, IdentifyControllerOfTheEmulatedMachine) {
    // The text dump is turned into bytes that must fill exactly one nvme_id_ctrl before being
    // copied in. Both the plain and HUMAN listings must then match their golden files byte for
    // byte.
    const std::vector<uint8_t> page = twtest::IdentifyDumpBytes(
        twtest::ReadFile(std::string(TW_TEST_DATA_DIR) + "/decoders/lab_nvme0n1_identify_dump.txt"));
    ASSERT_EQ(page.size(), sizeof(nvme_id_ctrl));
    nvme_id_ctrl ctrl;
    std::memcpy(&ctrl, page.data(), sizeof ctrl);
    const std::string golden = std::string(TW_TEST_DATA_DIR) + "/nvme/lab_nvme0_id_ctrl";
    EXPECT_EQ(Printed([&] { show_nvme_id_ctrl(&ctrl, 0); }), twtest::ReadFile(golden + ".txt"));
    EXPECT_EQ(Printed([&] { show_nvme_id_ctrl(&ctrl, HUMAN); }), twtest::ReadFile(golden + "_human.txt"));
}

TEST(NvmePrintTest, IdentifyNamespaceOfTheEmulatedMachine) {
    twtest::NvmeLabPage page;
    // The named page must load from the page file, report status 0 and be exactly one nvme_id_ns
    // long before it is copied.
    ASSERT_TRUE(twtest::LoadNvmeLabPage("qemu_nvme0_pages.txt", "identify-ns", &page));
    ASSERT_EQ(page.status, 0);
    ASSERT_EQ(page.data.size(), sizeof(nvme_id_ns));
    nvme_id_ns ns;
    std::memcpy(&ns, page.data.data(), sizeof ns);
    const std::string golden = std::string(TW_TEST_DATA_DIR) + "/nvme/lab/qemu_nvme0_id_ns";
    EXPECT_EQ(Printed([&] { show_nvme_id_ns(&ns, 0); }), twtest::ReadFile(golden + ".txt"));
    EXPECT_EQ(Printed([&] { show_nvme_id_ns(&ns, HUMAN); }), twtest::ReadFile(golden + "_human.txt"));
}

TEST(NvmePrintTest, DescriptorListOfTheEmulatedMachine) {
    twtest::NvmeLabPage page;
    ASSERT_TRUE(twtest::LoadNvmeLabPage("qemu_nvme0_pages.txt", "ns-descs", &page));
    ASSERT_EQ(page.status, 0);
    // The descriptor walk reads a full 4096-byte list, so the page must be that long.
    ASSERT_EQ(page.data.size(), 4096u);
    // The controller lists only a command set identifier (type 4), which has no line.
    ASSERT_EQ(page.data[0], 4);
    EXPECT_EQ(Printed([&] { show_nvme_id_ns_descs(page.data.data()); }), "");
}

}  // namespace
