#pragma once
// Commands to RAID controllers through the CSMI interface. There is no CSMI
// transport on Linux: every transport operation stops at a failed
// consistency check; naming and the operation structures work.

#include <string>

#include "utility/cmd/BaseCommand.h"

class CSMICommand : public BaseCommand {
public:
    CSMICommand() = default;
    ~CSMICommand() override = default;

    bool executeCommand(int handle) override;
    void setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) override;
    eCommandError getErrorStatus() override;
    std::string getTaskfileString() override;
    bool buildCommand() override;
    void buildBasicCommand() override;

    void buildIoctlHeader();
    // Clears the leading fields of the operation structure behind the 20-byte header.
    bool buildIoctlContent();

    std::string getCommandString() const;
    const char* getSignatureString() const;
};
