/*
 * Prints the decoded fields of Get Features and Directive Receive results on the print stream.
 * nvme_feature_show_fields switches on the feature identifier. It takes bit fields out of the
 * completion's result word and, for a few features, structures out of the returned data buffer.
 * nvme_directive_show_fields does the same by directive type and operation. Small helpers turn
 * enumerated fields into texts and read little-endian numbers byte by byte, and directive requests
 * that cannot be decoded go to the complaint stream, with nothing else printed.
 */
#include "nvme/nvme-print-feature.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

// The format attribute lets the compiler check each call's arguments against its format text, as
// it does for printf.
__attribute__((format(printf, 1, 2))) void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(print_stream(), format, args);
    va_end(args);
}

// Built from single bytes, so the value is the same on any host byte order and the pointer need
// not be aligned: bytes 34 12 give 0x1234.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }
// Each wider read joins two narrower ones, low half first, so le64 reads eight bytes with the
// first as least significant.
uint64_t le64(const unsigned char* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

const char* true_false(uint32_t bit) { return bit ? "True" : "False"; }
const char* enabled_disabled(uint32_t bit) { return bit ? "Enabled" : "Disabled"; }

// Values 5 to 0x7F are reserved, and 0x80 to 0xFF are vendor specific.
const char* nvme_feature_lba_type_to_string(uint8_t type) {
    switch (type) {
        case 0:
            return "Reserved";
        case 1:
            return "Filesystem";
        case 2:
            return "RAID";
        case 3:
            return "Cache";
        case 4:
            return "Page / Swap file";
        default:
            return type <= 0x7F ? "Reserved" : "Vendor Specific";
    }
}

// wh is a 3-bit field, so 3 to 7 all show as reserved.
const char* nvme_feature_wl_hints_to_string(uint32_t wh) {
    switch (wh) {
        case 0:
            return "No Workload";
        case 1:
            return "Extended Idle Period with a Burst of Random Writes";
        case 2:
            return "Heavy Sequential Writes";
        default:
            return "Reserved";
    }
}

const char* nvme_feature_temp_type_to_string(uint32_t type) {
    switch (type) {
        case 0:
            return "Over Temperature Threshold";
        case 1:
            return "Under Temperature Threshold";
        default:
            return "Reserved";
    }
}

// tmpsel is 4 bits wide: 0 names the composite temperature, 1 to 8 name the sensors, and 9 to 15
// give "Reserved".
const char* nvme_feature_temp_sel_to_string(uint32_t sel) {
    static const char* const kSensors[] = {
        "Composite Temperature", "Temperature Sensor 1", "Temperature Sensor 2",
        "Temperature Sensor 3",  "Temperature Sensor 4", "Temperature Sensor 5",
        "Temperature Sensor 6",  "Temperature Sensor 7", "Temperature Sensor 8",
    };
    return sel < sizeof kSensors / sizeof kSensors[0] ? kSensors[sel] : "Reserved";
}

// Only the low three bits select the window; the rest of the word is ignored.
const char* nvme_plm_window(uint32_t window) {
    switch (window & 0x7) {
        case 1:
            return "Deterministic Window (DTWIN)";
        case 2:
            return "Non-deterministic Window (NDWIN)";
        default:
            return "Reserved";
    }
}

// buf must hold 32 entries, each sizeof(nvme_auto_pst) bytes apart and read as a little-endian
// word. ITPT is bits 31:8 and ITPS bits 7:3, so a word of 0x00006410 prints 100 ms and state 2.
void show_auto_pst(const unsigned char* buf) {
    out("\tAuto PST Entries");
    out("\t.................\n");
    for (int i = 0; i < 32; ++i) {
        const uint32_t data = le32(buf + i * sizeof(nvme_auto_pst));
        out("\tEntry[%2d]   \n", i);
        out("\t.................\n");
        out("\tIdle Time Prior to Transition (ITPT): %u ms\n", (data & 0xFFFFFF00) >> 8);
        out("\tIdle Transition Power State   (ITPS): %u\n", (data & 0x000000F8) >> 3);
        out("\t.................\n");
    }
}

// Copying into a local keeps the fields readable whatever buf's alignment; buf must hold a whole
// nvme_host_mem_buffer.
void show_host_mem_buffer(const unsigned char* buf) {
    nvme_host_mem_buffer hmb;
    std::memcpy(&hmb, buf, sizeof hmb);
    out("\tHost Memory Descriptor List Entry Count (HMDLEC): %u\n", hmb.hmdlec);
    out("\tHost Memory Descriptor List Address     (HMDLAU): 0x%x\n", hmb.hmdlau);
    out("\tHost Memory Descriptor List Address     (HMDLAL): 0x%x\n", hmb.hmdlal);
    out("\tHost Memory Buffer Size                  (HSIZE): %u\n", hmb.hsize);
}

// Copied the same way, so buf must hold a whole nvme_plm_config.
void show_plm_config(const unsigned char* buf) {
    nvme_plm_config plm;
    std::memcpy(&plm, buf, sizeof plm);
    out("\tEnable Event          :%04x\n", plm.enable_event);
    out("\tDTWIN Reads Threshold :%lu\n", plm.dtwin_reads_thresh);
    out("\tDTWIN Writes Threshold:%lu\n", plm.dtwin_writes_thresh);
    out("\tDTWIN Time Threshold  :%lu\n", plm.dtwin_time_thresh);
}

// nr_ranges is the last index, not a count, so nr_ranges + 1 entries are printed and buf must hold
// them. Each entry goes to show_lba_range with 0, so each call prints exactly one.
void show_lba_range_buffer(const unsigned char* buf, int nr_ranges) {
    // The buffer need not be aligned for the entries: copy them out one by one.
    for (int i = 0; i <= nr_ranges; ++i) {
        nvme_lba_range_type entry;
        std::memcpy(&entry, buf + i * sizeof entry, sizeof entry);
        show_lba_range(&entry, 0);
    }
}

}  // namespace

