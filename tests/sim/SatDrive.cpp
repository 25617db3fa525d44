/*
 * Simulates an ATA drive reached through a SCSI-to-ATA translation layer, answering SG_IO and, on
 * block-device paths, BLKGETSIZE64. sgIo checks the sg header, logs the request, answers INQUIRY
 * itself and decodes ATA PASS-THROUGH (12) and (16) CDBs into an AtaRequest. answer() then picks a
 * reply in priority order: sense-less aborts, configured aborts, per-opcode handlers, and finally
 * builtIn's IDENTIFY, SMART and sector reads. sgIo maps the reply kind to an errno, a transport
 * status, fixed sense, or a data copy with an optional ATA status descriptor. Drives come from the
 * preset table in MakeModels or from fixture lines of kind "sata". SMART ENABLE and DISABLE change
 * the stored model, so later replies depend on earlier commands.
 */
#include "SatDrive.h"

#include <linux/fs.h>
#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sim {
namespace {

// CDB opcodes of the two ATA PASS-THROUGH forms. Apart from INQUIRY, sgIo refuses every other
// opcode with an invalid-opcode sense.
constexpr uint8_t kAtaPassThrough16 = 0x85;
constexpr uint8_t kAtaPassThrough12 = 0xA1;
constexpr uint8_t kScsiInquiry = 0x12;
// ATA sector size. IDENTIFY and SMART pages are built at this size, and reads are counted in units
// of it.
constexpr size_t kSector = 512;

// Sense keys. Fixed sense puts them in byte 2 and descriptor sense in byte 1.
constexpr uint8_t kSenseRecovered = 0x01;
constexpr uint8_t kSenseIllegalRequest = 0x05;
constexpr uint8_t kSenseAborted = 0x0B;
constexpr uint8_t kAscInvalidOpcode = 0x20;

// Attribute ID tables of the presets. kGenericIds has 17 entries and kSm2259Ids has exactly 30,
// the most a SMART data sector holds.
const std::vector<uint8_t> kGenericIds = {1, 5, 9, 12, 170, 171, 172, 174, 177, 181, 182, 187, 194, 195, 199, 241, 242};
const std::vector<uint8_t> kSm2259Ids = {1,   5,   9,   12,  14,  15,  16,  17,  100, 168, 170, 172, 173, 174, 175,
                                         181, 187, 194, 197, 198, 199, 202, 231, 232, 234, 235, 241, 242, 247, 248};

// Builds one attribute per ID with a made-up raw value of id*1000+7, so ID 9 gets 9007. ID 194
// gets raw 35, and only ID 5 has a nonzero threshold (10). Other fields keep SmartAttribute's
// defaults.
std::vector<SmartAttribute> AttributesFor(const std::vector<uint8_t>& ids) {
    std::vector<SmartAttribute> attributes;
    for (uint8_t id : ids) {
        SmartAttribute a;
        a.id = id;
        a.raw = id == 194 ? 35 : static_cast<uint64_t>(id) * 1000 + 7;
        a.threshold = id == 5 ? 10 : 0;
        attributes.push_back(a);
    }
    return attributes;
}

// Stores an ATA word little-endian: word 60 lands in bytes 120 (low) and 121 (high).
void PutWord(std::vector<uint8_t>& sector, int word, uint16_t value) {
    sector[2 * word] = static_cast<uint8_t>(value);
    sector[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

// Makes all 512 bytes sum to zero mod 256. For example, if bytes 0-510 sum to 37h, byte 511
// becomes C9h. A sum of 0 gives 100h, which truncates to 0.
void PutChecksum(std::vector<uint8_t>& sector) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < kSector; ++i) sum = static_cast<uint8_t>(sum + sector[i]);
    sector[kSector - 1] = static_cast<uint8_t>(0x100 - sum);
}

// The first entry must stay generic, because SataModelNamed falls back to front(). Each later
// preset copies generic (or sm2259) and changes only the fields that make it distinct.
std::vector<SataModel> MakeModels() {
    std::vector<SataModel> models;
    SataModel generic;
    generic.smart = AttributesFor(kGenericIds);
    models.push_back(generic);

    SataModel group1 = generic;
    group1.name = "wwn-group1";
    group1.model = "SIM GROUP1 SSD 256GB";
    group1.serial = "G1SERIAL0001";
    group1.wwn = 0x5000075109104E10ULL;  // words 108-111 = 5000h 0751h 0910h 4E10h
    models.push_back(group1);

    SataModel group2 = generic;
    group2.name = "wwn-group2";
    group2.model = "SIM GROUP2 SSD 1TB";
    group2.serial = "G2SERIAL0002";
    group2.wwn = 0x58CE38EE20001234ULL;  // word 108 = 58CEh, high byte of word 109 = 38h
    models.push_back(group2);

    SataModel sm2259 = generic;
    sm2259.name = "sm2259";
    sm2259.model = "SIM SM2259 SSD";
    sm2259.serial = "SM2259SERIAL";
    sm2259.smart = AttributesFor(kSm2259Ids);
    models.push_back(sm2259);

    // Differs from sm2259 only in its last attribute ID: 248 becomes 171. The list still has 30
    // entries.
    SataModel nearMiss = sm2259;
    nearMiss.name = "sm2259-near-miss";
    nearMiss.serial = "SM2259NEAR";
    std::vector<uint8_t> ids = kSm2259Ids;
    ids.at(ids.size() - 1) = 171;  // one ID outside the set
    nearMiss.smart = AttributesFor(ids);
    models.push_back(nearMiss);

    SataModel usb = generic;
    usb.name = "usb-bridge";
    usb.model = "SIM USB SSD";
    usb.serial = "USBSERIAL003";
    usb.usbBridge = true;
    models.push_back(usb);

    SataModel scsi = generic;
    scsi.name = "scsi-disk";
    scsi.model = "SIM SCSI DISK";
    scsi.ata = false;
    models.push_back(scsi);

    // SG_IO on this preset fails with ENOTTY (see ioctl).
    SataModel notSg = generic;
    notSg.name = "not-sg";
    notSg.sg = false;
    models.push_back(notSg);

    // An empty serial still fills IDENTIFY words 10-19, with 20 spaces, through PutAtaString.
    SataModel emptySerial = generic;
    emptySerial.name = "empty-serial";
    emptySerial.serial = "";
    models.push_back(emptySerial);

    // SMART READ DATA and READ THRESHOLDS abort on this preset until a SMART ENABLE (feature D8h)
    // arrives.
    SataModel smartOff = generic;
    smartOff.name = "smart-disabled";
    smartOff.serial = "SMARTOFF0004";
    smartOff.smartEnabled = false;
    models.push_back(smartOff);
    return models;
}

// An absent key leaves value untouched and counts as success. Only the exact texts "0" and "1" are
// accepted.
bool ParseFlag(const Params& params, const std::string& key, bool& value) {
    auto it = params.find(key);
    if (it == params.end()) return true;
    if (it->second != "0" && it->second != "1") return false;
    value = it->second == "1";
    return true;
}

// Rejects empty text, trailing characters and overflow (strtoull sets ERANGE). With base 16,
// strtoull also accepts a leading 0x.
bool ParseNumber(const std::string& text, int base, uint64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0') return false;
    value = parsed;
    return true;
}

// Empty items are dropped, so "a,,b" gives {a, b} and "" gives nothing.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

// "opcode[/feature]" in hex; feature is -1 when not given.
bool ParseOpcodeFeature(const std::string& item, uint8_t& command, int& feature) {
    // "B0/D0" gives command B0h and feature D0h; "EC" gives ECh and -1. Without a slash, substr(0,
    // npos) takes the whole item. Either part above FFh fails.
    const size_t slash = item.find('/');
    uint64_t value = 0;
    if (!ParseNumber(item.substr(0, slash), 16, value) || value > 255) return false;
    command = static_cast<uint8_t>(value);
    feature = -1;
    if (slash == std::string::npos) return true;
    if (!ParseNumber(item.substr(slash + 1), 16, value) || value > 255) return false;
    feature = static_cast<int>(value);
    return true;
}

// Any malformed value makes this return nullptr, which rejects the fixture line. The preset is
// applied first, so every other key overrides preset fields.
std::shared_ptr<Node> MakeFromParams(const std::string&, const Params& params) {
    auto get = [&](const std::string& key, const std::string& fallback) {
        auto it = params.find(key);
        return it == params.end() ? fallback : it->second;
    };
    SataModel model = SataModelNamed(get("preset", "generic"));
    // SataModelNamed returns the first preset for an unknown name, so a preset that was named but
    // not found shows up as a name mismatch here.
    if (params.count("preset") && model.name != get("preset", "")) return nullptr;
    model.model = get("model", model.model);
    model.serial = get("serial", model.serial);
    model.firmware = get("fw", model.firmware);
    uint64_t number = 0;
    if (params.count("wwn")) {
        if (!ParseNumber(params.at("wwn"), 16, number)) return nullptr;
        model.wwn = number;
    }
    if (params.count("sectors")) {
        if (!ParseNumber(params.at("sectors"), 10, number)) return nullptr;
        model.sectors = number;
    }
    bool smart = model.smartEnabled;
    bool usb = model.usbBridge;
    // The flags are parsed as one && chain, so the first bad flag stops parsing and fails the
    // line. Absent flags keep the preset's values.
    bool ok = ParseFlag(params, "lba48", model.lba48) && ParseFlag(params, "smart", smart) &&
              ParseFlag(params, "usb", usb) && ParseFlag(params, "ata", model.ata) &&
              ParseFlag(params, "sg", model.sg) && ParseFlag(params, "dlmc", model.downloadMicrocode) &&
              ParseFlag(params, "mode3", model.downloadMode3);
    if (!ok) return nullptr;
    model.smartEnabled = smart;
    model.usbBridge = usb;
    // smart_ids replaces the whole attribute table. Raw values and thresholds are rebuilt by
    // AttributesFor. Each ID must fit in a byte, and more than 30 IDs are refused because the data
    // sector has only 30 slots.
    if (params.count("smart_ids")) {
        std::vector<uint8_t> ids;
        for (const std::string& item : SplitList(params.at("smart_ids"))) {
            if (!ParseNumber(item, 10, number) || number > 255) return nullptr;
            ids.push_back(static_cast<uint8_t>(number));
        }
        if (ids.size() > 30) return nullptr;
        model.smart = AttributesFor(ids);
    }
    if (params.count("open_error")) {
        if (!ParseNumber(params.at("open_error"), 10, number)) return nullptr;
        model.openError = static_cast<int>(number);
    }
    // The constructor derives capacity from sectors; capacity= is handed to the drive only
    // afterwards, so it is applied after sectors= has been taken into account.
    auto drive = std::make_shared<SatDrive>(model);
    if (params.count("capacity")) {
        if (!ParseNumber(params.at("capacity"), 10, number)) return nullptr;
        drive->setCapacityBytes(number);
    }
    uint8_t command = 0;
    int feature = -1;
    // "EC" aborts IDENTIFY whatever the feature. "B0/D0" aborts only SMART commands whose low
    // feature byte is D0h.
    if (params.count("abort")) {
        for (const std::string& item : SplitList(params.at("abort"))) {
            if (!ParseOpcodeFeature(item, command, feature)) return nullptr;
            if (feature < 0) {
                drive->abortCommand(command);
            } else {
                drive->abortCommand(command, static_cast<uint8_t>(feature));
            }
        }
    }
    // Unlike abort, each item here must name a feature. An item without one fails the line.
    if (params.count("abort_nosense")) {
        for (const std::string& item : SplitList(params.at("abort_nosense"))) {
            if (!ParseOpcodeFeature(item, command, feature) || feature < 0) return nullptr;
            drive->abortWithoutSense(command, static_cast<uint8_t>(feature));
        }
    }
    // Items look like "B0/D0:100": data-in for that command and feature is cut to 100 bytes.
    // Leaving out /feature stores -1, which sgIo uses as the fallback for any feature.
    if (params.count("short_reply")) {
        for (const std::string& item : SplitList(params.at("short_reply"))) {
            const size_t colon = item.find(':');
            if (colon == std::string::npos || !ParseOpcodeFeature(item.substr(0, colon), command, feature) ||
                !ParseNumber(item.substr(colon + 1), 10, number)) {
                return nullptr;
            }
            drive->cutReply(command, feature, static_cast<size_t>(number));
        }
    }
    return drive;
}

// Registers the "sata" fixture kind during static initialisation of this translation unit.
KindRegistrar sataKind("sata", MakeFromParams);

// Sense data as the kernel copies it: at most mx_sb_len bytes, and only the
// bytes the sense format announces.
void WriteSense(sg_io_hdr_t& header, const uint8_t* sense, size_t length) {
    // For example, 18 bytes of fixed sense with mx_sb_len 8 copies 8 bytes and reports sb_len_wr
    // 8. A null sbp copies nothing, but sb_len_wr is still set.
    size_t n = std::min<size_t>(length, header.mx_sb_len);
    if (header.sbp != nullptr && n > 0) std::memcpy(header.sbp, sense, n);
    header.sb_len_wr = static_cast<unsigned char>(n);
    header.status = 0x02;  // CHECK CONDITION
    header.masked_status = 0x01;
    header.driver_status = 0x08;  // DRIVER_SENSE
    header.info |= SG_INFO_CHECK;
}

// Fixed-format sense (70h) with additional length 0Ah, 18 bytes in all. The ASC goes in byte 12
// and the ASCQ stays 0. With registers null, bytes 8-11 stay zero.
void WriteFixedSense(sg_io_hdr_t& header, uint8_t key, uint8_t asc, const uint8_t* registers) {
    uint8_t sense[18] = {};
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 0x0A;
    sense[12] = asc;
    if (registers != nullptr) std::memcpy(sense + 8, registers, 4);  // error, status, device, count
    WriteSense(header, sense, sizeof sense);
}

// Descriptor-format sense (72h) with key RECOVERED ERROR and one ATA status return descriptor
// (code 09h, length 0Ch), 22 bytes in all. Count, LBA and device come from the reply when it sets
// outputRegisters, and otherwise echo the request.
void WriteStatusDescriptor(sg_io_hdr_t& header, const AtaRequest& request, const AtaReply& reply) {
    uint16_t count = reply.outputRegisters ? reply.count : request.count;
    uint64_t lba = reply.outputRegisters ? reply.lba : request.lba;
    uint8_t device = reply.outputRegisters ? reply.device : request.device;
    uint8_t sense[22] = {};
    sense[0] = 0x72;
    sense[1] = kSenseRecovered;
    sense[3] = 0x1D;  // ATA PASS-THROUGH INFORMATION AVAILABLE
    sense[7] = 0x0E;
    uint8_t* d = sense + 8;
    d[0] = 0x09;
    d[1] = 0x0C;
    d[2] = request.extend ? 0x01 : 0x00;
    d[3] = reply.error;
    // Low bytes always go in the odd offsets. For example, LBA 123456h gives d[7]=56h, d[9]=34h,
    // d[11]=12h. The high bytes are filled only when the request used the extend bit and otherwise
    // stay zero.
    d[5] = static_cast<uint8_t>(count);
    d[7] = static_cast<uint8_t>(lba);
    d[9] = static_cast<uint8_t>(lba >> 8);
    d[11] = static_cast<uint8_t>(lba >> 16);
    if (request.extend) {
        d[4] = static_cast<uint8_t>(count >> 8);
        d[6] = static_cast<uint8_t>(lba >> 24);
        d[8] = static_cast<uint8_t>(lba >> 32);
        d[10] = static_cast<uint8_t>(lba >> 40);
    }
    d[12] = device;
    d[13] = reply.status;
    WriteSense(header, sense, sizeof sense);
}

// Copies at most mx_sb_len sense bytes. A senseWritten of 0 or more is reported as sb_len_wr even
// when it differs from what was copied, so tests can report lengths that disagree with the bytes.
// SG_INFO_CHECK is set only when a status field is nonzero.
void WriteShapedReply(sg_io_hdr_t& header, const SgReplyShape& shape) {
    size_t n = std::min<size_t>(shape.sense.size(), header.mx_sb_len);
    if (header.sbp != nullptr && n > 0) std::memcpy(header.sbp, shape.sense.data(), n);
    header.sb_len_wr = static_cast<unsigned char>(shape.senseWritten < 0 ? n : static_cast<size_t>(shape.senseWritten));
    header.status = shape.status;
    header.masked_status = shape.maskedStatus;
    header.host_status = shape.hostStatus;
    header.driver_status = shape.driverStatus;
    if (shape.status != 0 || shape.hostStatus != 0 || shape.driverStatus != 0) header.info |= SG_INFO_CHECK;
}

// The translation layer's own checks, before anything reaches the drive.
bool DecodePassThrough(const sg_io_hdr_t& header, const uint8_t* cdb, AtaRequest& request) {
    // A 16-byte opcode needs cmd_len of at least 16, and any other opcode needs at least 12.
    // Shorter CDBs are refused before any field is read.
    bool sixteen = cdb[0] == kAtaPassThrough16;
    if (sixteen && header.cmd_len < 16) return false;
    if (!sixteen && header.cmd_len < 12) return false;
    // Byte 1 bits 4:1 hold the protocol. Byte 2 holds ck_cond (bit 5), t_dir (bit 3), byte_block
    // (bit 2) and t_length (bits 1:0).
    request.protocol = (cdb[1] >> 1) & 0x0F;
    request.extend = sixteen && (cdb[1] & 0x01) != 0;
    request.ckCond = (cdb[2] & 0x20) != 0;
    request.tDirIn = (cdb[2] & 0x08) != 0;
    request.byteBlock = (cdb[2] & 0x04) != 0;
    request.tLength = cdb[2] & 0x03;
    if (sixteen) {
        // High bytes of features and count are taken only with the extend bit. Without it, the
        // cdb[3] and cdb[5] values are ignored.
        request.features = static_cast<uint16_t>(cdb[4] | (request.extend ? cdb[3] << 8 : 0));
        request.count = static_cast<uint16_t>(cdb[6] | (request.extend ? cdb[5] << 8 : 0));
        request.device = cdb[13];
        request.command = cdb[14];
        // Low LBA bytes sit in 8, 10 and 12, high bytes in 7, 9 and 11. For example, cdb[8]=00h,
        // cdb[10]=4Fh, cdb[12]=C2h gives LBA C24F00h, which passes builtIn's SMART check.
        uint64_t lba = cdb[8] | (cdb[10] << 8) | (static_cast<uint64_t>(cdb[12]) << 16);
        if (request.extend) {
            lba |= static_cast<uint64_t>(cdb[7]) << 24 | static_cast<uint64_t>(cdb[9]) << 32 |
                   static_cast<uint64_t>(cdb[11]) << 40;
        } else {
            // Without extend, LBA bits 24-27 come from the low nibble of the device byte, as in
            // 28-bit ATA.
            lba |= static_cast<uint64_t>(cdb[13] & 0x0F) << 24;
        }
        request.lba = lba;
    } else {
        // The 12-byte form has no extend bit, so every field is 8 bits wide and the LBA is 28
        // bits.
        request.features = cdb[3];
        request.count = cdb[4];
        request.lba = cdb[5] | (cdb[6] << 8) | (static_cast<uint64_t>(cdb[7]) << 16) |
                      (static_cast<uint64_t>(cdb[8] & 0x0F) << 24);
        request.device = cdb[8];
        request.command = cdb[9];
    }
    // Only these protocol values reach the drive. Any other value makes the translation layer
    // refuse the CDB.
    switch (request.protocol) {
        case 3:   // non-data
        case 4:   // PIO data-in
        case 5:   // PIO data-out
        case 6:   // DMA
        case 10:  // UDMA data-in
        case 11:  // UDMA data-out
        case 12:  // FPDMA
            break;
        default:
            return false;  // resets, diagnostics and reserved values are refused
    }
    // t_length 0 means no transfer: it is accepted only for the non-data protocol with
    // SG_DXFER_NONE. A transfer is refused for the non-data protocol or when t_dir contradicts the
    // sg direction. SG_DXFER_TO_FROM_DEV passes both direction checks.
    bool hasData = header.dxfer_direction != SG_DXFER_NONE;
    if (request.tLength == 0) return !hasData && request.protocol == 3;
    if (!hasData || request.protocol == 3) return false;
    if (header.dxfer_direction == SG_DXFER_FROM_DEV && !request.tDirIn) return false;
    if (header.dxfer_direction == SG_DXFER_TO_DEV && request.tDirIn) return false;
    return true;
}

// DMA-type protocols. sgIo refuses these on a USB bridge model.
bool IsDmaProtocol(uint8_t protocol) { return protocol == 6 || protocol == 10 || protocol == 11 || protocol == 12; }

}  // namespace

