#pragma once
// Flash-level commands of the SM2250 controller's vendor mode, the decoding
// of its flash identification, the mapping of page indexes to flash
// addresses, and patches of a controller information block held in memory.
//
// FOR SM2250 DRIVES ONLY. Every whole command enters the vendor mode with
// five one-sector reads (LBAs AAh, AA00h, 55h, 5500h, 55AAh) and then WRITES
// its command sector to user LBA 55AAh. A drive with any other controller
// takes that write as ordinary data: it overwrites user data at LBA 55AAh,
// about 11 MB into the disk. No read-only test tells an SM2250 apart, so
// nothing here can guard against it; neither program calls these commands.
//
// The commands send every sector through the caller's Device and leave
// read answers in its data area; nothing else may use the Device meanwhile.

#include <cstdint>
#include <string>

#include "utility/device/Device.h"

class SM2250 {
public:
    SM2250() = delete;

    struct sFlashIdInfo {
        std::uint8_t sectorsPerPageCode = 0;
        std::uint8_t pageSizeKB = 0;
        std::uint8_t sectorsPerPage = 0;
        std::uint8_t pagesPerBlock = 0;
        std::uint8_t planes = 0;
        std::uint8_t flashType = 0;  // 0 SLC, 1 MLC
        std::uint8_t interleave = 0;
        std::uint8_t channels = 0;
        std::uint8_t sectorsPerPhysicalPage = 0;
        std::uint16_t infoBlockAddress = 0;
        std::uint16_t isp1BlockAddress = 0;
        std::uint16_t isp2BlockAddress = 0;
    };

    // The answer of the flash ID command: two sectors.
    static constexpr std::uint32_t kFlashIdBytes = 1024;
    static constexpr std::uint32_t kCommandLba = 0x55AA;

    // True when the drive carried the transfer out (sent, and no error reported).
    static bool Read(Device& device, std::uint32_t lba, std::uint32_t count);
    static bool Write(Device& device, std::uint32_t lba, std::uint32_t count);
    static bool ReadDMA(Device& device, std::uint32_t lba, std::uint32_t count);
    static bool WriteDMA(Device& device, std::uint32_t lba, std::uint32_t count);
    static bool ReadSEC(Device& device, std::uint32_t lba, std::uint32_t count);
    static bool WriteSEC(Device& device, std::uint32_t lba, std::uint32_t count);

    // Command sectors: each clears the 512-byte buffer and fills the command.
    static bool FillResetCpuCommand(unsigned char* buffer);
    static bool FillReadStrongPageCommand(unsigned char* buffer, std::uint8_t n);
    static bool FillReadFlashIdCommand(unsigned char* buffer, std::uint8_t n);
    static bool FillEraseBlockCommand(unsigned char* buffer, std::uint8_t blockHigh, std::uint8_t blockLow);
    static bool FillReadFlashPageCommand(unsigned char* buffer, std::uint8_t blockHigh, std::uint8_t blockLow,
                                         std::uint8_t page, std::uint8_t option, std::uint8_t channelByte,
                                         std::uint8_t n);
    static bool FillWriteFlashPageCommand(unsigned char* buffer, std::uint8_t blockHigh, std::uint8_t blockLow,
                                          std::uint8_t page, std::uint8_t option, std::uint8_t channelByte,
                                          std::uint8_t n, bool fill);
    static std::uint8_t FillChannel(std::uint8_t channel, std::uint8_t ce);
    static std::uint8_t FillReadOption(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    static std::uint8_t FillWriteOption(std::uint8_t a, std::uint8_t b);

    static bool ExecSequence(Device& device);
    // Send the command sector already in the data area, then the data phase.
    static bool ExecReadCommand(Device& device, std::uint8_t n);
    // Refused (nothing sent) for null data.
    static bool ExecWriteCommand(Device& device, const unsigned char* data, std::uint8_t n);

    // Whole commands (vendor mode, command sector, data phase).
    static bool ExecReadFlashId(Device& device);
    static bool ExecResetCPU(Device& device);
    static bool ExecReadStrongPageTable(Device& device, std::uint8_t n);
    static bool ExecEraseBlock(Device& device, std::uint8_t blockHigh, std::uint8_t blockLow);
    static bool ExecReadFlashPage(Device& device, std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                                  std::uint8_t option, std::uint8_t channelByte, std::uint8_t n);
    // Refused (nothing sent) for null data.
    static bool ExecWriteFlashPage(Device& device, const unsigned char* data, std::uint8_t blockHigh,
                                   std::uint8_t blockLow, std::uint8_t page, std::uint8_t option,
                                   std::uint8_t channelByte, std::uint8_t n, bool fill);
    static bool ExecWriteRandomPage(Device& device, std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                                    std::uint8_t option, std::uint8_t channelByte, std::uint8_t n);
    // A page of a block by its index; the read takes the spare-area sector too.
    static bool ExecReadLogicalPage(Device& device, const sFlashIdInfo& info, std::uint8_t option, std::uint16_t block,
                                    std::uint16_t pageIndex);
    static bool ExecWriteLogicalPage(Device& device, const unsigned char* data, const sFlashIdInfo& info,
                                     std::uint8_t option, std::uint16_t block, std::uint16_t pageIndex, bool fill);

    // flashIdData: kFlashIdBytes bytes; info is cleared first.
    static void ReadInfo(const unsigned char* flashIdData, sFlashIdInfo& info);
    // False, outputs untouched, for an index beyond the geometry.
    static bool ReadPageAddress(const sFlashIdInfo& info, std::uint32_t pageIndex, std::uint8_t& ce,
                                std::uint8_t& channel, std::uint8_t& page);
    static bool ReadPageAddress(const sFlashIdInfo& info, std::uint32_t pageIndex, std::uint8_t& ce,
                                std::uint8_t& channel, std::uint8_t& page, std::uint8_t& plane);

    // Information block: checksum at 1020-1023 over the bytes from 1024 on
    // (at least 1,024 bytes); serial number at 268-287 and 17684-17703 (at
    // least 17,704 bytes).
    static std::uint32_t CalculateChecksum(const unsigned char* data, std::uint32_t length);
    static bool UpdateChecksum(unsigned char* block, std::uint32_t length);
    static bool UpdateSerialNumber(unsigned char* block, std::uint32_t length, const unsigned char serial[20]);
    // At most 20 characters, zero-filled.
    static bool UpdateSerialNumber(unsigned char* block, std::uint32_t length, const char* text);
    static bool VerifyInfoBlock(const unsigned char* block, std::uint32_t length, const char* signature);

    static std::string ToString(const sFlashIdInfo& info);
    static std::string ToString(std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                                std::uint8_t channelByte);
    static std::string ToString(std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page, std::uint8_t e,
                                std::uint8_t n, std::uint8_t l);
    static std::string ToString(std::uint8_t blockHigh, std::uint8_t blockLow, std::uint8_t page,
                                std::uint8_t channelByte, std::uint8_t l);
    static std::string ToString(const unsigned char* page, std::uint32_t pageSize, std::uint32_t spareSize,
                                const std::string& pageAddress);
};
