// read and write at the system-call boundary: a descriptor of a simulated
// node is answered by the node, every other one by the C library (writes
// counted by a write watch on the way).
#include <dlfcn.h>
#include <unistd.h>

#include "SimMachine.h"
#include "WriteWatch.h"

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
    if (auto node = sim::NodeOfDescriptor(fd)) return node->read(buffer, count);
    static auto realRead = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
    return realRead(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    if (auto node = sim::NodeOfDescriptor(fd)) return node->write(buffer, count);
    sim::CountWrite(fd);
    static auto realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    return realWrite(fd, buffer, count);
}

}  // extern "C"