// A successful completion whose data-in phase is bytes. All other fields keep AtaReply's defaults.
AtaReply AtaReply::Data(std::vector<uint8_t> bytes) {
    AtaReply reply;
    reply.dataIn = std::move(bytes);
    return reply;
}

AtaReply AtaReply::Done() { return AtaReply(); }

// sgIo turns this into fixed sense ABORTED COMMAND, carrying error and status in the register
// bytes.
AtaReply AtaReply::Aborted(uint8_t error, uint8_t status) {
    AtaReply reply;
    reply.kind = Kind::Abort;
    reply.error = error;
    reply.status = status;
    return reply;
}

// Becomes an ILLEGAL REQUEST fixed sense with this ASC, as if the translation layer had refused
// the command.
AtaReply AtaReply::Refused(uint8_t asc) {
    AtaReply reply;
    reply.kind = Kind::Refuse;
    reply.asc = asc;
    return reply;
}

// Makes the ioctl itself return -1 with this errno. No header field is written beyond the reset
// defaults.
AtaReply AtaReply::IoctlFailure(int errnoValue) {
    AtaReply reply;
    reply.kind = Kind::IoctlError;
    reply.errnoValue = errnoValue;
    return reply;
}

// Sets only host_status and driver_status, with no sense and no data copied.
AtaReply AtaReply::TransportFailure(uint16_t hostStatus, uint16_t driverStatus) {
    AtaReply reply;
    reply.kind = Kind::TransportError;
    reply.hostStatus = hostStatus;
    reply.driverStatus = driverStatus;
    return reply;
}

