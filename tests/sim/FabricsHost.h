#pragma once
// The host side of NVMe over Fabrics as the kernel shows it to a program:
// the control device /dev/nvme-fabrics (an option string is written, one
// reply line is read back) and a Discovery controller /dev/nvmeN that
// answers Get Log Page for the Discovery log (log 70h).
//
// Every option string written is logged with kind "FABRICS_OPTIONS" (the
// text as dataOut); every admin command of a Discovery controller with kind
// "NVME_ADMIN" (the 72-byte command).

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "SimMachine.h"

namespace sim {

class FabricsControl : public Node {
public:
    // Gives the reply line for an option string, as the kernel would after
    // creating the controller (e.g. "instance=3,cntlid=1\n"). It may install
    // the new controller's node before it returns.
    using Handler = std::function<std::string(const std::string& options)>;
    explicit FabricsControl(Handler handler) : m_handler(std::move(handler)) {}

    int ioctl(unsigned long request, void* arg) override;
    bool isBlockDevice() const override { return false; }
    int openError() const override { return openErrno; }
    ssize_t write(const void* buffer, size_t count) override;
    ssize_t read(void* buffer, size_t count) override;

    std::vector<std::string> written;  // every option string, in order
    int openErrno = 0;
    int writeErrno = 0;     // a write fails with this errno
    size_t writeShort = 0;  // nonzero: a write takes only this many bytes
    int readErrno = 0;      // a read fails with this errno

private:
    Handler m_handler;
    std::string m_reply;
};

class DiscoveryController : public Node {
public:
    // Each Get Log Page is answered from pages[k] for the k-th read (the
    // last page repeats), so two reads can disagree.
    explicit DiscoveryController(std::vector<std::vector<uint8_t>> pages) : m_pages(std::move(pages)) {}

    int ioctl(unsigned long request, void* arg) override;
    bool isBlockDevice() const override { return false; }
    // The first busyOpens opens fail with EAGAIN, as while the kernel still
    // sets the new controller up.
    int openError() const override { return busyOpens > 0 && busyOpens-- > 0 ? EAGAIN : 0; }

    mutable int busyOpens = 0;
    // Completion of the k-th read: 0, a positive NVMe status, or -errno.
    std::vector<int> results;
    int reads = 0;

private:
    std::vector<std::vector<uint8_t>> m_pages;
};

// A Discovery log page: the header with genctr and numrec, then the entries.
struct DiscoveryRecord {
    uint8_t trtype = 1;
    uint8_t adrfam = 1;
    uint8_t subtype = 2;
    uint8_t treq = 0;
    uint16_t portid = 1;
    std::string trsvcid;  // blank padded to 32 unless raw bytes are wanted
    std::string subnqn;   // NUL padded to 256
    std::string traddr;   // blank padded to 256
    uint8_t qptype = 1, prtype = 1, cms = 1;
    uint16_t pkey = 0;
};
std::vector<uint8_t> DiscoveryLogPage(uint64_t genctr, uint64_t numrec, const std::vector<DiscoveryRecord>& records);

}  // namespace sim
