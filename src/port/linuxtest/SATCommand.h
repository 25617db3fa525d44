#pragma once
// ATA commands through a SAT bridge. On Linux it prepares its SG_IO header
// and stops at a failed consistency check: the SAT transport is not built here.

#include <string>

#include "utility/cmd/BaseCommand.h"

class SATCommand : public BaseCommand {
public:
    SATCommand() = default;
    ~SATCommand() override = default;

    unsigned char* getOutputTaskfilePtr() override;
    bool executeCommand(int handle) override;
    void setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) override;
    eCommandError getErrorStatus() override;
    std::string getTaskfileString() override;
    bool buildCommand() override;
    void buildBasicCommand() override;

    std::string getCommandString() const;
};
