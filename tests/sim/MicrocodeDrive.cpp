/*
 * Adds handlers for the write-protect (84h) and DOWNLOAD MICROCODE (92h) commands to a simulated
 * SATA drive, and registers the "microcode" fixture kind that builds such a drive from key=value
 * parameters. Both handlers share one MicrocodeState: they check the command block, log a reason
 * and abort on anything malformed, and otherwise update the state. Accepted download segments are
 * appended to the image and, when imageOut is set, mirrored to a file. QemuSatDrive post-processes
 * the base drive's SG_IO replies, turning descriptor sense into fixed sense.
 */
#include "MicrocodeDrive.h"

#include <scsi/sg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../dlmc/write_protect_key.h"

namespace sim {
namespace {

constexpr uint8_t kWriteProtect = 0x84;
constexpr uint8_t kDownloadMicrocode = 0x92;
constexpr uint8_t kPioDataOut = 5;
constexpr size_t kSector = 512;

// Every malformed command gets the same abort reply, so tests can tell the causes apart only by
// the text left in violations.
AtaReply Malformed(MicrocodeState& state, const std::string& why) {
    state.violations.push_back(why);
    return AtaReply::Aborted(0x04, 0x51);
}

// Only the accepted segment is written, so that a download costs its own
// size rather than its square; a segment at offset 0 starts a new image.
void WriteSegment(const MicrocodeState& state, uint32_t offset, const std::vector<uint8_t>& data) {
    // Without image_out nothing is mirrored. Later segments open with r+b, which needs the file
    // from offset 0 to exist; if the open fails, the segment is not written. For example, offset 4
    // seeks to byte 2048.
    if (state.imageOut.empty()) return;
    FILE* file = std::fopen(state.imageOut.c_str(), offset == 0 ? "wb" : "r+b");
    if (file == nullptr) return;
    if (std::fseek(file, static_cast<long>(offset * kSector), SEEK_SET) == 0) {
        std::fwrite(data.data(), 1, data.size(), file);
    }
    std::fclose(file);
}

// Checks run in order and the first failure stops. features must be 0 or 1 and becomes the new
// write-protect value; the data sector must be all zeros.
AtaReply WriteProtect(MicrocodeState& state, const AtaRequest& request) {
    if (request.protocol != kPioDataOut || request.cdb[0] != 0xA1) return Malformed(state, "write protect: form");
    if (request.count != kWriteProtectKey) return Malformed(state, "write protect: key");
    if (request.features > 1 || request.device != 0xA0) return Malformed(state, "write protect: registers");
    if (request.dataOut.size() != kSector) return Malformed(state, "write protect: data length");
    for (uint8_t b : request.dataOut) {
        if (b != 0) return Malformed(state, "write protect: data not zero");
    }
    state.writeProtect = request.features;
    ++state.writeProtectCommands;
    return AtaReply::Done();
}

// Every download is recorded in segments before it is checked, so tests also see the malformed
// ones; accepted is set only at the end. The block count is count[7:0] plus lba[7:0] as the high
// byte, and the offset is lba[23:8]. For example, count=08h and lba=000400h give 8 blocks at
// offset 4.
AtaReply Download(MicrocodeState& state, const AtaRequest& request) {
    MicrocodeSegment segment;
    segment.subcommand = static_cast<uint8_t>(request.features & 0xFF);
    segment.blocks = static_cast<uint32_t>((request.count & 0xFF) | ((request.lba & 0xFF) << 8));
    segment.offset = static_cast<uint32_t>((request.lba >> 8) & 0xFFFF);
    segment.bytes = request.dataOut.size();
    state.segments.push_back(segment);
    if (request.protocol != kPioDataOut || !request.extend || request.cdb[0] != 0x85) {
        return Malformed(state, "download: form");
    }
    // The high bytes of the 48-bit registers must be clear.
    if ((request.features >> 8) != 0 || (request.count >> 8) != 0 || (request.lba >> 24) != 0 ||
        request.device != 0xE0) {
        return Malformed(state, "download: registers");
    }
    if (segment.bytes != static_cast<size_t>(segment.blocks) * kSector || segment.blocks == 0) {
        return Malformed(state, "download: data length does not match the block count");
    }
    // Mode 03h segments must arrive back to back. Offset 0 restarts the image; any other offset
    // must equal the bytes already held. After two 8-block segments the image holds 8192 bytes, so
    // the next offset must be 16.
    if (segment.subcommand == 0x03) {
        if (segment.offset == 0) state.image.clear();
        if (static_cast<size_t>(segment.offset) * kSector != state.image.size()) {
            return Malformed(state, "download: segment out of order");
        }
    } else if (segment.subcommand == 0x07) {
        // Mode 07h sends the whole image in one command and always replaces it.
        if (segment.offset != 0) return Malformed(state, "download: offset in whole-image mode");
        state.image.clear();
    } else {
        return Malformed(state, "download: subcommand");
    }
    // The reject_offset abort is not a violation. The rejected data is neither appended nor
    // written, but an offset-0 segment has already cleared the image. The default of -1 never
    // matches, because offsets are at most FFFFh.
    if (static_cast<int>(segment.offset) == state.rejectOffset) return AtaReply::Aborted(0x04, 0x51);
    state.image.insert(state.image.end(), request.dataOut.begin(), request.dataOut.end());
    state.segments.back().accepted = true;
    WriteSegment(state, segment.offset, request.dataOut);
    return AtaReply::Done();
}

// An absent key leaves the default in place and counts as success; a present value must be a whole
// decimal number.
bool ParseInt(const Params& params, const char* key, long long& value) {
    auto it = params.find(key);
    if (it == params.end()) return true;
    char* end = nullptr;
    value = std::strtoll(it->second.c_str(), &end, 10);
    return end != it->second.c_str() && *end == '\0';
}

// Reuses a SatDrive already installed at path and keeps its model. With qemu=1 a new QemuSatDrive
// takes only that model, so capacity has to be given again here. Any unparsable parameter yields
// nullptr.
std::shared_ptr<Node> MakeFromParams(const std::string& path, const Params& params) {
    auto drive = std::dynamic_pointer_cast<SatDrive>(Find(path));
    long long reject = -1, block = 1, qemu = 0, capacity = -1;
    if (!ParseInt(params, "reject_offset", reject) || !ParseInt(params, "block", block) ||
        !ParseInt(params, "qemu", qemu) || !ParseInt(params, "capacity", capacity)) {
        return nullptr;
    }
    SataModel model = drive ? drive->model() : SataModel();
    if (qemu != 0) {
        drive = std::make_shared<QemuSatDrive>(model);
    } else if (!drive) {
        drive = std::make_shared<SatDrive>(model);
    }
    if (capacity >= 0) drive->setCapacityBytes(static_cast<uint64_t>(capacity));
    if (block == 0) drive->setBlockDevice(false);
    auto state = AttachMicrocode(*drive);
    state->rejectOffset = static_cast<int>(reject);
    if (params.count("image_out")) state->imageOut = params.at("image_out");
    return drive;
}

KindRegistrar microcodeKind("microcode", MakeFromParams);

}  // namespace

// Both lambdas hold the shared state, so it lives as long as the handlers do and tests read it
// through the returned pointer.
std::shared_ptr<MicrocodeState> AttachMicrocode(SatDrive& drive) {
    auto state = std::make_shared<MicrocodeState>();
    drive.setHandler(kWriteProtect, [state](const AtaRequest& request) { return WriteProtect(*state, request); });
    drive.setHandler(kDownloadMicrocode, [state](const AtaRequest& request) { return Download(*state, request); });
    return state;
}

// Only a successful SG_IO whose descriptor sense (72h) starts with an ATA status return descriptor
// (09h) is rewritten; every other reply passes through unchanged. At least 22 bytes are needed to
// reach the status byte at 21.
int QemuSatDrive::ioctl(unsigned long request, void* arg) {
    int result = SatDrive::ioctl(request, arg);
    if (request != SG_IO || result != 0) return result;
    auto& header = *static_cast<sg_io_hdr_t*>(arg);
    auto* sense = static_cast<uint8_t*>(header.sbp);
    if (sense == nullptr || header.sb_len_wr < 22 || sense[0] != 0x72 || sense[8] != 0x09) return result;
    // Linux 6.1 answers every CK_COND command in fixed format, the registers
    // in bytes 8-9 with VALID clear; a good PIO data-in comes back from QEMU
    // as ABORTED COMMAND with DRQ still set.
    bool error = (sense[21] & 0x01) != 0 || sense[11] != 0;
    // The command counts as failed if ERR (status bit 0) is set or the error register is nonzero.
    bool goodDataIn = header.dxfer_direction == SG_DXFER_FROM_DEV && !error;
    uint8_t rewritten[18] = {};
    rewritten[0] = 0x70;
    rewritten[2] = goodDataIn ? 0x0B : sense[1];
    rewritten[7] = 0x0A;
    rewritten[8] = sense[11];                      // error
    rewritten[9] = goodDataIn ? 0x58 : sense[21];  // status: DRDY, DSC, DRQ for a good data-in
    // The result is cut to the caller's buffer. The old sense is zeroed first, so no tail of the
    // descriptor remains.
    size_t n = header.mx_sb_len < sizeof rewritten ? header.mx_sb_len : sizeof rewritten;
    std::memset(sense, 0, header.sb_len_wr);
    std::memcpy(sense, rewritten, n);
    header.sb_len_wr = static_cast<unsigned char>(n);
    return result;
}

}  // namespace sim
