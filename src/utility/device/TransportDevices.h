#pragma once
// The devices of the polymorphic model, one per transport: each owns the
// command object of its transport and maps the generic reads onto that
// transport's command codes. prepareResource sets the transport's command
// type and largest transfer.

#include "utility/cmd/CSMIStruct.h"
#include "utility/device/BaseDevice.h"

class ATADevice : public BaseDevice {
public:
    using BaseDevice::readIdentify;
    bool readIdentify() override;
    bool readSmartData() override;
    bool readSmartThreshold() override;
    bool read(std::uint32_t lba, std::uint32_t count) override;
    bool write(std::uint32_t lba, std::uint32_t count) override;
    bool readInquiry(sInquiryInfo& info) override;
    bool prepareResource() override;
};

// ATA commands through a SAT bridge.
class SATDevice : public BaseDevice {
public:
    using BaseDevice::readIdentify;
    bool readIdentify() override;
    bool readSmartData() override;
    bool readSmartThreshold() override;
    bool read(std::uint32_t lba, std::uint32_t count) override;
    bool write(std::uint32_t lba, std::uint32_t count) override;
    bool readInquiry(sInquiryInfo& info) override;
    bool prepareResource() override;
};

// One SATA drive behind one phy of a SAS controller.
class STPDevice : public BaseDevice {
public:
    using BaseDevice::readIdentify;
    bool readIdentify() override;
    bool readSmartData() override;
    bool readSmartThreshold() override;
    bool read(std::uint32_t lba, std::uint32_t count) override;
    bool write(std::uint32_t lba, std::uint32_t count) override;
    bool readInquiry(sInquiryInfo& info) override;
    bool prepareResource() override;
    bool initPhyEntity(const CSMI_SAS_PHY_ENTITY& entity);
};

// The USB and CF bridge family: ATA reads, SCSI sector transfers.
class HYPDevice : public BaseDevice {
public:
    using BaseDevice::readIdentify;
    bool readIdentify() override;
    bool readSmartData() override;
    bool readSmartThreshold() override;
    bool read(std::uint32_t lba, std::uint32_t count) override;
    bool write(std::uint32_t lba, std::uint32_t count) override;
    // Sends INQUIRY and decodes a clean answer into info.
    bool readInquiry(sInquiryInfo& info) override;
    bool prepareResource() override;
};

// Plain SCSI: identification is INQUIRY; there is no SMART.
class SCSIDevice : public BaseDevice {
public:
    using BaseDevice::readIdentify;
    bool readIdentify() override;
    bool readSmartData() override;
    bool readSmartThreshold() override;
    bool read(std::uint32_t lba, std::uint32_t count) override;
    bool write(std::uint32_t lba, std::uint32_t count) override;
    bool readIdentify(sIdentifyInfo& info) override;
    bool prepareResource() override;
};

// NVMe admin commands: Identify Controller and the SMART / Health log page.
class NVMEDevice : public BaseDevice {
public:
    using BaseDevice::readIdentify;
    bool readIdentify() override;
    bool readSmartData() override;
    bool readSmartThreshold() override;
    bool read(std::uint32_t lba, std::uint32_t count) override;
    bool write(std::uint32_t lba, std::uint32_t count) override;
    bool readInquiry(sInquiryInfo& info) override;
    bool prepareResource() override;
};
