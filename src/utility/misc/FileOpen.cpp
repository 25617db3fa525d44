#include "utility/misc/FileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor as a stream, blocking again; the descriptor is closed when
// that fails.
std::FILE* Stream(int fd, const char* mode) {
    if (fd < 0) return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = ::fdopen(fd, mode);
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace

namespace FileOpen {

std::FILE* OpenRegularFile(const std::string& path, bool writable) {
    // Non-blocking, so that opening a FIFO or a terminal line cannot hang.
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return Stream(fd, writable ? "r+b" : "rb");
}

std::FILE* CreateFileNoFollow(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    return Stream(fd, "wb");
}

}  // namespace FileOpen
