#pragma once
// Text printers of the NVMe log pages (Firmware Slot, SMART / Health, Error
// Information, Commands Supported and Effects, Endurance Group, Sanitize
// Status), of Reservation Report data, of the namespace table and of the
// subsystem list. Each writes to print_stream() and cannot fail.

#include <cstdint>

#include "nvme/NvmeCmd.h"
#include "nvme/NvmeStruct.h"
#include "nvme/nvme-subsystem-list.h"

namespace nvmetool {

void show_fw_log(const nvme_firmware_log_page* fw_log, const char* devname);
void show_smart_log(const nvme_smart_log* smart, unsigned int nsid, const char* devname);
// err_log must hold at least `entries` entries.
void show_error_log(const nvme_error_log_page* err_log, int entries, const char* devname);
// flags: the output-mode flags; HUMAN adds the decoded effects.
void show_effects_log(const nvme_effects_log_page* effects, unsigned int flags);
// The decoded effects of one command, ending the line the caller began.
void show_effects_log_human(uint32_t effect);
void show_endurance_log(const nvme_endurance_group_log* endurance_group, uint16_t group_id, const char* devname);
// mode: the output-mode flags; HUMAN adds the decoded status. devname is not printed.
void show_sanitize_log(const nvme_sanitize_log_page* sanitize, unsigned int mode, const char* devname);
// status holds `bytes` bytes of Reservation Report data, the extended form
// (nvme_reservation_status_ext) when bit 0 of cdw11 is set. Nothing past
// `bytes` is read, whatever the data's count of registered controllers says.
void show_nvme_resv_report(const nvme_reservation_status* status, int bytes, uint32_t cdw11);
void show_list_items(const list_item* list_items, unsigned int len);
void show_list_item(list_item item);
// slist must hold `n` subsystems, each with `nctrls` controllers.
void show_nvme_subsystem_list(const subsys_list_item* slist, int n);

}  // namespace nvmetool
