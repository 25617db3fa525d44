/*
 * Tests the printers that decode NVMe Get Features and directive results into tab-indented text.
 * nvme_feature_show_fields reads the 32-bit result and, for some feature IDs, a data buffer, and
 * nvme_directive_show_fields decodes a directive by type and operation. Each call runs under an
 * NvmePrintCapture in the C locale, so stdout and stderr are compared byte for byte. Put lays
 * little-endian fields into zeroed buffers, and Count counts repeated lines. The last test replays
 * feature pages recorded from an emulated controller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "NvmeLabPages.h"
#include "NvmePrintCapture.h"
#include "nvme/nvme-print-feature.h"

namespace {

using namespace nvmetool;

// Each search starts one past the previous hit, so overlapping occurrences are counted too.
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Writes low byte first: Put(buf, 0, 0x0102, 2) leaves 02 01. The caller must make sure that at
// plus bytes fits in buf.
void Put(std::vector<uint8_t>& buf, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) buf[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The default buffer is 4096 zero bytes, so features that read a buffer see zeros unless a test
// passes its own.
std::string Feature(uint32_t fid, uint32_t result, const std::vector<uint8_t>& buf = std::vector<uint8_t>(4096)) {
    twtest::NvmePrintCapture capture;
    nvme_feature_show_fields(fid, result, buf.data());
    return capture.out();
}

// Arbitration weights are result bytes 1 to 3 plus one, so 0x03020107 gives HPW 4, MPW 3 and LPW
// 2. Burst is 2 to the power of the low bits, so 3 gives 8, while 7 means no limit. Temperatures
// are Kelvin minus 273: 0x15E = 350 gives 77 C, 0 gives -273 and 0xFFFF gives 65262.
TEST(NvmePrintFeatureTest, ResultFields) {
    // Queue counts are zero-based: 0x003F0001 gives 64 and 2, and 0xFFFF + 1 = 65536 shows that
    // the sum is not kept to 16 bits. Aggregation 0x0A05 gives time 10 × 100 = 1000 usec and
    // threshold 5 + 1 = 6. TLER 0x10005 gives 5 × 100 = 500 ms, with DULBE in bit 16. Workload
    // hint 0x45 gives bits 5 to 7 = 2 and power state 5.
    struct Case {
        uint32_t fid;
        uint32_t result;
        std::string text;
    } cases[] = {
        {0x01, 0x03020107,
         "\tHigh Priority Weight   (HPW): 4\n\tMedium Priority Weight (MPW): 3\n\tLow Priority Weight    (LPW): 2\n"
         "\tArbitration Burst       (AB): No limit\n"},
        {0x01, 0x3,
         "\tHigh Priority Weight   (HPW): 1\n\tMedium Priority Weight (MPW): 1\n\tLow Priority Weight    (LPW): 1\n"
         "\tArbitration Burst       (AB): 8\n"},
        {0x02, 0x45, "\tWorkload Hint (WH): 2 - Heavy Sequential Writes\n\tPower State   (PS): 5\n"},
        {0x02, 0x3F,
         "\tWorkload Hint (WH): 1 - Extended Idle Period with a Burst of Random Writes\n\tPower State   (PS): 31\n"},
        {0x02, 0xE0, "\tWorkload Hint (WH): 7 - Reserved\n\tPower State   (PS): 0\n"},
        {0x04, 0x0001015E,
         "\tThreshold Type Select         (THSEL): 0 - Over Temperature Threshold\n"
         "\tThreshold Temperature Select (TMPSEL): 1 - Temperature Sensor 1\n"
         "\tTemperature Threshold         (TMPTH): 77 C\n"},
        {0x04, 0x00180000,
         "\tThreshold Type Select         (THSEL): 1 - Under Temperature Threshold\n"
         "\tThreshold Temperature Select (TMPSEL): 8 - Temperature Sensor 8\n"
         "\tTemperature Threshold         (TMPTH): -273 C\n"},
        {0x04, 0x0039FFFF,
         "\tThreshold Type Select         (THSEL): 3 - Reserved\n"
         "\tThreshold Temperature Select (TMPSEL): 9 - Reserved\n"
         "\tTemperature Threshold         (TMPTH): 65262 C\n"},
        {0x05, 0x10005,
         "\tDeallocated or Unwritten Logical Block Error Enable (DULBE): Enabled\n"
         "\tTime Limited Error Recovery                          (TLER): 500 ms\n"},
        {0x05, 0x0,
         "\tDeallocated or Unwritten Logical Block Error Enable (DULBE): Disabled\n"
         "\tTime Limited Error Recovery                          (TLER): 0 ms\n"},
        {0x06, 0x1, "\tVolatile Write Cache Enable (WCE): Enabled\n"},
        {0x07, 0x003F0001,
         "\tNumber of IO Completion Queues Allocated (NCQA): 64\n"
         "\tNumber of IO Submission Queues Allocated (NSQA): 2\n"},
        {0x07, 0xFFFFFFFF,
         "\tNumber of IO Completion Queues Allocated (NCQA): 65536\n"
         "\tNumber of IO Submission Queues Allocated (NSQA): 65536\n"},
        {0x08, 0x0A05, "\tAggregation Time     (TIME): 1000 usec\n\tAggregation Threshold (THR): 6\n"},
        {0x09, 0x10003, "\tCoalescing Disable (CD): True\n\tInterrupt Vector   (IV): 3\n"},
        {0x0A, 0x0, "\tDisable Normal (DN): False\n"},
        {0x0B, 0x301,
         "\tFirmware Activation Notices     : Send async event\n"
         "\tNamespace Attribute Notices     : Send NameSpace Attribute Changed event\n"
         "\tSMART / Health Critical Warnings: Send async event\n"},
        {0x0B, 0xFFFFFC00,
         "\tFirmware Activation Notices     : Do not send async event\n"
         "\tNamespace Attribute Notices     : Do not send NameSpace Attribute Changed event\n"
         "\tSMART / Health Critical Warnings: Do not send async event\n"},
        {0x14, 0x1, "\tWindow Select: Deterministic Window (DTWIN)"},
        {0x14, 0xA, "\tWindow Select: Non-deterministic Window (NDWIN)"},
        {0x14, 0x3, "\tWindow Select: Reserved"},
        {0x80, 0x1FF, "\tPre-boot Software Load Count (PBSLC): 255\n"},
        {0x82, 0x8,
         "\tMask Reservation Preempted Notification  (RESPRE): True\n"
         "\tMask Reservation Released Notification   (RESREL): False\n"
         "\tMask Registration Preempted Notification (REGPRE): False\n"},
        {0x82, 0x6,
         "\tMask Reservation Preempted Notification  (RESPRE): False\n"
         "\tMask Reservation Released Notification   (RESREL): True\n"
         "\tMask Registration Preempted Notification (REGPRE): True\n"},
        {0x83, 0x1, "\tPersist Through Power Loss (PTPL): True\n"},
        // Features without fields of their own.
        {0x00, 0xFFFFFFFF, ""},
        {0x0E, 0xFFFFFFFF, ""},
        {0x0F, 0xFFFFFFFF, ""},
        {0x12, 0xFFFFFFFF, ""},
        {0x84, 0xFFFFFFFF, ""},
        {0x101, 0xFFFFFFFF, ""},
    };
    // The IDs with no fields, including 0x101 beyond one byte, must print nothing even with every
    // result bit set. PBSLC 0x1FF keeps only its low byte, 255.
    for (const Case& c : cases) {
        EXPECT_EQ(Feature(c.fid, c.result), c.text) << std::hex << c.fid << " " << c.result;
    }
}

TEST(NvmePrintFeatureTest, DataBufferFields) {
    std::vector<uint8_t> buf(4096);
    Put(buf, 0, 0x0807060504030201, 8);
    // The eight bytes are read as one little-endian 64-bit host ID and printed in decimal.
    EXPECT_EQ(Feature(0x81, 0, buf), "\tHost Identifier (HOSTID):  578437695752307201\n");

    buf.assign(4096, 0);
    // Result bits 0 and 1 enable host memory and request memory return. The buffer holds size,
    // list address low, list address high and entry count, as four 32-bit words in that order.
    Put(buf, 0, 0x100, 4);   // hsize
    Put(buf, 4, 0x2000, 4);  // hmdlal
    Put(buf, 8, 0x1, 4);     // hmdlau
    Put(buf, 12, 4, 4);      // hmdlec
    EXPECT_EQ(Feature(0x0D, 0x3, buf),
              "\tMemory Return       (MR): True\n\tEnable Host Memory (EHM): Enabled\n"
              "\tHost Memory Descriptor List Entry Count (HMDLEC): 4\n"
              "\tHost Memory Descriptor List Address     (HMDLAU): 0x1\n"
              "\tHost Memory Descriptor List Address     (HMDLAL): 0x2000\n"
              "\tHost Memory Buffer Size                  (HSIZE): 256\n");

    // Predictable-latency data: the event-enable word at offset 0 prints as four hex digits, and
    // the 64-bit thresholds at 32, 40 and 48 print in decimal, so all ones prints as the largest
    // uint64.
    buf.assign(512, 0);
    Put(buf, 0, 0x3, 2);
    Put(buf, 32, 10, 8);
    Put(buf, 40, 20, 8);
    Put(buf, 48, 0xFFFFFFFFFFFFFFFF, 8);
    EXPECT_EQ(Feature(0x13, 0x0, buf),
              "\tPredictable Latency Window Enabled: False\n\tEnable Event          :0003\n"
              "\tDTWIN Reads Threshold :10\n\tDTWIN Writes Threshold:20\n"
              "\tDTWIN Time Threshold  :18446744073709551615\n");
}

// 32 entries of 8 bytes. Entry 0's ITPT is taken from bits 8 and up and ITPS from bits 3 to 7, so
// the low three bits set here are ignored. An all-ones entry gives ITPT 0xFFFFFF = 16777215 and
// ITPS 31, and every entry prints even when zero.
TEST(NvmePrintFeatureTest, AutonomousPowerStateTransitionTable) {
    std::vector<uint8_t> buf(32 * 8);
    Put(buf, 0, (100u << 8) | (3u << 3) | 0x7, 4);
    Put(buf, 31 * 8, 0xFFFFFFFF, 4);
    const std::string text = Feature(0x0C, 0x1, buf);
    const std::string rule = "\t.................\n";
    EXPECT_EQ(text.substr(0, text.find("\tEntry[ 1]")),
              "\tAutonomous Power State Transition Enable (APSTE): Enabled\n\tAuto PST Entries" + rule +
                  "\tEntry[ 0]   \n" + rule + "\tIdle Time Prior to Transition (ITPT): 100 ms\n" +
                  "\tIdle Transition Power State   (ITPS): 3\n" + rule);
    EXPECT_EQ(Count(text, "\tEntry["), 32u);
    EXPECT_EQ(text.substr(text.find("\tEntry[31]")), "\tEntry[31]   \n" + rule +
                                                         "\tIdle Time Prior to Transition (ITPT): 16777215 ms\n" +
                                                         "\tIdle Transition Power State   (ITPS): 31\n" + rule);
}

TEST(NvmePrintFeatureTest, LbaRangeTypeEntries) {
    // One byte in, so that the entries are not aligned for their 64-bit fields.
    std::vector<uint8_t> storage(1 + 64 * 64);
    // Each 64-byte entry has type at 0, attributes at 1, slba at 16, nlb at 24 and a 16-byte guid
    // at 32.
    std::vector<uint8_t> buf(64 * 64);
    buf[0] = 0x80;
    buf[1] = 0x3;
    Put(buf, 16, 0x10, 8);
    Put(buf, 24, 0xFFFFFFFFFFFFFFFF, 8);
    for (int i = 0; i < 16; ++i) buf[32 + i] = static_cast<uint8_t>(i);
    const std::string first =
        "\ttype       : 0x80 - Vendor Specific\n"
        "\tattributes : 0x3 - LBA range may be overwritten, LBA range should be hidden from the OS/EFI/BIOS\n"
        "\tslba       : 0x10\n\tnlb        : 0xffffffffffffffff\n\tguid       : 000102030405060708090a0b0c0d0e0f\n";
    const std::string zero =
        "\ttype       : 0 - Reserved\n"
        "\tattributes : 0 - LBA range should not be overwritten, LBA range should be visible from the OS/EFI/BIOS\n"
        "\tslba       : 0\n\tnlb        : 0\n\tguid       : 00000000000000000000000000000000\n";
    {
        twtest::NvmePrintCapture capture;
        std::memcpy(storage.data() + 1, buf.data(), buf.size());
        // NUM is the result's low six bits plus one, so 0xFFFFFFC0 gives one range and the higher
        // bits are ignored.
        nvme_feature_show_fields(0x03, 0xFFFFFFC0, storage.data() + 1);
        EXPECT_EQ(capture.out(), "\tNumber of LBA Ranges (NUM): 1\n" + first);
    }
    {
        twtest::NvmePrintCapture capture;
        // 0x3F gives all 64 entries, and the 63 zeroed entries after the first print the zero
        // form.
        nvme_feature_show_fields(0x03, 0x3F, storage.data() + 1);
        const std::string text = capture.out();
        const std::string head = "\tNumber of LBA Ranges (NUM): 64\n" + first;
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(Count(text, "\ttype "), 64u);
        EXPECT_EQ(text.substr(text.size() - zero.size()), zero);
    }

    struct Case {
        uint8_t type;
        const char* line;
    } types[] = {{0, "0 - Reserved"},       {1, "0x1 - Filesystem"},         {2, "0x2 - RAID"},
                 {3, "0x3 - Cache"},        {4, "0x4 - Page / Swap file"},   {5, "0x5 - Reserved"},
                 {0x7F, "0x7f - Reserved"}, {0xFF, "0xff - Vendor Specific"}};
    for (const Case& c : types) {
        nvme_lba_range_type range;
        std::memset(&range, 0, sizeof range);
        range.type = c.type;
        twtest::NvmePrintCapture capture;
        show_lba_range(&range, 0);
        const std::string text = capture.out();
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string("\ttype       : ") + c.line);
    }
    twtest::NvmePrintCapture capture;
    // A null range prints nothing.
    show_lba_range(nullptr, -1);
    EXPECT_EQ(capture.out(), "");
}

// length is passed apart from buf, so a row can claim more data than its bytes hold.
struct DirectiveCase {
    const char* name;
    uint8_t dtype, doper;
    uint32_t result;
    std::vector<uint8_t> buf;
    size_t length;
    std::string out, err;
};

// Identify data: byte 0 holds support bits and byte 32 enabled bits, with bit 0 for identify and
// bit 1 for streams. Stream parameters are 16-bit fields at 0, 2 and 4, a 32-bit SWS at 16, and
// 16-bit fields at 20, 22 and 24.
TEST(NvmePrintFeatureTest, DirectiveFields) {
    std::vector<uint8_t> identify(4096);
    identify[0] = 0x1;
    identify[32] = 0x3;
    std::vector<uint8_t> params(32);
    Put(params, 0, 0x10, 2);
    Put(params, 2, 0x20, 2);
    Put(params, 4, 3, 2);
    Put(params, 16, 0x10000, 4);
    Put(params, 20, 2, 2);
    Put(params, 22, 4, 2);
    Put(params, 24, 0xFFFF, 2);
    // Stream status is a 16-bit count then 16-bit IDs, so 9, 1 reads as 0x0109 = 265.
    std::vector<uint8_t> status = {5, 0, 7, 0, 9, 1};  // claims five, holds two

    const std::string none = "";
    const DirectiveCase cases[] = {
        {"identify parameters", 0, 1, 0, identify, identify.size(),
         "\tDirective support \n\t\tIdentify Directive  : supported\n\t\tStream Directive    : not supported\n"
         "\tDirective status \n\t\tIdentify Directive  : enabled\n\t\tStream Directive    : enabled\n",
         none},
        {"identify, other operation", 0, 2, 0, identify, identify.size(), none,
         "invalid directive operations for Identify Directives\n"},
        {"stream parameters", 1, 1, 0, params, params.size(),
         "\tMax Streams Limit                          (MSL): 16\n"
         "\tNVM Subsystem Streams Available           (NSSA): 32\n"
         "\tNVM Subsystem Streams Open                (NSSO): 3\n"
         "\tStream Write Size (in unit of LB size)     (SWS): 65536\n"
         "\tStream Granularity Size (in unit of SWS)   (SGS): 2\n"
         "\tNamespece Streams Allocated                (NSA): 4\n"
         "\tNamespace Streams Open                     (NSO): 65535\n",
         none},
        {"no open streams", 1, 2, 0, {0, 0}, 2, "\tOpen Stream Count  : 0\n", none},
        {"status within its buffer",
         1,
         2,
         0,
         {2, 0, 7, 0, 9, 1},
         6,
         "\tOpen Stream Count  : 2\n\tStream Identifier 000001 : 7\n\tStream Identifier 000002 : 265\n",
         none},
        {"status claiming more than its buffer", 1, 2, 0, status, status.size(),
         "\tOpen Stream Count  : 5\n\tStream Identifier 000001 : 7\n\tStream Identifier 000002 : 265\n", none},
        {"status with an odd byte over",
         1,
         2,
         0,
         {0xFF, 0xFF, 7, 0, 9},
         5,
         "\tOpen Stream Count  : 65535\n\tStream Identifier 000001 : 7\n",
         none},
        {"resources", 1, 3, 0xABCD1234, {}, 0, "\tNamespace Streams Allocated (NSA): 4660\n", none},
        {"streams, other operation", 1, 0, 0, params, params.size(), none,
         "invalid directive operations for Streams Directives\n"},
        {"other type", 2, 1, 0, params, params.size(), none, "invalid directive type\n"},
    };
    // Invalid type or operation pairs write only to stderr, and the status rows show the printer
    // stopping at the buffer's end even when the count claims more IDs.
    for (const DirectiveCase& c : cases) {
        twtest::NvmePrintCapture capture;
        nvme_directive_show_fields(c.dtype, c.doper, c.result, c.buf.data(), c.length);
        EXPECT_EQ(capture.out(), c.out) << c.name;
        EXPECT_EQ(capture.err(), c.err) << c.name;
    }

    // Without a length the count alone says how many identifiers there are.
    std::vector<uint8_t> three = {3, 0, 1, 0, 2, 0, 3, 0};
    twtest::NvmePrintCapture capture;
    // Called without the length argument, so the count word decides that three IDs are read from
    // the eight bytes.
    nvme_directive_show_fields(1, 2, 0, three.data());
    EXPECT_EQ(Count(capture.out(), "\tStream Identifier "), 3u);
}

// Each recorded page gives the controller's status and result; a nonzero status means the feature
// was refused, and a row then expects no text.
TEST(NvmePrintFeatureTest, FeaturesOfTheEmulatedMachine) {
    struct Case {
        const char* page;
        uint32_t fid;
        std::string text;  // empty: the controller refused the feature
    } cases[] = {
        {"feature-01", 0x01,
         "\tHigh Priority Weight   (HPW): 1\n\tMedium Priority Weight (MPW): 1\n\tLow Priority Weight    (LPW): 1\n"
         "\tArbitration Burst       (AB): No limit\n"},
        {"feature-02", 0x02, "\tWorkload Hint (WH): 0 - No Workload\n\tPower State   (PS): 0\n"},
        {"feature-03", 0x03, ""},
        {"feature-04", 0x04,
         "\tThreshold Type Select         (THSEL): 0 - Over Temperature Threshold\n"
         "\tThreshold Temperature Select (TMPSEL): 0 - Composite Temperature\n"
         "\tTemperature Threshold         (TMPTH): 70 C\n"},
        {"feature-05", 0x05,
         "\tDeallocated or Unwritten Logical Block Error Enable (DULBE): Disabled\n"
         "\tTime Limited Error Recovery                          (TLER): 0 ms\n"},
        {"feature-06", 0x06, "\tVolatile Write Cache Enable (WCE): Enabled\n"},
        {"feature-07", 0x07,
         "\tNumber of IO Completion Queues Allocated (NCQA): 64\n"
         "\tNumber of IO Submission Queues Allocated (NSQA): 64\n"},
        {"feature-08", 0x08, "\tAggregation Time     (TIME): 0 usec\n\tAggregation Threshold (THR): 1\n"},
        {"feature-09", 0x09, "\tCoalescing Disable (CD): True\n\tInterrupt Vector   (IV): 0\n"},
        {"feature-0a", 0x0A, "\tDisable Normal (DN): False\n"},
        {"feature-0b", 0x0B,
         "\tFirmware Activation Notices     : Do not send async event\n"
         "\tNamespace Attribute Notices     : Send NameSpace Attribute Changed event\n"
         "\tSMART / Health Critical Warnings: Do not send async event\n"},
        {"feature-0c", 0x0C, ""},
        {"feature-0d", 0x0D, ""},
        {"feature-13", 0x13, ""},
        {"feature-14", 0x14, ""},
        {"feature-80", 0x80, ""},
        {"feature-81", 0x81, ""},
        {"feature-82", 0x82, ""},
        {"feature-83", 0x83, ""},
    };
    for (const Case& c : cases) {
        twtest::NvmeLabPage page;
        ASSERT_TRUE(twtest::LoadNvmeLabPage("qemu_nvme0_pages.txt", c.page, &page)) << c.page;
        EXPECT_EQ(page.status == 0, !c.text.empty()) << c.page << " status " << page.status;
        // Refused pages are not printed, since their result carries no feature fields.
        if (page.status != 0) continue;
        std::vector<uint8_t> buf(4096);
        // Page data is copied over a zeroed 4096-byte buffer, so fields the page does not cover
        // read as zero.
        std::copy(page.data.begin(), page.data.end(), buf.begin());
        EXPECT_EQ(Feature(c.fid, page.result, buf), c.text) << c.page;
    }
}

}  // namespace
