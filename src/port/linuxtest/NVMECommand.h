#pragma once
// NVMe admin commands through the Linux NVMe driver's admin ioctl.

#include <string>

#include "utility/cmd/BaseCommand.h"

class NVMECommand : public BaseCommand {
public:
    NVMECommand() = default;
    ~NVMECommand() override = default;

    unsigned char* getOutputTaskfilePtr() override;
    bool executeCommand(int handle) override;
    void setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) override;
    // The completion result is not read: always CMD_ERROR_NONE.
    eCommandError getErrorStatus() override;
    std::string getTaskfileString() override;
    bool buildCommand() override;
    void buildBasicCommand() override;

    std::string getCommandString() const;
};
