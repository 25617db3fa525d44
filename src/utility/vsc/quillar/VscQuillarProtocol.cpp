/*
 * Carries out vendor commands as a series of one-sector WRITE BUFFER and READ BUFFER exchanges
 * through the device's data area. processGroup fixes the order for each group: two opening tags
 * and the command sector with its version signature. Then come a status poll, a transfer tag and
 * data sectors as the group requires, and finally a closing tag. The issueCommand methods pick the
 * group's process member from a four-entry table. Read data is gathered into m_ReadBuffer, and
 * write data must be placed in m_WriteBuffer through requestWriteBuffer before the command runs.
 */
#include "utility/vsc/quillar/VscQuillarProtocol.h"

#include <cstring>
#include <ctime>

#include "utility/cmd/CommandCode.h"
#include "utility/device/Device.h"
#include "utility/misc/ConsistencyCheck.h"
#include "utility/misc/SystemUtil.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"

using namespace VscQuillarConstant;

namespace {

const char kSourcePath[] = "./utility/vsc/quillar/VscQuillarProtocol";

}  // namespace

VscQuillarProtocol::VscQuillarProtocol(Device* pDevice) : m_Device(pDevice) {
    // A null device is reported through ReportFailedCheck, which is given the failed condition and
    // this source.
    if (pDevice == nullptr) ReportFailedCheck("NULL != pDevice", kSourcePath, 6);
}

VscQuillarProtocol::~VscQuillarProtocol() {
    m_WriteBuffer.free();
    m_ReadBuffer.free();
}

sBuffer* VscQuillarProtocol::requestWriteBuffer(unsigned sectorCount) {
    return m_WriteBuffer.allocateSector(sectorCount) ? &m_WriteBuffer : nullptr;
}

bool VscQuillarProtocol::writeSector() {
    return m_Device->executeCommand(0, 1, ORG_ATA_WRITE_BUFFER) && m_Device->getErrorStatus() == CMD_ERROR_NONE;
}

bool VscQuillarProtocol::readSector() {
    return m_Device->executeCommand(0, 1, ORG_ATA_READ_BUFFER) && m_Device->getErrorStatus() == CMD_ERROR_NONE;
}

bool VscQuillarProtocol::writeTag(const char* tag, unsigned guard) {
    unsigned char* area = m_Device->getBufferPtr();
    if (area == nullptr) return false;
    std::memcpy(area, tag, kTagLength);
    // The guard is stored least significant byte first, e.g. 0x01020304 becomes 04 03 02 01 at
    // kGuardOffset.
    for (unsigned i = 0; i < 4; ++i) area[kGuardOffset + i] = static_cast<unsigned char>(guard >> (8 * i));
    return writeSector();
}

bool VscQuillarProtocol::open() {
    // The second tag is sent only if the first was written.
    return writeTag(BUFFER_SIGNATURE_1, m_NumberSequences_0) && writeTag(BUFFER_SIGNATURE_2, m_NumberSequences_1);
}

bool VscQuillarProtocol::startTransferData() { return writeTag(BUFFER_SIGNATURE_3, m_NumberSequences_2); }

bool VscQuillarProtocol::close() { return writeTag(BUFFER_SIGNATURE_4, m_NumberSequences_3); }

bool VscQuillarProtocol::sendCommandSector(const unsigned char* block, const char* signature) {
    unsigned char* area = m_Device->getBufferPtr();
    if (area == nullptr) return false;
    std::memcpy(area, block, kSectorBytes);
    // The signature is copied after the block, so it overwrites the block's bytes at
    // kCommandSignatureOffset.
    std::memcpy(area + kCommandSignatureOffset, signature, kTagLength);
    return writeSector();
}

bool VscQuillarProtocol::sendCommand_1_0(const uVscDataStructure_1_0& block) {
    unsigned char sector[kSectorBytes];
    block.toSector(sector);
    return sendCommandSector(sector, VSC_COMMAND_1_0_SIGNATURE);
}

bool VscQuillarProtocol::sendCommand_2_0(const uVscDataStructure_2_0& block) {
    unsigned char sector[kSectorBytes];
    block.toSector(sector);
    return sendCommandSector(sector, VSC_COMMAND_2_0_SIGNATURE);
}

bool VscQuillarProtocol::waitReady(unsigned char mode) {
    unsigned char* area = m_Device->getBufferPtr();
    if (area == nullptr) return false;
    const std::time_t start = std::time(nullptr);
    for (;;) {
        // Clearing the area before each read keeps a status byte from an earlier sector from being
        // taken as a new one.
        std::memset(area, 0, kSectorBytes);
        if (!readSector()) return false;
        const std::uint8_t status = area[0];
        // A non-busy status ends the poll. In the 1_0 mode it succeeds only on kStatusDone_1_0, in
        // the 2_0 mode on any non-busy status, and any other mode fails.
        if (status != kStatusBusy) {
            if (mode == kPollMode_1_0) return status == kStatusDone_1_0;
            return mode == kPollMode_2_0;
        }
        // std::time counts whole seconds, so the poll gives up once more than
        // kReadyPollLimitSeconds have passed, sleeping kReadyPollIntervalMilliseconds between
        // reads.
        if (std::time(nullptr) - start > static_cast<std::time_t>(kReadyPollLimitSeconds)) return false;
        SystemUtil::SystemSleepMillisecond(kReadyPollIntervalMilliseconds);
    }
}

