/*
 * Implements the command object's shared state and buffer helpers. setCommand checks the count,
 * then calls the transport's setCommandBasic, which records code, address, count and sizes through
 * storeCommand. It then reallocates the block when asked and calls buildCommand, so a transport
 * lays its structure over a block sized from the values just stored. m_BufferSectors records the
 * data capacity of the current block, and the fill, stamp and crypt helpers clamp their sector
 * counts to it. The static sense parsers read only the bytes they are told exist.
 */
#include "utility/cmd/BaseCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utility/cmd/CommandBlocks.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/misc/CryptUtil.h"

using cmdconst::kSectorSize;

BaseCommand::BaseCommand() { reset(); }

BaseCommand::~BaseCommand() { releaseBuffer(); }

// m_StructPtr.reset() frees the block, so reset alone releases the memory. Zeroing the sizes makes
// getStructSize 0 until a command is stored.
void BaseCommand::reset() {
    m_StructPtr.reset();
    m_BufferSectors = 0;
    m_Lba = sLBA(0, 0);
    m_SectorCount = 0;
    m_CommandCode = cmdconst::kNoCommandCode;
    m_HeaderSize = 0;
    m_ExtraSize = 0;
    m_DataSize = 0;
}

unsigned char* BaseCommand::getBufferPtr() {
    // The data area follows the transport header and the extra area. With m_HeaderSize h and
    // m_ExtraSize 0, it starts at byte h of the block.
    return m_StructPtr ? m_StructPtr.get() + m_HeaderSize + m_ExtraSize : nullptr;
}

unsigned char* BaseCommand::getStructPtr() { return m_StructPtr.get(); }

unsigned char* BaseCommand::getOutputTaskfilePtr() { return nullptr; }

void BaseCommand::storeCommand(sLBA lba, std::uint32_t count, std::uint32_t code, std::uint32_t headerSize) {
    m_Lba = lba;
    m_SectorCount = count;
    m_CommandCode = code;
    m_HeaderSize = headerSize;
    m_ExtraSize = 0;
    // The product is 32-bit. setCommand refuses any count whose byte size exceeds 0xFFFFFFFF -
    // 4096 before this runs, so the product cannot wrap when reached that way.
    m_DataSize = count * kSectorSize;
}

bool BaseCommand::setCommand(sLBA lba, std::uint32_t count, std::uint32_t code, bool realloc) {
    // NVMe codes, and codes that carry their own sector value, skip the count-register limit.
    bool countByteWraps = CommandCode::Class(code) != COMMAND_CLASS_NVME && CommandCode::SectorOverride(code) == 0 &&
                          count > cmdconst::kMaxCountByteSectors;
    // The test is computed in 64 bits so it cannot wrap itself. It keeps the data size at least
    // 4096 below the 32-bit limit.
    bool tooLarge = static_cast<std::uint64_t>(count) * kSectorSize > 0xFFFFFFFFull - 4096;
    // Without realloc, the existing block must already hold count sectors. For example, a block
    // allocated for 8 sectors takes count 8 but refuses 9.
    bool beyondArea = !realloc && (!m_StructPtr || count > m_BufferSectors);
    if (countByteWraps || tooLarge || beyondArea) {
        // Only the header is cleared. The stored code, address and count keep the previous
        // command's values, since setCommandBasic is never reached.
        if (m_StructPtr) resetCommandStruct();
        return false;
    }
    setCommandBasic(lba, count, code);
    // allocBuffer sizes the new block from the sizes setCommandBasic just stored, so these two
    // calls must stay in this order.
    if (realloc) allocBuffer();
    if (!m_StructPtr) return false;
    return buildCommand();
}

void BaseCommand::allocBuffer() {
    // The size is taken before releaseBuffer, which zeroes m_BufferSectors. The trailing ()
    // zero-fills the new block.
    std::uint32_t total = getStructSize();
    if (m_StructPtr) releaseBuffer();
    m_BufferSectors = m_DataSize / kSectorSize;
    if (total != 0) {
        m_StructPtr.reset(new unsigned char[total]());
    } else {
        m_BufferSectors = 0;
    }
}

void BaseCommand::releaseBuffer() {
    m_StructPtr.reset();
    m_BufferSectors = 0;
}

std::uint32_t BaseCommand::getStructSize() const { return m_HeaderSize + m_ExtraSize + m_DataSize; }

void BaseCommand::resetCommandStruct() {
    // Only the first m_HeaderSize bytes are cleared; the extra and data areas keep their contents.
    if (m_StructPtr) std::memset(m_StructPtr.get(), 0, m_HeaderSize);
}

