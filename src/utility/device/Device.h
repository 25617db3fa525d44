/*
 * Declares Device, which holds one opened drive: its node name and handle, the transport and
 * device type found for it, its largest transfer size, its vendor group and the command object it
 * owns. A caller opens it with initDevice or initDeviceWithSerialNumber before sending any
 * command. It then reads or writes through the command methods and inspects the results through
 * the buffer, struct and taskfile pointers. DeviceScan, for example, calls readIdentify and then
 * copies one sector from getBufferPtr.
 */
#pragma once
// An open SATA or USB drive: the device node, the transport the probe found,
// the one command object every command of the drive goes through, and the
// drive's vendor group.

#include <cstdint>
#include <memory>
#include <string>

#include "core/CoreData.h"
#include "utility/cmd/BaseCommand.h"
#include "utility/device/DeviceTypes.h"

class Device {
public:
    Device();
    ~Device();
    // Copying is deleted because the command object sits in a unique_ptr and the handle is a plain
    // int, so each opened node is held by one Device alone.
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void reset();
    bool initDevice(const std::string& path);
    bool initDeviceWithSerialNumber(const std::string& serial);
    bool updateCommandType();
    bool prepareResource();
    std::uint32_t resolveCommandCode(eCommonCommandCode op) const;

    // Refused (false) without a command object, or when count exceeds the data area.
    bool executeCommand(std::uint32_t lba, std::uint32_t count, std::uint32_t code);
    bool executeCommand(std::uint32_t lba, std::uint32_t count, eCommonCommandCode op);

    bool readIdentify();
    bool readIdentify(unsigned char* sector);
    bool readIdentify(sIdentifyInfo& info);
    bool readSmartData();
    bool readSmartThreshold();
    bool readSmart(unsigned char* data, unsigned char* threshold);
    bool readSmart(sSmartInfo& smart);
    bool read(std::uint32_t lba, std::uint32_t count);
    bool write(std::uint32_t lba, std::uint32_t count);
    bool readSector(std::uint32_t lba, std::uint32_t count);
    bool writeSector(std::uint32_t lba, std::uint32_t count);
    bool readCapacity(std::uint32_t& low, std::uint32_t& high);

    // Of the buffer helpers, fillWriteBuffer takes its size in bytes and fillWritePattern a
    // pattern length, while randomWriteBuffer, encryptBuffer and verifyBuffer take sector counts.
    void fillWriteBuffer(const unsigned char* data, std::uint32_t sizeInBytes);
    void fillWritePattern(const unsigned char* pattern, std::uint32_t length);
    void formatBufferHeader(std::uint32_t lba, std::uint32_t count, std::uint32_t counter, std::uint32_t firstSector);
    void randomWriteBuffer(std::uint32_t sectors);
    bool encryptBuffer(std::uint32_t sectors);
    bool verifyBuffer(std::uint32_t sectors);

    std::string getDriveName() const { return m_DeviceName; }
    std::string toString() const;
    unsigned char* getBufferPtr();
    unsigned char* getStructPtr();
    unsigned char* getOutputTaskfilePtr();
    // The pointer stays owned by m_Command and is null when there is no command object.
    BaseCommand* getCommandPtr() { return m_Command.get(); }
    // CMD_ERROR_OPEN when there is no command object.
    eCommandError getErrorStatus() const;
    eVendorCode getVendorCode() const { return m_VendorCode; }
    eCommandType getCommandType() const { return m_CommandType; }
    eDeviceType getDeviceType() const { return m_DeviceType; }
    std::uint32_t getMaxTransferSize() const { return m_MaxTransferSize; }
    int getHandle() const { return m_Handle; }

private:
    bool readWithStatus(eCommonCommandCode op, unsigned char* sector);
    void release();

    std::string m_DeviceName;
    int m_Handle;
    std::uint32_t m_MaxTransferSize;
    eCommandType m_CommandType;
    eDeviceType m_DeviceType;
    eVendorCode m_VendorCode;
    std::unique_ptr<BaseCommand> m_Command;
};