// lbrt must point at nr_ranges + 1 entries, since nr_ranges is the last index; 0 prints one entry.
void show_lba_range(const nvme_lba_range_type* lbrt, int nr_ranges) {
    for (int i = 0; i <= nr_ranges; ++i) {
        const nvme_lba_range_type& r = lbrt[i];
        out("\ttype       : %#x - %s\n", r.type, nvme_feature_lba_type_to_string(r.type));
        // Bit 0 says whether the range may be overwritten and bit 1 whether it is hidden; other
        // attribute bits do not change the text.
        out("\tattributes : %#x - %s, %s\n", r.attributes,
            (r.attributes & 0x1) ? "LBA range may be overwritten" : "LBA range should not be overwritten",
            (r.attributes & 0x2) ? "LBA range should be hidden from the OS/EFI/BIOS"
                                 : "LBA range should be visible from the OS/EFI/BIOS");
        out("\tslba       : %#lx\n", r.slba);
        out("\tnlb        : %#lx\n", r.nlb);
        out("\tguid       : ");
        // The GUID prints as its bytes in stored order, two hex digits each, with no separators.
        for (uint8_t byte : r.guid) out("%02x", byte);
        out("\n");
    }
}

void nvme_feature_show_fields(uint32_t fid, uint32_t result, const unsigned char* buf) {
    switch (fid) {
        case NVME_FEAT_ARBITRATION:
            // Each weight is stored one less than its value, so a byte of 0x03 prints 4.
            out("\tHigh Priority Weight   (HPW): %u\n", ((result & 0xFF000000) >> 24) + 1);
            out("\tMedium Priority Weight (MPW): %u\n", ((result & 0x00FF0000) >> 16) + 1);
            out("\tLow Priority Weight    (LPW): %u\n", ((result & 0x0000FF00) >> 8) + 1);
            out("\tArbitration Burst       (AB): ");
            // The burst is two to the power of the 3-bit field, with all ones meaning no limit: 3
            // prints 8, and 7 prints "No limit".
            if ((result & 0x7) == 7) {
                out("No limit\n");
            } else {
                out("%u\n", 1u << (result & 0x7));
            }
            break;
        case NVME_FEAT_POWER_MGMT: {
            const uint32_t wh = (result & 0xE0) >> 5;
            out("\tWorkload Hint (WH): %u - %s\n", wh, nvme_feature_wl_hints_to_string(wh));
            out("\tPower State   (PS): %u\n", result & 0x1F);
            break;
        }
        case NVME_FEAT_LBA_RANGE:
            // The range count is zero-based, so field 0 means one range; the raw field is passed
            // on as the last index.
            out("\tNumber of LBA Ranges (NUM): %u\n", (result & 0x3F) + 1);
            show_lba_range_buffer(buf, static_cast<int>(result & 0x3F));
            break;
        case NVME_FEAT_TEMP_THRESH: {
            const uint32_t thsel = (result & 0x300000) >> 20, tmpsel = (result & 0xF0000) >> 16;
            out("\tThreshold Type Select         (THSEL): %u - %s\n", thsel, nvme_feature_temp_type_to_string(thsel));
            out("\tThreshold Temperature Select (TMPSEL): %u - %s\n", tmpsel, nvme_feature_temp_sel_to_string(tmpsel));
            // The threshold is in kelvins and is shown less 273: 0x0157 (343) prints 70 C.
            out("\tTemperature Threshold         (TMPTH): %d C\n", static_cast<int>(result & 0xFFFF) - 273);
            break;
        }
        case NVME_FEAT_ERR_RECOVERY:
            out("\tDeallocated or Unwritten Logical Block Error Enable (DULBE): %s\n",
                enabled_disabled(result & 0x10000));
            // The recovery limit counts units of 100 ms, so 5 prints 500 ms.
            out("\tTime Limited Error Recovery                          (TLER): %u ms\n", (result & 0xFFFF) * 100);
            break;
        case NVME_FEAT_VOLATILE_WC:
            out("\tVolatile Write Cache Enable (WCE): %s\n", enabled_disabled(result & 0x1));
            break;
        case NVME_FEAT_NUM_QUEUES:
            // Both counts are zero-based: a result of 0x001F003F prints 32 completion queues and
            // 64 submission queues.
            out("\tNumber of IO Completion Queues Allocated (NCQA): %u\n", ((result & 0xFFFF0000) >> 16) + 1);
            out("\tNumber of IO Submission Queues Allocated (NSQA): %u\n", (result & 0xFFFF) + 1);
            break;
        case NVME_FEAT_IRQ_COALESCE:
            // Time counts units of 100 microseconds and the threshold is zero-based, so 0x0A05
            // prints 1000 usec and 6.
            out("\tAggregation Time     (TIME): %u usec\n", ((result & 0xFF00) >> 8) * 100);
            out("\tAggregation Threshold (THR): %u\n", (result & 0xFF) + 1);
            break;
        case NVME_FEAT_IRQ_CONFIG:
            out("\tCoalescing Disable (CD): %s\n", true_false(result & 0x10000));
            out("\tInterrupt Vector   (IV): %u\n", result & 0xFFFF);
            break;
        case NVME_FEAT_WRITE_ATOMIC:
            out("\tDisable Normal (DN): %s\n", true_false(result & 0x1));
            break;
        case NVME_FEAT_ASYNC_EVENT:
            out("\tFirmware Activation Notices     : %s\n",
                (result & 0x200) ? "Send async event" : "Do not send async event");
            out("\tNamespace Attribute Notices     : %s\n", (result & 0x100)
                                                                ? "Send NameSpace Attribute Changed event"
                                                                : "Do not send NameSpace Attribute Changed event");
            // Any set bit among the low eight warning bits prints the send text.
            out("\tSMART / Health Critical Warnings: %s\n",
                (result & 0xFF) ? "Send async event" : "Do not send async event");
            break;
        case NVME_FEAT_AUTO_PST:
            out("\tAutonomous Power State Transition Enable (APSTE): %s\n", enabled_disabled(result & 0x1));
            show_auto_pst(buf);
            break;
        case NVME_FEAT_HOST_MEM_BUF:
            out("\tMemory Return       (MR): %s\n", true_false(result & 0x2));
            out("\tEnable Host Memory (EHM): %s\n", enabled_disabled(result & 0x1));
            show_host_mem_buffer(buf);
            break;
        case NVME_FEAT_PLM_CONFIG:
            out("\tPredictable Latency Window Enabled: %s\n", true_false(result & 0x1));
            show_plm_config(buf);
            break;
        case NVME_FEAT_PLM_WINDOW:
            out("\tWindow Select: %s", nvme_plm_window(result));
            break;
        case NVME_FEAT_SW_PROGRESS:
            out("\tPre-boot Software Load Count (PBSLC): %u\n", result & 0xFF);
            break;
        case NVME_FEAT_HOST_ID:
            // The identifier is read from the first eight bytes of buf, not from result.
            out("\tHost Identifier (HOSTID):  %lu\n", le64(buf));
            break;
        case NVME_FEAT_RESV_MASK:
            out("\tMask Reservation Preempted Notification  (RESPRE): %s\n", true_false(result & 0x8));
            out("\tMask Reservation Released Notification   (RESREL): %s\n", true_false(result & 0x4));
            out("\tMask Registration Preempted Notification (REGPRE): %s\n", true_false(result & 0x2));
            break;
        case NVME_FEAT_RESV_PERSIST:
            out("\tPersist Through Power Loss (PTPL): %s\n", true_false(result & 0x1));
            break;
        // Identifiers without a case here print nothing.
        default:
            break;
    }
}