std::uint8_t BaseCommand::getCommandCode() const { return GetCommandCode(CommandCode::Opcode(m_CommandCode)); }

std::uint8_t BaseCommand::getFeatureCode() const { return CommandCode::Feature(m_CommandCode); }

std::uint16_t BaseCommand::getSectorCode() const { return static_cast<std::uint16_t>(m_CommandCode >> 16); }

bool BaseCommand::hasSectorCode() const { return CommandCode::SectorOverride(m_CommandCode) != 0; }

std::uint32_t BaseCommand::getSectorCount() const { return CommandCode::SectorCount(m_CommandCode, m_SectorCount); }

bool BaseCommand::isDataInCommand() const { return CommandCode::Direction(m_CommandCode) == COMMAND_DIRECTION_IN; }

bool BaseCommand::isDataOutCommand() const { return CommandCode::Direction(m_CommandCode) == COMMAND_DIRECTION_OUT; }

bool BaseCommand::hasDataTransfer() const { return CommandCode::Direction(m_CommandCode) != COMMAND_DIRECTION_NONE; }

bool BaseCommand::isPioMode() const { return CommandCode::Protocol(m_CommandCode) == COMMAND_PROTOCOL_PIO; }

bool BaseCommand::isDmaMode() const { return CommandCode::Protocol(m_CommandCode) == COMMAND_PROTOCOL_DMA; }

std::uint32_t BaseCommand::getCommandClass() const { return CommandCode::Class(m_CommandCode); }

namespace {

// Bytes a rule reads: the fixed rule up to the sense key, the descriptor rule
// up to the returned ATA status.
constexpr std::uint32_t kFixedRuleBytes = 3;
constexpr std::uint32_t kDescriptorRuleBytes = 22;

}  // namespace

eCommandError BaseCommand::ParseSense(const unsigned char* sense) {
    return ParseSense(sense, cmdconst::kSgSenseLength);
}

eCommandError BaseCommand::ParseSATSense(const unsigned char* sense) {
    return ParseSATSense(sense, cmdconst::kSgSenseLength);
}

eCommandError BaseCommand::ParseSense(const unsigned char* sense, std::uint32_t length) {
    // Example: the fixed-format reply 0x70, x, 0x05 has both a response code and sense key 5, so
    // it is an unknown error. With sense key 0 it is no error.
    if (length == 0) return CMD_ERROR_NONE;
    if (length < kFixedRuleBytes) return CMD_ERROR_UNKN;
    if ((sense[0] & 0x7F) != 0 && (sense[2] & 0x0F) != 0) return CMD_ERROR_UNKN;
    return CMD_ERROR_NONE;
}

eCommandError BaseCommand::ParseSATSense(const unsigned char* sense, std::uint32_t length) {
    if (length == 0) return CMD_ERROR_NONE;
    // Only descriptor-format replies are judged here; any other response code reads as no error.
    if (sense[0] != 0x72 && sense[0] != 0x73) return CMD_ERROR_NONE;
    if (length < kDescriptorRuleBytes) return CMD_ERROR_UNKN;
    // The first descriptor must have code 0x09 and additional length 0x0C. The low bit of byte 21
    // then decides between abort and no error.
    if (sense[8] != 0x09 || sense[9] != 0x0C) return CMD_ERROR_UNKN;
    return (sense[21] & 0x01) != 0 ? CMD_ERROR_ABORT : CMD_ERROR_NONE;
}

void BaseCommand::fillBuffer(const unsigned char* pattern, std::uint32_t length, std::uint32_t sectors) {
    unsigned char* data = getBufferPtr();
    if (data == nullptr || pattern == nullptr || length == 0) return;
    // The total is clamped to the data capacity. Example: a pattern of length 3 over 8 bytes
    // copies 3, then 3, then 2 bytes, the last copy cut to fit.
    std::size_t total = static_cast<std::size_t>(std::min(sectors, m_BufferSectors)) * kSectorSize;
    for (std::size_t done = 0; done < total;) {
        std::size_t n = std::min<std::size_t>(length, total - done);
        std::memcpy(data + done, pattern, n);
        done += n;
    }
}

void BaseCommand::randomBuffer(std::uint32_t sectors) {
    // Builds a pattern of 1 to 512 random bytes, which fillBuffer repeats across the sectors. The
    // generator is not seeded here.
    std::vector<unsigned char> pattern(static_cast<std::size_t>(std::rand() % 512 + 1));
    for (unsigned char& byte : pattern) byte = static_cast<unsigned char>(std::rand() % 256);
    fillBuffer(pattern.data(), static_cast<std::uint32_t>(pattern.size()), sectors);
}

