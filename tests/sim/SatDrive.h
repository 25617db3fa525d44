#pragma once
// A simulated SATA drive behind the kernel's SCSI-to-ATA translation layer.
//
// The node answers SG_IO carrying ATA PASS-THROUGH(16) (85h) and (12) (A1h)
// the way libata does: it decodes the command block itself, checks the
// sg_io_hdr, hands the ATA command to a handler and writes data, status and
// sense back as the kernel would. It also answers a plain SCSI INQUIRY and
// BLKGETSIZE64. Every SG_IO is logged with sim::Record (kind "SG_IO", the
// command block as sent, the data written with it).
//
// Replies, as libata on Linux 6.1 gives them:
//   success           status 0, no sense written (the caller's sense area is untouched)
//   success, CK_COND  CHECK CONDITION, DRIVER_SENSE, descriptor sense 72h key 1
//                     ASC 00h ASCQ 1Dh with the ATA Status Return descriptor
//                     (09h 0Ch) at byte 8: status at byte 21, error at byte 11
//   ATA abort         CHECK CONDITION, DRIVER_SENSE, fixed sense 70h key Bh,
//                     error 04h at byte 8, status 41h at byte 9 (CK_COND or not)
//   refused CDB       CHECK CONDITION, fixed sense 70h key 5 (ASC 24h invalid
//                     field, or 20h invalid operation code on a non-ATA disk)
//   ioctl failure     ioctl returns -1 with the reply's errno
//   transport failure ioctl returns 0, host_status (and driver_status) set
//   shaped            any header and sense a test gives (SgReplyShape)
//
// Fixture kind "sata": node <path> sata [key=value ...]
//   preset=NAME   start from a model of SataModels() (default "generic")
//   model=TEXT serial=TEXT fw=TEXT    IDENTIFY strings (words 27-46, 10-19, 23-26)
//   wwn=HEX       64-bit world wide name, words 108-111 (word 108 most significant)
//   sectors=N     user-addressable sectors; capacity is N x 512 unless capacity= is given
//   capacity=N    bytes answered by BLKGETSIZE64
//   lba48=0|1     word 83 bit 10 (48-bit count in words 100-103, else words 60-61)
//   smart=0|1     SMART enabled (word 85 bit 0); 0 aborts every SMART read
//   smart_ids=1,5,9,...   attribute IDs of the SMART data sector (decimal)
//   dlmc=0|1 mode3=0|1    DOWNLOAD MICROCODE supported / segmented mode (words 83, 86, 119, 120)
//   usb=1         a USB bridge that refuses DMA pass-through (READ DMA)
//   ata=0         a SCSI disk: every ATA PASS-THROUGH is an invalid operation code
//   sg=0          a node that is not SCSI generic: SG_IO fails with ENOTTY
//   abort=EC,B0/D1,...    commands (opcode[/feature], hex) the drive aborts
//   abort_nosense=B0/D0,...  commands aborted with CHECK CONDITION and no sense
//   short_reply=B0/D0:0,EC:100,...  commands whose data phase delivers only
//                 that many bytes (opcode[/feature]:bytes), the status still good
//   open_error=N  open fails with errno N

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SimMachine.h"

namespace sim {

// One ATA command as the translation layer hands it over, with the header it came in.
struct AtaRequest {
    // sg_io_hdr as the caller filled it
    int dxferDirection = 0;  // SG_DXFER_NONE -1, TO_DEV -2, FROM_DEV -3
    uint32_t dxferLength = 0;
    uint32_t timeoutMs = 0;
    uint8_t cmdLength = 0;
    uint8_t maxSenseLength = 0;
    std::vector<uint8_t> cdb;  // cmdLength bytes

    // ATA PASS-THROUGH fields
    uint8_t protocol = 0;  // SAT protocol number (byte 1 bits 4-1)
    bool extend = false;   // 48-bit registers (16-byte form only)
    bool ckCond = false;
    bool tDirIn = false;
    bool byteBlock = false;
    uint8_t tLength = 0;
    uint16_t features = 0;
    uint16_t count = 0;
    uint64_t lba = 0;  // 48-bit with extend; else LBA low/mid/high and device bits 3-0
    uint8_t device = 0;
    uint8_t command = 0;

    std::vector<uint8_t> dataOut;  // the bytes written with a data-out command
};

// An SG_IO reply header exactly as given, for drives and bridges that answer
// outside libata's rules (no sense with CHECK CONDITION, sense cut short,
// odd status bytes). `sense` is copied to the caller's area (at most
// mx_sb_len bytes); sb_len_wr reports senseWritten, or the bytes copied
// when it is -1. The data phase is that of an Ok reply.
struct SgReplyShape {
    uint8_t status = 0;
    uint8_t maskedStatus = 0;
    uint16_t hostStatus = 0;
    uint16_t driverStatus = 0;
    std::vector<uint8_t> sense;
    int senseWritten = -1;
};

// A shape from its parts, the sense as hex text ("72 01 ...").
SgReplyShape ReplyShape(uint8_t status, uint8_t maskedStatus, uint16_t hostStatus, uint16_t driverStatus,
                        const std::string& senseHex, int senseWritten = -1);

struct AtaReply {
    enum class Kind { Ok, Abort, Refuse, IoctlError, TransportError, NotHandled, Shaped };
    Kind kind = Kind::Ok;
    std::vector<uint8_t> dataIn;  // copied to the caller's buffer, at most dxfer_len bytes
    // ATA registers returned (CK_COND descriptor or abort sense)
    uint8_t status = 0x50;
    uint8_t error = 0;
    bool outputRegisters = false;  // false: count, LBA and device echo the request
    uint16_t count = 0;
    uint64_t lba = 0;
    uint8_t device = 0;
    uint8_t asc = 0x24;          // Refuse: additional sense code
    int errnoValue = EIO;        // IoctlError
    uint16_t hostStatus = 0x07;  // TransportError: DID_ERROR
    uint16_t driverStatus = 0;
    SgReplyShape shape;  // Shaped

