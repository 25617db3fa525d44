#pragma once
// The kernel's NVMe over Fabrics host interfaces: the control device that
// creates controllers from option strings, the controller nodes that serve
// the Discovery log, and the sysfs controller directories that delete them.
// Messages go to the printers' complaint stream; results are plain ints.

#include <dirent.h>

#include <cstdint>

#include "nvme/NvmeStruct.h"

namespace nvmetool {

// Where the host's files lie: "/sys/class/nvme" and "/etc/nvme" unless set
// (tests point them at a folder of their own). A null root restores the
// default.
void set_fabrics_roots(const char* sys_class_nvme, const char* etc_nvme);
const char* sys_class_nvme_root();
const char* etc_nvme_root();

enum discovery_outcome { DISC_OK = 0, DISC_NO_LOG = 1, DISC_GET_NUMRECS = 2, DISC_GET_LOG = 3, DISC_NOT_EQUAL = 4 };

// Longest option string written, without its NUL.
constexpr int kOptionStringSize = 4096;
// Largest record count read from a Discovery controller: a larger one is
// refused rather than turned into a transfer no controller sends.
constexpr uint32_t kMaxDiscoveryRecords = 65535;

// Instance number of the controller the kernel created from argstr, or a
// negative error.
int add_ctrl(const char* argstr);
// The instance number of a reply line of the control device ("instance=N,
// cntlid=M"); false when no piece gives one. reply is split in place.
bool parse_ctrl_reply(char* reply, int* instance);
void wait_for_devname(int instance);

// 0, or the positive error number.
int remove_ctrl_by_path(const char* sysfs_path);
int remove_ctrl(int instance);

// A discovery_outcome or a negative error. On DISC_OK *log is a malloc'ed
// page of the header and *numrec entries that the caller frees.
int nvmf_get_log_page_discovery(const char* dev_path, nvmf_disc_rsp_page_hdr** log, uint32_t* numrec);

int scan_sys_nvme_filter(const struct dirent* entry);
// 1 when controller directory `ctrl` belongs to nqn and was deleted, else 0.
int disconnect_subsys(const char* nqn, const char* ctrl);
// Number of controllers deleted, or a negative error.
int disconnect_by_nqn(const char* nqn);
// 0, -1 for a name without "nvme" and a number, or remove_ctrl's error.
int disconnect_by_device(const char* device);

}  // namespace nvmetool
