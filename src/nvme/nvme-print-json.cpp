/*
 * Builds JSON renderings of NVMe identify pages, log pages, reservation reports and device and
 * subsystem lists, and prints each one. Every public function creates a root object, fills it with
 * fields and with arrays that are attached to the root before their elements are added, and hands
 * the tree to print_and_free, which prints it, optionally ends the line on print_stream() and
 * frees it. Small helpers in the anonymous namespace turn raw fields into strings or numbers: text
 * up to a NUL, lowercase hex, little-endian 16-bit values, one power state descriptor, and byte
 * totals computed through a double. Counts taken from the device, such as npss, nlbaf and regctl,
 * are capped by array sizes or by the reported length before any entry is read.
 */
#include "nvme/nvme-print-json.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nvme/nvme-models.h"
#include "nvme/nvme-names.h"
#include "nvme/nvme-print-common.h"
#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

// Caps the psds loop so that a device reporting npss of 40 still reads only the 32 descriptors the
// page holds.
constexpr int kPowerStates = 32;  // descriptors an Identify Controller page holds
// Caps the lbafs loop in the same way, so an nlbaf above 15 never indexes past lbaf[15].
constexpr int kLbaFormats = 16;   // formats an Identify Namespace page holds

// The field's characters up to the first NUL, at most size of them.
std::string field_text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Two lowercase hex digits per byte with no separators, so {0x0a, 0xff} becomes "0aff" and a count
// of 0 gives an empty string; digits holds the two digits and the NUL.
std::string hex_string(const uint8_t* bytes, size_t count) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// Assembles the value from the byte order in memory whatever the host's order: p[0] = 0x34 and
// p[1] = 0x12 give 0x1234.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Ends every printer; root is freed here and must not be touched afterwards. The list printers
// pass false and get no trailing newline.
void print_and_free(json_object* root, bool line_break) {
    json_print_object(root, nullptr);
    if (line_break) {
        std::fputs("\n", print_stream());
    }
    json_free_object(root);
}

// Returns a new object holding the twelve descriptor fields; json_nvme_id_ctrl appends one such
// object to psds for each descriptor it prints.
json_object* power_state(const nvme_id_power_state& ps) {
    json_object* o = json_create_object();
    json_object_add_value_int(o, "max_power", ps.max_power);
    json_object_add_value_int(o, "flags", ps.flags);
    json_object_add_value_uint(o, "entry_lat", ps.entry_lat);
    json_object_add_value_uint(o, "exit_lat", ps.exit_lat);
    json_object_add_value_int(o, "read_tput", ps.read_tput);
    json_object_add_value_int(o, "read_lat", ps.read_lat);
    json_object_add_value_int(o, "write_tput", ps.write_tput);
    json_object_add_value_int(o, "write_lat", ps.write_lat);
    json_object_add_value_int(o, "idle_power", ps.idle_power);
    json_object_add_value_int(o, "idle_scale", ps.idle_scale);
    json_object_add_value_int(o, "active_power", ps.active_power);
    json_object_add_value_int(o, "active_work_scale", ps.active_work_scale);
    return o;
}

// blocks x size through a double, as the table has always shown byte counts;
// a product that the double rounds up to 2^64 stays at the largest value.
uint64_t bytes_via_double(uint64_t blocks, uint64_t size) {
    // The product is taken modulo 2^64 in integer arithmetic before conversion, and above 2^53 the
    // double keeps only its top bits.
    const double bytes = static_cast<double>(blocks * size);
    // 2^64 itself does not fit in uint64_t, so a product that rounds up to it is mapped to
    // UINT64_MAX instead of being cast; for example, 2^64 - 1 becomes the double 2^64 and yields
    // UINT64_MAX.
    return bytes >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

}  // namespace

