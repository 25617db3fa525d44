#pragma once
// SAT ATA PASS-THROUGH requests of the microcode tool: the command blocks as
// bytes, built here so that they can be checked without a drive.

#include <cstddef>
#include <cstdint>

// One pass-through request; zero-filled by its builder.
struct scsi_cmd {
    uint8_t cdb[16];
    void* buf;
    uint64_t buf_len;
    uint32_t protocol;
    uint32_t extend;
    uint32_t ck_cond;
    uint32_t t_dir;
    uint32_t byte_block;
    uint32_t t_length;
    uint32_t timeout_ms;
};

constexpr uint32_t kSectorBytes = 512;
constexpr uint32_t kSatPioDataIn = 4;
constexpr uint32_t kSatPioDataOut = 5;
constexpr uint32_t kCommandTimeoutMs = 1000;
// Long enough for a drive that activates the new firmware before it answers:
// a time-out here makes the kernel reset the drive mid-download.
constexpr uint32_t kDownloadTimeoutMs = 60000;

constexpr uint8_t kAtaIdentifyDevice = 0xEC;
constexpr uint8_t kAtaSmart = 0xB0;
constexpr uint8_t kAtaSmartReadData = 0xD0;
constexpr uint8_t kAtaWriteProtect = 0x84;
constexpr uint8_t kAtaDownloadMicrocode = 0x92;
constexpr uint8_t kDlmcSegmented = 0x03;
constexpr uint8_t kDlmcWholeImage = 0x07;
constexpr uint32_t kDlmcSegmentBlocks = 8;
// COUNT 7:0 with LBA 7:0, and the buffer offset, are 16-bit fields.
constexpr uint32_t kDlmcFieldMax = 0xFFFF;

// Operation code, PROTOCOL/EXTEND and flag bytes 0-2, when byte 0 is still 0.
void build_cdb_prefix(scsi_cmd* cmd);

// Requests without their bytes 0-2; buf must hold 512 bytes.
scsi_cmd identify_cmd(void* buf);
scsi_cmd smart_read_data_cmd(void* buf);
scsi_cmd write_protect_cmd(int value, void* buf);
// blocks and offset are counted in 512-byte blocks and must fit kDlmcFieldMax.
scsi_cmd download_microcode_cmd(uint8_t subcommand, uint32_t blocks, uint32_t offset, void* data, uint64_t len);
