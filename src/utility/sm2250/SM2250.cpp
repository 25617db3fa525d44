/*
 * Drives a flash controller through vendor commands carried inside ordinary sector transfers,
 * decodes its flash ID into a geometry, and edits and prints info-block images. Each Exec call
 * first reads the five marker LBAs in order. It then builds a command sector in the device buffer,
 * with group, opcode, address and sector count at fixed offsets, and writes it to kCommandLba. A
 * data phase follows: a read of n sectors, or a write of n sectors of caller data. ReadInfo fills
 * the sFlashIdInfo that ReadPageAddress and the logical-page calls use to turn a page index into
 * ce, channel and page.
 */
#include "utility/sm2250/SM2250.h"

#include <cstring>
#include <vector>

#include "utility/cmd/CommandConstants.h"
#include "utility/misc/HexFormatter.h"

using cmdconst::kSectorSize;

namespace {

// Vendor-mode markers, read in this order.
const std::uint32_t kMarkerLbas[] = {0xAA, 0xAA00, 0x55, 0x5500, 0x55AA};

// Every command sector starts with a group byte: kWriteGroup is used only for the flash-page
// write, whose data phase writes, and kReadGroup for all the others.
constexpr std::uint8_t kReadGroup = 0xF0;
constexpr std::uint8_t kWriteGroup = 0xF1;
constexpr std::uint8_t kOpResetCpu = 0x2C;
constexpr std::uint8_t kOpReadStrongPage = 0x1B;
constexpr std::uint8_t kOpReadFlashId = 0x20;
constexpr std::uint8_t kOpEraseBlock = 0x0C;
constexpr std::uint8_t kOpReadFlashPage = 0x0A;
constexpr std::uint8_t kOpWriteFlashPage = 0x0B;
// With fill set, a page write stores kFillLength bytes of kFillByte from kFillOffset on, that is
// bytes 256 through 267 of the command sector.
constexpr std::uint8_t kFillByte = 0xE4;
constexpr std::uint32_t kFillOffset = 256;
constexpr std::uint32_t kFillLength = 12;
constexpr std::uint8_t kRandomPageByte = 0x5A;

// Info-block layout: a 32-bit big-endian byte sum at 1020..1023 over everything from 1024 on, and
// the 20-byte serial at 268 and again at 17684, so a block must hold 17704 bytes for the serial to
// be written.
constexpr std::uint32_t kChecksumOffset = 1020;
constexpr std::uint32_t kChecksumStart = 1024;
constexpr std::uint32_t kSerialLength = 20;
constexpr std::uint32_t kSerialOffset = 268;
constexpr std::uint32_t kSerialCopyOffset = 17684;
constexpr std::uint32_t kSerialBlockLength = kSerialCopyOffset + kSerialLength;

// Clears the sector and sets the bytes every command has.
bool StartCommand(unsigned char* buffer, std::uint8_t group, std::uint8_t op, std::uint8_t n) {
    // A null buffer refuses the command; otherwise all kSectorSize bytes are cleared, so fields a
    // command does not set go out as zero.
    if (buffer == nullptr) return false;
    std::memset(buffer, 0, kSectorSize);
    buffer[0] = group;
    buffer[1] = op;
    buffer[11] = n;
    return true;
}

// Address layout shared by the page read and the page write: block high and low at 2 and 3, page
// at 4, option at 8 and channel byte at 10, while bytes 5 to 7 and 9 stay zero.
void PutPageAddress(unsigned char* buffer, std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                    std::uint8_t option, std::uint8_t channelByte) {
    buffer[2] = blockHigh;
    buffer[3] = blockLow;
    buffer[4] = page;
    buffer[8] = option;
    buffer[10] = channelByte;
}

std::uint16_t ReadBigEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::string Number(unsigned value) { return std::to_string(value); }

bool Carried(const Device& device, bool sent) { return sent && device.getErrorStatus() == CMD_ERROR_NONE; }

unsigned Block(std::uint8_t blockHigh, std::uint8_t blockLow) { return blockHigh * 256u + blockLow; }

// A page index over page, then ce, then channel, then plane; the form
// without planes is the one-plane split.
bool SplitPageIndex(const SM2250::sFlashIdInfo& info, std::uint32_t planes, std::uint32_t pageIndex, std::uint8_t& ce,
                    std::uint8_t& channel, std::uint8_t& page, std::uint8_t& plane) {
    // perCe pages share one ce and perBlock pages share one page number. With 4 channels,
    // interleave 2 and 2 planes, perCe is 8 and perBlock is 16; index 37 gives page 2, rest 5, ce
    // 0, channel 2, plane 1. In the one-plane split the same index gives page 4, ce 1, channel 1.
    std::uint32_t perCe = static_cast<std::uint32_t>(info.channels) * planes;
    std::uint32_t perBlock = info.interleave * perCe;
    // Any zero factor makes the limit 0, so the divisions below are never reached with a zero
    // divisor.
    if (pageIndex >= info.pagesPerBlock * perBlock) return false;  // also every index of an empty geometry
    std::uint32_t rest = pageIndex % perBlock;
    page = static_cast<std::uint8_t>(pageIndex / perBlock);
    ce = static_cast<std::uint8_t>(rest / perCe);
    channel = static_cast<std::uint8_t>(rest % perCe / planes);
    plane = static_cast<std::uint8_t>(rest % planes);
    return true;
}

}  // namespace

