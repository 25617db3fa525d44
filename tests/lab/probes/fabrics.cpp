// Guest probe for NVMe over Fabrics and LightNVM on the real kernel:
//   probe_fabrics discover|connect-all|connect|disconnect ARGS...   the fabrics commands
//   probe_fabrics properties /dev/nvmeN     the controller's registers, CC written back, VS set refused
//   probe_fabrics lightnvm                  the device list through the LightNVM control device
// Each prints "result=N" with the command's result last.
#include "nvme/fabrics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nvme/NvmeCommands.h"
#include "nvme/nvme-lightnvm.h"

namespace {

uint32_t Register32(const unsigned char* bar, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bar[offset + i]) << (8 * i);
    return value;
}

int Properties(const char* path) {
    int fd = open(path, O_RDWR);
    if (fd < 0) {
        std::perror(path);
        return -1;
    }
    void* bar = nullptr;
    int result = nvme_get_properties(fd, &bar);
    if (result == 0) {
        const auto* bytes = static_cast<const unsigned char*>(bar);
        std::printf("cap=0x%08x%08x\n", Register32(bytes, 4), Register32(bytes, 0));
        std::printf("vs=0x%08x\ncc=0x%08x\ncsts=0x%08x\n", Register32(bytes, 8), Register32(bytes, 0x14),
                    Register32(bytes, 0x1c));
        uint32_t cc = Register32(bytes, 0x14);
        std::printf("set cc=%d\n", nvme_set_property(fd, NVME_REG_CC, static_cast<int>(cc)));
        std::printf("set vs=%d\n", nvme_set_property(fd, NVME_REG_VS, 0));
    }
    std::free(bar);
    close(fd);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: probe_fabrics discover|connect-all|connect|disconnect|properties|lightnvm ...\n");
        return 2;
    }
    const char* op = argv[1];
    int result = -1;
    if (std::strcmp(op, "discover") == 0 || std::strcmp(op, "connect-all") == 0) {
        result = nvmetool::discover("Discover NVMeoF subsystems", argc - 1, argv + 1, op[0] == 'c');
    } else if (std::strcmp(op, "connect") == 0) {
        result = nvmetool::connect("Connect to NVMeoF subsystem", argc - 1, argv + 1);
    } else if (std::strcmp(op, "disconnect") == 0) {
        result = nvmetool::disconnect("Disconnect from NVMeoF subsystem", argc - 1, argv + 1);
    } else if (std::strcmp(op, "properties") == 0 && argc == 3) {
        result = Properties(argv[2]);
    } else if (std::strcmp(op, "lightnvm") == 0) {
        result = nvmetool::lnvm_do_list_devices();
    } else {
        std::fprintf(stderr, "probe_fabrics: unknown operation %s\n", op);
        return 2;
    }
    std::fflush(stderr);
    std::printf("result=%d\n", result);
    return 0;
}