// A handler returns this to decline a command. answer() then falls through to builtIn.
AtaReply AtaReply::Pass() {
    AtaReply reply;
    reply.kind = Kind::NotHandled;
    return reply;
}

// senseHex is turned into bytes through FromHex. A negative senseWritten means sb_len_wr reports
// the number of bytes actually copied.
SgReplyShape ReplyShape(uint8_t status, uint8_t maskedStatus, uint16_t hostStatus, uint16_t driverStatus,
                        const std::string& senseHex, int senseWritten) {
    SgReplyShape shape;
    shape.status = status;
    shape.maskedStatus = maskedStatus;
    shape.hostStatus = hostStatus;
    shape.driverStatus = driverStatus;
    shape.sense = FromHex(senseHex);
    shape.senseWritten = senseWritten;
    return shape;
}

// Replaces all of sgIo's status and sense handling with shape. dataIn is still copied to the
// caller for data-in directions.
AtaReply AtaReply::Shaped(SgReplyShape shape, std::vector<uint8_t> dataIn) {
    AtaReply reply;
    reply.kind = Kind::Shaped;
    reply.shape = std::move(shape);
    reply.dataIn = std::move(dataIn);
    return reply;
}

// Built once, on first use, as a function-local static.
const std::vector<SataModel>& SataModels() {
    static const std::vector<SataModel> models = MakeModels();
    return models;
}