bool VscQuillarProtocol::readDataProcess(unsigned count) {
    // The read buffer is sized for count sectors before any read, and sector i lands at byte i
    // times kSectorBytes; with a zero count no sector is read and the device area is not touched.
    if (!m_ReadBuffer.allocateSector(count)) return false;
    const unsigned char* area = m_Device->getBufferPtr();
    if (count > 0 && area == nullptr) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!readSector()) return false;
        std::memcpy(m_ReadBuffer.data + static_cast<std::size_t>(i) * kSectorBytes, area, kSectorBytes);
    }
    return true;
}

bool VscQuillarProtocol::writeDataProcess(unsigned sectorCount) {
    // The write buffer must already hold exactly sectorCount sectors from requestWriteBuffer; a
    // mismatch is reported through ReportFailedCheck.
    if (m_WriteBuffer.sectors() != sectorCount) {
        ReportFailedCheck("m_WriteBuffer.BuferSizeInSector == sectorCount", kSourcePath, 127);
    }
    unsigned char* area = m_Device->getBufferPtr();
    if (sectorCount > 0 && area == nullptr) return false;
    for (unsigned i = 0; i < sectorCount; ++i) {
        m_WriteBuffer.copyTo(area, kSectorBytes, i * kSectorBytes);
        if (!writeSector()) return false;
    }
    return true;
}

bool VscQuillarProtocol::sendBlock(const uVscDataStructure_1_0& block) { return sendCommand_1_0(block); }

bool VscQuillarProtocol::sendBlock(const uVscDataStructure_2_0& block) { return sendCommand_2_0(block); }

template <typename Block>
bool VscQuillarProtocol::processGroup(unsigned group, const Block& block, unsigned dataSectors,
                                      unsigned char pollMode) {
    // Every group starts with the two opening tags and the command sector. A failing step returns
    // at once, so no closing tag follows a failure.
    if (!open() || !sendBlock(block)) return false;
    switch (group) {
        case kGroupRead:
            if (!waitReady(pollMode) || !startTransferData() || !readDataProcess(dataSectors)) return false;
            break;
        case kGroupWrite:
            if (!waitReady(pollMode) || !startTransferData() || !writeDataProcess(dataSectors)) return false;
            // A write polls twice: once before its data, and again after all data sectors are
            // sent.
            if (!waitReady(pollMode)) return false;
            break;
        case kGroupControl:
            if (!waitReady(pollMode)) return false;
            break;
        case kGroupNoStatus:
            // The drive gives no status for these: it is given time instead.
            SystemUtil::SystemSleep(kNoStatusWaitSeconds);
            break;
        default:
            return false;
    }
    return close();
}

bool VscQuillarProtocol::processReadGroupCommand_1_0(const uVscDataStructure_1_0& block) {
    // Read and write commands take their data length from the block's sectorCount, while control
    // and no-status commands run with no data sectors.
    return processGroup(kGroupRead, block, block.sectorCount, kPollMode_1_0);
}

bool VscQuillarProtocol::processWriteGroupCommand_1_0(const uVscDataStructure_1_0& block) {
    return processGroup(kGroupWrite, block, block.sectorCount, kPollMode_1_0);
}

bool VscQuillarProtocol::processControlGroupCommand_1_0(const uVscDataStructure_1_0& block) {
    return processGroup(kGroupControl, block, 0, kPollMode_1_0);
}

bool VscQuillarProtocol::processNoStatusGroupCommand_1_0(const uVscDataStructure_1_0& block) {
    return processGroup(kGroupNoStatus, block, 0, kPollMode_1_0);
}

bool VscQuillarProtocol::processReadGroupCommand_2_0(const uVscDataStructure_2_0& block) {
    return processGroup(kGroupRead, block, block.sectorCount, kPollMode_2_0);
}

bool VscQuillarProtocol::processWriteGroupCommand_2_0(const uVscDataStructure_2_0& block) {
    return processGroup(kGroupWrite, block, block.sectorCount, kPollMode_2_0);
}

bool VscQuillarProtocol::processControlGroupCommand_2_0(const uVscDataStructure_2_0& block) {
    return processGroup(kGroupControl, block, 0, kPollMode_2_0);
}

bool VscQuillarProtocol::processNoStatusGroupCommand_2_0(const uVscDataStructure_2_0& block) {
    return processGroup(kGroupNoStatus, block, 0, kPollMode_2_0);
}

template <typename Block>
bool VscQuillarProtocol::dispatch(unsigned group, const Block& block, const Process<Block> (&process)[4]) {
    // The four groups are consecutive from kGroupRead, so group minus kGroupRead indexes the
    // table, e.g. 12 gives entry 2, the control process.
    if (group < kGroupRead || group > kGroupNoStatus) return false;
    return (this->*process[group - kGroupRead])(block);
}

bool VscQuillarProtocol::issueCommand_1_0(const uVscDataStructure_1_0& block, unsigned group) {
    // The table order must match dispatch: read, write, control, no status.
    static const Process<uVscDataStructure_1_0> process[4] = {
        &VscQuillarProtocol::processReadGroupCommand_1_0, &VscQuillarProtocol::processWriteGroupCommand_1_0,
        &VscQuillarProtocol::processControlGroupCommand_1_0, &VscQuillarProtocol::processNoStatusGroupCommand_1_0};
    return dispatch(group, block, process);
}

// Unlike the 1_0 form, this takes the group from the block itself.
bool VscQuillarProtocol::issueCommand_2_0(const uVscDataStructure_2_0& block) {
    static const Process<uVscDataStructure_2_0> process[4] = {
        &VscQuillarProtocol::processReadGroupCommand_2_0, &VscQuillarProtocol::processWriteGroupCommand_2_0,
        &VscQuillarProtocol::processControlGroupCommand_2_0, &VscQuillarProtocol::processNoStatusGroupCommand_2_0};
    return dispatch(block.group, block, process);
}
