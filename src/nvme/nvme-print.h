#pragma once
// Text printers of the NVMe command-line tool for the Identify data
// (controller, namespace, namespace identification descriptors), with the
// dump and power helpers that the other printers share. Everything goes to
// print_stream(); nothing is checked or returned. The output-mode bits
// (HUMAN, VS, ...) are in NvmeStruct.h.

#include <cstdint>

#include "nvme/NvmeStruct.h"
#include "nvme/nvme-print-common.h"

namespace nvmetool {

struct json_object;

// Shows the 1024-byte vendor-specific area of an Identify Controller page;
// the text printers pass a null root.
using vendor_show_fn = void (*)(const uint8_t* vs, json_object* root);

void show_nvme_id_ctrl(const nvme_id_ctrl* ctrl, unsigned int mode);
// With vendor_show given, it shows the vendor area instead of the VS dump.
void __show_nvme_id_ctrl(const nvme_id_ctrl* ctrl, unsigned int mode, vendor_show_fn vendor_show);
void show_nvme_id_ns(const nvme_id_ns* ns, unsigned int mode);
// data: the 4096-byte descriptor list; only EUI-64 and NGUID are shown.
void show_nvme_id_ns_descs(const void* data);

// Offset, hex and character columns, `width` bytes a line, a blank before
// every `group`-th byte. width and group must be positive.
void d(const unsigned char* buf, int len, int width, int group);
// The bytes as they are.
void d_raw(const unsigned char* buf, unsigned len);
// One power figure in the units of `scale` (0 to 3), no line break.
void print_ps_power_and_scale(uint16_t ctr_power, uint8_t scale);

// Decoded lines of one field, each block ended by a blank line.
void show_nvme_id_ctrl_cmic(uint8_t cmic);
void show_nvme_id_ctrl_oaes(uint32_t oaes);
void show_nvme_id_ctrl_ctratt(uint32_t ctratt);
void show_nvme_id_ctrl_oacs(uint16_t oacs);
void show_nvme_id_ctrl_frmw(uint8_t frmw);
void show_nvme_id_ctrl_lpa(uint8_t lpa);
void show_nvme_id_ctrl_avscc(uint8_t avscc);
void show_nvme_id_ctrl_apsta(uint8_t apsta);
void show_nvme_id_ctrl_rpmbs(uint32_t rpmbs);
void show_nvme_id_ctrl_hctma(uint16_t hctma);
void show_nvme_id_ctrl_sanicap(uint32_t sanicap);
void show_nvme_id_ctrl_sqes(uint8_t sqes);
void show_nvme_id_ctrl_cqes(uint8_t cqes);
void show_nvme_id_ctrl_oncs(uint16_t oncs);
void show_nvme_id_ctrl_fuses(uint16_t fuses);
void show_nvme_id_ctrl_fna(uint8_t fna);
void show_nvme_id_ctrl_vwc(uint8_t vwc);
void show_nvme_id_ctrl_nvscc(uint8_t nvscc);
void show_nvme_id_ctrl_sgls(uint32_t sgls);
void show_nvme_id_ctrl_ctrattr(uint8_t ctrattr);

void show_nvme_id_ns_nsfeat(uint8_t nsfeat);
void show_nvme_id_ns_flbas(uint8_t flbas);
void show_nvme_id_ns_mc(uint8_t mc);
void show_nvme_id_ns_dpc(uint8_t dpc);
void show_nvme_id_ns_dps(uint8_t dps);
void show_nvme_id_ns_nmic(uint8_t nmic);
void show_nvme_id_ns_rescap(uint8_t rescap);
void show_nvme_id_ns_fpi(uint8_t fpi);

}  // namespace nvmetool
