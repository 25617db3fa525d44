/*
 * Keeps one open device node and the command object that sends to it, and turns the generic SMART,
 * identify and inquiry reads into calls on the transport reads a subclass supplies. initDevice
 * opens the node and then calls prepareResource, whose subclass form installs the command object
 * through prepareWith. Without a command object, every send and buffer helper does nothing or
 * reports failure. Each read helper takes its answer from the command object's data area through
 * answerOf and hands it to a parser.
 */
#include "utility/device/BaseDevice.h"

#include <cstring>

#include "core/SmartUtil.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/device/DeviceUtil.h"
#include "utility/misc/ConsistencyCheck.h"

using cmdconst::kSectorSize;

namespace {
const char kSourcePath[] = "./utility/device/BaseDeviceCommon";
}

// The qualified call names the base reset; in a constructor no subclass override would run anyway.
BaseDevice::BaseDevice() : m_Handle(cmdconst::kNoHandle), m_MaxTransferSize(0), m_CommandType(CMD_TYPE_UNDETERMINED) {
    BaseDevice::reset();
}

BaseDevice::~BaseDevice() {
    m_Command.reset();
    // Any negative handle counts as no open node.
    if (m_Handle >= 0) DeviceUtil::CloseDevice(m_Handle);
}

void BaseDevice::reset() {
    // A second initDevice must not leak the node or the command object of the first.
    m_Command.reset();
    if (m_Handle >= 0) DeviceUtil::CloseDevice(m_Handle);
    // Marks the node closed so the destructor or a later reset does not close it twice.
    m_Handle = cmdconst::kNoHandle;
    m_DevicePath.clear();
}

bool BaseDevice::initDevice(const std::string& path) {
    reset();
    // The path is kept even when the open fails, so toString still names it.
    m_DevicePath = path;
    if (!DeviceUtil::OpenDevice(path, m_Handle)) return false;
    // Virtual: a subclass's form installs its command object, and the base form fails without one.
    return prepareResource();
}

bool BaseDevice::initDeviceWithSerialNumber(const std::string&) {
    TW_CHECK(0, kSourcePath, 141);
    return false;
}

unsigned char* BaseDevice::getBufferPtr() { return m_Command ? m_Command->getBufferPtr() : nullptr; }

std::string BaseDevice::toString() const {
    std::string text = "Name: " + m_DevicePath + "\n";
    text += "Handle: " + std::to_string(m_Handle) + "\n";
    text += "MaxTransfer: " + std::to_string(m_MaxTransferSize) + "\n";
    // CommandTypeLine has no NVME entry, and types it does not list add no line.
    if (m_CommandType == CMD_TYPE_NVME) {
        text += "CommandType: NVME\n";
    } else if (const char* line = CommandTypeLine(m_CommandType)) {
        text += std::string(line) + "\n";
    }
    return text;
}

std::uint32_t BaseDevice::getMaxTransferSize() const { return m_MaxTransferSize; }

eCommandError BaseDevice::getErrorStatus() const { return m_Command ? m_Command->getErrorStatus() : CMD_ERROR_OPEN; }

const unsigned char* BaseDevice::answerOf(bool sent) {
    return sent && getErrorStatus() == CMD_ERROR_NONE ? getBufferPtr() : nullptr;
}

bool BaseDevice::readSmart(sSmartInfo& info) {
    // ATA, SAT, STP and HYP are read through the ATA path; any other type, SCSI included, reports
    // false.
    switch (m_CommandType) {
        case CMD_TYPE_ATA:
        case CMD_TYPE_SAT:
        case CMD_TYPE_STP:
        case CMD_TYPE_HYP:
            return readAtaSmart(info);
        case CMD_TYPE_NVME:
            return readNvmeSmart(info);
        default:
            return false;
    }
}

bool BaseDevice::readIdentify(sIdentifyInfo& info) {
    switch (m_CommandType) {
        case CMD_TYPE_ATA:
        case CMD_TYPE_SAT:
        case CMD_TYPE_STP:
        case CMD_TYPE_HYP:
            return readAtaIdentify(info);
        case CMD_TYPE_NVME:
            return readNvmeIdentify(info);
        default:
            return false;
    }
}

bool BaseDevice::readInquiry(sInquiryInfo& info) {
    // The inquiry data is taken from the answer of the transport's identify read.
    const unsigned char* answer = answerOf(readIdentify());
    if (answer == nullptr) return false;
    DeviceUtil::ParseInquiryInfo(answer, info);
    return true;
}

