/*
 * Fills a caller-supplied byte area with the command block for one command: SAT ATA
 * PASS-THROUGH(16) or (12), a host-to-device FIS, two ATA register images, or a SCSI block. Each
 * builder copies the opcode, feature, count and LBA bytes into its own layout. ApplyGroup then
 * patches registers for SMART, LBA-mode, HYPCF and SMI sanitize codes, at positions given by a
 * Registers value. Several bytes are ORed rather than set, so bits already in the area stay; only
 * Inquiry and ReadCapacity clear the area first.
 */
#include "utility/cmd/CommandBlocks.h"

#include <cstring>

#include "utility/cmd/CommandCode.h"
#include "utility/cmd/CommandConstants.h"

namespace CommandBlocks {
namespace {

// Sorts codes by the register change they need; None leaves the block as built.
enum class Group { None, Smart, LbaMode, Hypcf, SmiSanitize };

// Matches the whole 32-bit code, not its class bits, so any code not listed falls to None.
Group GroupOf(std::uint32_t code) {
    switch (code) {
        case ORG_ATA_SMART_ENABLE:
        case ORG_ATA_SMART_DISABLE:
        case ORG_ATA_SMART_READ_DATA:
        case ORG_ATA_SMART_READ_THRESHOLD:
        case ORG_ATA_SMART_READ_LOG:
            return Group::Smart;
        case ORG_ATA_READ_SECTOR:
        case ORG_ATA_READ_DMA:
        case ORG_ATA_WRITE_SECTOR:
        case ORG_ATA_WRITE_DMA:
            return Group::LbaMode;
        case ORG_VSC_HYPCF_PHYSICAL_ERASE:
        case ORG_VSC_HYPCF_RESET_CARD:
        case ORG_VSC_HYPCF_READ_CONTROLLER:
        case ORG_VSC_HYPCF_SET_FEATURE:
        case ORG_VSC_HYPCF_READ_LONG:
        case ORG_VSC_HYPCF_READ_SECTOR:
        case ORG_VSC_HYPCF_WRITE_LONG:
        case ORG_VSC_HYPCF_DOWNLOAD:
            return Group::Hypcf;
        case ORG_VSC_SMI_SANITIZE_01H:
        case ORG_VSC_SMI_SANITIZE_80H:
        case ORG_VSC_SMI_SANITIZE_81H:
        case ORG_VSC_SMI_SANITIZE_03H:
        case ORG_VSC_SMI_SANITIZE_83H:
            return Group::SmiSanitize;
        default:
            return Group::None;
    }
}

// The count some CF controller commands require; false when the code has none.
bool HypcfFixedCount(std::uint32_t code, bool sat12, unsigned char& count) {
    // SET_FEATURE is the only case that depends on the form: 0xE2 in the 12-byte block and 0xE3
    // elsewhere. Only BuildSat12 passes true.
    switch (code) {
        case ORG_VSC_HYPCF_RESET_CARD:
            count = 0x03;
            return true;
        case ORG_VSC_HYPCF_READ_CONTROLLER:
            count = 0x44;
            return true;
        case ORG_VSC_HYPCF_SET_FEATURE:
            count = sat12 ? 0xE2 : 0xE3;
            return true;
        case ORG_VSC_HYPCF_READ_LONG:
        case ORG_VSC_HYPCF_WRITE_LONG:
            count = 0x02;
            return true;
        default:
            return false;
    }
}

// Keeps only the low byte. With no override and a sectorCount of 0x100, the count byte is 0.
unsigned char CountByte(const sCommandFields& c) {
    return static_cast<unsigned char>(CommandCode::SectorCount(c.code, c.sectorCount));
}
// Shifts 0, 8 and 16 give LBA bits 0-7, 8-15 and 16-23; BuildFis also uses 24.
unsigned char LbaByte(const sCommandFields& c, int shift) { return static_cast<unsigned char>(c.lba.low >> shift); }
// Puts LBA bits 24-27 in the device register's low nibble; bits 28-31 are dropped.
unsigned char DeviceBits(const sCommandFields& c) { return static_cast<unsigned char>((c.lba.low >> 24) & 0x0F); }

// Bytes 1 and 2 of both ATA PASS-THROUGH forms: protocol and transfer flags.
void PassThroughFlags(std::uint32_t code, unsigned char* block) {
    // A non-data code sets only these two values and returns, so the transfer flags below never
    // apply to it.
    std::uint32_t direction = CommandCode::Direction(code);
    if (direction == COMMAND_DIRECTION_NONE) {
        block[1] |= 0x06;  // non-data
        block[2] = 0x20;   // CK_COND: the registers come back in the sense data
        return;
    }
    // DMA is tested before direction, so a DMA code gets 0x0C whatever its direction. A PIO code
    // with direction BOTH adds nothing to byte 1 but still gets 0x06 in byte 2.
    if (CommandCode::Protocol(code) == COMMAND_PROTOCOL_DMA) {
        block[1] |= 0x0C;
    } else if (direction == COMMAND_DIRECTION_IN) {
        block[1] |= 0x08;
    } else if (direction == COMMAND_DIRECTION_OUT) {
        block[1] |= 0x0A;
    }
    block[2] |= 0x06;  // BYT_BLOK, length in the count field
    // The 0x08 bit is set only for reads into the host.
    if (direction == COMMAND_DIRECTION_IN) block[2] |= 0x08;
}

// Register positions of one layout, for the treatments that they share.
struct Registers {
    // Indexes into the block being built; each builder passes its own offsets.
    int count, lbaLow, lbaMid, lbaHigh, device;
};

// The SAT forms overwrite the SMART signature, while the taskfile ORs it into the LBA bytes. For
// example, an LBA mid byte of 0x80 becomes 0xCF there rather than 0x4F.
void ApplyGroup(std::uint32_t code, bool sat12, bool replaceSignature, const Registers& r, unsigned char* block) {
    switch (GroupOf(code)) {
        case Group::Smart:
            if (replaceSignature) {
                block[r.lbaMid] = 0x4F;
                block[r.lbaHigh] = 0xC2;
            } else {
                block[r.lbaMid] |= 0x4F;
                block[r.lbaHigh] |= 0xC2;
            }
            break;
        case Group::LbaMode:
            block[r.device] |= 0x40;
            break;
        case Group::Hypcf: {
            // Sets bits 5-7 of the device register and keeps the LBA nibble already there.
            block[r.device] |= 0xE0;
            unsigned char count = 0;
            // Codes without a fixed count keep the count from CountByte.
            if (HypcfFixedCount(code, sat12, count)) block[r.count] = count;
            break;
        }
        case Group::SmiSanitize:
            // All three LBA bytes are replaced, so the command's LBA bits 0-23 do not reach the
            // device.
            block[r.lbaLow] = cmdconst::kSmiSanitizeKey[0];
            block[r.lbaMid] = cmdconst::kSmiSanitizeKey[1];
            block[r.lbaHigh] = cmdconst::kSmiSanitizeKey[2];
            break;
        case Group::None:
            break;
    }
}

bool IsFlashFamily(std::uint32_t code) {
    std::uint32_t cls = CommandCode::Class(code);
    return cls == COMMAND_CLASS_HYPA1 || cls == COMMAND_CLASS_HYPF4;
}

// Writes the LBA big-endian in bytes 2-5. Byte 7 is zeroed, so the transfer length is at most 255.
// Bytes 1, 6 and 9 are left as they were.
void BuildReadWrite10(const sCommandFields& c, unsigned char opcode, unsigned char* block) {
    block[0] = opcode;
    block[2] = static_cast<unsigned char>(c.lba.low >> 24);
    block[3] = static_cast<unsigned char>(c.lba.low >> 16);
    block[4] = static_cast<unsigned char>(c.lba.low >> 8);
    block[5] = static_cast<unsigned char>(c.lba.low);
    block[7] = 0;
    block[8] = CountByte(c);
}

}  // namespace

// ApplyGroup runs after the registers are filled so that its values win. The flash-family OR runs
// last.
void BuildSat16(const sCommandFields& c, unsigned char* block) {
    block[0] = 0x85;
    PassThroughFlags(c.code, block);
    block[4] = CommandCode::Feature(c.code);
    block[6] = CountByte(c);
    block[8] = LbaByte(c, 0);
    block[10] = LbaByte(c, 8);
    block[12] = LbaByte(c, 16);
    block[13] = DeviceBits(c);
    block[14] = CommandCode::Opcode(c.code);
    ApplyGroup(c.code, false, true, Registers{6, 8, 10, 12, 13}, block);
    if (IsFlashFamily(c.code)) block[13] |= 0xE0;
}

void BuildSat12(const sCommandFields& c, unsigned char* block) {
    block[0] = 0xA1;
    PassThroughFlags(c.code, block);
    block[3] = CommandCode::Feature(c.code);
    block[4] = CountByte(c);
    block[5] = LbaByte(c, 0);
    block[6] = LbaByte(c, 8);
    block[7] = LbaByte(c, 16);
    block[8] = DeviceBits(c);
    block[9] = CommandCode::Opcode(c.code);
    ApplyGroup(c.code, true, true, Registers{4, 5, 6, 7, 8}, block);
    // Only this form also gives QLR codes the 0xE0 device bits.
    if (IsFlashFamily(c.code) || CommandCode::Class(c.code) == COMMAND_CLASS_QLR) block[8] |= 0xE0;
}

// The FIS carries the full 24-47 LBA bits and ignores the code's count override and the group
// treatments, except the SMART signature. Bytes 14-19 of the 20-byte FIS are not written.
void BuildFis(const sCommandFields& c, unsigned char* fis) {
    fis[0] = 0x27;
    fis[1] = 0x80;
    fis[2] = CommandCode::Opcode(c.code);
    fis[3] = CommandCode::Feature(c.code);
    fis[4] = LbaByte(c, 0);
    fis[5] = LbaByte(c, 8);
    fis[6] = LbaByte(c, 16);
    fis[7] = 0x40;
    fis[8] = LbaByte(c, 24);
    fis[9] = static_cast<unsigned char>(c.lba.high);
    fis[10] = static_cast<unsigned char>(c.lba.high >> 8);
    fis[11] = 0;
    fis[12] = static_cast<unsigned char>(c.sectorCount);
    fis[13] = 0;
    if (GroupOf(c.code) == Group::Smart) {
        fis[5] = 0x4F;
        fis[6] = 0xC2;
    }
}

// The order is feature, count, LBA low, mid, high, device, command.
void BuildTaskfile(const sCommandFields& c, unsigned char* taskfile) {
    taskfile[0] = CommandCode::Feature(c.code);
    taskfile[1] = CountByte(c);
    taskfile[2] = LbaByte(c, 0);
    taskfile[3] = LbaByte(c, 8);
    taskfile[4] = LbaByte(c, 16);
    taskfile[5] = DeviceBits(c);
    taskfile[6] = CommandCode::Opcode(c.code);
    ApplyGroup(c.code, false, false, Registers{1, 2, 3, 4, 5}, taskfile);
    if (IsFlashFamily(c.code)) taskfile[5] |= 0xE0;
}

// Shifted by one against the taskfile, with byte 0 zeroed. It ORs the SMART signature and sets the
// LBA bit for every ATA-class code, and it skips the HYPCF and sanitize treatments.
void BuildTaskstruct(const sCommandFields& c, unsigned char* taskstruct) {
    taskstruct[0] = 0;
    taskstruct[1] = CommandCode::Feature(c.code);
    taskstruct[2] = CountByte(c);
    taskstruct[3] = LbaByte(c, 0);
    taskstruct[4] = LbaByte(c, 8);
    taskstruct[5] = LbaByte(c, 16);
    taskstruct[6] = DeviceBits(c);
    taskstruct[7] = CommandCode::Opcode(c.code);
    if (GroupOf(c.code) == Group::Smart) {
        taskstruct[4] |= 0x4F;
        taskstruct[5] |= 0xC2;
    }
    if (CommandCode::Class(c.code) == COMMAND_CLASS_ATA) taskstruct[6] |= 0x40;
    if (IsFlashFamily(c.code)) taskstruct[6] |= 0xE0;
}

void BuildCmdblock(const sCommandFields& c, unsigned char* block) {
    switch (c.code) {
        case ORG_SCSI_INQUIRY:
            BuildInquiry(c, block);
            break;
        case ORG_SCSI_READ_CAPACITY:
            BuildReadCapacity(c, block);
            break;
        case ORG_SCSI_READ_10:
            BuildRead10(c, block);
            break;
        case ORG_SCSI_WRITE_10:
            BuildWrite10(c, block);
            break;
        default:
            break;
    }
}

void BuildRead10(const sCommandFields& c, unsigned char* block) { BuildReadWrite10(c, 0x28, block); }

void BuildWrite10(const sCommandFields& c, unsigned char* block) { BuildReadWrite10(c, 0x2A, block); }

void BuildInquiry(const sCommandFields& c, unsigned char* block) {
    // Only the opcode is set, so the allocation length stays zero.
    std::memset(block, 0, 6);
    block[0] = CommandCode::Opcode(c.code);
}

void BuildReadCapacity(const sCommandFields& c, unsigned char* block) {
    // Clears all ten bytes, then sets only the opcode.
    std::memset(block, 0, 10);
    block[0] = CommandCode::Opcode(c.code);
}

}  // namespace CommandBlocks
