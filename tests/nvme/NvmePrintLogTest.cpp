/*
 * Checks the plain-text printers by redirecting their shared output stream into memory and
 * comparing exact text. Capture installs an open_memstream stream with set_print_stream, runs the
 * printer, then restores nullptr and returns what was written. Pages start zeroed, with only the
 * fields under test set. The fixture forces the C locale so number formatting does not depend on
 * the host. Tests cover the firmware, SMART, error, effects, endurance and sanitize logs;
 * reservation reports, including how their length limits the output; the namespace table and its
 * unit scaling; the subsystem tree; and the printing of recorded pages against golden files.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "NvmeLabPages.h"
#include "nvme/nvme-print-log.h"
#include "nvme/nvme-print-stream.h"

namespace {

using namespace nvmetool;

// What a printer wrote to the printers' stream.
std::string Capture(const std::function<void()>& print) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    set_print_stream(stream);
    print();
    // The stream is reset before it is closed, so no printer is left holding the closed stream.
    set_print_stream(nullptr);
    // fclose flushes the stream and finalises text and size, so both are read only after it.
    std::fclose(stream);
    std::string result(text, size);
    // The buffer belongs to the caller once open_memstream returns, and is released after copying.
    std::free(text);
    return result;
}

std::string Golden(const std::string& name) {
    // If the file cannot be opened, the result is an empty string and the comparison fails.
    std::ifstream in(std::string(TW_TEST_DATA_DIR) + "/nvme/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountOf(const std::string& text, const std::string& what) {
    int count = 0;
    // The search restarts one past each match, so overlapping occurrences are counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

void PutLe(uint8_t* field, uint64_t value, int bytes) {
    // Stores the lowest byte first; bytes must be 8 or fewer.
    for (int i = 0; i < bytes; ++i) field[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <typename T>
T Zeroed() {
    T page;
    // Clears padding and every field the test leaves unset.
    std::memset(&page, 0, sizeof page);
    return page;
}

class NvmePrintLogTest : public testing::Test {
protected:
    // The C locale fixes the decimal point and number formatting that the expected texts rely on.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
};

TEST_F(NvmePrintLogTest, FirmwareLogShowsFilledSlotsOnlyWithTheirText) {
    auto log = Zeroed<nvme_firmware_log_page>();
    log.afi = 0x11;
    std::memcpy(&log.frs[0], "1.0.1\0\0\0", 8);
    std::memcpy(&log.frs[6], "A B\x7f\x80xyz", 8);
    // Slots that are zero are skipped. The text in parentheses shows NUL, 0x7F, 0x80 and the space
    // all as '.'.
    EXPECT_EQ(Capture([&] { show_fw_log(&log, "/dev/nvme0"); }),
              "Firmware Log for device:/dev/nvme0\n"
              "afi  : 0x11\n"
              "frs1 : 0x0000312e302e31 (1.0.1...)\n"
              "frs7 : 0x7a7978807f422041 (A.B..xyz)\n");
    log.afi = 0;
    // An afi of zero prints as "0" with no 0x prefix, while 0x11 keeps its prefix.
    EXPECT_EQ(Capture([&] { show_fw_log(&log, "nvme1"); }),
              "Firmware Log for device:nvme1\n"
              "afi  : 0\n"
              "frs1 : 0x0000312e302e31 (1.0.1...)\n"
              "frs7 : 0x7a7978807f422041 (A.B..xyz)\n");
}

TEST_F(NvmePrintLogTest, SmartLogConvertsTemperaturesAndWideCounters) {
    auto smart = Zeroed<nvme_smart_log>();
    smart.critical_warning = 0;
    PutLe(smart.temperature, 300, 2);
    smart.avail_spare = 100;
    smart.spare_thresh = 10;
    smart.percent_used = 255;
    PutLe(smart.data_units_read, 1234567, 8);
    // Only byte 8 is set, so the value is 2^64. It must print exactly, which shows wide counters
    // are not cut to 64 bits.
    smart.data_units_written[8] = 1;  // 2^64
    std::memset(smart.host_reads, 0xFF, 8);
    PutLe(smart.host_writes, 2, 1);
    PutLe(smart.ctrl_busy_time, 3, 1);
    PutLe(smart.power_cycles, 4, 1);
    PutLe(smart.power_on_hours, 5, 1);
    PutLe(smart.unsafe_shutdowns, 6, 1);
    PutLe(smart.media_errors, 7, 1);
    PutLe(smart.num_err_log_entries, 8, 1);
    smart.warning_temp_time = 9;
    smart.critical_comp_time = 4294967295u;
    smart.temp_sensor[1] = 310;
    smart.temp_sensor[7] = 200;
    smart.thm_temp1_trans_count = 11;
    smart.thm_temp2_trans_count = 12;
    smart.thm_temp1_total_time = 13;
    smart.thm_temp2_total_time = 14;
    // 300 kelvin minus 273 gives 27 C. The sensors give 310 - 273 = 37 C and 200 - 273 = -73 C, so
    // the result is signed. Sensors are numbered from 1, and the zero ones are left out.
    EXPECT_EQ(Capture([&] { show_smart_log(&smart, 0xFFFFFFFF, "/dev/nvme0n1"); }),
              "Smart Log for NVME device:/dev/nvme0n1 namespace-id:ffffffff\n"
              "critical_warning                    : 0\n"
              "temperature                         : 27 C\n"
              "available_spare                     : 100%\n"
              "available_spare_threshold           : 10%\n"
              "percentage_used                     : 255%\n"
              "data_units_read                     : 1234567\n"
              "data_units_written                  : 18446744073709551616\n"
              "host_read_commands                  : 18446744073709551615\n"
              "host_write_commands                 : 2\n"
              "controller_busy_time                : 3\n"
              "power_cycles                        : 4\n"
              "power_on_hours                      : 5\n"
              "unsafe_shutdowns                    : 6\n"
              "media_errors                        : 7\n"
              "num_err_log_entries                 : 8\n"
              "Warning Temperature Time            : 9\n"
              "Critical Composite Temperature Time : 4294967295\n"
              "Temperature Sensor 2                : 37 C\n"
              "Temperature Sensor 8                : -73 C\n"
              "Thermal Management T1 Trans Count   : 11\n"
              "Thermal Management T2 Trans Count   : 12\n"
              "Thermal Management T1 Total Time    : 13\n"
              "Thermal Management T2 Total Time    : 14\n");
}

TEST_F(NvmePrintLogTest, ErrorLogPrintsEachEntryBetweenSeparators) {
    std::vector<nvme_error_log_page> entries(2, Zeroed<nvme_error_log_page>());
    entries[0].error_count = 5;
    entries[0].sqid = 1;
    entries[0].cmdid = 0x12;
    entries[0].status_field = 0x4005;  // phase bit 1, INVALID_FIELD with Do Not Retry
    entries[0].parm_error_location = 0x28;
    entries[0].lba = 0x1000;
    entries[0].nsid = 1;
    entries[1].error_count = 1ull << 40;
    entries[1].sqid = 0xFFFF;
    entries[1].vs = 255;
    entries[1].nsid = 0xFFFFFFFF;
    entries[1].cs = 0xDEADBEEF;
    const std::string separator = ".................\n";
    // Each entry is framed by a separator, its index line and another separator, and the last
    // entry is followed by one more. Non-zero hex fields carry 0x while zero ones print as plain
    // 0.
    EXPECT_EQ(Capture([&] { show_error_log(entries.data(), 2, "nvme0"); }),
              "Error Log Entries for device:nvme0 entries:2\n" + separator + " Entry[ 0]   \n" + separator +
                  "error_count  : 5\n"
                  "sqid         : 1\n"
                  "cmdid        : 0x12\n"
                  "status_field : 0x4005(INVALID_FIELD: A reserved coded value or an unsupported value in a "
                  "defined field)\n"
                  "parm_err_loc : 0x28\n"
                  "lba          : 0x1000\n"
                  "nsid         : 0x1\n"
                  "vs           : 0\n"
                  "cs           : 0\n" +
                  separator + " Entry[ 1]   \n" + separator +
                  "error_count  : 1099511627776\n"
                  "sqid         : 65535\n"
                  "cmdid        : 0\n"
                  "status_field : 0(SUCCESS: The command completed successfully)\n"
                  "parm_err_loc : 0\n"
                  "lba          : 0\n"
                  "nsid         : 0xffffffff\n"
                  "vs           : 255\n"
                  "cs           : 0xdeadbeef\n" +
                  separator);
    // With no entries only the title and one separator appear, so the null pointer is never read.
    EXPECT_EQ(Capture([&] { show_error_log(nullptr, 0, "nvme0"); }),
              "Error Log Entries for device:nvme0 entries:0\n" + separator);
}

TEST_F(NvmePrintLogTest, EffectsHumanDecodesEachBitAndTheSubmissionRule) {
    struct Case {
        uint32_t effect;
        const char* line;
    } cases[] = {
        {0x00001, "  CSUPP+  LBCC-  NCC-  NIC-  CCC-  No command restriction\n"},
        {0x00003, "  CSUPP+  LBCC+  NCC-  NIC-  CCC-  No command restriction\n"},
        {0x00004, "  CSUPP+  LBCC-  NCC+  NIC-  CCC-  No command restriction\n"},
        {0x00008, "  CSUPP+  LBCC-  NCC-  NIC+  CCC-  No command restriction\n"},
        {0x00010, "  CSUPP+  LBCC-  NCC-  NIC-  CCC+  No command restriction\n"},
        {0x1001F, "  CSUPP+  LBCC+  NCC+  NIC+  CCC+  No other command for same namespace\n"},
        {0x20000, "  CSUPP+  LBCC-  NCC-  NIC-  CCC-  No other command for any namespace\n"},
        {0xFFFF0000, "  CSUPP+  LBCC-  NCC-  NIC-  CCC-  Reserved CSE\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Capture([&] { show_effects_log_human(c.effect); }), c.line) << std::hex << c.effect;
    }
}

TEST_F(NvmePrintLogTest, EffectsLogListsSupportedOpcodesOfBothSets) {
    auto effects = Zeroed<nvme_effects_log_page>();
    effects.acs[2] = 0x10003;
    effects.acs[0xC0] = 0x1;    // no name in the admin table
    // Entries whose bit 0 is clear are skipped.
    effects.acs[6] = 0x10002;   // not supported: skipped
    effects.iocs[1] = 0x20003;  // Write
    effects.iocs[255] = 0xFFFFFFFF;
    // The opcode is printed in decimal and padded, the name is padded inside the brackets (with
    // Unknown where none exists), then the raw value in hex. In HUMAN mode the decoded bits
    // follow.
    EXPECT_EQ(Capture([&] { show_effects_log(&effects, HUMAN); }),
              "Admin Command Set\n"
              "ACS2     [Get Log Page                    ] 00010003  CSUPP+  LBCC+  NCC-  NIC-  CCC-  No other "
              "command for same namespace\n"
              "ACS192   [Unknown                         ] 00000001  CSUPP+  LBCC-  NCC-  NIC-  CCC-  No command "
              "restriction\n"
              "\nNVM Command Set\n"
              "IOCS1    [Write                           ] 00020003  CSUPP+  LBCC+  NCC-  NIC-  CCC-  No other "
              "command for any namespace\n"
              "IOCS255  [Unknown                         ] ffffffff  CSUPP+  LBCC+  NCC+  NIC+  CCC+  Reserved "
              "CSE\n");
    // Without HUMAN only the raw hex value follows the name.
    EXPECT_EQ(Capture([&] { show_effects_log(&effects, TERSE | VS | RAW); }),
              "Admin Command Set\n"
              "ACS2     [Get Log Page                    ] 00010003\n"
              "ACS192   [Unknown                         ] 00000001\n"
              "\nNVM Command Set\n"
              "IOCS1    [Write                           ] 00020003\n"
              "IOCS255  [Unknown                         ] ffffffff\n");
}

TEST_F(NvmePrintLogTest, EnduranceLogShowsItsCounters) {
    auto log = Zeroed<nvme_endurance_group_log>();
    log.avl_spare_threshold = 5;
    log.percent_used = 101;
    PutLe(log.endurance_estimate, 1000, 2);
    // Only byte 15 is set, giving 2^120. It prints as the exact decimal
    // 1329227995784915872903807060280344576.
    log.data_units_read[15] = 1;  // 2^120, beyond the long double's exact range
    PutLe(log.data_units_written, 0xFFFFFFFFFFFFFFFFull, 8);
    PutLe(log.media_units_written, 77, 1);
    // The group ID prints in hex, and 101% is shown without being clamped.
    EXPECT_EQ(Capture([&] { show_endurance_log(&log, 0x1A, "nvme2"); }),
              "Endurance Group Log for NVME device:nvme2 Group ID:1a\n"
              "avl_spare_threshold   : 5\n"
              "percent_used          : 101%\n"
              "endurance_estimate    : 1000\n"
              "data_units_read       : 1329227995784915872903807060280344576\n"
              "data_units_written    : 18446744073709551615\n"
              "media_units_written   : 77\n");
}

TEST_F(NvmePrintLogTest, SanitizeLogDecodesStatusInHumanMode) {
    auto log = Zeroed<nvme_sanitize_log_page>();
    log.progress = 16384;
    log.status = 0x0102;
    log.cdw10_info = 0x21;
    log.est_ovrwrt_time = 1;
    log.est_blk_erase_time = 0xFFFFFFFF;
    log.est_crypto_erase_time = 3;
    const std::string tail =
        "Sanitize Command Dword 10 Information (SCDW10):  0x21\n"
        "Estimated Time For Overwrite                  :  1\n"
        "Estimated Time For Block Erase                :  4294967295\n"
        "Estimated Time For Crypto Erase               :  3\n";
    // 16384 of 65536 is 25%. The percentage appears only in HUMAN mode and only while bits 2:0
    // report a sanitize in progress. Status 0x102 decodes to state 2, 0 passes and bit 8 set.
    EXPECT_EQ(Capture([&] { show_sanitize_log(&log, HUMAN, "nvme0"); }),
              "Sanitize Progress                     (SPROG) :  16384\t(25.000000%)\n"
              "Sanitize Status                       (SSTAT) :  0x102\n"
              "\t[2:0]\tSanitize in Progress.\n"
              "\t[7:3]\tNumber of completed passes if most recent operation was overwrite:\t0\n"
              "\t  [8]\tGlobal Data Erased set: NVM storage has not been written\n" +
                  tail);
    // Without HUMAN the decoded status lines are left out.
    EXPECT_EQ(Capture([&] { show_sanitize_log(&log, 0, "nvme0"); }),
              "Sanitize Progress                     (SPROG) :  16384\n"
              "Sanitize Status                       (SSTAT) :  0x102\n" +
                  tail);
    // Not in progress: no percentage; five passes, global data erased cleared.
    log.status = 0x2B;
    // 0x2B: bits 2:0 give 3 (failed), bits 7:3 give 5 passes, and bit 8 is clear.
    EXPECT_EQ(Capture([&] { show_sanitize_log(&log, HUMAN, "nvme0"); }),
              "Sanitize Progress                     (SPROG) :  16384\n"
              "Sanitize Status                       (SSTAT) :  0x2b\n"
              "\t[2:0]\tMost Recent Sanitize Command Failed.\n"
              "\t[7:3]\tNumber of completed passes if most recent operation was overwrite:\t5\n"
              "\t  [8]\tGlobal Data Erased cleared: NVM storage has been written\n" +
                  tail);
}

// Reservation Report data of exactly `bytes` bytes (at least one, so that a
// short or negative length still hands over an address), each registered
// controller numbered from 1.
std::vector<uint8_t> ReservationData(int bytes, bool extended, uint16_t regctl) {
    // Has at least one byte, so data() is never empty, yet the printer is still told the original
    // length.
    std::vector<uint8_t> data(bytes > 0 ? static_cast<size_t>(bytes) : 1, 0);
    const size_t header = extended ? 64 : 24;
    uint8_t head[64] = {};
    PutLe(head, 0x01020304, 4);  // gen
    head[4] = 2;                 // rtype
    PutLe(head + 5, regctl, 2);
    head[9] = 1;  // ptpls
    // The header is copied only as far as the buffer reaches, so a short buffer holds a partial
    // header.
    std::memcpy(data.data(), head, std::min(data.size(), header));
    // The header size doubles as the entry size. Entries are filled only while a whole one fits,
    // and n counts from 1.
    for (size_t at = header, n = 1; at + header <= data.size(); at += header, ++n) {
        PutLe(&data[at], 0x10 + n, 2);           // cntlid
        data[at + 2] = static_cast<uint8_t>(n);  // rcsts
        if (extended) {
            PutLe(&data[at + 8], 0xAB00 + n, 8);  // rkey
            // The extended hostid is 16 bytes of i * n, so entry 1 holds 00 to 0f.
            for (int i = 0; i < 16; ++i) data[at + 16 + i] = static_cast<uint8_t>(i * n);
        } else {
            PutLe(&data[at + 8], 0x1122334455667788ull + n, 8);  // hostid
            PutLe(&data[at + 16], 0xAB00 + n, 8);                // rkey
        }
    }
    return data;
}

TEST_F(NvmePrintLogTest, ReservationReportPrintsHeaderAndEntriesOfBothForms) {
    auto data = ReservationData(72, false, 5);
    // 72 bytes hold the 24-byte header and two entries, so only two of the five registered
    // controllers are printed. gen 0x01020304 prints as 16909060.
    EXPECT_EQ(Capture([&] { show_nvme_resv_report(reinterpret_cast<nvme_reservation_status*>(data.data()), 72, 0); }),
              "\nNVME Reservation status:\n\n"
              "gen       : 16909060\n"
              "rtype     : 2\n"
              "regctl    : 5\n"
              "ptpls     : 1\n"
              "regctl[0] :\n"
              "  cntlid  : 11\n"
              "  rcsts   : 1\n"
              "  hostid  : 1122334455667789\n"
              "  rkey    : ab01\n"
              "regctl[1] :\n"
              "  cntlid  : 12\n"
              "  rcsts   : 2\n"
              "  hostid  : 112233445566778a\n"
              "  rkey    : ab02\n"
              "\n");
    // 128 extended bytes hold a 64-byte header and one entry. cdw11 0xFF has bit 0 set, which
    // selects the extended form.
    data = ReservationData(128, true, 1);
    EXPECT_EQ(
        Capture([&] { show_nvme_resv_report(reinterpret_cast<nvme_reservation_status*>(data.data()), 128, 0xFF); }),
        "\nNVME Reservation status:\n\n"
        "gen       : 16909060\n"
        "rtype     : 2\n"
        "regctl    : 1\n"
        "ptpls     : 1\n"
        "regctlext[0] :\n"
        "  cntlid     : 11\n"
        "  rcsts      : 1\n"
        "  rkey       : ab01\n"
        "  hostid     : 0123456789abcdef\n"
        "\n");
}

TEST_F(NvmePrintLogTest, ReservationReportNeverReadsPastTheLengthGiven) {
    struct Case {
        int bytes;
        bool extended;
        uint16_t regctl;
        bool header;
        int entries;
    } cases[] = {
        {72, false, 5, true, 2},       {95, false, 5, true, 2},      {96, false, 5, true, 3},
        {96, false, 1, true, 1},       {24, false, 5, true, 0},      {47, false, 5, true, 0},
        {23, false, 5, true, 0},       {1, false, 5, false, 0},      {0, false, 5, false, 0},
        {-1, false, 5, false, 0},      {-48, false, 5, false, 0},    {64, true, 5, true, 0},
        {63, true, 5, true, 0},        {24, true, 5, true, 0},       {200, true, 5, true, 2},
        {200, true, 0, true, 0},       {-128, true, 9, false, 0},    {4096, false, 65535, true, 169},
        {INT_MIN, false, 5, false, 0}, {INT_MIN, true, 5, false, 0}, {10, false, 5, true, 0},
        {9, false, 5, false, 0},       {10, true, 5, true, 0},       {9, true, 5, false, 0},
    };
    for (const Case& c : cases) {
        auto data = ReservationData(c.bytes, c.extended, c.regctl);
        const std::string text = Capture([&] {
            show_nvme_resv_report(reinterpret_cast<nvme_reservation_status*>(data.data()), c.bytes, c.extended ? 1 : 0);
        });
        SCOPED_TRACE(testing::Message() << "bytes " << c.bytes << (c.extended ? " extended" : ""));
        if (!c.header) {
            // Without a header, only the title and the closing blank lines are printed.
            EXPECT_EQ(text, "\nNVME Reservation status:\n\n\n");
            continue;
        }
        EXPECT_EQ(text.rfind("\nNVME Reservation status:\n\ngen       : 16909060\nrtype     : 2\nregctl    : " +
                                 std::to_string(c.regctl) + "\nptpls     : 1\n",
                             0),
                  0u);
        // Output always ends with a blank line after the last line.
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
        EXPECT_EQ(CountOf(text, "gen       : "), c.header ? 1 : 0);
        EXPECT_EQ(CountOf(text, "ptpls     : "), c.header ? 1 : 0);
        EXPECT_EQ(CountOf(text, c.extended ? "regctlext[" : "regctl["), c.entries);
    }
}

// A namespace with the LBA format of index flbas & 0xF.
list_item Namespace(uint64_t nsze, uint64_t nuse, uint8_t flbas, uint8_t ds, uint16_t ms) {
    auto item = Zeroed<list_item>();
    std::strcpy(item.node, "/dev/nvme0n1");
    std::memcpy(item.ctrl.sn, "SERIAL-0123456789ABC", 20);  // all 20, no terminator
    std::memcpy(item.ctrl.mn, "Model M  ", 9);
    // "Model M  " is 9 bytes plus 31 spaces, filling the 40-byte model field.
    std::memset(item.ctrl.mn + 9, ' ', 31);
    std::memcpy(item.ctrl.fr, "FW-1.2.3", 8);
    item.nsid = 1;
    item.ns.nsze = nsze;
    item.ns.nuse = nuse;
    item.ns.flbas = flbas;
    item.ns.lbaf[flbas & 0x0F].ds = ds;
    item.ns.lbaf[flbas & 0x0F].ms = ms;
    return item;
}

TEST_F(NvmePrintLogTest, NamespaceTableShowsHeaderAndOneRowPerNamespace) {
    const std::string header =
        "Node             SN                   Model                                    Namespace Usage          "
        "            Format           FW Rev  \n"
        "---------------- -------------------- ---------------------------------------- --------- "
        "-------------------------- ---------------- --------\n";
    // With no items, only the two header lines are printed.
    EXPECT_EQ(Capture([] { show_list_items(nullptr, 0); }), header);

    // The first item uses format 0 with ds 9 (512 B + 8 B). 250000 * 512 = 128.00 MB used and
    // 1000000 * 512 = 512.00 MB total. The second uses format 3 with ds 12 (4 KiB). 2097152 * 4096
    // = 8589934592, shown as 8.59 GB.
    std::vector<list_item> items = {Namespace(1000000, 250000, 0x10, 9, 8), Namespace(2097152, 0, 0x03, 12, 0)};
    // The namespace column is printed signed, so this shows -1.
    items[1].nsid = -1;
    std::strcpy(items[1].node, "/dev/nvme10n4096");
    EXPECT_EQ(Capture([&] { show_list_items(items.data(), 2); }),
              header +
                  "/dev/nvme0n1     SERIAL-0123456789ABC Model M                                  1         "
                  "128.00  MB / 512.00  MB    512   B +  8 B   FW-1.2.3\n"
                  "/dev/nvme10n4096 SERIAL-0123456789ABC Model M                                  -1        "
                  "  0.00   B /   8.59  GB      4 KiB +  0 B   FW-1.2.3\n");
}

TEST_F(NvmePrintLogTest, NamespaceRowScalesBlockSizesOfEveryShift) {
    struct Case {
        uint64_t nsze, nuse;
        uint8_t ds;
        uint16_t ms;
        const char* usage_and_format;
    } cases[] = {
        {0, 0, 0, 0, "  0.00   B /   0.00   B      1   B +  0 B  "},
        {1536, 1536, 0, 0, "  1.54  kB /   1.54  kB      1   B +  0 B  "},
        {1, 1, 10, 64, "  1.02  kB /   1.02  kB      1 KiB + 64 B  "},
        {1, 1, 11, 0, "  2.05  kB /   2.05  kB      2 KiB +  0 B  "},
        {1, 1, 20, 0, "  1.05  MB /   1.05  MB      1 MiB +  0 B  "},
        {1, 0, 31, 0, "  0.00   B / 18446.74  PB   -1 GiB +  0 B  "},
        {1, 1, 32, 0, "  0.00   B /   0.00   B      0   B +  0 B  "},
        {5, 5, 255, 0, "  0.00   B /   0.00   B      0   B +  0 B  "},
    };
    for (const Case& c : cases) {
        const std::string row = Capture([&] { show_list_item(Namespace(c.nsze, c.nuse, 0, c.ds, c.ms)); });
        // The usage column starts after Node, SN, Model and Namespace plus their separators: 16 +
        // 1 + 20 + 1 + 40 + 1 + 9 + 1 = 89. It spans 26 + 1 + 16 = 43 characters.
        EXPECT_EQ(row.substr(89, 43), c.usage_and_format) << "ds " << int(c.ds) << ": " << row;
    }
}

TEST_F(NvmePrintLogTest, SubsystemListShowsEachSubsystemWithItsControllers) {
    char name0[] = "nvme-subsys0", nqn0[] = "nqn.2014.08.org.nvmexpress:uuid:1", name1[] = "nvme-subsys1",
         nqn1[] = "nqn.test:empty";
    char c0[] = "nvme0", a0[] = "traddr=0000:00:04.0", t0[] = "pcie", c1[] = "nvme1",
         a1[] = "traddr=127.0.0.1 trsvcid=4420", t1[] = "tcp";
    ctrl_list_item ctrls[] = {{c0, a0, t0}, {c1, a1, t1}};
    subsys_list_item list[] = {{name0, nqn0, 2, ctrls}, {name1, nqn1, 0, nullptr}};
    // Each subsystem prints its name and NQN, a backslash line, then one " +- name transport
    // address" line per controller.
    EXPECT_EQ(Capture([&] { show_nvme_subsystem_list(list, 2); }),
              "nvme-subsys0 - NQN=nqn.2014.08.org.nvmexpress:uuid:1\n"
              "\\\n"
              " +- nvme0 pcie traddr=0000:00:04.0\n"
              " +- nvme1 tcp traddr=127.0.0.1 trsvcid=4420\n"
              "nvme-subsys1 - NQN=nqn.test:empty\n"
              "\\\n");
    // A zero or negative count prints nothing.
    EXPECT_EQ(Capture([&] { show_nvme_subsystem_list(list, 0); }), "");
    EXPECT_EQ(Capture([&] { show_nvme_subsystem_list(list, -1); }), "");
}

// Pages a QEMU controller sent on the emulated machine.
TEST_F(NvmePrintLogTest, RealErrorAndEffectsLogsPrintAsCaptured) {
    twtest::NvmeLabPage page;
    ASSERT_TRUE(twtest::LoadNvmeLabPage("qemu_nvme0_pages.txt", "error-log", &page));
    ASSERT_EQ(page.status, 0);
    // The size must be a whole number of entries, so the copy below fills the vector exactly.
    ASSERT_EQ(page.data.size() % sizeof(nvme_error_log_page), 0u);
    std::vector<nvme_error_log_page> errors(page.data.size() / sizeof(nvme_error_log_page));
    std::memcpy(errors.data(), page.data.data(), page.data.size());
    EXPECT_EQ(Capture([&] { show_error_log(errors.data(), static_cast<int>(errors.size()), "/dev/nvme0"); }),
              Golden("lab/qemu_nvme0_error_log.txt"));

    ASSERT_TRUE(twtest::LoadNvmeLabPage("qemu_nvme0_pages.txt", "effects-log", &page));
    ASSERT_EQ(page.status, 0);
    // The recorded effects page must be exactly one page in size before it is copied in.
    ASSERT_EQ(page.data.size(), sizeof(nvme_effects_log_page));
    nvme_effects_log_page effects;
    std::memcpy(&effects, page.data.data(), sizeof effects);
    EXPECT_EQ(Capture([&] { show_effects_log(&effects, HUMAN); }), Golden("lab/qemu_nvme0_effects_log.txt"));
}

}  // namespace
