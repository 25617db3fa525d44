/*
 * Opens the LightNVM control device and hands each request with its record to the kernel, keeping
 * errno intact through the failure messages.
 */
#include "nvme/nvme-lightnvm-ioctl.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

const char kControlDevice[] = "/dev/lightnvm/control";

}  // namespace

int lnvm_open() {
    int fd = ::open(kControlDevice, O_WRONLY);
    if (fd < 0) {
        int error = errno;
        std::fprintf(print_stream(), "Failed to open LightNVM mgmt interface\n");
        std::fprintf(complaint_stream(), "%s: %s\n", kControlDevice, std::strerror(error));
        // Restored because the fprintf calls may change errno, and callers choose their messages
        // from it.
        errno = error;
    }
    return fd;
}

int lnvm_request(int fd, unsigned long request, void* record) { return ::ioctl(fd, request, record); }

}  // namespace nvmetool