// Copies at most tofmtsz characters of tofmt, stopping at a NUL, then strips trailing blanks, so
// "ABC  " with width 5 becomes "ABC". Output longer than fmt_sz - 1 is cut by snprintf. An empty
// or all-blank field keeps its padding, because the terminator only moves while a non-blank
// remains.
void format(char* formatter, size_t fmt_sz, const char* tofmt, size_t tofmtsz) {
    // With no room at all, even for the NUL, nothing is written.
    if (fmt_sz == 0) {
        return;
    }
    // The "%-*.*s" width and precision must be int; both are set to the field size, so the text is
    // padded to that size and never longer.
    const int width = static_cast<int>(tofmtsz);
    std::snprintf(formatter, fmt_sz, "%-*.*s", width, width, tofmt);
    size_t end = std::strlen(formatter);
    while (end > 0 && formatter[end - 1] == ' ') {
        --end;
    }
    if (end > 0) {
        formatter[end] = '\0';
    }
}

// mode is ignored. vs, when given, receives the vendor-specific area and the root and can add its
// own fields before printing.
void json_nvme_id_ctrl(const nvme_id_ctrl* ctrl, unsigned int /*mode*/, vendor_show_fn vs) {
    const nvme_id_ctrl& c = *ctrl;
    json_object* root = json_create_object();
    json_object_add_value_int(root, "vid", c.vid);
    json_object_add_value_int(root, "ssvid", c.ssvid);
    json_object_add_value_string(root, "sn", field_text(c.sn, sizeof c.sn).c_str());
    json_object_add_value_string(root, "mn", field_text(c.mn, sizeof c.mn).c_str());
    json_object_add_value_string(root, "fr", field_text(c.fr, sizeof c.fr).c_str());
    json_object_add_value_int(root, "rab", c.rab);
    // The three ieee bytes are read least significant first: {0x11, 0x22, 0x33} gives 0x332211.
    json_object_add_value_int(root, "ieee", c.ieee[2] * 65536 + c.ieee[1] * 256 + c.ieee[0]);
    json_object_add_value_int(root, "cmic", c.cmic);
    json_object_add_value_int(root, "mdts", c.mdts);
    json_object_add_value_int(root, "cntlid", c.cntlid);
    json_object_add_value_uint(root, "ver", c.ver);
    json_object_add_value_uint(root, "rtd3r", c.rtd3r);
    json_object_add_value_uint(root, "rtd3e", c.rtd3e);
    json_object_add_value_uint(root, "oaes", c.oaes);
    json_object_add_value_int(root, "ctratt", c.ctratt);
    json_object_add_value_int(root, "rrls", c.rrls);
    json_object_add_value_int(root, "oacs", c.oacs);
    json_object_add_value_int(root, "acl", c.acl);
    json_object_add_value_int(root, "aerl", c.aerl);
    json_object_add_value_int(root, "frmw", c.frmw);
    json_object_add_value_int(root, "lpa", c.lpa);
    json_object_add_value_int(root, "elpe", c.elpe);
    json_object_add_value_int(root, "npss", c.npss);
    json_object_add_value_int(root, "avscc", c.avscc);
    json_object_add_value_int(root, "apsta", c.apsta);
    json_object_add_value_int(root, "wctemp", c.wctemp);
    json_object_add_value_int(root, "cctemp", c.cctemp);
    json_object_add_value_int(root, "mtfa", c.mtfa);
    json_object_add_value_uint(root, "hmpre", c.hmpre);
    json_object_add_value_uint(root, "hmmin", c.hmmin);
    json_object_add_value_float(root, "tnvmcap", int128_to_double(c.tnvmcap));
    json_object_add_value_float(root, "unvmcap", int128_to_double(c.unvmcap));
    json_object_add_value_uint(root, "rpmbs", c.rpmbs);
    json_object_add_value_int(root, "edstt", c.edstt);
    json_object_add_value_int(root, "dsto", c.dsto);
    json_object_add_value_int(root, "fwug", c.fwug);
    json_object_add_value_int(root, "kas", c.kas);
    json_object_add_value_int(root, "hctma", c.hctma);
    json_object_add_value_int(root, "mntmt", c.mntmt);
    json_object_add_value_int(root, "mxtmt", c.mxtmt);
    json_object_add_value_int(root, "sanicap", c.sanicap);
    json_object_add_value_int(root, "hmminds", c.hmminds);
    json_object_add_value_int(root, "hmmaxd", c.hmmaxd);
    json_object_add_value_int(root, "nsetidmax", c.nsetidmax);
    json_object_add_value_int(root, "sqes", c.sqes);
    json_object_add_value_int(root, "cqes", c.cqes);
    json_object_add_value_int(root, "maxcmd", c.maxcmd);
    json_object_add_value_uint(root, "nn", c.nn);
    json_object_add_value_int(root, "oncs", c.oncs);
    json_object_add_value_int(root, "fuses", c.fuses);
    json_object_add_value_int(root, "fna", c.fna);
    json_object_add_value_int(root, "vwc", c.vwc);
    json_object_add_value_int(root, "awun", c.awun);
    json_object_add_value_int(root, "awupf", c.awupf);
    json_object_add_value_int(root, "nvscc", c.nvscc);
    json_object_add_value_int(root, "acwu", c.acwu);
    json_object_add_value_int(root, "sgls", c.sgls);
    // subnqn is left out when its first byte is NUL, so older controllers without the field print
    // no empty key.
    if (c.subnqn[0] != '\0') {
        json_object_add_value_string(root, "subnqn", field_text(c.subnqn, sizeof c.subnqn).c_str());
    }
    json_object_add_value_int(root, "ioccsz", c.ioccsz);
    json_object_add_value_int(root, "iorcsz", c.iorcsz);
    json_object_add_value_int(root, "icdoff", c.icdoff);
    json_object_add_value_int(root, "ctrattr", c.ctrattr);
    json_object_add_value_int(root, "msdbd", c.msdbd);

    json_array* psds = json_create_array();
    json_object_add_value_array(root, "psds", psds);
    // npss is zero-based, so npss 0 still prints one descriptor and npss 3 prints four.
    for (int i = 0; i <= c.npss && i < kPowerStates; ++i) {
        json_array_add_value_object(psds, power_state(c.psd[i]));
    }
    // Runs after psds is filled, so vendor fields appear after the power states.
    if (vs) {
        vs(c.vs, root);
    }
    print_and_free(root, true);
}