void BaseCommand::formatBuffer(const unsigned char* pattern, std::uint32_t length) {
    fillBuffer(pattern, length, m_SectorCount);
}

void BaseCommand::formatBuffer(const unsigned char* pattern, std::uint32_t length, std::uint32_t counter) {
    formatBuffer(pattern, length);
    // A counter of 0 leaves the pattern unstamped.
    if (counter != 0) formatAddress(counter);
}

// Only the low 32 bits of the stored address are stamped.
void BaseCommand::formatAddress(std::uint32_t counter) { formatAddress(m_Lba.low, m_SectorCount, counter, 0); }

void BaseCommand::formatAddress(std::uint32_t lba, std::uint32_t count, std::uint32_t counter,
                                std::uint32_t firstSector) {
    unsigned char* data = getBufferPtr();
    if (data == nullptr || firstSector >= m_BufferSectors) return;
    // n is clamped to the sectors between firstSector and the end of the data area.
    std::uint32_t n = std::min(count, m_BufferSectors - firstSector);
    for (std::uint32_t i = 0; i < n; ++i) {
        char text[64];
        // Example: lba 0x10 and counter 7 give "#LBA:00000010h  #CNT:0007       ", 32 characters.
        // They are copied without the terminating zero to the start of each sector.
        int length = std::snprintf(text, sizeof text, "#LBA:%08xh  #CNT:%04u       ", lba + i, counter);
        std::size_t copied = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1);
        std::memcpy(data + static_cast<std::size_t>(firstSector + i) * kSectorSize, text, copied);
    }
}

bool BaseCommand::encryptBuffer(std::uint32_t sectors) {
    unsigned char* data = getBufferPtr();
    std::uint32_t n = std::min(sectors, m_BufferSectors);
    // With no data area or a zero count, the call returns false without calling CryptUtil.
    if (data == nullptr || n == 0) return false;
    return CryptUtil::EncryptSector(data, n, CRYPT_MODE_MD5);
}

bool BaseCommand::verifyBuffer(std::uint32_t sectors) {
    unsigned char* data = getBufferPtr();
    std::uint32_t n = std::min(sectors, m_BufferSectors);
    if (data == nullptr || n == 0) return false;
    return CryptUtil::VerifySector(data, n, CRYPT_MODE_MD5);
}

void BaseCommand::buildSat16(unsigned char* block) const {
    // Each builder passes code, address and count to CommandBlocks as one triple and writes into
    // the caller's area.
    CommandBlocks::BuildSat16({m_CommandCode, m_Lba, m_SectorCount}, block);
}

void BaseCommand::buildSat12(unsigned char* block) const {
    CommandBlocks::BuildSat12({m_CommandCode, m_Lba, m_SectorCount}, block);
}

void BaseCommand::buildFis(unsigned char* fis) const {
    CommandBlocks::BuildFis({m_CommandCode, m_Lba, m_SectorCount}, fis);
}

void BaseCommand::buildTaskfile(unsigned char* taskfile) const {
    CommandBlocks::BuildTaskfile({m_CommandCode, m_Lba, m_SectorCount}, taskfile);
}

void BaseCommand::buildTaskstruct(unsigned char* taskstruct) const {
    CommandBlocks::BuildTaskstruct({m_CommandCode, m_Lba, m_SectorCount}, taskstruct);
}

void BaseCommand::buildCmdblock(unsigned char* block) const {
    CommandBlocks::BuildCmdblock({m_CommandCode, m_Lba, m_SectorCount}, block);
}

void BaseCommand::buildCmdblock_Read10(unsigned char* block) const {
    CommandBlocks::BuildRead10({m_CommandCode, m_Lba, m_SectorCount}, block);
}

void BaseCommand::buildCmdblock_Write10(unsigned char* block) const {
    CommandBlocks::BuildWrite10({m_CommandCode, m_Lba, m_SectorCount}, block);
}

void BaseCommand::buildCmdblock_Inquiry(unsigned char* block) const {
    CommandBlocks::BuildInquiry({m_CommandCode, m_Lba, m_SectorCount}, block);
}

void BaseCommand::buildCmdblock_ReadCapacity(unsigned char* block) const {
    CommandBlocks::BuildReadCapacity({m_CommandCode, m_Lba, m_SectorCount}, block);
}
