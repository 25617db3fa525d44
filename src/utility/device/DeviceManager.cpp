/*
 * Builds BaseDevice objects for device nodes. Each node is opened once as a probe to learn its
 * transport. Then either one device of the matching class is created, or, for an STP node, one
 * STPDevice for each phy the controller reports, each opening the path again itself. The serial
 * search and the list builders run this for each node, hand owning raw pointers to the caller and
 * delete the devices they do not return.
 */
#include "utility/device/DeviceManager.h"

#include <cstring>
#include <memory>

#include "port/linuxtest/CSMICommand.h"
#include "utility/cmd/CommandConstants.h"
#include "utility/device/DeviceUtil.h"
#include "utility/device/TransportDevices.h"

namespace {

constexpr std::uint32_t kMaxPhys = sizeof(CSMI_SAS_PHY_INFO::Phy) / sizeof(CSMI_SAS_PHY_ENTITY);
// Whole sectors needed for the phy-info buffer, rounded up: a buffer one byte longer than two
// sectors needs three.
constexpr std::uint32_t kPhyInfoSectors =
    (sizeof(CSMI_SAS_PHY_INFO_BUFFER) + cmdconst::kSectorSize - 1) / cmdconst::kSectorSize;

// Only ATA, SAT, SCSI and HYP get a class here. STP is built per phy in InitPhyDevices, and every
// other type yields null, so such nodes give no device.
std::unique_ptr<BaseDevice> NewDevice(eCommandType type) {
    switch (type) {
        case CMD_TYPE_ATA:
            return std::make_unique<ATADevice>();
        case CMD_TYPE_SAT:
            return std::make_unique<SATDevice>();
        case CMD_TYPE_SCSI:
            return std::make_unique<SCSIDevice>();
        case CMD_TYPE_HYP:
            return std::make_unique<HYPDevice>();
        default:
            return nullptr;
    }
}

// The serial number of a device, read through its own identification;
// false when the drive refused it, which leaves no serial to compare.
bool ReadSerial(BaseDevice& device, std::string& serial) {
    if (device.getCommandType() == CMD_TYPE_SCSI) {
        sInquiryInfo inquiry;
        if (!device.readInquiry(inquiry)) return false;
        serial = inquiry.serial;
        return true;
    }
    sIdentifyInfo identify;
    if (!device.readAtaIdentify(identify)) return false;
    serial = identify.serial;
    return true;
}

void Append(DeviceList& to, const DeviceList& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

std::uint32_t DeviceManager::PhyWalkCount(const CSMI_SAS_PHY_INFO& info) {
    return info.bNumberOfPhys < kMaxPhys ? info.bNumberOfPhys : kMaxPhys;
}

void DeviceManager::InitPhyDevices(int probe, const std::string& path, DeviceList& devices) {
    CSMICommand command;
    if (!command.setCommand(sLBA(0, 0), kPhyInfoSectors, ORG_CSMI_GET_PHY_INFO, true)) return;
    if (!command.executeCommand(probe)) return;
    // The size check keeps the memcpy below from reading past the command's struct area.
    if (command.getStructPtr() == nullptr || command.getStructSize() < sizeof(CSMI_SAS_PHY_INFO_BUFFER)) return;
    CSMI_SAS_PHY_INFO_BUFFER answer;
    std::memcpy(&answer, command.getStructPtr(), sizeof answer);
    std::uint32_t count = PhyWalkCount(answer.Information);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each phy gets its own device on the same path; a device that fails either init step is
        // freed by its unique_ptr, and release hands ownership to the list.
        auto device = std::make_unique<STPDevice>();
        if (device->initDevice(path) && device->initPhyEntity(answer.Information.Phy[i])) {
            devices.push_back(device.release());
        }
    }
}

bool DeviceManager::InitDevice(const std::string& path, DeviceList& devices) {
    devices.clear();
    // The probe handle serves only to learn the transport and query phys; each device opens the
    // node on its own, so the probe is closed before returning.
    int probe = cmdconst::kNoHandle;
    if (!DeviceUtil::OpenDevice(path, probe)) return false;
    eCommandType type = GetCommandType(static_cast<unsigned>(probe));
    if (type == CMD_TYPE_STP) {
        InitPhyDevices(probe, path, devices);
    } else if (std::unique_ptr<BaseDevice> device = NewDevice(type)) {
        if (device->initDevice(path)) devices.push_back(device.release());
    }
    DeviceUtil::CloseDevice(probe);
    return !devices.empty();
}

BaseDevice* DeviceManager::InitDevice(const std::string& serial) {
    std::vector<std::string> names;
    DeviceUtil::GetNameList(names);
    for (const std::string& name : names) {
        DeviceList found;
        // The result is not checked: a node that yields nothing leaves found empty and the loop
        // moves on.
        InitDevice(name, found);
        BaseDevice* match = nullptr;
        for (BaseDevice* device : found) {
            std::string own;
            if (ReadSerial(*device, own) && own == serial) {
                match = device;
                break;
            }
        }
        // Every device but the match is deleted here, and the search stops at the first node that
        // has a match.
        for (BaseDevice* device : found) {
            if (device != match) delete device;
        }
        if (match != nullptr) return match;
    }
    return nullptr;
}

bool DeviceManager::InitDeviceList(const std::vector<std::string>& paths, DeviceList& devices) {
    devices.clear();
    if (paths.empty()) return false;
    for (const std::string& path : paths) {
        DeviceList found;
        InitDevice(path, found);
        Append(devices, found);
    }
    return !devices.empty();
}

bool DeviceManager::InitDeviceList(DeviceList& devices) {
    devices.clear();
    std::vector<std::string> names;
    if (!DeviceUtil::GetNameList(names)) return false;
    return InitDeviceList(names, devices);
}

BaseDevice* DeviceManager::SearchDevice(const std::string& path, const DeviceList& devices) {
    for (BaseDevice* device : devices) {
        if (device != nullptr && device->getDevicePath() == path) return device;
    }
    return nullptr;
}

void DeviceManager::DeleteDeviceList(DeviceList& devices) {
    for (BaseDevice* device : devices) delete device;
    devices.clear();
}
