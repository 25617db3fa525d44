/*
 * Builds the SAT ATA PASS-THROUGH requests of the microcode tool as plain byte blocks. base_cmd
 * zero-fills a request and records its protocol, direction, flags, buffer and time-out, and each
 * builder then writes the register bytes of the 12-byte or 16-byte layout. Bytes 0-2 stay zero
 * until build_cdb_prefix derives them from the recorded fields, which send_scsi_cmd does just
 * before the request goes out, so a request can be built and inspected without a drive.
 */
#include "ata_cmd.h"

#include <cstring>

#include "write_protect_key.h"

namespace {

constexpr uint8_t kSat12 = 0xA1;
constexpr uint8_t kSat16 = 0x85;
constexpr uint8_t kDeviceLba = 0xE0;
constexpr uint8_t kDeviceVendor = 0xA0;

// The 12-byte form: 3 FEATURES, 4 COUNT, 5-7 LBA, 8 DEVICE, 9 COMMAND.
constexpr size_t k12Features = 3, k12Count = 4, k12Lba0 = 5, k12Lba1 = 6, k12Lba2 = 7, k12Device = 8, k12Command = 9;
// The 16-byte form: 4 FEATURES 7:0, 6 COUNT 7:0, 8/10/12 LBA 7:0/15:8/23:16, 13 DEVICE, 14 COMMAND.
constexpr size_t k16Features = 4, k16Count = 6, k16Lba0 = 8, k16Lba1 = 10, k16Lba2 = 12, k16Device = 13,
                 k16Command = 14;

// The zero fill matters beyond tidiness: every register byte a builder does not set must read as
// 0, and build_cdb_prefix only fills bytes 0-2 while byte 0 is still 0. ck_cond is always set, so
// each reply carries the ATA registers that judge_sat_reply reads.
scsi_cmd base_cmd(uint32_t protocol, uint32_t extend, uint32_t t_dir, void* buf, uint64_t len, uint32_t timeout) {
    scsi_cmd cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.buf = buf;
    cmd.buf_len = len;
    cmd.protocol = protocol;
    cmd.extend = extend;
    cmd.ck_cond = 1;
    cmd.t_dir = t_dir;
    cmd.byte_block = 1;
    cmd.t_length = 1;
    cmd.timeout_ms = timeout;
    return cmd;
}

// Every read request asks for one 512-byte sector: COUNT is 1 and the buffer length is
// kSectorBytes, so buf must hold 512 bytes.
scsi_cmd read_sector_cmd(uint8_t features, uint8_t lba1, uint8_t lba2, uint8_t command, void* buf) {
    scsi_cmd cmd = base_cmd(kSatPioDataIn, 0, 1, buf, kSectorBytes, kCommandTimeoutMs);
    cmd.cdb[k12Features] = features;
    cmd.cdb[k12Count] = 1;
    cmd.cdb[k12Lba1] = lba1;
    cmd.cdb[k12Lba2] = lba2;
    cmd.cdb[k12Device] = kDeviceLba;
    cmd.cdb[k12Command] = command;
    return cmd;
}

}  // namespace

// A block whose byte 0 is already set is left as it is, so a second call changes nothing. Worked
// example for a download request (protocol 5, extend 1, ck_cond 1, t_dir 0, byte_block 1, t_length
// 1): byte 0 = 0x85, byte 1 = (5 << 1) | 1 = 0x0B, byte 2 = 0x20 | 0x04 | 0x01 = 0x25. A read
// request with t_dir 1 gets 0x2D in byte 2 instead.
void build_cdb_prefix(scsi_cmd* cmd) {
    if (cmd->cdb[0] != 0) return;
    cmd->cdb[0] = cmd->extend == 1 ? kSat16 : kSat12;
    cmd->cdb[1] = static_cast<uint8_t>((cmd->protocol << 1) | (cmd->extend & 1));
    cmd->cdb[2] = static_cast<uint8_t>(((cmd->ck_cond & 1) << 5) | ((cmd->t_dir & 1) << 3) |
                                       ((cmd->byte_block & 1) << 2) | (cmd->t_length & 3));
}

scsi_cmd identify_cmd(void* buf) { return read_sector_cmd(0, 0, 0, kAtaIdentifyDevice, buf); }

scsi_cmd smart_read_data_cmd(void* buf) { return read_sector_cmd(kAtaSmartReadData, 0x4F, 0xC2, kAtaSmart, buf); }

// Any nonzero value becomes 1 in FEATURES, and COUNT carries the key from write_protect_key.h. The
// 512-byte buffer goes out to the drive.
scsi_cmd write_protect_cmd(int value, void* buf) {
    scsi_cmd cmd = base_cmd(kSatPioDataOut, 0, 0, buf, kSectorBytes, kCommandTimeoutMs);
    cmd.cdb[k12Features] = value != 0 ? 1 : 0;
    cmd.cdb[k12Count] = kWriteProtectKey;
    cmd.cdb[k12Lba0] = 0;
    cmd.cdb[k12Device] = kDeviceVendor;
    cmd.cdb[k12Command] = kAtaWriteProtect;
    return cmd;
}

// The block count is split across COUNT 7:0 (low byte) and LBA 7:0 (high byte), and the offset
// across LBA 15:8 and 23:16. For example, blocks 8 and offset 16 give COUNT 8, LBA0 0, LBA1 16 and
// LBA2 0. Bits above 16 are dropped, which is why check_image_size has to pass first.
scsi_cmd download_microcode_cmd(uint8_t subcommand, uint32_t blocks, uint32_t offset, void* data, uint64_t len) {
    scsi_cmd cmd = base_cmd(kSatPioDataOut, 1, 0, data, len, kDownloadTimeoutMs);
    cmd.cdb[k16Features] = subcommand;
    cmd.cdb[k16Count] = static_cast<uint8_t>(blocks & 0xFF);
    cmd.cdb[k16Lba0] = static_cast<uint8_t>((blocks >> 8) & 0xFF);
    cmd.cdb[k16Lba1] = static_cast<uint8_t>(offset & 0xFF);
    cmd.cdb[k16Lba2] = static_cast<uint8_t>((offset >> 8) & 0xFF);
    cmd.cdb[k16Device] = kDeviceLba;
    cmd.cdb[k16Command] = kAtaDownloadMicrocode;
    return cmd;
}