// An unknown name silently returns the first, generic preset. Callers that must detect this
// compare the returned name, as MakeFromParams does.
SataModel SataModelNamed(const std::string& name) {
    for (const SataModel& model : SataModels()) {
        if (model.name == name) return model;
    }
    return SataModels().front();
}

// ATA strings store the first character of each pair in the high byte, so i^1 swaps within each
// word: "AB" becomes byte 0 'B', byte 1 'A'. Short text is padded with spaces, and text longer
// than 2*words is cut.
void PutAtaString(std::vector<uint8_t>& sector, int firstWord, int words, const std::string& text) {
    for (int i = 0; i < 2 * words; ++i) {
        char c = i < static_cast<int>(text.size()) ? text[i] : ' ';
        sector[2 * firstWord + (i ^ 1)] = static_cast<uint8_t>(c);
    }
}

std::vector<uint8_t> BuildIdentifySector(const SataModel& model) {
    std::vector<uint8_t> s(kSector, 0);
    PutWord(s, 0, 0x0040);
    // Serial takes words 10-19 (20 characters), firmware words 23-26 (8), and model words 27-46
    // (40).
    PutAtaString(s, 10, 10, model.serial);
    PutAtaString(s, 23, 4, model.firmware);
    PutAtaString(s, 27, 20, model.model);
    PutWord(s, 49, 0x0300);  // LBA and DMA supported
    // Words 60-61 carry the 28-bit sector count, capped at 0FFFFFFFh. For example, 12345678h
    // sectors reports 0FFFFFFFh here, and only words 100-103 show the full size.
    uint64_t small = std::min<uint64_t>(model.sectors, 0x0FFFFFFF);
    PutWord(s, 60, static_cast<uint16_t>(small));
    PutWord(s, 61, static_cast<uint16_t>(small >> 16));
    PutWord(s, 80, 0x07F0);
    // The LBA48, download microcode and WWN bits appear in both the supported words (83/84) and
    // the enabled words (86/87). So a flag set in the model reads as supported and enabled at
    // once.
    uint16_t lba48 = model.lba48 ? 0x0400 : 0;
    uint16_t dlmc = model.downloadMicrocode ? 0x0001 : 0;
    uint16_t wwn = model.wwn != 0 ? 0x0100 : 0;
    PutWord(s, 82, 0x0001);  // SMART supported
    PutWord(s, 83, 0x4000 | lba48 | dlmc);
    PutWord(s, 84, 0x4000 | wwn);
    PutWord(s, 85, model.smartEnabled ? 0x0001 : 0x0000);
    PutWord(s, 86, lba48 | dlmc);
    PutWord(s, 87, 0x4000 | wwn);
    if (model.lba48) {
        for (int i = 0; i < 4; ++i) PutWord(s, 100 + i, static_cast<uint16_t>(model.sectors >> (16 * i)));
    }
    // Word 108 receives the top 16 bits of the WWN, down to word 111 with the lowest 16 bits.
    for (int i = 0; i < 4; ++i) PutWord(s, 108 + i, static_cast<uint16_t>(model.wwn >> (48 - 16 * i)));
    uint16_t mode3 = model.downloadMode3 ? 0x0010 : 0;
    PutWord(s, 119, 0x4000 | mode3);
    PutWord(s, 120, 0x4000 | mode3);
    PutWord(s, 217, 0x0001);  // non-rotating
    PutWord(s, 234, 0x0001);
    PutWord(s, 235, 0x0080);
    // PutChecksum must run last, because byte 511 has to cover every other byte, including this
    // one.
    s[510] = 0xA5;
    PutChecksum(s);
    return s;
}

