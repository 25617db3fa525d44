#pragma once
// The abstract drive command object: a command code, a start address and a
// sector count, and one owned transfer block holding the transport's command
// structure, an extra area and the data area, in that order.

#include <cstdint>
#include <memory>
#include <string>

#include "utility/cmd/CommandCode.h"
#include "utility/cmd/Lba.h"

class BaseCommand {
public:
    BaseCommand();
    virtual ~BaseCommand();
    BaseCommand(const BaseCommand&) = delete;
    BaseCommand& operator=(const BaseCommand&) = delete;

    virtual unsigned char* getBufferPtr();
    virtual unsigned char* getStructPtr();
    virtual unsigned char* getOutputTaskfilePtr();
    virtual bool executeCommand(int handle) = 0;
    virtual void setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) = 0;
    virtual eCommandError getErrorStatus() = 0;
    virtual std::string getTaskfileString() = 0;
    virtual bool buildCommand() = 0;
    virtual void buildBasicCommand() = 0;

    void reset();
    // Prepares one command. Refused (false, nothing built) when the data phase
    // would not fit the data area, or a count beyond 256 sectors would be cut
    // to its low byte in the count register; the command structure is then
    // cleared so that no earlier command can be sent by mistake.
    bool setCommand(sLBA lba, std::uint32_t count, std::uint32_t code, bool realloc);
    void allocBuffer();
    void releaseBuffer();
    std::uint32_t getStructSize() const;
    void resetCommandStruct();

    std::uint8_t getCommandCode() const;
    std::uint8_t getFeatureCode() const;
    std::uint16_t getSectorCode() const;
    bool hasSectorCode() const;
    std::uint32_t getSectorCount() const;
    bool isDataInCommand() const;
    bool isDataOutCommand() const;
    bool hasDataTransfer() const;
    bool isPioMode() const;
    bool isDmaMode() const;
    std::uint32_t getCommandClass() const;
    std::uint32_t getCommandCodeValue() const { return m_CommandCode; }
    std::uint32_t getBufferSectors() const { return m_BufferSectors; }

    static std::uint8_t GetCommandCode(std::uint8_t opcode) { return opcode; }
    // Fixed-format sense: unknown error when response code and sense key are both set.
    static eCommandError ParseSense(const unsigned char* sense);
    // Descriptor-format sense with the ATA Status Return descriptor first.
    static eCommandError ParseSATSense(const unsigned char* sense);
    // The same rules over the `length` bytes the driver wrote; nothing beyond
    // them is read. No sense at all is no error here (the caller judges the
    // SCSI status); sense cut short before the bytes a rule needs is an
    // unknown error, never a clean reply.
    static eCommandError ParseSense(const unsigned char* sense, std::uint32_t length);
    static eCommandError ParseSATSense(const unsigned char* sense, std::uint32_t length);

    static std::string GetCommandString(std::uint32_t code);
    static std::string GetErrorString(std::uint32_t error);
    static std::string GetTaskfileString(const unsigned char* block, std::uint32_t length);

    void fillBuffer(const unsigned char* pattern, std::uint32_t length, std::uint32_t sectors);
    void randomBuffer(std::uint32_t sectors);
    void formatBuffer(const unsigned char* pattern, std::uint32_t length);
    void formatBuffer(const unsigned char* pattern, std::uint32_t length, std::uint32_t counter);
    void formatAddress(std::uint32_t counter);
    void formatAddress(std::uint32_t lba, std::uint32_t count, std::uint32_t counter, std::uint32_t firstSector);
    bool encryptBuffer(std::uint32_t sectors);
    bool verifyBuffer(std::uint32_t sectors);

    // Command block builders; each writes into the caller's area.
    void buildSat16(unsigned char* block) const;
    void buildSat12(unsigned char* block) const;
    void buildFis(unsigned char* fis) const;
    void buildTaskfile(unsigned char* taskfile) const;
    void buildTaskstruct(unsigned char* taskstruct) const;
    void buildCmdblock(unsigned char* block) const;
    void buildCmdblock_Read10(unsigned char* block) const;
    void buildCmdblock_Write10(unsigned char* block) const;
    void buildCmdblock_Inquiry(unsigned char* block) const;
    void buildCmdblock_ReadCapacity(unsigned char* block) const;

protected:
    // Stores the three values and the sizes; the transport classes call it.
    void storeCommand(sLBA lba, std::uint32_t count, std::uint32_t code, std::uint32_t headerSize);

    sLBA m_Lba;
    std::uint32_t m_SectorCount;
    std::uint32_t m_CommandCode;
    std::unique_ptr<unsigned char[]> m_StructPtr;
    std::uint32_t m_HeaderSize;
    std::uint32_t m_ExtraSize;
    std::uint32_t m_DataSize;
    std::uint32_t m_BufferSectors;
};
