/*
 * Carries the requests out on Linux through the SG_IO ioctl. send_scsi_cmd completes the command
 * block, sends it and judges the reply by its sense data and residual count. The other functions
 * open the device, build a request from ata_cmd, send it and close the descriptor. get_devic_info
 * fills the drive record, and send_download splits the image into commands for mode 3 or 7. Every
 * failure ends as a nonzero return value and a logged line.
 */
#include "os_linux.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "ata_sense.h"
#include "image_policy.h"

// The header layout is pinned to x86-64, so a build for a target with a different layout fails to
// compile.
static_assert(sizeof(sg_io_hdr) == 88, "x86-64 SG_IO header");
static_assert(offsetof(sg_io_hdr, sb_len_wr) == 67, "SG_IO header sense length written");
static_assert(offsetof(sg_io_hdr, host_status) == 68, "SG_IO header host status");
static_assert(offsetof(sg_io_hdr, resid) == 72, "SG_IO header residual count");

namespace {

// Each line is prefixed with the module, the calling function and the line number that OS_LOG
// passes in.
__attribute__((format(printf, 3, 4))) void os_log(const char* func, int line, const char* format, ...) {
    std::printf("[%s][%s():#%d] ", "os_linux", func, line);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

#define OS_LOG(...) os_log(__func__, __LINE__, __VA_ARGS__)

const char* error_text() { return std::strerror(errno); }

int open_rw(const char* path) { return open(path, O_RDWR); }

}  // namespace

// The command length is always 16, whichever layout the block uses. The sense buffer is
// kSenseBytes (32) bytes.
int send_scsi_cmd(int fd, scsi_cmd* cmd) {
    build_cdb_prefix(cmd);
    uint8_t sense[kSenseBytes] = {};
    sg_io_hdr hdr;
    std::memset(&hdr, 0, sizeof hdr);
    hdr.interface_id = 'S';
    hdr.dxfer_direction = cmd->t_dir == 1 ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    hdr.cmd_len = 16;
    hdr.mx_sb_len = sizeof sense;
    hdr.sbp = sense;
    hdr.dxfer_len = static_cast<unsigned>(cmd->buf_len);
    hdr.dxferp = cmd->buf;
    hdr.cmdp = cmd->cdb;
    hdr.timeout = cmd->timeout_ms;
    // An ioctl failure is returned as it is, with the ioctl's errno.
    int result = ioctl(fd, SG_IO, &hdr);
    if (result != 0) return result;
    // Only the bytes the driver wrote: the zeros behind a reply cut short
    // would read as a clean status.
    size_t delivered = hdr.sb_len_wr < sizeof sense ? hdr.sb_len_wr : sizeof sense;
    ata_regs regs{};
    sat_reply reply = judge_sat_reply(sense, delivered, hdr.host_status, hdr.driver_status, &regs);
    if (reply == SAT_REPLY_NO_REGISTERS) OS_LOG("SG_IO: bad/missing sense data !!");
    // Data that did not all arrive is no reply, however clean the status.
    bool cut_short = hdr.dxfer_direction == SG_DXFER_FROM_DEV && hdr.resid > 0;
    if (reply == SAT_REPLY_OK && !cut_short) return 0;
    // Every judged failure becomes -1 with EIO, so a caller's error_text prints the I/O error.
    errno = EIO;
    return -1;
}

// Gives decimal gigabytes: 512110190592 bytes become about 512.11. -1 on failure, a value that
// make_default_bin_path refuses.
float get_capacity(int fd) {
    uint64_t bytes = 0;
    if (ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
        OS_LOG("Err: %s ", error_text());
        return -1.0f;
    }
    return static_cast<float>(static_cast<double>(bytes) / 1000 / 1000 / 1000);
}

// Zeroing first means a failed IDENTIFY leaves dlmc_support false. SMART READ DATA is tried even
// after IDENTIFY fails, and the IDENTIFY error is the one returned when both fail.
int get_devic_info(const char* path, dlmc_dev_info* info) {
    std::memset(info, 0, sizeof *info);
    int fd = open_rw(path);
    if (fd < 0) {
        OS_LOG("Open %s fail !!", path);
        return -1;
    }
    uint8_t sector[kSectorBytes] = {};
    scsi_cmd identify = identify_cmd(sector);
    int identify_result = send_scsi_cmd(fd, &identify);
    if (identify_result == 0) {
        std::memcpy(info->identify_data, sector, sizeof sector);
        get_dlmc_info(info);
        info->capacity_gb = get_capacity(fd);
    } else {
        OS_LOG("Err: %s ", error_text());
    }
    // Cleared so that no IDENTIFY bytes remain in the shared buffer for the SMART read.
    std::memset(sector, 0, sizeof sector);
    scsi_cmd smart = smart_read_data_cmd(sector);
    int smart_result = send_scsi_cmd(fd, &smart);
    if (smart_result == 0) std::memcpy(info->smart_data, sector, sizeof sector);
    close(fd);
    return identify_result != 0 ? identify_result : smart_result;
}

void set_wp_sata(int fd, int value) {
    uint8_t zeros[kSectorBytes] = {};
    scsi_cmd cmd = write_protect_cmd(value, zeros);
    if (send_scsi_cmd(fd, &cmd) != 0) OS_LOG("error = %d, %s !!", errno, error_text());
}

void set_write_protect(const char* path, int value) {
    // Opened read-only and non-blocking here, while the other requests open the device with
    // O_RDWR.
    int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        OS_LOG("error = %d, %s !!", errno, error_text());
        return;
    }
    set_wp_sata(fd, value);
    close(fd);
}