// Attribute i occupies the 12 bytes starting at 2+12*i: ID, flags 0003h, value, worst, then the
// raw value as 6 little-endian bytes. For example, raw 9007 (232Fh) is stored as 2F 23 00 00 00
// 00. The 30 slots end at byte 361, which is why the loop stops at 30.
std::vector<uint8_t> BuildSmartDataSector(const std::vector<SmartAttribute>& attributes) {
    std::vector<uint8_t> s(kSector, 0);
    PutWord(s, 0, 0x0010);
    for (size_t i = 0; i < attributes.size() && i < 30; ++i) {
        uint8_t* slot = s.data() + 2 + 12 * i;
        const SmartAttribute& a = attributes[i];
        slot[0] = a.id;
        slot[1] = 0x03;
        slot[3] = a.value;
        slot[4] = a.worst;
        for (int b = 0; b < 6; ++b) slot[5 + b] = static_cast<uint8_t>(a.raw >> (8 * b));
    }
    s[362] = 0x82;
    s[367] = 0x7B;
    PutWord(s, 184, 0x0003);  // SMART capability, byte 368
    s[370] = 0x01;
    PutChecksum(s);
    return s;
}

// Uses the same 12-byte slot layout as the data sector, but only ID and threshold are filled. The
// rest of each slot stays zero.
std::vector<uint8_t> BuildSmartThresholdSector(const std::vector<SmartAttribute>& attributes) {
    std::vector<uint8_t> s(kSector, 0);
    PutWord(s, 0, 0x0010);
    for (size_t i = 0; i < attributes.size() && i < 30; ++i) {
        s[2 + 12 * i] = attributes[i].id;
        s[3 + 12 * i] = attributes[i].threshold;
    }
    PutChecksum(s);
    return s;
}

