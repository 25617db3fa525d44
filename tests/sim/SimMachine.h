#pragma once
// The simulated machine: device nodes answered at the system-call boundary.
//
// Linking sim_objects into a program (or preloading libsimdrive.so) replaces
// open, close, ioctl, read, write, the stat family, access, scandir("/dev") and
// readlink of /sys/dev/char/MAJ:MIN/subsystem with versions that serve the
// nodes installed here and hand every other path to the C library. Paths
// that name drives (/dev/sd*, /dev/sg*, /dev/nvme*, /dev/hd*) are never passed
// through: a test can never reach a real drive.
// The clock (time, sleep, usleep, nanosleep) can be made virtual, so that
// long waits cost nothing.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// One simulated device node.
class Node {
public:
    virtual ~Node() = default;

    // Answers one ioctl on an open descriptor of this node, as the kernel
    // would: the return value of ioctl, with errno set when it is -1.
    virtual int ioctl(unsigned long request, void* arg) = 0;

    // 0 lets open succeed; otherwise open fails with this errno.
    virtual int openError() const { return 0; }

    // Answers read and write on an open descriptor of this node (control
    // devices that speak text); a node that does not refuses them. A drive
    // takes written bytes as data or, on a pass-through node, as a command:
    // the refused write is logged as kind "write" with the bytes as data.
    virtual ssize_t read(void* buffer, size_t count) {
        (void)buffer, (void)count;
        errno = EINVAL;
        return -1;
    }
    virtual ssize_t write(const void* buffer, size_t count);

    // Block device (sd*, nvme*n*) or character device (sg*, nvme controllers).
    // The sysfs class of a character node follows from its path: scsi_generic
    // for /dev/sg*, bsg for /dev/bsg/*, nvme for /dev/nvme<digit>*, nvme-generic
    // for /dev/ng<digit>*, misc else.
    virtual bool isBlockDevice() const { return true; }

    const std::string& path() const { return m_path; }

private:
    friend void Install(const std::string&, std::shared_ptr<Node>);
    std::string m_path;
};

// Installs node at path, replacing any node there.
void Install(const std::string& path, std::shared_ptr<Node> node);
void Remove(const std::string& path);
std::shared_ptr<Node> Find(const std::string& path);
std::vector<std::string> InstalledPaths();

// Removes every node, empties the command log and restores the real clock.
void Reset();

// Descriptors of simulated nodes that are open now (for leak checks).
int OpenDescriptorCount();
// The simulated node open on fd, or nullptr.
std::shared_ptr<Node> NodeOfDescriptor(int fd);

// Every command a node received, in order.
struct LoggedCommand {
    std::string path;
    std::string kind;                 // "SG_IO", "NVME_ADMIN", ...
    std::vector<uint8_t> command;     // command block or command dwords as sent
    std::vector<uint8_t> dataOut;     // bytes the caller sent with it
};
void Record(LoggedCommand command);
std::vector<LoggedCommand> CommandLog();
void ClearCommandLog();
// Also appends each command as a line "path<TAB>kind<TAB>command hex<TAB>data hex".
void SetCommandLogFile(const std::string& path);
// Off: commands go only to the log file (a preloaded program has no reader
// for the in-memory log, which would grow with every command).
void KeepCommandLogInMemory(bool keep);
// Whether the command log is kept in memory; nodes keep no request history of
// their own either when it is not.
bool CommandLogInMemory();

// Virtual clock: time() answers from it and the sleeps advance it at once.
void UseVirtualClock(std::time_t start);
void UseRealClock();
bool VirtualClockActive();
std::time_t VirtualNow();
// Everything slept on the virtual clock since it was started, in microseconds.
long long VirtualMicrosSlept();
// Runs hook (when given) after each virtual sleep, so that a test can change
// the world between a caller's retries; starting the virtual clock clears it.
void AfterEachVirtualSleep(std::function<void()> hook);

// Node kinds that a fixture file can name: "node <path> <kind> key=value ...".
using Params = std::map<std::string, std::string>;
using KindFactory = std::function<std::shared_ptr<Node>(const std::string& path, const Params&)>;
void RegisterKind(const std::string& kind, KindFactory factory);
struct KindRegistrar {
    KindRegistrar(const std::string& kind, KindFactory factory) { RegisterKind(kind, std::move(factory)); }
};

// Loads a fixture text: lines "node <path> <kind> [key=value ...]" (values may
// be double-quoted, with \" and \\ escapes), "clock <epoch seconds>" for the
// virtual clock, '#' comments. Returns false with a reason on a bad line.
bool LoadFixture(const std::string& text, std::string& error);

// Hex text of bytes ("0a1b..."), used by the command log file.
std::string ToHex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> FromHex(const std::string& text);

}  // namespace sim
