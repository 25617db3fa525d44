/*
 * Decides from one pass-through reply whether the ATA command ran cleanly. find_ata_registers
 * picks the error and status registers out of descriptor-format or fixed-format sense.
 * judge_sat_reply checks, in order, the transport status of the SG_IO header, whether the
 * registers were found, the ERR and DF bits and the error register, and finally the sense key. The
 * first check that fails decides the result.
 */
#include "ata_sense.h"

namespace {

constexpr uint8_t kDescriptorSense = 0x72;
constexpr uint8_t kFixedSense = 0x70;
constexpr uint8_t kSenseValid = 0x80;
constexpr uint8_t kAtaStatusReturn = 0x09;
constexpr uint8_t kAtaStatusReturnLength = 12;
constexpr size_t kDescriptorsStart = 8;

constexpr uint8_t kKeyNoSense = 0x0;
constexpr uint8_t kKeyRecoveredError = 0x1;
constexpr uint8_t kKeyAbortedCommand = 0xB;

constexpr unsigned kDriverMask = 0x0F;
constexpr unsigned kDriverSense = 0x08;

// Descriptor (72h/73h) or fixed (70h/71h) format.
bool is_descriptor_format(uint8_t code) { return (code & 0x7E) == kDescriptorSense; }
// The 0x7E mask clears bit 0 and the VALID bit 7, so 0x70, 0x71, 0xF0 and 0xF1 all count as fixed
// format, and the descriptor test likewise accepts 0x72, 0x73, 0xF2 and 0xF3.
bool is_fixed_format(uint8_t code) { return (code & 0x7E) == kFixedSense; }

// The sense key is the low nibble of byte 1 in descriptor format and of byte 2 in fixed format.
// Sense too short to hold it yields 0, the no-sense key.
uint8_t sense_key(const uint8_t* sense, size_t len) {
    if (is_descriptor_format(sense[0])) return len > 1 ? sense[1] & 0x0F : 0;
    return len > 2 ? sense[2] & 0x0F : 0;
}

// Byte 7 declares how many descriptor bytes follow the 8-byte header, and the end is clamped to
// what was delivered. Each descriptor is a type byte, a length byte and that many bytes. Example:
// with sense[7] = 14 and len 22, an ATA Status Return at offset 8 needs 8 + 2 + 12 = 22 bytes,
// which fits; error comes from sense[11] and status from sense[21].
bool find_in_descriptors(const uint8_t* sense, size_t len, ata_regs* regs) {
    if (len <= 7) return false;
    size_t end = kDescriptorsStart + sense[7];
    if (end > len) end = len;
    for (size_t at = kDescriptorsStart; at + 1 < end; at += 2 + sense[at + 1]) {
        const uint8_t* d = sense + at;
        if (d[0] != kAtaStatusReturn) continue;
        // A truncated ATA descriptor ends the search with false instead of reading beyond the
        // delivered bytes.
        if (d[1] < kAtaStatusReturnLength || at + 2 + kAtaStatusReturnLength > end) return false;
        regs->error = d[3];
        regs->status = d[13];
        return true;
    }
    return false;
}

}  // namespace

bool find_ata_registers(const uint8_t* sense, size_t len, ata_regs* regs) {
    if (sense == nullptr || len == 0) return false;
    if (is_descriptor_format(sense[0])) return find_in_descriptors(sense, len, regs);
    if (!is_fixed_format(sense[0])) return false;
    // With VALID set the registers are taken from bytes 3-4, and otherwise from bytes 8-9.
    size_t at = (sense[0] & kSenseValid) ? 3 : 8;
    if (at + 1 >= len) return false;
    // Past the fixed header only the bytes the additional length declares hold
    // data; zeros beyond it would read as a clean status.
    if (at >= kDescriptorsStart && at + 2 > kDescriptorsStart + sense[7]) return false;
    regs->error = sense[at];
    regs->status = sense[at + 1];
    return true;
}

sat_reply judge_sat_reply(const uint8_t* sense, size_t len, unsigned host_status, unsigned driver_status,
                          ata_regs* regs) {
    // Only the low four bits of driver_status are judged, and there only "no error" or "sense
    // available" may pass.
    unsigned driver = driver_status & kDriverMask;
    if (host_status != 0 || (driver != 0 && driver != kDriverSense)) return SAT_REPLY_TRANSPORT_ERROR;
    if (!find_ata_registers(sense, len, regs)) return SAT_REPLY_NO_REGISTERS;
    // A drive error is decided by the registers alone, before the sense key is consulted.
    if ((regs->status & (kAtaStatusErr | kAtaStatusDf)) != 0 || regs->error != 0) return SAT_REPLY_DRIVE_ERROR;
    // A rejected command block or a unit attention comes with clean registers
    // that the drive never set.
    uint8_t key = sense_key(sense, len);
    // Only no sense, recovered error and aborted command are keys an executed ATA command can come
    // back with.
    if (key != kKeyNoSense && key != kKeyRecoveredError && key != kKeyAbortedCommand) return SAT_REPLY_NOT_EXECUTED;
    return SAT_REPLY_OK;
}
