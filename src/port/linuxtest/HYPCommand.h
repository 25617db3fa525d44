#pragma once
// Commands to the USB and CF bridge controller family. On Linux it prepares
// its SG_IO header and stops at a failed consistency check.

#include <string>

#include "utility/cmd/BaseCommand.h"

class HYPCommand : public BaseCommand {
public:
    HYPCommand() = default;
    ~HYPCommand() override = default;

    bool executeCommand(int handle) override;
    void setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) override;
    eCommandError getErrorStatus() override;
    std::string getTaskfileString() override;
    bool buildCommand() override;
    void buildBasicCommand() override;

    std::string getCommandString() const;
};
