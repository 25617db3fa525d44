/*
 * Gives each transport device its command object and maps BaseDevice's generic requests onto that
 * transport's command codes. prepareResource passes three things to prepareWith: a new command
 * object, the transport's command type and its largest transfer in sectors. Every read and write
 * afterwards goes through runCommand with an LBA, a sector count and one code. The macros share
 * bodies: ATA, SAT, STP and HYP devices send the same ATA identify and SMART reads; ATA, SAT and
 * STP move sectors with 28-bit DMA, HYP and SCSI with READ(10) and WRITE(10). A request a
 * transport has no command for returns false without sending anything.
 */
#include "utility/device/TransportDevices.h"

#include "port/linuxtest/ATACommand.h"
#include "port/linuxtest/HYPCommand.h"
#include "port/linuxtest/NVMECommand.h"
#include "port/linuxtest/SATCommand.h"
#include "port/linuxtest/SCSICommand.h"
#include "port/linuxtest/STPCommand.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/device/DeviceUtil.h"

using cmdconst::kMaxTransferSectors;

namespace {
// NVMe devices are limited to this many sectors a transfer instead of the shared
// kMaxTransferSectors.
constexpr std::uint32_t kNvmeMaxTransferSectors = 256;
constexpr std::uint32_t kNvmeIdentifySectors = 8;
}  // namespace

// The ATA reads, shared by every transport that carries ATA commands.
#define TW_ATA_READS(Class)                                                           \
    bool Class::readIdentify() { return runCommand(0, 1, ORG_ATA_IDENTIFY_DEVICE); }  \
    bool Class::readSmartData() { return runCommand(0, 1, ORG_ATA_SMART_READ_DATA); } \
    bool Class::readSmartThreshold() { return runCommand(0, 1, ORG_ATA_SMART_READ_THRESHOLD); }

// A 28-bit READ or WRITE DMA takes a count of 0 for 256 sectors: refused.
#define TW_ATA_TRANSFERS(Class)                                         \
    bool Class::read(std::uint32_t lba, std::uint32_t count) {          \
        return count != 0 && runCommand(lba, count, ORG_ATA_READ_DMA);  \
    }                                                                   \
    bool Class::write(std::uint32_t lba, std::uint32_t count) {         \
        return count != 0 && runCommand(lba, count, ORG_ATA_WRITE_DMA); \
    }

// Unlike the ATA pair, a count of 0 is sent as it stands.
#define TW_SCSI_TRANSFERS(Class)                                                                                  \
    bool Class::read(std::uint32_t lba, std::uint32_t count) { return runCommand(lba, count, ORG_SCSI_READ_10); } \
    bool Class::write(std::uint32_t lba, std::uint32_t count) { return runCommand(lba, count, ORG_SCSI_WRITE_10); }

TW_ATA_READS(ATADevice)
TW_ATA_TRANSFERS(ATADevice)
bool ATADevice::readInquiry(sInquiryInfo&) { return false; }
bool ATADevice::prepareResource() {
    prepareWith(new ATACommand(), CMD_TYPE_ATA, kMaxTransferSectors);
    return true;
}

TW_ATA_READS(SATDevice)
TW_ATA_TRANSFERS(SATDevice)
bool SATDevice::readInquiry(sInquiryInfo&) { return false; }
bool SATDevice::prepareResource() {
    prepareWith(new SATCommand(), CMD_TYPE_SAT, kMaxTransferSectors);
    return true;
}

TW_ATA_READS(STPDevice)
TW_ATA_TRANSFERS(STPDevice)
bool STPDevice::readInquiry(sInquiryInfo&) { return false; }
bool STPDevice::prepareResource() { return prepareWith(new STPCommand(), CMD_TYPE_STP, kMaxTransferSectors); }
bool STPDevice::initPhyEntity(const CSMI_SAS_PHY_ENTITY& entity) {
    // Returns false, with no phy set, while the device holds no command object.
    if (!m_Command) return false;
    // prepareResource gives this device no other command class.
    static_cast<STPCommand*>(m_Command.get())->initPhyEntity(entity);
    return true;
}

TW_ATA_READS(HYPDevice)
TW_SCSI_TRANSFERS(HYPDevice)
bool HYPDevice::readInquiry(sInquiryInfo& info) {
    // INQUIRY goes out with LBA 0 and count 1; a null answer from answerOf ends with false and
    // info left as it was.
    const unsigned char* answer = answerOf(executeCommand(0, 1, ORG_SCSI_INQUIRY));
    if (answer == nullptr) return false;
    DeviceUtil::ParseInquiryInfo(answer, info);
    return true;
}
bool HYPDevice::prepareResource() {
    prepareWith(new HYPCommand(), CMD_TYPE_HYP, kMaxTransferSectors);
    return true;
}

// Plain SCSI has no ATA identify, so the identify read is an INQUIRY.
bool SCSIDevice::readIdentify() { return runCommand(0, 1, ORG_SCSI_INQUIRY); }
bool SCSIDevice::readSmartData() { return false; }
bool SCSIDevice::readSmartThreshold() { return false; }
TW_SCSI_TRANSFERS(SCSIDevice)
bool SCSIDevice::readIdentify(sIdentifyInfo&) { return false; }
bool SCSIDevice::prepareResource() { return prepareWith(new SCSICommand(), CMD_TYPE_SCSI, kMaxTransferSectors); }

// Identify reads kNvmeIdentifySectors sectors at once, where the other reads take one.
bool NVMEDevice::readIdentify() { return runCommand(0, kNvmeIdentifySectors, ORG_NVME_ADMIN_IDENTIFY); }
bool NVMEDevice::readSmartData() { return runCommand(0, 1, ORG_NVME_ADMIN_GLP_SMART); }
bool NVMEDevice::readSmartThreshold() { return false; }
// No NVMe sector transfer exists here: both report false.
bool NVMEDevice::read(std::uint32_t, std::uint32_t) { return false; }
bool NVMEDevice::write(std::uint32_t, std::uint32_t) { return false; }
bool NVMEDevice::readInquiry(sInquiryInfo&) { return false; }
bool NVMEDevice::prepareResource() {
    prepareWith(new NVMECommand(), CMD_TYPE_NVME, kNvmeMaxTransferSectors);
    return true;
}

#undef TW_ATA_READS
#undef TW_ATA_TRANSFERS
#undef TW_SCSI_TRANSFERS
