#pragma once
// Finds the devices of the polymorphic model: opens device nodes, chooses
// the device class from the node's transport, and looks devices up by
// serial number or path.
//
// Device lists belong to the caller. Emptying a list at the start of an
// operation only drops its pointers and does not destroy the devices: free
// them with DeleteDeviceList (or delete each one) before reusing a list.

#include <cstdint>
#include <string>
#include <vector>

#include "utility/cmd/CSMIStruct.h"
#include "utility/device/BaseDevice.h"
#include "utility/device/DeviceTypes.h"

using DeviceList = std::vector<BaseDevice*>;

class DeviceManager {
public:
    DeviceManager() = delete;

    // The transport of an open node (platform part).
    static eCommandType GetCommandType(unsigned handle);

    // The devices at one node; true when there is at least one.
    static bool InitDevice(const std::string& path, DeviceList& devices);
    // The first device of the candidate nodes whose serial number equals
    // serial, or null; the caller owns it. Every other device is destroyed.
    static BaseDevice* InitDevice(const std::string& serial);
    static bool InitDeviceList(const std::vector<std::string>& paths, DeviceList& devices);
    static bool InitDeviceList(DeviceList& devices);
    // Not owned: a device of the list, or null.
    static BaseDevice* SearchDevice(const std::string& path, const DeviceList& devices);
    static void DeleteDeviceList(DeviceList& devices);

    // How many phy entries of one answer are walked: the count the
    // controller gives, at most the 32 entries the answer can hold.
    static std::uint32_t PhyWalkCount(const CSMI_SAS_PHY_INFO& info);

private:
    static void InitPhyDevices(int probe, const std::string& path, DeviceList& devices);
};