// Same shape as the controller printer; mode is ignored, and there is no vendor hook.
void json_nvme_id_ns(const nvme_id_ns* ns, unsigned int /*mode*/) {
    const nvme_id_ns& n = *ns;
    json_object* root = json_create_object();
    json_object_add_value_uint(root, "nsze", n.nsze);
    json_object_add_value_uint(root, "ncap", n.ncap);
    json_object_add_value_uint(root, "nuse", n.nuse);
    json_object_add_value_int(root, "nsfeat", n.nsfeat);
    json_object_add_value_int(root, "nlbaf", n.nlbaf);
    json_object_add_value_int(root, "flbas", n.flbas);
    json_object_add_value_int(root, "mc", n.mc);
    json_object_add_value_int(root, "dpc", n.dpc);
    json_object_add_value_int(root, "dps", n.dps);
    json_object_add_value_int(root, "nmic", n.nmic);
    json_object_add_value_int(root, "rescap", n.rescap);
    json_object_add_value_int(root, "fpi", n.fpi);
    json_object_add_value_int(root, "nawun", n.nawun);
    json_object_add_value_int(root, "nawupf", n.nawupf);
    json_object_add_value_int(root, "nacwu", n.nacwu);
    json_object_add_value_int(root, "nabsn", n.nabsn);
    json_object_add_value_int(root, "nabo", n.nabo);
    json_object_add_value_int(root, "nabspf", n.nabspf);
    json_object_add_value_int(root, "noiob", n.noiob);
    json_object_add_value_float(root, "nvmcap", int128_to_double(n.nvmcap));
    // eui64 and nguid are printed as plain hex strings of their full array sizes, zero bytes
    // included.
    json_object_add_value_string(root, "eui64", hex_string(n.eui64, sizeof n.eui64).c_str());
    json_object_add_value_string(root, "nguid", hex_string(n.nguid, sizeof n.nguid).c_str());

    json_array* lbafs = json_create_array();
    json_object_add_value_array(root, "lbafs", lbafs);
    // nlbaf is zero-based: nlbaf 0 prints one format entry, and the entry count is capped at
    // kLbaFormats.
    for (int i = 0; i <= n.nlbaf && i < kLbaFormats; ++i) {
        json_object* lbaf = json_create_object();
        json_object_add_value_int(lbaf, "ms", n.lbaf[i].ms);
        json_object_add_value_int(lbaf, "ds", n.lbaf[i].ds);
        json_object_add_value_int(lbaf, "rp", n.lbaf[i].rp);
        json_array_add_value_object(lbafs, lbaf);
    }
    print_and_free(root, true);
}