// A transfer counts only when the drive carried it out: an aborted marker
// read must stop the command before its sector is written.
bool SM2250::Read(Device& device, std::uint32_t lba, std::uint32_t count) {
    return Carried(device, device.read(lba, count));
}

bool SM2250::Write(Device& device, std::uint32_t lba, std::uint32_t count) {
    return Carried(device, device.write(lba, count));
}

// The DMA forms are the plain read and write; only the SEC forms use the sector transfers.
bool SM2250::ReadDMA(Device& device, std::uint32_t lba, std::uint32_t count) { return Read(device, lba, count); }

bool SM2250::WriteDMA(Device& device, std::uint32_t lba, std::uint32_t count) { return Write(device, lba, count); }

bool SM2250::ReadSEC(Device& device, std::uint32_t lba, std::uint32_t count) {
    return Carried(device, device.readSector(lba, count));
}

bool SM2250::WriteSEC(Device& device, std::uint32_t lba, std::uint32_t count) {
    return Carried(device, device.writeSector(lba, count));
}

bool SM2250::FillResetCpuCommand(unsigned char* buffer) { return StartCommand(buffer, kReadGroup, kOpResetCpu, 1); }

bool SM2250::FillReadStrongPageCommand(unsigned char* buffer, std::uint8_t n) {
    return StartCommand(buffer, kReadGroup, kOpReadStrongPage, n);
}

bool SM2250::FillReadFlashIdCommand(unsigned char* buffer, std::uint8_t n) {
    return StartCommand(buffer, kReadGroup, kOpReadFlashId, n);
}

bool SM2250::FillEraseBlockCommand(unsigned char* buffer, std::uint8_t blockHigh, std::uint8_t blockLow) {
    if (!StartCommand(buffer, kReadGroup, kOpEraseBlock, 1)) return false;
    buffer[2] = blockHigh;
    buffer[3] = blockLow;
    return true;
}

bool SM2250::FillReadFlashPageCommand(unsigned char* buffer, std::uint8_t blockHigh, std::uint8_t blockLow,
                                      std::uint8_t page, std::uint8_t option, std::uint8_t channelByte,
                                      std::uint8_t n) {
    if (!StartCommand(buffer, kReadGroup, kOpReadFlashPage, n)) return false;
    PutPageAddress(buffer, blockHigh, blockLow, page, option, channelByte);
    return true;
}