// Capacity starts as sectors*512 bytes, the value BLKGETSIZE64 reports.
SatDrive::SatDrive(SataModel model) : m_model(std::move(model)), m_capacity(m_model.sectors * kSector) {}

void SatDrive::setHandler(uint8_t command, AtaHandler handler) { m_handlers[command] = std::move(handler); }

// Feature -1 is the wildcard key that answer() checks for every feature.
void SatDrive::abortCommand(uint8_t command) { m_aborts.insert({command, -1}); }

void SatDrive::abortCommand(uint8_t command, uint8_t feature) { m_aborts.insert({command, feature}); }

void SatDrive::abortWithoutSense(uint8_t command, uint8_t feature) { m_senselessAborts.insert({command, feature}); }

// Feature -1 matches any feature, but only after sgIo finds no entry for the exact feature.
void SatDrive::cutReply(uint8_t command, int feature, size_t delivered) {
    m_cutReplies[{command, feature}] = delivered;
}

// Bytes are padded with zeros or truncated to one 512-byte sector.
void SatDrive::setSector(uint64_t lba, std::vector<uint8_t> bytes) {
    bytes.resize(kSector);
    m_sectors[lba] = std::move(bytes);
}

// An explicit block setting wins. Otherwise only paths under /dev/sd or /dev/hd count as block
// devices.
bool SatDrive::isBlockDevice() const {
    if (m_blockSet) return m_block;
    return path().rfind("/dev/sd", 0) == 0 || path().rfind("/dev/hd", 0) == 0;
}

int SatDrive::ioctl(unsigned long request, void* arg) {
    if (request == SG_IO) {
        if (!m_model.sg) {
            errno = ENOTTY;
            return -1;
        }
        return sgIo(arg);
    }
    // BLKGETSIZE64 writes the 8-byte capacity, and only on a block device. Every other request
    // fails with ENOTTY.
    if (request == BLKGETSIZE64 && isBlockDevice()) {
        if (arg == nullptr) {
            errno = EFAULT;
            return -1;
        }
        std::memcpy(arg, &m_capacity, sizeof m_capacity);
        return 0;
    }
    errno = ENOTTY;
    return -1;
}