// walk_ns_id_descs calls the lambda once for each descriptor with its type, identifier bytes and
// length. Only types 1 and 2 produce keys; any other type is passed over silently.
void json_nvme_id_ns_descs(const void* data) {
    json_object* root = json_create_object();
    walk_ns_id_descs(data, [root](uint8_t nidt, const uint8_t* id, size_t length) {
        if (nidt == 1) {
            json_object_add_value_string(root, "eui64", hex_string(id, length).c_str());
        } else if (nidt == 2) {
            json_object_add_value_string(root, "nguid", hex_string(id, length).c_str());
        }
    });
    print_and_free(root, true);
}

// entries comes from the caller; a value of zero or below prints an empty errors array. devname is
// unused.
void json_error_log(const nvme_error_log_page* err_log, int entries, const char* /*devname*/) {
    json_object* root = json_create_object();
    json_array* errors = json_create_array();
    json_object_add_value_array(root, "errors", errors);
    for (int i = 0; i < entries; ++i) {
        const nvme_error_log_page& e = err_log[i];
        json_object* o = json_create_object();
        json_object_add_value_uint(o, "error_count", e.error_count);
        json_object_add_value_int(o, "sqid", e.sqid);
        json_object_add_value_int(o, "cmdid", e.cmdid);
        json_object_add_value_int(o, "status_field", e.status_field);
        json_object_add_value_int(o, "parm_error_location", e.parm_error_location);
        json_object_add_value_uint(o, "lba", e.lba);
        json_object_add_value_uint(o, "nsid", e.nsid);
        json_object_add_value_int(o, "vs", e.vs);
        json_object_add_value_uint(o, "cs", e.cs);
        json_array_add_value_object(errors, o);
    }
    print_and_free(root, true);
}

// Bit 0 of cdw11 selects the extended form, which changes both the entry layout and the array key.
void json_nvme_resv_report(const void* status, int bytes, uint32_t cdw11) {
    const auto* data = static_cast<const uint8_t*>(status);
    const bool extended = (cdw11 & 1) != 0;
    // Header and entry are of one size in either form.
    const int size = static_cast<int>(extended ? sizeof(nvme_registered_ctrl_ext) : sizeof(nvme_registered_ctrl));
    // These asserts let size serve as both the header length and the stride: entry i starts at (i
    // + 1) * size.
    static_assert(sizeof(nvme_reservation_status) == sizeof(nvme_registered_ctrl), "header and entry sizes");
    static_assert(sizeof(nvme_reservation_status_ext) == sizeof(nvme_registered_ctrl_ext), "header and entry sizes");
    json_object* root = json_create_object();
    // The header fields sit at the same offsets in both forms, all within the
    // first 10 bytes; a report shorter than those carries none of them, and
    // one shorter than its header no entries.
    int count = 0;
    // Only the header-field bytes are copied, into a zeroed struct, so a report just long enough
    // for them is never read past its end.
    if (bytes >= kReservationHeaderFields) {
        nvme_reservation_status head{};
        std::memcpy(&head, data, kReservationHeaderFields);
        const int regctl = le16(head.regctl);
        json_object_add_value_int(root, "gen", head.gen);
        json_object_add_value_int(root, "rtype", head.rtype);
        json_object_add_value_int(root, "regctl", regctl);
        json_object_add_value_int(root, "ptpls", head.ptpls);
        // fit counts the whole entries after the header. With bytes = 3 * size + 5, fit is 2, so
        // at most two entries print even if regctl says 5. Below size bytes the header fields
        // print but the array stays empty.
        if (bytes >= size) {
            const int fit = (bytes - size) / size;
            count = regctl < fit ? regctl : fit;
        }
    }
    json_array* list = json_create_array();
    json_object_add_value_array(root, extended ? "regctlext" : "regctls", list);
    for (int i = 0; i < count; ++i) {
        // The offset is computed in size_t so that the multiplication stays unsigned.
        const uint8_t* at = data + static_cast<size_t>(i + 1) * static_cast<size_t>(size);
        json_object* o = json_create_object();
        if (extended) {
            nvme_registered_ctrl_ext e;
            // memcpy reads the entry out of the byte buffer without depending on its alignment;
            // the fit check keeps the whole entry within bytes.
            std::memcpy(&e, at, sizeof e);
            json_object_add_value_int(o, "cntlid", e.cntlid);
            json_object_add_value_int(o, "rcsts", e.rcsts);
            json_object_add_value_uint(o, "rkey", e.rkey);
            json_object_add_value_string(o, "hostid", hex_string(e.hostid, sizeof e.hostid).c_str());
        } else {
            nvme_registered_ctrl e;
            std::memcpy(&e, at, sizeof e);
            json_object_add_value_int(o, "cntlid", e.cntlid);
            json_object_add_value_int(o, "rcsts", e.rcsts);
            // The plain form's hostid is a number, printed as such; the extended form's is a byte
            // array, printed as hex.
            json_object_add_value_uint(o, "hostid", e.hostid);
            json_object_add_value_uint(o, "rkey", e.rkey);
        }
        json_array_add_value_object(list, o);
    }
    print_and_free(root, true);
}