bool SM2250::FillWriteFlashPageCommand(unsigned char* buffer, std::uint8_t blockHigh, std::uint8_t blockLow,
                                       std::uint8_t page, std::uint8_t option, std::uint8_t channelByte, std::uint8_t n,
                                       bool fill) {
    if (!StartCommand(buffer, kWriteGroup, kOpWriteFlashPage, n)) return false;
    PutPageAddress(buffer, blockHigh, blockLow, page, option, channelByte);
    if (fill) std::memset(buffer + kFillOffset, kFillByte, kFillLength);
    return true;
}

// Channel goes in bits 0-2 and ce in bits 3-5, each masked to three bits: channel 5 and ce 2 give
// 0x15. The ToString address forms decode the same layout.
std::uint8_t SM2250::FillChannel(std::uint8_t channel, std::uint8_t ce) {
    return static_cast<std::uint8_t>((channel & 7) | (ce & 7) << 3);
}

// Four single-bit flags placed at bits 7, 4, 1 and 0: a=1, b=0, c=1, d=1 give 0x83.
// FillWriteOption uses only bits 7 and 4.
std::uint8_t SM2250::FillReadOption(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return static_cast<std::uint8_t>((a & 1) << 7 | (b & 1) << 4 | (c & 1) << 1 | (d & 1));
}

std::uint8_t SM2250::FillWriteOption(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((a & 1) << 7 | (b & 1) << 4);
}

// Each marker LBA is read one sector at a time in table order; the first read that is not carried
// out stops the sequence, and the remaining markers are not read.
bool SM2250::ExecSequence(Device& device) {
    for (std::uint32_t lba : kMarkerLbas) {
        if (!Read(device, lba, 1)) return false;
    }
    return true;
}

// A data phase of 0 sectors would be 256 to the drive: refused before the
// command sector is written.
bool SM2250::ExecReadCommand(Device& device, std::uint8_t n) {
    // The command goes to kCommandLba as a single sector, and the reply is read back from the same
    // LBA as n sectors.
    if (n == 0 || !Write(device, kCommandLba, 1)) return false;
    return Read(device, kCommandLba, n);
}

bool SM2250::ExecWriteCommand(Device& device, const unsigned char* data, std::uint8_t n) {
    // Without data the data phase would send the command sector again as page data.
    if (data == nullptr || n == 0) return false;
    if (!Write(device, kCommandLba, 1)) return false;
    // The n sectors of caller data are copied into the device write buffer only after the command
    // sector has been written, and are then sent to kCommandLba as the data phase.
    device.fillWriteBuffer(data, n * kSectorSize);
    return Write(device, kCommandLba, n);
}

bool SM2250::ExecReadFlashId(Device& device) {
    // Each step is joined by &&, so a failed marker read skips filling the buffer and no command
    // is written.
    return ExecSequence(device) && FillReadFlashIdCommand(device.getBufferPtr(), 2) && ExecReadCommand(device, 2);
}

bool SM2250::ExecResetCPU(Device& device) {
    return ExecSequence(device) && FillResetCpuCommand(device.getBufferPtr()) && ExecReadCommand(device, 1);
}

// Here and in the page commands below, 0 sectors is refused before the vendor
// mode is entered: a 28-bit READ or WRITE DMA takes a count of 0 for 256.
bool SM2250::ExecReadStrongPageTable(Device& device, std::uint8_t n) {
    if (n == 0) return false;
    return ExecSequence(device) && FillReadStrongPageCommand(device.getBufferPtr(), n) && ExecReadCommand(device, n);
}

// The erase carries only the block address, at bytes 2 and 3, and its one-sector data phase is a
// read.
bool SM2250::ExecEraseBlock(Device& device, std::uint8_t blockHigh, std::uint8_t blockLow) {
    return ExecSequence(device) && FillEraseBlockCommand(device.getBufferPtr(), blockHigh, blockLow) &&
           ExecReadCommand(device, 1);
}

bool SM2250::ExecReadFlashPage(Device& device, std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                               std::uint8_t option, std::uint8_t channelByte, std::uint8_t n) {
    if (n == 0) return false;
    return ExecSequence(device) &&
           FillReadFlashPageCommand(device.getBufferPtr(), blockHigh, blockLow, page, option, channelByte, n) &&
           ExecReadCommand(device, n);
}

