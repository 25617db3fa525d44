#pragma once
// SATA commands tunnelled over SAS through the CSMI interface. There is no
// CSMI transport on Linux: every transport operation stops at a failed
// consistency check; naming and the phy entry work.

#include <string>

#include "utility/cmd/BaseCommand.h"
#include "utility/cmd/CSMIStruct.h"

class STPCommand : public BaseCommand {
public:
    STPCommand();
    ~STPCommand() override = default;

    unsigned char* getBufferPtr() override;
    bool executeCommand(int handle) override;
    void setCommandBasic(sLBA lba, std::uint32_t count, std::uint32_t code) override;
    eCommandError getErrorStatus() override;
    std::string getTaskfileString() override;
    bool buildCommand() override;
    void buildBasicCommand() override;

    void initPhyEntity(const CSMI_SAS_PHY_ENTITY& entity);
    void buildIoctlHeader();
    const CSMI_SAS_PHY_ENTITY& getPhyEntity() const { return m_PhyEntity; }

    std::string getCommandString() const;
    const char* getSignatureString() const;

private:
    CSMI_SAS_PHY_ENTITY m_PhyEntity;
};
