#pragma once
// The drive side: SG_IO with SAT ATA PASS-THROUGH on a Linux device node.
// Each function opens the node, sends its commands and closes it again; each
// prints its own failures as "[os_linux][function():#line] text".

#include "ata_cmd.h"
#include "libdlmc.h"

// 0 when the ioctl succeeded and the reply reports no transport or drive
// error; otherwise -1 with errno set (EIO for an error the drive reported,
// and for a data-in reply that delivered less than asked).
int send_scsi_cmd(int fd, scsi_cmd* cmd);

// 0 when IDENTIFY DEVICE and SMART READ DATA both succeeded, -1 otherwise.
// After a failed IDENTIFY the record stays zero, so no download is offered.
int get_devic_info(const char* path, dlmc_dev_info* info);

// Decimal gigabytes, -1.0 when the size cannot be read.
float get_capacity(int fd);

void set_write_protect(const char* path, int value);
void set_wp_sata(int fd, int value);

// mode 3 or 7; 0 only when the drive accepted every command.
int download_microcode(const char* path, int mode, bin_info image);
int dlmc_mode_3(const char* path, bin_info image);
int dlmc_mode_7(const char* path, bin_info image);
