/*
 * A concrete device for ATA, SAT and SCSI transports that looks up each generic operation's
 * command code in a table indexed by command type. initDevice opens the node, sets the command
 * type, builds the matching command object and then tries to learn the vendor code, first from the
 * identify answer and then from the SMART data. Reads go through executeCommand. Those that fill a
 * buffer or info structure also require the command object to report no error, then copy or parse
 * the one-sector answer from its data area.
 */
#include "utility/device/Device.h"

#include <cstring>
#include <vector>

#include "core/SmartUtil.h"
#include "port/linuxtest/ATACommand.h"
#include "port/linuxtest/SATCommand.h"
#include "port/linuxtest/SCSICommand.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/device/DeviceUtil.h"
#include "utility/misc/ConsistencyCheck.h"

using cmdconst::kSectorSize;

namespace {

const char kSourcePath[] = "./utility/device/DeviceCommon";

// Command codes by command type (ATA, SAT, STP, SCSI, CSMI) and operation.
const std::uint32_t kCommandTable[] = {
#define TW_ATA_ROW                                                                                    \
    ORG_ATA_IDENTIFY_DEVICE, ORG_ATA_SMART_READ_DATA, ORG_ATA_SMART_READ_THRESHOLD, ORG_ATA_READ_DMA, \
        ORG_ATA_WRITE_DMA, ORG_ATA_READ_SECTOR, ORG_ATA_WRITE_SECTOR
    TW_ATA_ROW,       TW_ATA_ROW,        TW_ATA_ROW,       ORG_SCSI_INQUIRY,  ORG_INVALID_COMMAND, ORG_INVALID_COMMAND,
    ORG_SCSI_READ_10, ORG_SCSI_WRITE_10, ORG_SCSI_READ_10, ORG_SCSI_WRITE_10, TW_ATA_ROW,
#undef TW_ATA_ROW
};
const std::uint32_t kCommandCount = sizeof kCommandTable / sizeof kCommandTable[0];
// Each row's seven columns follow the ATA row: identify, SMART data, SMART threshold, DMA read and
// write, sector read and write. The SCSI row sends INQUIRY for identify, has no SMART codes and
// uses READ(10)/WRITE(10) for both read and write pairs.
static_assert(sizeof kCommandTable / sizeof kCommandTable[0] == 35, "five command types of seven operations");

// Bytes 00 00 02 00 give 512.
std::uint32_t ReadBigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

const char* CommandTypeLine(eCommandType type) {
    static const char* const lines[] = {"CommandType: ATA",  "CommandType: SAT",  "CommandType: STP",
                                        "CommandType: SCSI", "CommandType: CSMI", "CommandType: HYP"};
    // Indexed by the type value, so values from 6 upward return null.
    return type < sizeof lines / sizeof lines[0] ? lines[type] : nullptr;
}

// The handle is set before reset, whose release tests it.
Device::Device() : m_Handle(cmdconst::kNoHandle), m_MaxTransferSize(0) { reset(); }

Device::~Device() { release(); }

void Device::release() {
    m_Command.reset();
    if (m_Handle >= 0) DeviceUtil::CloseDevice(m_Handle);
    // Marks the node closed so a second release closes nothing.
    m_Handle = cmdconst::kNoHandle;
}

void Device::reset() {
    // What the object holds is released rather than forgotten, so that a
    // second initDevice leaks nothing.
    release();
    m_DeviceName.clear();
    m_CommandType = CMD_TYPE_UNDETERMINED;
    m_DeviceType = DEVICE_TYPE_UNDETERMINED;
    m_VendorCode = VENDOR_CODE_DEFAULT;
}

bool Device::initDevice(const std::string& path) {
    reset();
    m_DeviceName = path;
    if (!DeviceUtil::OpenDevice(path, m_Handle)) return false;
    if (!updateCommandType()) return false;
    if (!prepareResource()) return false;
    // From here on failures still return true: the device is usable with the default vendor code.
    if (!readIdentify()) return true;
    m_VendorCode = DeviceUtil::GetVendorCode(getBufferPtr());
    if (m_VendorCode != VENDOR_CODE_DEFAULT) return true;
    // SMART data is read only when the identify answer gave no vendor code.
    if (!readSmartData()) return true;
    m_VendorCode = DeviceUtil::GetVendorCodeBySmart(getBufferPtr());
    return true;
}

bool Device::initDeviceWithSerialNumber(const std::string& serial) {
    std::vector<sPhysicalDriveInfo> list;
    // The list's nodes are closed again at once; only the paths are used.
    DeviceUtil::OpenDevice(list);
    DeviceUtil::CloseDevice(list);
    for (const sPhysicalDriveInfo& entry : list) {
        bool match = false;
        {
            Device candidate;
            if (!candidate.initDevice(entry.path)) continue;
            if (!candidate.readIdentify()) continue;
            sIdentifyInfo info;
            DeviceUtil::ParseIdentifyInfo(candidate.getBufferPtr(), entry.path, info);
            match = info.serial == serial;
        }
        if (match) return initDevice(entry.path);
    }
    // No match leaves this object as it was.
    return false;
}

bool Device::prepareResource() {
    switch (m_CommandType) {
        case CMD_TYPE_ATA:
            m_Command.reset(new ATACommand());
            break;
        case CMD_TYPE_SAT:
            m_Command.reset(new SATCommand());
            break;
        case CMD_TYPE_SCSI:
            m_Command.reset(new SCSICommand());
            break;
        default:
            // Other types get no command object here, so initDevice fails for them.
            TW_CHECK(0, kSourcePath, 139);
            return false;
    }
    m_Command->setCommandBasic(sLBA(0, 0), cmdconst::kDeviceDataSectors, 0);
    m_Command->allocBuffer();
    return true;
}

std::uint32_t Device::resolveCommandCode(eCommonCommandCode op) const {
    // With seven operations per type, SCSI (3) and column 3 give index 24, ORG_SCSI_READ_10.
    std::uint32_t cmdIndex = m_CommandType * kCommonCommandCount + op;
    std::uint32_t cmdCount = kCommandCount;
    TW_CHECK(cmdIndex < cmdCount, kSourcePath, 126);
    return kCommandTable[cmdIndex];
}

bool Device::executeCommand(std::uint32_t lba, std::uint32_t count, std::uint32_t code) {
    if (!m_Command) return false;
    if (!m_Command->setCommand(sLBA(lba, 0), count, code, false)) return false;
    return m_Command->executeCommand(m_Handle);
}

bool Device::executeCommand(std::uint32_t lba, std::uint32_t count, eCommonCommandCode op) {
    if (!m_Command) return false;  // nothing to send through, whatever the type
    return executeCommand(lba, count, resolveCommandCode(op));
}

bool Device::readIdentify() { return executeCommand(0, 1, COMMON_IDENTIFY); }

bool Device::readSmartData() { return executeCommand(0, 1, COMMON_SMART_READ_DATA); }

bool Device::readSmartThreshold() { return executeCommand(0, 1, COMMON_SMART_READ_THRESHOLD); }

// A 28-bit READ or WRITE takes a count of 0 for 256 sectors, which the host
// would never move: such a transfer is refused before it is sent.
bool Device::read(std::uint32_t lba, std::uint32_t count) {
    return count != 0 && executeCommand(lba, count, COMMON_READ);
}

bool Device::write(std::uint32_t lba, std::uint32_t count) {
    return count != 0 && executeCommand(lba, count, COMMON_WRITE);
}

// Sector forms take the table's sector columns; for ATA these differ from the DMA codes that read
// and write use.
bool Device::readSector(std::uint32_t lba, std::uint32_t count) {
    return count != 0 && executeCommand(lba, count, COMMON_READ_SECTOR);
}

bool Device::writeSector(std::uint32_t lba, std::uint32_t count) {
    return count != 0 && executeCommand(lba, count, COMMON_WRITE_SECTOR);
}

bool Device::readWithStatus(eCommonCommandCode op, unsigned char* sector) {
    // A send that succeeds but leaves an error status counts as a failure.
    if (!executeCommand(0, 1, op) || getErrorStatus() != CMD_ERROR_NONE) return false;
    const unsigned char* reply = getBufferPtr();
    if (reply == nullptr) return false;
    // One sector is copied when the caller gives space; a null sector only checks the read.
    if (sector != nullptr) std::memcpy(sector, reply, kSectorSize);
    return true;
}

bool Device::readIdentify(unsigned char* sector) { return readWithStatus(COMMON_IDENTIFY, sector); }

bool Device::readIdentify(sIdentifyInfo& info) {
    if (!readWithStatus(COMMON_IDENTIFY, nullptr)) return false;
    DeviceUtil::ParseIdentifyInfo(getBufferPtr(), m_DeviceName, info);
    return true;
}

bool Device::readSmart(unsigned char* data, unsigned char* threshold) {
    // Each answer is copied out before the next read reuses the data area; a failed data read
    // skips the threshold read.
    return readWithStatus(COMMON_SMART_READ_DATA, data) && readWithStatus(COMMON_SMART_READ_THRESHOLD, threshold);
}

bool Device::readSmart(sSmartInfo& smart) {
    unsigned char data[kSectorSize];
    unsigned char threshold[kSectorSize];
    if (!readSmart(data, threshold)) return false;
    sSmartData sectors;
    // The vendor code found by initDevice is passed to the parser with the sectors.
    sectors.setVendorCode(m_VendorCode);
    sectors.setSmartBuffer(data, threshold);
    SmartUtil::ParseSmartData(sectors, smart, true);
    return true;
}

bool Device::readCapacity(std::uint32_t& low, std::uint32_t& high) {
    switch (m_CommandType) {
        case CMD_TYPE_ATA:
        case CMD_TYPE_SAT: {
            // Sector counts come from the identify answer.
            if (!readIdentify()) return false;
            sIdentifyInfo info;
            DeviceUtil::ParseIdentifyInfo(getBufferPtr(), m_DeviceName, info);
            low = info.sectorsLow;
            high = info.sectorsHigh;
            return true;
        }
        case CMD_TYPE_SCSI: {
            if (!m_Command || !m_Command->setCommand(sLBA(0, 0), 1, ORG_SCSI_READ_CAPACITY, true)) return false;
            if (!m_Command->executeCommand(m_Handle)) return false;
            const unsigned char* data = getBufferPtr();
            // Bytes 4 to 7 of the answer must hold a block length equal to the sector size, else
            // the read fails.
            if (data == nullptr || ReadBigEndian32(data + 4) != kSectorSize) return false;
            low = ReadBigEndian32(data);
            // Only four bytes are read, so high is always 0 on this path.
            high = 0;
            return true;
        }
        default:
            return false;
    }
}

void Device::fillWriteBuffer(const unsigned char* data, std::uint32_t sizeInBytes) {
    std::uint32_t buffSizeInByte = sizeInBytes;
    TW_CHECK(buffSizeInByte <= 256 * 512, kSourcePath, 415);
    if (!m_Command || getBufferPtr() == nullptr || data == nullptr) return;
    // Copies the smaller of sizeInBytes and the data area; nothing is copied without a command,
    // data area or source.
    std::uint32_t capacity = m_Command->getBufferSectors() * kSectorSize;
    std::memcpy(getBufferPtr(), data, buffSizeInByte < capacity ? buffSizeInByte : capacity);
}

void Device::fillWritePattern(const unsigned char* pattern, std::uint32_t length) {
    if (m_Command) m_Command->formatBuffer(pattern, length, 0);
}

void Device::formatBufferHeader(std::uint32_t lba, std::uint32_t count, std::uint32_t counter,
                                std::uint32_t firstSector) {
    if (m_Command) m_Command->formatAddress(lba, count, counter, firstSector);
}

void Device::randomWriteBuffer(std::uint32_t sectors) {
    if (m_Command) m_Command->randomBuffer(sectors);
}

bool Device::encryptBuffer(std::uint32_t sectors) { return m_Command && m_Command->encryptBuffer(sectors); }

bool Device::verifyBuffer(std::uint32_t sectors) { return m_Command && m_Command->verifyBuffer(sectors); }

std::string Device::toString() const {
    std::string text = "Name: " + m_DeviceName + "\n";
    text += "Handle: " + std::to_string(m_Handle) + "\n";
    // Unlike the base model, the transfer size is labelled in sectors.
    text += "MaxTransfer(sector): " + std::to_string(m_MaxTransferSize) + "\n";
    if (const char* line = CommandTypeLine(m_CommandType)) text += std::string(line) + "\n";
    return text;
}

unsigned char* Device::getBufferPtr() { return m_Command ? m_Command->getBufferPtr() : nullptr; }

// Both pointers are null without a command object.
unsigned char* Device::getStructPtr() { return m_Command ? m_Command->getStructPtr() : nullptr; }

unsigned char* Device::getOutputTaskfilePtr() { return m_Command ? m_Command->getOutputTaskfilePtr() : nullptr; }

// Without a command object, reads report CMD_ERROR_OPEN.
eCommandError Device::getErrorStatus() const { return m_Command ? m_Command->getErrorStatus() : CMD_ERROR_OPEN; }