bool SM2250::ExecWriteFlashPage(Device& device, const unsigned char* data, std::uint8_t blockHigh,
                                std::uint8_t blockLow, std::uint8_t page, std::uint8_t option, std::uint8_t channelByte,
                                std::uint8_t n, bool fill) {
    // Both checks come before the marker reads, so a refused call sends nothing to the drive.
    if (data == nullptr || n == 0) return false;
    return ExecSequence(device) &&
           FillWriteFlashPageCommand(device.getBufferPtr(), blockHigh, blockLow, page, option, channelByte, n, fill) &&
           ExecWriteCommand(device, data, n);
}

bool SM2250::ExecWriteRandomPage(Device& device, std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                                 std::uint8_t option, std::uint8_t channelByte, std::uint8_t n) {
    if (n == 0) return false;
    if (!ExecSequence(device) ||
        !FillWriteFlashPageCommand(device.getBufferPtr(), blockHigh, blockLow, page, option, channelByte, n, true)) {
        return false;
    }
    // Unlike ExecWriteFlashPage, the fill bytes are always set and the page data is n sectors of
    // kRandomPageByte built here.
    std::vector<unsigned char> pattern(static_cast<std::size_t>(n) * kSectorSize, kRandomPageByte);
    return ExecWriteCommand(device, pattern.data(), n);
}

bool SM2250::ExecReadLogicalPage(Device& device, const sFlashIdInfo& info, std::uint8_t option, std::uint16_t block,
                                 std::uint16_t pageIndex) {
    std::uint8_t ce = 0, channel = 0, page = 0;
    if (!ReadPageAddress(info, pageIndex, ce, channel, page)) return false;
    // block is split into its high and low bytes (0x1234 gives 0x12 and 0x34). The read asks for
    // one sector more than sectorsPerPhysicalPage, while ExecWriteLogicalPage sends exactly that
    // count; with the one-plane split the plane never enters the address.
    return ExecReadFlashPage(device, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block & 0xFF),
                             page, option, FillChannel(channel, ce),
                             static_cast<std::uint8_t>(info.sectorsPerPhysicalPage + 1));
}

bool SM2250::ExecWriteLogicalPage(Device& device, const unsigned char* data, const sFlashIdInfo& info,
                                  std::uint8_t option, std::uint16_t block, std::uint16_t pageIndex, bool fill) {
    std::uint8_t ce = 0, channel = 0, page = 0;
    if (!ReadPageAddress(info, pageIndex, ce, channel, page)) return false;
    return ExecWriteFlashPage(device, data, static_cast<std::uint8_t>(block >> 8),
                              static_cast<std::uint8_t>(block & 0xFF), page, option, FillChannel(channel, ce),
                              info.sectorsPerPhysicalPage, fill);
}

