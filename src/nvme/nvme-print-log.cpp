/*
 * Formats NVMe log pages, Reservation Report data, the namespace table and the subsystem list as
 * text on print_stream(). Each public show_* function writes a heading and then one "name : value"
 * line per field. Helpers in the anonymous namespace carry the counter blocks, the per-opcode
 * effects table, the sanitize decodings and the reservation entry lists. The HUMAN flag in a mode
 * argument adds decoded lines to the effects and sanitize output. Multi-byte values held as byte
 * arrays are assembled little-endian by Le16, and the reservation printer caps its entry count by
 * the buffer length the caller gives.
 */
#include "nvme/nvme-print-log.h"

#include <cstring>

#include "nvme/nvme-names.h"
#include "nvme/nvme-print-common.h"
#include "nvme/nvme-print-stream.h"
#include "nvme/suffix.h"

namespace nvmetool {

namespace {

// Temperatures arrive in kelvin; subtracting this gives whole degrees Celsius, so 300 K prints as
// 27 C.
constexpr int kKelvinOffset = 273;
constexpr int kSmartSensors = 8;
// Number of firmware revision slots in the log; frs[0] is printed as slot 1.
constexpr int kFirmwareSlots = 7;
// One effects entry per 8-bit opcode, so each table is walked over opcodes 0 to 255.
constexpr int kOpcodes = 256;
// Printed under the banner and then after each entry's heading and after its body.
constexpr const char* kErrorSeparator = ".................";

// Reads a little-endian 16-bit value from two bytes: {0x42, 0x01} gives 0x0142, which is 322.
uint16_t Le16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// The "'" flag groups thousands as the process locale says; ISO C++ does not
// name it, so the pedantic format check is off for these lines only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wpedantic"
void PrintSmartCounters(FILE* out, const nvme_smart_log* smart) {
    // Prints the ten 128-bit SMART counters, each converted by int128_to_double and shown with no
    // fraction digits; %'.0Lf takes a long double.
    std::fprintf(out, "data_units_read                     : %'.0Lf\n", int128_to_double(smart->data_units_read));
    std::fprintf(out, "data_units_written                  : %'.0Lf\n", int128_to_double(smart->data_units_written));
    std::fprintf(out, "host_read_commands                  : %'.0Lf\n", int128_to_double(smart->host_reads));
    std::fprintf(out, "host_write_commands                 : %'.0Lf\n", int128_to_double(smart->host_writes));
    std::fprintf(out, "controller_busy_time                : %'.0Lf\n", int128_to_double(smart->ctrl_busy_time));
    std::fprintf(out, "power_cycles                        : %'.0Lf\n", int128_to_double(smart->power_cycles));
    std::fprintf(out, "power_on_hours                      : %'.0Lf\n", int128_to_double(smart->power_on_hours));
    std::fprintf(out, "unsafe_shutdowns                    : %'.0Lf\n", int128_to_double(smart->unsafe_shutdowns));
    std::fprintf(out, "media_errors                        : %'.0Lf\n", int128_to_double(smart->media_errors));
    std::fprintf(out, "num_err_log_entries                 : %'.0Lf\n", int128_to_double(smart->num_err_log_entries));
}

// The 128-bit counters of the Endurance Group log, printed the same way with the shorter label
// width of show_endurance_log.
void PrintEnduranceCounters(FILE* out, const nvme_endurance_group_log* log) {
    std::fprintf(out, "endurance_estimate    : %'.0Lf\n", int128_to_double(log->endurance_estimate));
    std::fprintf(out, "data_units_read       : %'.0Lf\n", int128_to_double(log->data_units_read));
    std::fprintf(out, "data_units_written    : %'.0Lf\n", int128_to_double(log->data_units_written));
    std::fprintf(out, "media_units_written   : %'.0Lf\n", int128_to_double(log->media_units_written));
}
#pragma GCC diagnostic pop

// Lists every opcode whose entry has CSUPP set; unsupported opcodes print nothing. admin selects
// both the "ACS"/"IOCS" label and the name table nvme_cmd_to_string consults. In HUMAN mode
// show_effects_log_human appends the decoded effects and ends the line; otherwise a bare line
// break does.
void PrintEffectsTable(FILE* out, const uint32_t* entries, int admin, unsigned int flags) {
    for (int opcode = 0; opcode < kOpcodes; ++opcode) {
        const uint32_t effect = entries[opcode];
        if ((effect & NVME_CMD_EFFECTS_CSUPP) == 0) continue;
        const char* name = nvme_cmd_to_string(admin, static_cast<uint8_t>(opcode));
        if (admin != 0) {
            // The opcode is left-justified after its label so both forms fill nine columns: "ACS"
            // plus 6 and "IOCS" plus 5.
            std::fprintf(out, "ACS%-6d[%-32s] %08x", opcode, name, effect);
        } else {
            std::fprintf(out, "IOCS%-5d[%-32s] %08x", opcode, name, effect);
        }
        if ((flags & HUMAN) != 0) {
            show_effects_log_human(effect);
        } else {
            std::fprintf(out, "\n");
        }
    }
}

// Appends the progress as a percentage only while the status field says a sanitize is in progress;
// otherwise it just ends the line show_sanitize_log began.
void show_sanitize_log_sprog(FILE* out, uint32_t progress, uint16_t status) {
    if ((status & NVME_SANITIZE_LOG_STATUS_MASK) == NVME_SANITIZE_LOG_IN_PROGESS) {
        // progress counts in units of 1/65536 of the whole, so 16384 prints "(25.000000%)".
        std::fprintf(out, "\t(%f%%)\n", static_cast<double>(progress) * 100 / 65536);
    } else {
        std::fprintf(out, "\n");
    }
}

// Decodes SSTAT: get_sanitize_log_sstat_status_str names the low three bits, bits 7:3 give a pass
// count, and bit 8 is the Global Data Erased flag.
void show_sanitize_log_sstat(FILE* out, uint16_t status) {
    std::fprintf(out, "\t[2:0]\t%s\n", get_sanitize_log_sstat_status_str(status));
    std::fprintf(out, "\t[7:3]\t%s:\t%u\n", "Number of completed passes if most recent operation was overwrite",
                 (status & NVME_SANITIZE_LOG_NUM_CMPLTED_PASS_MASK) >> 3);
    std::fprintf(out, "\t  [8]\t");
    if ((status & NVME_SANITIZE_LOG_GLOBAL_DATA_ERASED) != 0) {
        std::fprintf(out, "Global Data Erased set: NVM storage has not been written\n");
    } else {
        std::fprintf(out, "Global Data Erased cleared: NVM storage has been written\n");
    }
}

// Entries of `size` bytes after a header of the same size that `bytes` bytes
// hold, at most the count the data claims. Signed arithmetic, wide enough for
// any length: a length below the header gives none.
int ReservationEntries(int bytes, int size, int regctl) {
    // With bytes 4096, size 64 and regctl 100, fit is (4096 - 64) / 64 = 63, so 63 entries are
    // shown, not 100. With bytes 0, fit is -1 and the loops print nothing.
    const int64_t fit = (static_cast<int64_t>(bytes) - size) / size;
    return regctl < fit ? regctl : static_cast<int>(fit);
}

// Prints count plain entries that start after the plain header. Each entry is copied with memcpy
// into a local struct, so the byte buffer need not be aligned for nvme_registered_ctrl.
void PrintReservationEntries(FILE* out, const uint8_t* data, int count) {
    for (int i = 0; i < count; ++i) {
        nvme_registered_ctrl entry;
        std::memcpy(&entry, data + sizeof(nvme_reservation_status) + i * sizeof entry, sizeof entry);
        std::fprintf(out, "regctl[%d] :\n", i);
        std::fprintf(out, "  cntlid  : %x\n", entry.cntlid);
        std::fprintf(out, "  rcsts   : %x\n", entry.rcsts);
        std::fprintf(out, "  hostid  : %lx\n", entry.hostid);
        std::fprintf(out, "  rkey    : %lx\n", entry.rkey);
    }
}

// Same as PrintReservationEntries for the extended form: the entries follow the extended header
// and carry a byte-array host identifier.
void PrintReservationEntriesExt(FILE* out, const uint8_t* data, int count) {
    for (int i = 0; i < count; ++i) {
        nvme_registered_ctrl_ext entry;
        std::memcpy(&entry, data + sizeof(nvme_reservation_status_ext) + i * sizeof entry, sizeof entry);
        std::fprintf(out, "regctlext[%d] :\n", i);
        std::fprintf(out, "  cntlid     : %x\n", entry.cntlid);
        std::fprintf(out, "  rcsts      : %x\n", entry.rcsts);
        std::fprintf(out, "  rkey       : %lx\n", entry.rkey);
        std::fprintf(out, "  hostid     : ");
        // Each hostid byte is printed in hex, with no separator between bytes.
        for (uint8_t byte : entry.hostid) std::fprintf(out, "%x", byte);
        std::fprintf(out, "\n");
    }
}

}  // namespace

// Prints the active firmware information and then the revision of each slot.
void show_fw_log(const nvme_firmware_log_page* fw_log, const char* devname) {
    FILE* out = print_stream();
    std::fprintf(out, "Firmware Log for device:%s\n", devname);
    std::fprintf(out, "afi  : %#x\n", fw_log->afi);
    for (int slot = 1; slot <= kFirmwareSlots; ++slot) {
        const uint64_t frs = fw_log->frs[slot - 1];
        // A zero slot entry is skipped, so only filled slots appear, each with the text form
        // fw_to_string gives for it.
        if (frs != 0) std::fprintf(out, "frs%d : %#016lx (%s)\n", slot, frs, fw_to_string(frs));
    }
}

void show_smart_log(const nvme_smart_log* smart, unsigned int nsid, const char* devname) {
    FILE* out = print_stream();
    std::fprintf(out, "Smart Log for NVME device:%s namespace-id:%x\n", devname, nsid);
    std::fprintf(out, "critical_warning                    : %#x\n", smart->critical_warning);
    // The composite temperature is a little-endian byte pair: {0x42, 0x01} is 322 K and prints as
    // 49 C.
    std::fprintf(out, "temperature                         : %d C\n", Le16(smart->temperature) - kKelvinOffset);
    std::fprintf(out, "available_spare                     : %u%%\n", smart->avail_spare);
    std::fprintf(out, "available_spare_threshold           : %u%%\n", smart->spare_thresh);
    std::fprintf(out, "percentage_used                     : %u%%\n", smart->percent_used);
    // The counters sit between the percentages and the temperature times.
    PrintSmartCounters(out, smart);
    std::fprintf(out, "Warning Temperature Time            : %u\n", smart->warning_temp_time);
    std::fprintf(out, "Critical Composite Temperature Time : %u\n", smart->critical_comp_time);
    for (int i = 0; i < kSmartSensors; ++i) {
        const uint16_t sensor = smart->temp_sensor[i];
        // A sensor reading of zero is skipped; the others are numbered from 1.
        if (sensor == 0) continue;
        std::fprintf(out, "Temperature Sensor %d                : %d C\n", i + 1, sensor - kKelvinOffset);
    }
    std::fprintf(out, "Thermal Management T1 Trans Count   : %u\n", smart->thm_temp1_trans_count);
    std::fprintf(out, "Thermal Management T2 Trans Count   : %u\n", smart->thm_temp2_trans_count);
    std::fprintf(out, "Thermal Management T1 Total Time    : %u\n", smart->thm_temp1_total_time);
    std::fprintf(out, "Thermal Management T2 Total Time    : %u\n", smart->thm_temp2_total_time);
}

// Prints a banner and then each of the first `entries` records between separator lines; an entries
// of 0 prints only the banner and one separator.
void show_error_log(const nvme_error_log_page* err_log, int entries, const char* devname) {
    FILE* out = print_stream();
    std::fprintf(out, "Error Log Entries for device:%s entries:%d\n", devname, entries);
    std::fprintf(out, "%s\n", kErrorSeparator);
    for (int i = 0; i < entries; ++i) {
        const nvme_error_log_page& entry = err_log[i];
        std::fprintf(out, " Entry[%2d]   \n", i);
        std::fprintf(out, "%s\n", kErrorSeparator);
        std::fprintf(out, "error_count  : %lu\n", entry.error_count);
        std::fprintf(out, "sqid         : %d\n", entry.sqid);
        std::fprintf(out, "cmdid        : %#x\n", entry.cmdid);
        // The status field is shifted right by one so that bit 0, the phase tag, is dropped before
        // nvme_status_to_string names the code.
        std::fprintf(out, "status_field : %#x(%s)\n", entry.status_field,
                     nvme_status_to_string(static_cast<uint32_t>(entry.status_field >> 1)));
        std::fprintf(out, "parm_err_loc : %#x\n", entry.parm_error_location);
        std::fprintf(out, "lba          : %#lx\n", entry.lba);
        std::fprintf(out, "nsid         : %#x\n", entry.nsid);
        std::fprintf(out, "vs           : %d\n", entry.vs);
        std::fprintf(out, "cs           : %#lx\n", entry.cs);
        std::fprintf(out, "%s\n", kErrorSeparator);
    }
}

// Prints "CSUPP+" unconditionally, which matches PrintEffectsTable calling it only for supported
// opcodes; every CSE case ends the line.
void show_effects_log_human(uint32_t effect) {
    FILE* out = print_stream();
    // "+" for a set bit, "-" for a clear one.
    auto sign = [effect](uint32_t bit) { return (effect & bit) != 0 ? "+" : "-"; };
    std::fprintf(out, "  CSUPP+");
    std::fprintf(out, "  LBCC%s", sign(NVME_CMD_EFFECTS_LBCC));
    std::fprintf(out, "  NCC%s", sign(NVME_CMD_EFFECTS_NCC));
    std::fprintf(out, "  NIC%s", sign(NVME_CMD_EFFECTS_NIC));
    std::fprintf(out, "  CCC%s", sign(NVME_CMD_EFFECTS_CCC));
    // The field under NVME_CMD_EFFECTS_CSE_MASK, shifted down by 16: values 0 to 2 are named, and
    // any other value prints as reserved.
    switch ((effect & NVME_CMD_EFFECTS_CSE_MASK) >> 16) {
        case 0:
            std::fprintf(out, "  No command restriction\n");
            break;
        case 1:
            std::fprintf(out, "  No other command for same namespace\n");
            break;
        case 2:
            std::fprintf(out, "  No other command for any namespace\n");
            break;
        default:
            std::fprintf(out, "  Reserved CSE\n");
            break;
    }
}

// The admin table comes first, then the I/O table after a blank line; flags reaches
// PrintEffectsTable unchanged.
void show_effects_log(const nvme_effects_log_page* effects, unsigned int flags) {
    FILE* out = print_stream();
    std::fprintf(out, "Admin Command Set\n");
    PrintEffectsTable(out, effects->acs, 1, flags);
    std::fprintf(out, "\nNVM Command Set\n");
    PrintEffectsTable(out, effects->iocs, 0, flags);
}

// group_id is shown in hex after the device name.
void show_endurance_log(const nvme_endurance_group_log* endurance_group, uint16_t group_id, const char* devname) {
    FILE* out = print_stream();
    std::fprintf(out, "Endurance Group Log for NVME device:%s Group ID:%x\n", devname, group_id);
    std::fprintf(out, "avl_spare_threshold   : %u\n", endurance_group->avl_spare_threshold);
    std::fprintf(out, "percent_used          : %u%%\n", endurance_group->percent_used);
    PrintEnduranceCounters(out, endurance_group);
}

// The device name is never printed; the (void) cast keeps the unused parameter quiet.
void show_sanitize_log(const nvme_sanitize_log_page* sanitize, unsigned int mode, const char* devname) {
    (void)devname;
    FILE* out = print_stream();
    const bool human = (mode & HUMAN) != 0;
    // The line is left open so HUMAN mode can append the percentage before the break.
    std::fprintf(out, "Sanitize Progress                     (SPROG) :  %u", sanitize->progress);
    if (human) {
        show_sanitize_log_sprog(out, sanitize->progress, sanitize->status);
    } else {
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "Sanitize Status                       (SSTAT) :  %#x\n", sanitize->status);
    if (human) show_sanitize_log_sstat(out, sanitize->status);
    std::fprintf(out, "Sanitize Command Dword 10 Information (SCDW10):  %#x\n", sanitize->cdw10_info);
    std::fprintf(out, "Estimated Time For Overwrite                  :  %u\n", sanitize->est_ovrwrt_time);
    std::fprintf(out, "Estimated Time For Block Erase                :  %u\n", sanitize->est_blk_erase_time);
    std::fprintf(out, "Estimated Time For Crypto Erase               :  %u\n", sanitize->est_crypto_erase_time);
}

// Copies the header out of the raw bytes and prints its fields. It then prints the
// registered-controller entries in the plain or extended form that bit 0 of cdw11 selects. The
// entry count is the smaller of regctl and what fits in `bytes`.
void show_nvme_resv_report(const nvme_reservation_status* status, int bytes, uint32_t cdw11) {
    FILE* out = print_stream();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(status);
    const bool extended = (cdw11 & 1) != 0;
    // ReservationEntries uses this one size both for the header and for each entry.
    const int header =
        static_cast<int>(extended ? sizeof(nvme_reservation_status_ext) : sizeof(nvme_reservation_status));
    std::fprintf(out, "\nNVME Reservation status:\n\n");
    // The header fields sit at the same offsets in both forms, all within the
    // first 10 bytes; a buffer shorter than those shows none of them.
    if (bytes >= kReservationHeaderFields) {
        // Zero-initialised so the fields past the copied prefix hold zero, not stack contents.
        nvme_reservation_status head{};
        std::memcpy(&head, data, kReservationHeaderFields);
        // regctl is a little-endian byte pair: {0x03, 0x00} means three registered controllers.
        const int regctl = Le16(head.regctl);
        std::fprintf(out, "gen       : %d\n", head.gen);
        std::fprintf(out, "rtype     : %d\n", head.rtype);
        std::fprintf(out, "regctl    : %d\n", regctl);
        std::fprintf(out, "ptpls     : %d\n", head.ptpls);
        const int count = ReservationEntries(bytes, header, regctl);
        if (extended) {
            PrintReservationEntriesExt(out, data, count);
        } else {
            PrintReservationEntries(out, data, count);
        }
    }
    std::fprintf(out, "\n");
}

// Prints one table row; the namespace size and use are multiplied by the data size of the format
// in use.
void show_list_item(list_item item) {
    FILE* out = print_stream();
    // The low nibble of flbas picks the LBA format in use, so flbas 0x12 selects lbaf[2].
    const nvme_lbaf& format = item.ns.lbaf[item.ns.flbas & 0x0F];
    int64_t lba = lba_data_size(format.ds);  // widened with its sign
    // nsze and nuse count logical blocks; multiplying in 64-bit unsigned and then converting gives
    // bytes as a double. For example, 1953525168 blocks of 512 bytes is 1000204886016 bytes.
    double nsze = static_cast<double>(item.ns.nsze * static_cast<uint64_t>(lba));
    double nuse = static_cast<double>(item.ns.nuse * static_cast<uint64_t>(lba));
    // The suffix helpers take each value by address; the numbers printed are the values they leave
    // there, with the suffixes they return.
    const char* s_suffix = suffix_si_get(&nsze);
    const char* u_suffix = suffix_si_get(&nuse);
    const char* l_suffix = suffix_binary_get(&lba);

    char usage[128];
    char format_text[128];
    std::snprintf(usage, sizeof usage, "%6.2f %2sB / %6.2f %2sB", nuse, u_suffix, nsze, s_suffix);
    std::snprintf(format_text, sizeof format_text, "%3.0f %2sB + %2d B", static_cast<double>(lba), l_suffix, format.ms);
    // The precisions cap the serial at 20, the model at 40 and the firmware revision at 8
    // characters, so these fixed-size fields are read only up to that length.
    std::fprintf(out, "%-16s %-*.*s %-*.*s %-9d %-26s %-16s %-.*s\n", item.node, 20, 20, item.ctrl.sn, 40, 40,
                 item.ctrl.mn, item.nsid, usage, format_text, 8, item.ctrl.fr);
}

// The two heading lines use the same widths as show_list_item's row format, so the columns line
// up.
void show_list_items(const list_item* list_items, unsigned int len) {
    FILE* out = print_stream();
    std::fprintf(out, "%-16s %-20s %-40s %-9s %-26s %-16s %-8s\n", "Node", "SN", "Model", "Namespace", "Usage",
                 "Format", "FW Rev");
    std::fprintf(out, "%-16s %-20s %-40s %-9s %-26s %-16s %-8s\n", "----------------", "--------------------",
                 "----------------------------------------", "---------", "--------------------------",
                 "----------------", "--------");
    for (unsigned int i = 0; i < len; ++i) show_list_item(list_items[i]);
}

void show_nvme_subsystem_list(const subsys_list_item* slist, int n) {
    FILE* out = print_stream();
    for (int i = 0; i < n; ++i) {
        const subsys_list_item& subsystem = slist[i];
        std::fprintf(out, "%s - NQN=%s\n", subsystem.name, subsystem.subsysnqn);
        // A backslash line separates each subsystem heading from its controller lines, one " +-
        // name transport address" line per controller.
        std::fprintf(out, "\\\n");
        for (int j = 0; j < subsystem.nctrls; ++j) {
            const ctrl_list_item& ctrl = subsystem.ctrls[j];
            std::fprintf(out, " +- %s %s %s\n", ctrl.name, ctrl.transport, ctrl.address);
        }
    }
}

}  // namespace nvmetool