bool BaseDevice::readAtaSmart(sSmartInfo& info) {
    unsigned char data[kSectorSize];
    unsigned char threshold[kSectorSize];
    const unsigned char* answer = answerOf(readSmartData());
    if (answer == nullptr) return false;
    // Copied out because the threshold read answers in the same data area and would overwrite it.
    std::memcpy(data, answer, kSectorSize);
    answer = answerOf(readSmartThreshold());
    if (answer == nullptr) return false;
    std::memcpy(threshold, answer, kSectorSize);
    sSmartData sectors;
    // No vendor code is detected here, so the default one goes to the parser with the SMART
    // sectors.
    sectors.setVendorCode(VENDOR_CODE_DEFAULT);
    sectors.setSmartBuffer(data, threshold);
    SmartUtil::ParseSmartData(sectors, info, true);
    return true;
}

bool BaseDevice::readNvmeSmart(sSmartInfo& info) {
    const unsigned char* answer = answerOf(readSmartData());
    if (answer == nullptr) return false;
    SmartUtil::ParseNvmeSmartInfo(answer, info);
    return true;
}

bool BaseDevice::readAtaIdentify(sIdentifyInfo& info) {
    const unsigned char* answer = answerOf(readIdentify());
    if (answer == nullptr) return false;
    DeviceUtil::ParseIdentifyInfo(answer, m_DevicePath, info);
    return true;
}

bool BaseDevice::readNvmeIdentify(sIdentifyInfo& info) {
    const unsigned char* answer = answerOf(readIdentify());
    if (answer == nullptr) return false;
    SmartUtil::ParseNvmeIdentifyInfo(answer, info);
    // The device path is stored as the name after parsing.
    info.name = m_DevicePath;
    return true;
}

bool BaseDevice::executeCommand(std::uint32_t lba, std::uint32_t count, std::uint32_t code) {
    if (!m_Command) return false;
    if (!m_Command->setCommand(sLBA(lba, 0), count, code, false)) return false;
    return m_Command->executeCommand(m_Handle);
}

bool BaseDevice::runCommand(std::uint32_t lba, std::uint32_t count, std::uint32_t code) {
    return executeCommand(lba, count, code) && getErrorStatus() == CMD_ERROR_NONE;
}

bool BaseDevice::prepareResource() {
    if (!m_Command) return false;
    // The command starts at LBA 0 with the device-data sector count before its buffer is
    // allocated.
    m_Command->setCommandBasic(sLBA(0, 0), cmdconst::kDeviceDataSectors, 0);
    m_Command->allocBuffer();
    return true;
}

bool BaseDevice::prepareWith(BaseCommand* command, eCommandType type, std::uint32_t maxTransfer) {
    // Takes ownership of command, deleting any earlier command object.
    m_Command.reset(command);
    m_CommandType = type;
    m_MaxTransferSize = maxTransfer;
    // Qualified so the subclass override that calls prepareWith is not entered again.
    return BaseDevice::prepareResource();
}

void BaseDevice::fillWriteBuffer(const unsigned char* data, std::uint32_t byteCount) {
    std::uint32_t buffSizeInByte = byteCount;
    TW_CHECK(buffSizeInByte <= 256 * 512, kSourcePath, 70);
    unsigned char* area = getBufferPtr();
    if (area == nullptr || data == nullptr) return;
    // Copies the smaller of byteCount and the data area: a two-sector area takes 1024 bytes of a
    // 2000-byte source.
    std::uint32_t capacity = m_Command->getBufferSectors() * kSectorSize;
    std::memcpy(area, data, buffSizeInByte < capacity ? buffSizeInByte : capacity);
}

void BaseDevice::fillWritePattern(const unsigned char* pattern, std::uint32_t length) {
    if (m_Command) m_Command->formatBuffer(pattern, length, 0);
}

void BaseDevice::formatBufferHeader(std::uint32_t lba, std::uint32_t count, std::uint32_t counter,
                                    std::uint32_t firstSector) {
    if (m_Command) m_Command->formatAddress(lba, count, counter, firstSector);
}

void BaseDevice::randomWriteBuffer(std::uint32_t count) {
    if (m_Command) m_Command->randomBuffer(count);
}

bool BaseDevice::encryptBuffer(std::uint32_t count) { return m_Command && m_Command->encryptBuffer(count); }

bool BaseDevice::verifyBuffer(std::uint32_t count) { return m_Command && m_Command->verifyBuffer(count); }
