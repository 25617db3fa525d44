// Runs the polymorphic device model on the machine's device nodes, which
// neither program does: the device list of the candidate nodes with each
// device's text form, identity and SMART read, the lookup by serial number,
// and an NVMe device on a controller node. Only reading commands are sent.
//
//   probe_devicemodel list
//   probe_devicemodel serial SERIAL
//   probe_devicemodel nvme NODE

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "utility/device/DeviceManager.h"
#include "utility/device/TransportDevices.h"

namespace {

void Report(BaseDevice& device) {
    std::printf("%s", device.toString().c_str());
    const char* path = device.getDevicePath().c_str();
    sIdentifyInfo identify;
    if (device.readIdentify(identify)) {
        std::printf("identify %s ok serial=[%s] model=[%s] name=[%s]\n", path, identify.serial.c_str(),
                    identify.model.c_str(), identify.name.c_str());
    } else {
        std::printf("identify %s failed\n", path);
    }
    sSmartInfo smart;
    if (device.readSmart(smart)) {
        std::printf("smart %s ok attributes=%zu", path, smart.attributes.size());
        auto temperature = smart.attributes.find(194);
        if (temperature != smart.attributes.end()) std::printf(" temperature=%u", temperature->second.rawLow);
        std::printf("\n");
    } else {
        std::printf("smart %s failed\n", path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        DeviceList devices;
        bool found = DeviceManager::InitDeviceList(devices);
        std::printf("devices %zu (%s)\n", devices.size(), found ? "found" : "none");
        for (BaseDevice* device : devices) Report(*device);
        DeviceManager::DeleteDeviceList(devices);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "serial") == 0) {
        std::unique_ptr<BaseDevice> device(DeviceManager::InitDevice(argv[2]));
        if (device) {
            std::printf("found %s\n", device->getDevicePath().c_str());
        } else {
            std::printf("no device\n");
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "nvme") == 0) {
        NVMEDevice device;
        if (!device.initDevice(argv[2])) {
            std::printf("cannot open %s\n", argv[2]);
            return 1;
        }
        Report(device);
        return 0;
    }
    std::fprintf(stderr, "usage: probe_devicemodel list | serial SERIAL | nvme NODE\n");
    return 2;
}