// Slots 1 to 7 are printed under a key named by devname; slots whose revision is 0 are skipped.
void json_fw_log(const nvme_firmware_log_page* fw_log, const char* devname) {
    json_object* root = json_create_object();
    json_object* slots = json_create_object();
    json_object_add_value_int(slots, "Active Firmware Slot (afi)", fw_log->afi);
    for (int i = 0; i < 7; ++i) {
        const uint64_t revision = fw_log->frs[i];
        if (revision == 0) {
            continue;
        }
        // 21 bytes holds "Firmware Rev Slot 7", 19 characters plus the NUL.
        char key[21];
        char value[32];
        std::snprintf(key, sizeof key, "Firmware Rev Slot %d", i + 1);
        // The value pairs the raw 64-bit revision, printed in decimal, with fw_to_string's text
        // for the same revision.
        std::snprintf(value, sizeof value, "%lu (%s)", static_cast<unsigned long>(revision), fw_to_string(revision));
        json_object_add_value_string(slots, key, value);
    }
    json_object_add_value_object(root, devname, slots);
    print_and_free(root, true);
}

// group_id and devname are unused; the 128-bit counters are printed as doubles, so values above
// 2^53 lose their low digits.
void json_endurance_log(const nvme_endurance_group_log* endurance_group, uint16_t /*group_id*/,
                        const char* /*devname*/) {
    const nvme_endurance_group_log& g = *endurance_group;
    json_object* root = json_create_object();
    json_object_add_value_int(root, "avl_spare_threshold", g.avl_spare_threshold);
    json_object_add_value_int(root, "percent_used", g.percent_used);
    json_object_add_value_float(root, "endurance_estimate", int128_to_double(g.endurance_estimate));
    json_object_add_value_float(root, "data_units_read", int128_to_double(g.data_units_read));
    json_object_add_value_float(root, "data_units_written", int128_to_double(g.data_units_written));
    json_object_add_value_float(root, "mediate_write_commands", int128_to_double(g.media_units_written));
    print_and_free(root, true);
}

