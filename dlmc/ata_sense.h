#pragma once
// Judging one ATA PASS-THROUGH reply. The command blocks set CK_COND, so every
// reply comes back with sense data carrying the drive's ATA registers, and the
// command is judged by those registers, not by the SCSI status or sense key.

#include <cstddef>
#include <cstdint>

struct ata_regs {
    uint8_t error;
    uint8_t status;
};

enum sat_reply {
    SAT_REPLY_OK = 0,
    SAT_REPLY_TRANSPORT_ERROR,  // host or driver status of the SG_IO header
    SAT_REPLY_NO_REGISTERS,     // sense data without the ATA registers
    SAT_REPLY_NOT_EXECUTED,     // a sense key that no ATA command outcome gives
    SAT_REPLY_DRIVE_ERROR,      // ERR or DF in the status, or an error register
};

constexpr uint8_t kAtaStatusErr = 0x01;
constexpr uint8_t kAtaStatusDf = 0x20;
constexpr size_t kSenseBytes = 32;

// The ATA error and status registers: from the ATA Status Return descriptor of
// descriptor-format sense, or from fixed-format sense (bytes 3-4 when VALID is
// set, bytes 8-9 otherwise). False when the sense holds neither.
bool find_ata_registers(const uint8_t* sense, size_t len, ata_regs* regs);

// regs is filled whenever the registers were found.
sat_reply judge_sat_reply(const uint8_t* sense, size_t len, unsigned host_status, unsigned driver_status,
                          ata_regs* regs);