void SM2250::ReadInfo(const unsigned char* flashIdData, sFlashIdInfo& info) {
    // Resetting first means that a null input, or any field the code below leaves alone, keeps the
    // value of a fresh sFlashIdInfo.
    info = sFlashIdInfo();
    if (flashIdData == nullptr) return;
    std::uint8_t geometry = flashIdData[11];
    // Byte 11 packs the geometry: bits 0-2 hold the page-size code (1, 2 and 4 give 2, 4 and 8 KB;
    // other codes keep the defaults), bits 3-5 index kPagesPerBlock and bit 6 selects two planes.
    // Example: 0x4A gives code 2 (4 KB, 8 sectors), index 1 (128 pages) and two planes, so 16
    // sectors per physical page.
    info.sectorsPerPageCode = geometry & 7;
    switch (info.sectorsPerPageCode) {
        case 1:
            info.pageSizeKB = 2;
            info.sectorsPerPage = 4;
            break;
        case 2:
            info.pageSizeKB = 4;
            info.sectorsPerPage = 8;
            break;
        case 4:
            info.pageSizeKB = 8;
            info.sectorsPerPage = 16;
            break;
        default:
            break;
    }
    static const std::uint8_t kPagesPerBlock[8] = {64, 128, 0, 0, 192, 0, 0, 0};
    info.pagesPerBlock = kPagesPerBlock[(geometry >> 3) & 7];
    info.planes = (geometry & 0x40) != 0 ? 2 : 1;
    // Byte 10 bit 6 gives the flash type. Byte 4 bits 0-1 give the interleave as a power of two (1
    // to 8), and bits 2-4 give the channel count minus one (1 to 8): 0x0D gives interleave 2 and 4
    // channels.
    info.flashType = (flashIdData[10] >> 6) & 1;
    info.interleave = static_cast<std::uint8_t>(1u << (flashIdData[4] & 3));
    info.channels = static_cast<std::uint8_t>(((flashIdData[4] >> 2) & 7) + 1);
    info.sectorsPerPhysicalPage = static_cast<std::uint8_t>(info.sectorsPerPage * info.planes);
    // The input must reach at least offset 567 for these three reads.
    info.infoBlockAddress = ReadBigEndian16(flashIdData + 560);
    info.isp1BlockAddress = ReadBigEndian16(flashIdData + 564);
    info.isp2BlockAddress = ReadBigEndian16(flashIdData + 566);
}

// The one-plane split: the plane is computed and dropped, so consecutive indexes step through
// channels before ce.
bool SM2250::ReadPageAddress(const sFlashIdInfo& info, std::uint32_t pageIndex, std::uint8_t& ce, std::uint8_t& channel,
                             std::uint8_t& page) {
    std::uint8_t plane = 0;
    return SplitPageIndex(info, 1, pageIndex, ce, channel, page, plane);
}

bool SM2250::ReadPageAddress(const sFlashIdInfo& info, std::uint32_t pageIndex, std::uint8_t& ce, std::uint8_t& channel,
                             std::uint8_t& page, std::uint8_t& plane) {
    // Uses the decoded plane count, so consecutive indexes step through planes before channels.
    return SplitPageIndex(info, info.planes, pageIndex, ce, channel, page, plane);
}

// A plain byte sum that wraps modulo 2^32; a null pointer gives 0.
std::uint32_t SM2250::CalculateChecksum(const unsigned char* data, std::uint32_t length) {
    std::uint32_t sum = 0;
    if (data == nullptr) return sum;
    for (std::uint32_t i = 0; i < length; ++i) sum += data[i];
    return sum;
}

// The sum covers bytes 1024 up to length and is stored big-endian just before that range, so
// storing it never changes the sum: a sum of 0x0001A2B3 becomes 00 01 A2 B3 at 1020..1023. A block
// shorter than 1024 bytes is refused.
bool SM2250::UpdateChecksum(unsigned char* block, std::uint32_t length) {
    if (block == nullptr || length < kChecksumStart) return false;
    std::uint32_t sum = CalculateChecksum(block + kChecksumStart, length - kChecksumStart);
    block[kChecksumOffset] = static_cast<unsigned char>(sum >> 24);
    block[kChecksumOffset + 1] = static_cast<unsigned char>(sum >> 16);
    block[kChecksumOffset + 2] = static_cast<unsigned char>(sum >> 8);
    block[kChecksumOffset + 3] = static_cast<unsigned char>(sum);
    return true;
}

bool SM2250::UpdateSerialNumber(unsigned char* block, std::uint32_t length, const unsigned char serial[20]) {
    // Both copies are written only when the block reaches past the second copy; otherwise the
    // block is left untouched.
    if (block == nullptr || serial == nullptr || length < kSerialBlockLength) return false;
    std::memcpy(block + kSerialOffset, serial, kSerialLength);
    std::memcpy(block + kSerialCopyOffset, serial, kSerialLength);
    return true;
}

