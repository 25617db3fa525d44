#pragma once
// The LightNVM control device: the one place its requests reach the kernel.

namespace nvmetool {

// Opens "/dev/lightnvm/control" write-only. On failure prints "Failed to
// open LightNVM mgmt interface" (printers' stream) and the system's error
// text after the path (complaint stream) and returns the negative descriptor.
int lnvm_open();

// One control request with its record; the request's result, errno set on -1.
int lnvm_request(int fd, unsigned long request, void* record);

}  // namespace nvmetool