// image is passed by value; the copy shares the bin_data pointer.
int download_microcode(const char* path, int mode, bin_info image) {
    if (mode == 3) return dlmc_mode_3(path, image);
    if (mode == 7) return dlmc_mode_7(path, image);
    OS_LOG("Unknow download microcode mode %d ", mode);
    return -1;
}

namespace {

// Both modes: segments of 8 blocks, or the whole image as one. Failures are
// logged under the name of the mode's function.
int send_download(const char* func, const char* path, int mode, const bin_info& image) {
    int fd = open_rw(path);
    if (fd < 0) {
        os_log(func, __LINE__, "Err: %s ", error_text());
        return -1;
    }
    int result = -1;
    // An image the command fields cannot carry whole would be cut or wrapped.
    if (check_image_size(mode, image.bin_size) == IMAGE_OK) {
        uint32_t blocks = image.bin_size / kSectorBytes;
        // Mode 7 takes all blocks in one step, and mode 3 takes 8 at a time. For 20 blocks in mode
        // 3 that means offsets 0, 8 and 16 with segments of 8, 8 and 4 blocks, each read from
        // bin_data at offset * 512.
        uint32_t step = mode == 3 ? kDlmcSegmentBlocks : blocks;
        uint8_t subcommand = mode == 3 ? kDlmcSegmented : kDlmcWholeImage;
        for (uint32_t offset = 0; offset < blocks; offset += step) {
            uint32_t segment = blocks - offset < step ? blocks - offset : step;
            scsi_cmd cmd = download_microcode_cmd(subcommand, segment, offset,
                                                  image.bin_data + static_cast<size_t>(offset) * kSectorBytes,
                                                  static_cast<uint64_t>(segment) * kSectorBytes);
            result = send_scsi_cmd(fd, &cmd);
            // The first failed segment stops the download, and its result is returned.
            if (result != 0) {
                os_log(func, __LINE__, "Err: %s ", error_text());
                break;
            }
        }
    }
    close(fd);
    return result;
}

}  // namespace

// __func__ makes failures log under dlmc_mode_3 or dlmc_mode_7 instead of the shared helper.
int dlmc_mode_3(const char* path, bin_info image) { return send_download(__func__, path, 3, image); }

int dlmc_mode_7(const char* path, bin_info image) { return send_download(__func__, path, 7, image); }