    static AtaReply Data(std::vector<uint8_t> bytes);
    static AtaReply Done();  // success without data
    static AtaReply Aborted(uint8_t error = 0x04, uint8_t status = 0x41);
    static AtaReply Refused(uint8_t asc = 0x24);
    static AtaReply IoctlFailure(int errnoValue);
    static AtaReply TransportFailure(uint16_t hostStatus, uint16_t driverStatus = 0);
    static AtaReply Pass();  // let the built-in behaviour answer
    static AtaReply Shaped(SgReplyShape shape, std::vector<uint8_t> dataIn = {});
};

using AtaHandler = std::function<AtaReply(const AtaRequest&)>;

struct SmartAttribute {
    uint8_t id = 0;
    uint8_t value = 100;
    uint8_t worst = 100;
    uint64_t raw = 0;  // 48 bits
    uint8_t threshold = 0;
};

struct SataModel {
    std::string name = "generic";
    std::string model = "SIM SATA SSD 512GB";
    std::string serial = "SIM0000000001";
    std::string firmware = "SIM10001";
    uint64_t wwn = 0x5000000000000001ULL;
    uint64_t sectors = 1000215216;  // 512 GB
    bool lba48 = true;
    bool smartEnabled = true;
    bool downloadMicrocode = true;      // words 83 and 86 bit 0
    bool downloadMode3 = true;          // words 119 and 120 bit 4
    std::vector<SmartAttribute> smart;  // slots in order; at most 30
    bool usbBridge = false;
    bool ata = true;
    bool sg = true;
    int openError = 0;
};

// The drive models of the tests, by name: "generic", "wwn-group1" (words
// 109-111 = 0751h 0910h 4E10h), "wwn-group2" (word 108 = 58CEh, byte 219 =
// 38h), "sm2259" (the 30 attribute IDs of that controller's slot set),
// "sm2259-near-miss" (29 of them and one other ID), "usb-bridge",
// "scsi-disk", "not-sg", "empty-serial" (serial words all blanks),
// "smart-disabled".
const std::vector<SataModel>& SataModels();
SataModel SataModelNamed(const std::string& name);  // "generic" for an unknown name

// Sector images a model answers with (also handy for parser tests).
std::vector<uint8_t> BuildIdentifySector(const SataModel& model);
std::vector<uint8_t> BuildSmartDataSector(const std::vector<SmartAttribute>& attributes);
std::vector<uint8_t> BuildSmartThresholdSector(const std::vector<SmartAttribute>& attributes);
// Writes an ATA string (first character in the high byte of each word).
void PutAtaString(std::vector<uint8_t>& sector, int firstWord, int words, const std::string& text);

class SatDrive : public Node {
public:
    explicit SatDrive(SataModel model = SataModel());

    int ioctl(unsigned long request, void* arg) override;
    int openError() const override { return m_model.openError; }
    // Block device at /dev/sd* and /dev/hd*, character device elsewhere, unless set.
    bool isBlockDevice() const override;

    // A handler for an ATA opcode replaces the built-in one; it may return
    // AtaReply::Pass() to leave a request to the built-in behaviour.
    void setHandler(uint8_t command, AtaHandler handler);
    // Abort this opcode, or only this opcode with this feature.
    void abortCommand(uint8_t command);
    void abortCommand(uint8_t command, uint8_t feature);
    // Abort this opcode with this feature the way a bridge that drops the
    // sense does: CHECK CONDITION, no sense bytes written, no data.
    void abortWithoutSense(uint8_t command, uint8_t feature);
    // Deliver at most this many data bytes for this opcode (any feature when
    // feature is -1), as a bridge may; the residual count tells the rest.
    void cutReply(uint8_t command, int feature, size_t delivered);
    void setCapacityBytes(uint64_t bytes) { m_capacity = bytes; }
    void setBlockDevice(bool block) {
        m_block = block;
        m_blockSet = true;
    }
    // Replaces a sector that READ DMA / READ SECTOR(S) answer (zero elsewhere).
    void setSector(uint64_t lba, std::vector<uint8_t> bytes);

    const SataModel& model() const { return m_model; }
    SataModel& model() { return m_model; }
    // Every ATA command this node received, in order.
    const std::vector<AtaRequest>& requests() const { return m_requests; }

private:
    int sgIo(void* arg);
    AtaReply answer(const AtaRequest& request);
    AtaReply builtIn(const AtaRequest& request);
    AtaReply readSectors(const AtaRequest& request, uint64_t lba, uint32_t count);

    SataModel m_model;
    uint64_t m_capacity;
    bool m_block = true;
    bool m_blockSet = false;
    std::map<uint8_t, AtaHandler> m_handlers;
    std::set<std::pair<uint8_t, int>> m_aborts;  // (command, feature or -1 for any)
    std::set<std::pair<uint8_t, int>> m_senselessAborts;
    std::map<std::pair<uint8_t, int>, size_t> m_cutReplies;  // (command, feature or -1) -> bytes delivered
    std::map<uint64_t, std::vector<uint8_t>> m_sectors;
    std::vector<AtaRequest> m_requests;
};

// Installs a drive of the named model (or the given model) at path.
std::shared_ptr<SatDrive> InstallSataDrive(const std::string& path, const std::string& modelName = "generic");
std::shared_ptr<SatDrive> InstallSataDrive(const std::string& path, const SataModel& model);

}  // namespace sim