void nvme_directive_show_fields(uint8_t dtype, uint8_t doper, uint32_t result, const unsigned char* buf,
                                size_t buf_len) {
    switch (dtype) {
        case NVME_DIR_IDENTIFY:
            // Only the return-parameters operation has a layout here. buf must hold at least 33
            // bytes, since support is read from byte 0 and status from byte 32, with bit 0 for
            // Identify and bit 1 for Streams.
            if (doper != NVME_DIR_RCV_ID_OP_PARAM) {
                fprintf(complaint_stream(), "invalid directive operations for Identify Directives\n");
                return;
            }
            out("\tDirective support \n");
            out("\t\tIdentify Directive  : %s\n", (buf[0] & 0x1) ? "supported" : "not supported");
            out("\t\tStream Directive    : %s\n", (buf[0] & 0x2) ? "supported" : "not supported");
            out("\tDirective status \n");
            out("\t\tIdentify Directive  : %s\n", (buf[32] & 0x1) ? "enabled" : "disabled");
            out("\t\tStream Directive    : %s\n", (buf[32] & 0x2) ? "enabled" : "disabled");
            return;
        case NVME_DIR_STREAMS:
            switch (doper) {
                case NVME_DIR_RCV_ST_OP_PARAM:
                    // Fields are read at fixed offsets up to byte 25, so buf must hold at least 26
                    // bytes.
                    out("\tMax Streams Limit                          (MSL): %u\n", le16(buf));
                    out("\tNVM Subsystem Streams Available           (NSSA): %u\n", le16(buf + 2));
                    out("\tNVM Subsystem Streams Open                (NSSO): %u\n", le16(buf + 4));
                    out("\tStream Write Size (in unit of LB size)     (SWS): %u\n", le32(buf + 16));
                    out("\tStream Granularity Size (in unit of SWS)   (SGS): %u\n", le16(buf + 20));
                    out("\tNamespece Streams Allocated                (NSA): %u\n", le16(buf + 22));
                    out("\tNamespace Streams Open                     (NSO): %u\n", le16(buf + 24));
                    return;
                case NVME_DIR_RCV_ST_OP_STATUS: {
                    const unsigned count = le16(buf);
                    out("\tOpen Stream Count  : %u\n", count);
                    // The count comes from the device: list no more than the buffer holds.
                    const size_t held = buf_len < 2 ? 0 : (buf_len - 2) / 2;
                    for (unsigned i = 1; i <= count && i <= held; ++i) {
                        out("\tStream Identifier %.6u : %u\n", i, le16(buf + 2 * i));
                    }
                    return;
                }
                case NVME_DIR_RCV_ST_OP_RESOURCE:
                    // The allocated count comes from the low 16 bits of the completion result; buf
                    // is not read.
                    out("\tNamespace Streams Allocated (NSA): %u\n", result & 0xFFFF);
                    return;
                default:
                    fprintf(complaint_stream(), "invalid directive operations for Streams Directives\n");
                    return;
            }
        default:
            // Directive types other than Identify and Streams are reported here and printed no
            // further.
            fprintf(complaint_stream(), "invalid directive type\n");
            return;
    }
}

}  // namespace nvmetool