void json_smart_log(const nvme_smart_log* smart, unsigned int /*nsid*/, const char* /*devname*/) {
    const nvme_smart_log& s = *smart;
    json_object* root = json_create_object();
    json_object_add_value_int(root, "critical_warning", s.critical_warning);
    // temperature is a two-byte little-endian field, combined by le16.
    json_object_add_value_int(root, "temperature", le16(s.temperature));
    json_object_add_value_int(root, "avail_spare", s.avail_spare);
    json_object_add_value_int(root, "spare_thresh", s.spare_thresh);
    json_object_add_value_int(root, "percent_used", s.percent_used);
    json_object_add_value_float(root, "data_units_read", int128_to_double(s.data_units_read));
    json_object_add_value_float(root, "data_units_written", int128_to_double(s.data_units_written));
    json_object_add_value_float(root, "host_read_commands", int128_to_double(s.host_reads));
    json_object_add_value_float(root, "host_write_commands", int128_to_double(s.host_writes));
    json_object_add_value_float(root, "controller_busy_time", int128_to_double(s.ctrl_busy_time));
    json_object_add_value_float(root, "power_cycles", int128_to_double(s.power_cycles));
    json_object_add_value_float(root, "power_on_hours", int128_to_double(s.power_on_hours));
    json_object_add_value_float(root, "unsafe_shutdowns", int128_to_double(s.unsafe_shutdowns));
    json_object_add_value_float(root, "media_errors", int128_to_double(s.media_errors));
    json_object_add_value_float(root, "num_err_log_entries", int128_to_double(s.num_err_log_entries));
    json_object_add_value_uint(root, "warning_temp_time", s.warning_temp_time);
    json_object_add_value_uint(root, "critical_comp_time", s.critical_comp_time);
    // Sensors reading 0 are omitted; the key buffer of 21 bytes fits "temperature_sensor_8", which
    // is 20 characters plus the NUL.
    for (int i = 0; i < 8; ++i) {
        if (s.temp_sensor[i] == 0) {
            continue;
        }
        char key[21];
        std::snprintf(key, sizeof key, "temperature_sensor_%d", i + 1);
        json_object_add_value_int(root, key, s.temp_sensor[i]);
    }
    json_object_add_value_uint(root, "thm_temp1_trans_count", s.thm_temp1_trans_count);
    json_object_add_value_uint(root, "thm_temp2_trans_count", s.thm_temp2_trans_count);
    json_object_add_value_uint(root, "thm_temp1_total_time", s.thm_temp1_total_time);
    json_object_add_value_uint(root, "thm_temp2_total_time", s.thm_temp2_total_time);
    print_and_free(root, true);
}

// Emits 512 keys in total: every acs entry, named with command set 1, then every iocs entry, named
// with set 0, each with its opcode and command name.
void json_effects_log(const nvme_effects_log_page* effects_log, const char* /*devname*/) {
    json_object* root = json_create_object();
    char key[128];
    for (int opcode = 0; opcode < 256; ++opcode) {
        std::snprintf(key, sizeof key, "ACS%d (%s)", opcode, nvme_cmd_to_string(1, static_cast<uint8_t>(opcode)));
        json_object_add_value_uint(root, key, effects_log->acs[opcode]);
    }
    for (int opcode = 0; opcode < 256; ++opcode) {
        std::snprintf(key, sizeof key, "IOCS%d (%s)", opcode, nvme_cmd_to_string(0, static_cast<uint8_t>(opcode)));
        json_object_add_value_uint(root, key, effects_log->iocs[opcode]);
    }
    print_and_free(root, true);
}

void json_sanitize_log(const nvme_sanitize_log_page* sanitize_log, const char* devname) {
    const nvme_sanitize_log_page& s = *sanitize_log;
    json_object* root = json_create_object();
    json_object* dev = json_create_object();
    json_object_add_value_int(dev, "sprog", s.progress);

    json_object* sstat = json_create_object();
    // status bit 8 is global_erased, bits 3 to 7 the pass count and bits 0 to 2 the code: 0x10A
    // gives global_erased 1, one completed pass and code 2.
    json_object_add_value_int(sstat, "global_erased", (s.status >> 8) & 0x1);
    json_object_add_value_int(sstat, "no_cmplted_passes", (s.status >> 3) & 0x1F);
    char text[128];
    std::snprintf(text, sizeof text, "(%d) %s", s.status & 0x7, get_sanitize_log_sstat_status_str(s.status));
    json_object_add_value_string(sstat, "status", text);
    json_object_add_value_object(dev, "sstat", sstat);

    json_object_add_value_uint(dev, "cdw10_info", s.cdw10_info);
    json_object_add_value_uint(dev, "time_over_write", s.est_ovrwrt_time);
    json_object_add_value_uint(dev, "time_block_erase", s.est_blk_erase_time);
    json_object_add_value_uint(dev, "time_crypto_erase", s.est_crypto_erase_time);
    // The device's fields are nested under a key named by devname.
    json_object_add_value_object(root, devname, dev);
    print_and_free(root, true);
}