int SatDrive::sgIo(void* arg) {
    if (arg == nullptr) {
        errno = EFAULT;
        return -1;
    }
    sg_io_hdr_t& header = *static_cast<sg_io_hdr_t*>(arg);
    // Only the 'S' header version is understood. Anything else fails with ENOSYS before any field
    // is trusted.
    if (header.interface_id != 'S') {
        errno = ENOSYS;
        return -1;
    }
    // A missing CDB or a length outside 6-16 fails: EMSGSIZE when too long, EINVAL otherwise.
    if (header.cmdp == nullptr || header.cmd_len < 6 || header.cmd_len > 16) {
        errno = header.cmd_len > 16 ? EMSGSIZE : EINVAL;
        return -1;
    }
    int direction = header.dxfer_direction;
    if (direction != SG_DXFER_NONE && direction != SG_DXFER_TO_DEV && direction != SG_DXFER_FROM_DEV &&
        direction != SG_DXFER_TO_FROM_DEV) {
        errno = EINVAL;
        return -1;
    }
    if (direction != SG_DXFER_NONE && header.dxfer_len > 0 && header.dxferp == nullptr) {
        errno = EFAULT;
        return -1;
    }
    const uint8_t* cdb = header.cmdp;
    AtaRequest request;
    request.dxferDirection = direction;
    // With no transfer direction, dxfer_len is ignored and treated as 0.
    request.dxferLength = direction == SG_DXFER_NONE ? 0 : header.dxfer_len;
    request.timeoutMs = header.timeout;
    request.cmdLength = header.cmd_len;
    request.maxSenseLength = header.mx_sb_len;
    request.cdb.assign(cdb, cdb + header.cmd_len);
    if (direction == SG_DXFER_TO_DEV || direction == SG_DXFER_TO_FROM_DEV) {
        const uint8_t* out = static_cast<const uint8_t*>(header.dxferp);
        request.dataOut.assign(out, out + request.dxferLength);
    }
    // Every request that passes the header checks is logged, including INQUIRY and commands
    // refused later, together with any outgoing data.
    Record({path(), "SG_IO", request.cdb, request.dataOut});

    // Output fields are reset. resid starts at the full length, so a refused or aborted command
    // reports no bytes moved.
    header.status = header.masked_status = header.msg_status = 0;
    header.sb_len_wr = 0;
    header.host_status = header.driver_status = 0;
    header.resid = static_cast<int>(request.dxferLength);
    header.duration = 1;
    header.info = 0;

    // Standard INQUIRY data, 96 bytes with additional length 91. The vendor field reads "ATA" only
    // for ATA models. The revision is the last four characters of the firmware, so "1.0" becomes
    // "1.0 ".
    if (cdb[0] == kScsiInquiry) {
        std::vector<uint8_t> data(96, 0);
        data[2] = 0x05;
        data[3] = 0x02;
        data[4] = 91;
        std::string vendor = m_model.ata ? "ATA" : "SIM";
        std::string text = vendor + std::string(8 - vendor.size(), ' ') + m_model.model;
        text.resize(32, ' ');
        std::string revision =
            m_model.firmware.size() > 4 ? m_model.firmware.substr(m_model.firmware.size() - 4) : m_model.firmware;
        revision.resize(4, ' ');
        std::memcpy(data.data() + 8, text.data(), 32);
        std::memcpy(data.data() + 32, revision.data(), 4);
        // For example, an allocation length of 36 with dxfer_len 512 copies 36 bytes and leaves
        // resid 476. Data is copied only for SG_DXFER_FROM_DEV.
        size_t allocation = header.cmd_len >= 5 ? (cdb[3] << 8 | cdb[4]) : 0;
        size_t n = std::min({allocation, data.size(), static_cast<size_t>(request.dxferLength)});
        if (direction == SG_DXFER_FROM_DEV && n > 0) std::memcpy(header.dxferp, data.data(), n);
        header.resid = static_cast<int>(request.dxferLength - n);
        return 0;
    }
    // A non-ATA model answers every pass-through CDB as an unknown opcode, as a plain SCSI disk
    // would.
    bool passThrough = cdb[0] == kAtaPassThrough16 || cdb[0] == kAtaPassThrough12;
    if (!passThrough || !m_model.ata) {
        WriteFixedSense(header, kSenseIllegalRequest, kAscInvalidOpcode, nullptr);
        return 0;
    }
    // A CDB that fails decoding, or DMA through a USB bridge, gets ILLEGAL REQUEST with ASC 24h.
    // The drive never sees it and it is not added to m_requests.
    if (!DecodePassThrough(header, cdb, request) || (m_model.usbBridge && IsDmaProtocol(request.protocol))) {
        WriteFixedSense(header, kSenseIllegalRequest, 0x24, nullptr);
        return 0;
    }
    // Requests are kept for inspection only while the in-memory log is on.
    if (CommandLogInMemory()) m_requests.push_back(request);
    AtaReply reply = answer(request);
    // The exact low feature byte is looked up first, then the -1 wildcard. For example, a cut of
    // 100 on a 512-byte reply copies 100 bytes and sets resid to dxfer_len-100.
    auto cut = m_cutReplies.find({request.command, request.features & 0xFF});
    if (cut == m_cutReplies.end()) cut = m_cutReplies.find({request.command, -1});
    if (cut != m_cutReplies.end() && reply.dataIn.size() > cut->second) reply.dataIn.resize(cut->second);
    // Error kinds return here without copying any data. Ok, NotHandled and Shaped fall through to
    // the data phase below.
    switch (reply.kind) {
        case AtaReply::Kind::IoctlError:
            errno = reply.errnoValue;
            return -1;
        case AtaReply::Kind::TransportError:
            header.host_status = reply.hostStatus;
            header.driver_status = reply.driverStatus;
            return 0;
        case AtaReply::Kind::Refuse:
            WriteFixedSense(header, kSenseIllegalRequest, reply.asc, nullptr);
            return 0;
        // The count register is reduced to 8 bits for the fixed-sense layout, so a 48-bit count of
        // 100h reads as 0.
        case AtaReply::Kind::Abort: {
            uint8_t device = reply.outputRegisters ? reply.device : request.device;
            uint8_t count = static_cast<uint8_t>(reply.outputRegisters ? reply.count : request.count);
            const uint8_t registers[4] = {reply.error, reply.status, device, count};
            WriteFixedSense(header, kSenseAborted, 0, registers);
            return 0;
        }
        case AtaReply::Kind::Ok:
        case AtaReply::Kind::NotHandled:
        case AtaReply::Kind::Shaped:
            break;
    }
    // For bidirectional transfers, reply data overwrites the buffer that carried the outgoing
    // data. A to-device or no-data command reports resid 0.
    if (direction == SG_DXFER_FROM_DEV || direction == SG_DXFER_TO_FROM_DEV) {
        size_t n = std::min<size_t>(reply.dataIn.size(), request.dxferLength);
        if (n > 0) std::memcpy(header.dxferp, reply.dataIn.data(), n);
        header.resid = static_cast<int>(request.dxferLength - n);
    } else {
        header.resid = 0;
    }
    // A shaped reply replaces any status descriptor. Otherwise a successful command reports the
    // ATA status only when ck_cond asked for it.
    if (reply.kind == AtaReply::Kind::Shaped) {
        WriteShapedReply(header, reply.shape);
    } else if (request.ckCond) {
        WriteStatusDescriptor(header, request, reply);
    }
    return 0;
}