bool SM2250::UpdateSerialNumber(unsigned char* block, std::uint32_t length, const char* text) {
    if (text == nullptr) return false;
    // A text of at most 20 characters is padded with zero bytes to fill the 20-byte field, so
    // "ABC" gives A, B, C and 17 zeros; a longer text is refused without touching the block.
    std::size_t size = std::strlen(text);
    if (size > kSerialLength) return false;
    unsigned char serial[kSerialLength] = {};
    std::memcpy(serial, text, size);
    return UpdateSerialNumber(block, length, serial);
}

// Compares only the first strlen(signature) bytes of the block, and no terminator is needed in the
// block; a block shorter than the signature is refused.
bool SM2250::VerifyInfoBlock(const unsigned char* block, std::uint32_t length, const char* signature) {
    if (signature == nullptr) return false;
    std::size_t size = std::strlen(signature);
    if (block == nullptr || length < size) return false;
    return std::memcmp(block, signature, size) == 0;
}

std::string SM2250::ToString(const sFlashIdInfo& info) {
    std::string text;
    text +=
        "Total sectors per page: " + Number(info.sectorsPerPage) + " (code " + Number(info.sectorsPerPageCode) + ")\n";
    text += "Total pages per physical block: " + Number(info.pagesPerBlock) + "\n";
    // Only 1 prints as 1-Plane and only 0 as SLC; any other value reads as the second label.
    text += "Two plane mode: " + Number(info.planes) + " (" + (info.planes == 1 ? "1-Plane" : "2-Plane") + ")\n";
    text += "SLC/MLC Flash type: " + Number(info.flashType) + " (" + (info.flashType == 0 ? "SLC" : "MLC") + ")\n";
    text += "Total interleave: " + Number(info.interleave) + "\n";
    text += "Total channels: " + Number(info.channels) + "\n";
    text += "Total sectors per one physical page: " + Number(info.sectorsPerPhysicalPage) + "\n";
    text += "INFO block address: " + Number(info.infoBlockAddress) + "\n";
    text += "ISP1 block address: " + Number(info.isp1BlockAddress) + "\n";
    text += "ISP2 block address: " + Number(info.isp2BlockAddress) + "\n";
    return text;
}

std::string SM2250::ToString(std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                             std::uint8_t channelByte) {
    // Block is blockHigh * 256 + blockLow, and the channel byte is split the way FillChannel packs
    // it: high 1, low 2, page 3 and channel byte 0x15 give "(B258/P3/CE2/CN5)".
    return "(B" + Number(Block(blockHigh, blockLow)) + "/P" + Number(page) + "/CE" + Number((channelByte >> 3) & 7) +
           "/CN" + Number(channelByte & 7) + ")";
}

std::string SM2250::ToString(std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page, std::uint8_t e,
                             std::uint8_t n, std::uint8_t l) {
    return "(B" + Number(Block(blockHigh, blockLow)) + "/P" + Number(page) + "/E" + Number(e) + "/N" + Number(n) +
           "/L" + Number(l) + ")";
}

std::string SM2250::ToString(std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page, std::uint8_t channelByte,
                             std::uint8_t l) {
    // The channel byte is unpacked into its ce and channel fields, which are printed in the E and
    // N slots.
    return ToString(blockHigh, blockLow, page, static_cast<std::uint8_t>((channelByte >> 3) & 7),
                    static_cast<std::uint8_t>(channelByte & 7), l);
}

std::string SM2250::ToString(const unsigned char* page, std::uint32_t pageSize, std::uint32_t spareSize,
                             const std::string& pageAddress) {
    std::string text = "Data section: \n";
    text += HexFormatter::ToHexString(page, pageSize) + "\n";
    text += "Spare section: \n";
    // The spare bytes are taken to follow the data directly, at page + pageSize; a null page
    // passes null to both dumps.
    text += HexFormatter::ToHexString(page == nullptr ? nullptr : page + pageSize, spareSize) + "\n";
    text += "PageAddress " + pageAddress + " PageSize " + Number(pageSize) + "(bytes)" + " SpareSize " +
            Number(spareSize) + "(bytes)\n";
    return text;
}
