#pragma once
// JSON forms of the NVMe Identify data, log pages, reservation report,
// namespace table and subsystem list. Each printer builds one tree, prints it
// to print_stream() and releases it.

#include <cstddef>
#include <cstdint>

#include "nvme/NvmeCmd.h"
#include "nvme/NvmeStruct.h"
#include "nvme/json.h"
#include "nvme/nvme-print.h"
#include "nvme/nvme-subsystem-list.h"

namespace nvmetool {

// vs, when given, adds to the root what it makes of the vendor-specific area.
void json_nvme_id_ctrl(const nvme_id_ctrl* ctrl, unsigned int mode, vendor_show_fn vs);
void json_nvme_id_ns(const nvme_id_ns* ns, unsigned int mode);
// data: the 4096-byte descriptor list; only EUI-64 and NGUID are shown.
void json_nvme_id_ns_descs(const void* data);
void json_error_log(const nvme_error_log_page* err_log, int entries, const char* devname);
// status: the bytes reservation report data; bit 0 of cdw11 selects the
// extended form. Nothing past bytes is read.
void json_nvme_resv_report(const void* status, int bytes, uint32_t cdw11);
void json_fw_log(const nvme_firmware_log_page* fw_log, const char* devname);
void json_endurance_log(const nvme_endurance_group_log* endurance_group, uint16_t group_id, const char* devname);
void json_smart_log(const nvme_smart_log* smart, unsigned int nsid, const char* devname);
void json_effects_log(const nvme_effects_log_page* effects_log, const char* devname);
void json_sanitize_log(const nvme_sanitize_log_page* sanitize_log, const char* devname);
// These two end without a line break.
void json_print_list_items(const list_item* list_items, unsigned len);
void json_print_nvme_subsystem_list(const subsys_list_item* slist, int n);

// Writes at most tofmtsz characters of tofmt (up to a NUL), padded with
// blanks to tofmtsz, into formatter (fmt_sz bytes), then drops the trailing
// blanks; a field of blanks only stays as written.
void format(char* formatter, size_t fmt_sz, const char* tofmt, size_t tofmtsz);

}  // namespace nvmetool