// An empty list prints a root with no Devices array. Text fields go through format into a 41-byte
// buffer, so identify strings are cut at 40 characters.
void json_print_list_items(const list_item* list_items, unsigned len) {
    json_object* root = json_create_object();
    if (len > 0) {
        json_array* devices = json_create_array();
        json_object_add_value_array(root, "Devices", devices);
        // A node that is not /dev/nvme<n> is named after the last controller
        // seen; before any there is none to look up.
        bool have_index = false;
        int index = 0;
        for (unsigned i = 0; i < len; ++i) {
            const list_item& item = list_items[i];
            json_object* dev = json_create_object();
            char text[41];
            json_object_add_value_string(dev, "DevicePath", field_text(item.node, sizeof item.node).c_str());
            format(text, sizeof text, item.ctrl.fr, sizeof item.ctrl.fr);
            json_object_add_value_string(dev, "Firmware", text);
            int n = 0;
            // A node such as /dev/nvme0n1 also matches and yields 0; a node that does not match
            // keeps the previous index and prints no Index key.
            if (std::sscanf(item.node, "/dev/nvme%d", &n) == 1) {
                index = n;
                have_index = true;
                json_object_add_value_int(dev, "Index", index);
            }
            format(text, sizeof text, item.ctrl.mn, sizeof item.ctrl.mn);
            json_object_add_value_string(dev, "ModelNumber", text);
            // product is released with std::free once it has been copied into the tree; when there
            // is no index, or the lookup returns null, "Unknown Device" is printed instead.
            char* product = have_index ? nvme_product_name(index) : nullptr;
            json_object_add_value_string(dev, "ProductName", product ? product : "Unknown Device");
            std::free(product);
            format(text, sizeof text, item.ctrl.sn, sizeof item.ctrl.sn);
            json_object_add_value_string(dev, "SerialNumber", text);

            // The text table's block size, widened with its sign (ds 31 gives 2^64 - 2^31).
            const uint64_t lba =
                static_cast<uint64_t>(static_cast<int64_t>(lba_data_size(item.ns.lbaf[item.ns.flbas & 0xF].ds)));
            // UsedBytes is nuse times the sector size, so nuse 1000 with 512-byte sectors gives
            // 512000; PhysicalSize does the same with nsze.
            json_object_add_value_uint(dev, "UsedBytes", bytes_via_double(item.ns.nuse, lba));
            // The key is spelled as shown, and it holds nsze unscaled, as a block count rather
            // than bytes.
            json_object_add_value_uint(dev, "MaximiumLBA", item.ns.nsze);
            json_object_add_value_uint(dev, "PhysicalSize", bytes_via_double(item.ns.nsze, lba));
            json_object_add_value_uint(dev, "SectorSize", lba);
            json_array_add_value_object(devices, dev);
        }
    }
    print_and_free(root, false);
}

// A count of zero or below prints a root with no Subsystems array.
void json_print_nvme_subsystem_list(const subsys_list_item* slist, int n) {
    json_object* root = json_create_object();
    if (n > 0) {
        json_array* subsystems = json_create_array();
        json_object_add_value_array(root, "Subsystems", subsystems);
        for (int i = 0; i < n; ++i) {
            const subsys_list_item& s = slist[i];
            json_object* head = json_create_object();
            json_object_add_value_string(head, "Name", s.name);
            json_object_add_value_string(head, "NQN", s.subsysnqn);
            json_array_add_value_object(subsystems, head);
            // A subsystem with no controllers adds only its Name and NQN object.
            if (s.nctrls <= 0) {
                continue;
            }
            // The Paths object is added to the same Subsystems array, right after its subsystem's
            // object, as a sibling entry and not nested inside it.
            json_object* paths_holder = json_create_object();
            json_array* paths = json_create_array();
            json_object_add_value_array(paths_holder, "Paths", paths);
            for (int j = 0; j < s.nctrls; ++j) {
                json_object* path = json_create_object();
                json_object_add_value_string(path, "Name", s.ctrls[j].name);
                json_object_add_value_string(path, "Transport", s.ctrls[j].transport);
                json_object_add_value_string(path, "Address", s.ctrls[j].address);
                json_array_add_value_object(paths, path);
            }
            json_array_add_value_object(subsystems, paths_holder);
        }
    }
    // As with the device list, no trailing newline is printed.
    print_and_free(root, false);
}

}  // namespace nvmetool
