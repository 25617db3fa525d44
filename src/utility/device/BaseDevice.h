#pragma once
// The polymorphic device model: one open device node reached through the
// command object of its transport. The subclasses map the generic reads onto
// their transport's command codes; everything else lives here.

#include <cstdint>
#include <memory>
#include <string>

#include "core/CoreData.h"
#include "utility/cmd/BaseCommand.h"
#include "utility/device/DeviceTypes.h"

class BaseDevice {
public:
    BaseDevice();
    // Closes the node and releases the command object.
    virtual ~BaseDevice();
    BaseDevice(const BaseDevice&) = delete;
    BaseDevice& operator=(const BaseDevice&) = delete;

    // Releases what an earlier initDevice opened, then forgets the path.
    virtual void reset();
    virtual bool initDevice(const std::string& path);
    // Not carried by this model: a failed consistency check.
    virtual bool initDeviceWithSerialNumber(const std::string& serial);
    virtual unsigned char* getBufferPtr();
    virtual std::string toString() const;
    virtual std::uint32_t getMaxTransferSize() const;
    // CMD_ERROR_OPEN without a command object.
    virtual eCommandError getErrorStatus() const;
    virtual bool readSmart(sSmartInfo& info);
    virtual bool readInquiry(sInquiryInfo& info);
    virtual bool readIdentify(sIdentifyInfo& info);
    virtual bool readIdentify() = 0;
    virtual bool readSmartData() = 0;
    virtual bool readSmartThreshold() = 0;
    virtual bool read(std::uint32_t lba, std::uint32_t count) = 0;
    virtual bool write(std::uint32_t lba, std::uint32_t count) = 0;
    // Refused (false) without a command object or when the command does not fit its data area.
    virtual bool executeCommand(std::uint32_t lba, std::uint32_t count, std::uint32_t code);
    // Base form: gives the existing command object its 256-sector data area.
    virtual bool prepareResource();
    virtual bool updateCommandType();

    bool readAtaSmart(sSmartInfo& info);
    bool readNvmeSmart(sSmartInfo& info);
    bool readAtaIdentify(sIdentifyInfo& info);
    bool readNvmeIdentify(sIdentifyInfo& info);

    // At most 256 sectors (131,072 bytes); more is a failed consistency check.
    void fillWriteBuffer(const unsigned char* data, std::uint32_t byteCount);
    void fillWritePattern(const unsigned char* pattern, std::uint32_t length);
    void formatBufferHeader(std::uint32_t lba, std::uint32_t count, std::uint32_t counter, std::uint32_t firstSector);
    void randomWriteBuffer(std::uint32_t count);
    bool encryptBuffer(std::uint32_t count);
    bool verifyBuffer(std::uint32_t count);

    const std::string& getDevicePath() const { return m_DevicePath; }
    int getHandle() const { return m_Handle; }
    eCommandType getCommandType() const { return m_CommandType; }
    BaseCommand* getCommandPtr() { return m_Command.get(); }

protected:
    // What every subclass's prepareResource does: replace the command object
    // with its own, set its transport, then run the base form (its result).
    bool prepareWith(BaseCommand* command, eCommandType type, std::uint32_t maxTransfer);

    std::string m_DevicePath;
    int m_Handle;
    std::uint32_t m_MaxTransferSize;
    eCommandType m_CommandType;
    std::unique_ptr<BaseCommand> m_Command;

    // The answer of a read: the data area when the read was sent and the
    // command object reports no error, else null.
    const unsigned char* answerOf(bool sent);
    // executeCommand, counted a success only when the command object then
    // reports no error: a drive that aborts the command answers the send.
    bool runCommand(std::uint32_t lba, std::uint32_t count, std::uint32_t code);
};