// Priority order is: sense-less aborts (exact feature only), then aborts (wildcard or exact
// feature), then the opcode's handler, then built-in behaviour. A handler returning Pass falls
// back to builtIn.
AtaReply SatDrive::answer(const AtaRequest& request) {
    if (m_senselessAborts.count({request.command, request.features & 0xFF})) {
        return AtaReply::Shaped(ReplyShape(0x02, 0x01, 0, 0, ""));  // CHECK CONDITION, nothing else
    }
    if (m_aborts.count({request.command, -1}) || m_aborts.count({request.command, request.features & 0xFF})) {
        return AtaReply::Aborted();
    }
    auto it = m_handlers.find(request.command);
    if (it != m_handlers.end()) {
        AtaReply reply = it->second(request);
        if (reply.kind != AtaReply::Kind::NotHandled) return reply;
    }
    return builtIn(request);
}

AtaReply SatDrive::builtIn(const AtaRequest& request) {
    switch (request.command) {
        case 0xEC:  // IDENTIFY DEVICE
            return AtaReply::Data(BuildIdentifySector(m_model));
        case 0xB0: {  // SMART
            // SMART commands abort unless LBA bits 8-23 hold C24Fh; see the decoding example in
            // DecodePassThrough.
            if (((request.lba >> 8) & 0xFFFF) != 0xC24F) return AtaReply::Aborted();
            uint8_t feature = static_cast<uint8_t>(request.features);
            // Enable and disable change the stored model. Later SMART reads and IDENTIFY word 85
            // follow the change for the rest of the drive's life.
            if (feature == 0xD8 || feature == 0xD9) {
                m_model.smartEnabled = feature == 0xD8;
                return AtaReply::Done();
            }
            if (!m_model.smartEnabled) return AtaReply::Aborted();
            if (feature == 0xD0) return AtaReply::Data(BuildSmartDataSector(m_model.smart));
            if (feature == 0xD1) return AtaReply::Data(BuildSmartThresholdSector(m_model.smart));
            return AtaReply::Aborted();
        }
        case 0xC8:  // READ DMA
        case 0x20:  // READ SECTOR(S)
            // 28-bit reads mask the LBA to 28 bits, and a count of 0 means 256 sectors.
            return readSectors(request, request.lba & 0x0FFFFFFF, request.count == 0 ? 256 : request.count);
        case 0x25:  // READ DMA EXT
        case 0x24:  // READ SECTOR(S) EXT
            // 48-bit reads use the full LBA, and a count of 0 means 65536 sectors.
            return readSectors(request, request.lba, request.count == 0 ? 65536 : request.count);
        default:
            return AtaReply::Aborted();
    }
}

AtaReply SatDrive::readSectors(const AtaRequest&, uint64_t lba, uint32_t count) {
    // For example, with 1000 sectors, LBA 999 and count 2 gives 1001 > 1000. The read aborts with
    // error 10h and status 51h, and nothing is returned.
    if (lba + count > m_model.sectors) return AtaReply::Aborted(0x10, 0x51);  // IDNF
    std::vector<uint8_t> data(static_cast<size_t>(count) * kSector, 0);
    // Sectors never set through setSector read as zeros.
    for (uint32_t i = 0; i < count; ++i) {
        auto it = m_sectors.find(lba + i);
        if (it != m_sectors.end()) std::copy(it->second.begin(), it->second.end(), data.begin() + i * kSector);
    }
    return AtaReply::Data(std::move(data));
}

std::shared_ptr<SatDrive> InstallSataDrive(const std::string& path, const std::string& modelName) {
    return InstallSataDrive(path, SataModelNamed(modelName));
}

// The returned pointer shares ownership with the installed node, so tests can change the drive
// after installing it.
std::shared_ptr<SatDrive> InstallSataDrive(const std::string& path, const SataModel& model) {
    auto drive = std::make_shared<SatDrive>(model);
    Install(path, drive);
    return drive;
}

}  // namespace sim
