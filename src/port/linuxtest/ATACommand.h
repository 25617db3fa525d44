#pragma once
// ATA commands to SATA and USB drives: SAT ATA PASS-THROUGH(16) over the
// Linux SCSI generic SG_IO ioctl.

#include <string>

#include "utility/cmd/BaseCommand.h"

class ATACommand : public BaseCommand {
public:
    ATACommand() = default;
    ~ATACommand() override = default;

    unsigned char* getOutputTaskfilePtr() override;
    bool executeCommand(int handle) override;
    void setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) override;
    eCommandError getErrorStatus() override;
    std::string getTaskfileString() override;
    bool buildCommand() override;
    void buildBasicCommand() override;

    std::string getCommandString() const;
};

// A command class of which only the naming member exists.
class ATACommandDirect {
public:
    explicit ATACommandDirect(std::uint32_t code = 0x0000FFFF) : m_CommandCode(code) {}
    std::string getCommandString() const;

private:
    std::uint32_t m_CommandCode;
};
