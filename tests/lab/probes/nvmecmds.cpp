// Guest probe: sends one NVMe command through the command wrappers and prints
// what came back, for the guest test of the commands on the real driver.
//
//   probe_nvmecmds NODE COMMAND [ARGS...]
//
// Prints "status=0", "status=0x4001" (an NVMe status), "status=-1 errno=N" or
// another negative result as "status=-22",
// then "result=0x..." for the commands that return dword 0, and for reads
// "fill=XX" when every byte read is XX, else "mixed".
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nvme/NvmeCommands.h"
#include "nvme/NvmeIoctl.h"

namespace {

// The usage text is printed to stderr when main gets fewer than two arguments or when Run meets an
// unknown command.
const char kUsage[] =
    "usage: probe_nvmecmds NODE COMMAND [ARGS...]\n"
    "  read|write|compare SLBA NBLOCKS [BYTE]   on a namespace node, BYTE fills written or compared data\n"
    "  io-read|io-write NSID SLBA NBLOCKS [BYTE] the same through the I/O pass-through\n"
    "  flush NSID | write-zeroes NSID SLBA NLB | write-unc NSID SLBA NLB | dsm NSID SLBA NLB\n"
    "  get-feature NSID FID SEL | set-feature NSID FID VALUE SAVE\n"
    "  format NSID LBAF SES | ns-attach NSID | ns-detach NSID | ns-create NSZE | ns-delete NSID\n"
    "  fw-download | fw-commit SLOT ACTION | sec-send | sec-recv | dir-send | dir-recv | sanitize SANACT\n"
    "  resv-register | resv-acquire | resv-release | resv-report\n"
    "  reset | subsys-reset | rescan | properties | block-size\n";

// Base 0 lets strtoull accept "0x10", "020" and "16" as hex, octal and decimal. Text that does not
// parse becomes 0.
uint64_t Number(const char* text) { return std::strtoull(text, nullptr, 0); }

// A positive value is an NVMe status word, printed in hex. -1 means the call failed with errno
// set. Any other negative value is printed as it is, for example -22.
void PrintStatus(int err) {
    if (err > 0) {
        std::printf("status=0x%04x\n", static_cast<unsigned>(err));
    } else if (err == -1) {
        std::printf("status=-1 errno=%d\n", errno);
    } else if (err < 0) {
        std::printf("status=%d\n", err);
    } else {
        std::printf("status=0\n");
    }
}

// Every byte is compared with the first. Empty data prints fill=00. Because reads prefill the
// buffer with 0xEE, fill=ee means the command wrote nothing over it.
void PrintFill(const std::vector<uint8_t>& data) {
    for (uint8_t byte : data) {
        if (byte != data[0]) {
            std::printf("mixed\n");
            return;
        }
    }
    std::printf("fill=%02x\n", data.empty() ? 0 : data[0]);
}

// The block size of the namespace behind a namespace node, from its format.
uint32_t BlockSize(int fd) {
    int nsid = nvme_get_nsid(fd);
    nvme_id_ns ns;
    if (nsid <= 0 || nvme_identify_ns(fd, static_cast<uint32_t>(nsid), false, &ns) != 0) return 0;
    // The low four bits of flbas pick the LBA format in use, and ds is the base-2 log of its data
    // size: ds 9 gives 512 and ds 12 gives 4096. The function returns 0 when the node has no
    // namespace id or identify fails.
    return uint32_t{1} << ns.lbaf[ns.flbas & 0x0F].ds;
}

uint16_t ControllerId(int fd) {
    nvme_id_ctrl ctrl;
    // On failure 0xFFFF is returned, and ns-attach and ns-detach still send it as the controller
    // id.
    return nvme_identify_ctrl(fd, &ctrl) == 0 ? ctrl.cntlid : 0xFFFF;
}

// Descriptor owns the node's descriptor and closes it once on destruction. Copying is deleted so
// that no second close can happen.
class Descriptor {
public:
    explicit Descriptor(const char* path) : m_fd(open(path, O_RDWR)) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

int Run(int fd, const std::string& command, int argc, char** argv) {
    // argv here holds only the words after COMMAND, and a missing argument reads as 0.
    auto arg = [&](int i) -> uint64_t { return i < argc ? Number(argv[i]) : 0; };
    uint32_t result = 0;
    int err = 0;
    if (command == "read" || command == "write" || command == "compare" || command == "io-read" ||
        command == "io-write") {
        bool passthru = command.compare(0, 3, "io-") == 0;
        // The io- forms take NSID first, which moves SLBA, NBLOCKS and BYTE along by one place.
        int first = passthru ? 1 : 0;
        uint32_t size = BlockSize(fd);
        if (size == 0) {
            std::printf("no block size\n");
            return 1;
        }
        uint64_t slba = arg(first);
        auto nblocks = static_cast<uint16_t>(arg(first + 1));
        // nblocks is zero-based, so the buffer holds nblocks+1 blocks. For example, 7 with
        // 512-byte blocks gives 4096 bytes. The uint16_t cast wraps larger values, so 70000
        // becomes 4464.
        std::vector<uint8_t> data(static_cast<size_t>(nblocks + 1) * size, static_cast<uint8_t>(arg(first + 2)));
        bool reading = command == "read" || command == "io-read";
        // A read ignores BYTE, and the 0xEE prefill shows which bytes the drive actually returned.
        if (reading) std::fill(data.begin(), data.end(), 0xEE);
        if (passthru) {
            uint8_t opcode = reading ? nvme_cmd_read : nvme_cmd_write;
            // The NSID comes from arg(0), and the 64-bit SLBA goes in as its low and high 32 bits.
            err = nvme_passthru_io(fd, opcode, 0, 0, static_cast<uint32_t>(arg(0)), 0, 0, static_cast<uint32_t>(slba),
                                   static_cast<uint32_t>(slba >> 32), nblocks, 0, 0, 0,
                                   static_cast<uint32_t>(data.size()), data.data(), 0, nullptr, 0);
        } else if (command == "read") {
            err = nvme_read(fd, slba, nblocks, 0, 0, 0, 0, 0, data.data(), nullptr);
        } else if (command == "write") {
            err = nvme_write(fd, slba, nblocks, 0, 0, 0, 0, 0, data.data(), nullptr);
        } else {
            err = nvme_compare(fd, slba, nblocks, 0, 0, 0, 0, 0, data.data(), nullptr);
        }
        PrintStatus(err);
        // The fill is reported only for reads that succeeded, since a failed read leaves the
        // prefill in place.
        if (reading && err == 0) PrintFill(data);
        return 0;
    }
    // For most remaining commands the first argument is the NSID. fw-commit, sanitize and
    // ns-create read arg(0) as their own first value instead.
    auto nsid = static_cast<uint32_t>(arg(0));
    // This zeroed 4096-byte page is the buffer shared by every command below that sends or
    // receives data.
    std::vector<uint8_t> page(4096, 0);
    if (command == "flush") {
        err = nvme_flush(fd, nsid);
    } else if (command == "write-zeroes") {
        err = nvme_write_zeros(fd, nsid, arg(1), static_cast<uint16_t>(arg(2)), 0, 0, 0, 0);
    } else if (command == "write-unc") {
        err = nvme_write_uncorrectable(fd, nsid, arg(1), static_cast<uint16_t>(arg(2)));
    } else if (command == "dsm") {
        uint32_t attr = 0, nlb = static_cast<uint32_t>(arg(2));
        uint64_t slba = arg(1);
        nvme_dsm_range* range = nvme_setup_dsm_range(&attr, &nlb, &slba, 1);
        // A failed range setup becomes -1, which PrintStatus reports together with whatever errno
        // holds.
        err = range != nullptr ? nvme_dsm(fd, nsid, 0x04, range, 1) : -1;  // deallocate
        std::free(range);
    } else if (command == "get-feature") {
        err = nvme_get_feature(fd, nsid, static_cast<uint8_t>(arg(1)), static_cast<uint8_t>(arg(2)), 0, 0, nullptr,
                               &result);
    } else if (command == "set-feature") {
        err = nvme_set_feature(fd, nsid, static_cast<uint8_t>(arg(1)), static_cast<uint32_t>(arg(2)), 0, arg(3) != 0, 0,
                               nullptr, &result);
    } else if (command == "format") {
        err = nvme_format(fd, nsid, static_cast<uint8_t>(arg(1)), static_cast<uint8_t>(arg(2)), 0, 0, 0, 120000);
    } else if (command == "ns-attach" || command == "ns-detach") {
        uint16_t controller = ControllerId(fd);
        err = command == "ns-attach" ? nvme_ns_attach_ctrls(fd, nsid, 1, &controller)
                                     : nvme_ns_detach_ctrls(fd, nsid, 1, &controller);
    } else if (command == "ns-create") {
        // The single NSZE argument is passed as both the size and the capacity of the new
        // namespace.
        err = nvme_ns_create(fd, arg(0), arg(0), 0, 0, 0, &result);
    } else if (command == "ns-delete") {
        err = nvme_ns_delete(fd, nsid);
    } else if (command == "fw-download") {
        err = nvme_fw_download(fd, 0, static_cast<uint32_t>(page.size()), page.data());
    } else if (command == "fw-commit") {
        err = nvme_fw_commit(fd, static_cast<uint8_t>(arg(0)), static_cast<uint8_t>(arg(1)), 0);
    } else if (command == "sec-send") {
        err = nvme_sec_send(fd, 0, 0, 0, 0xEF, 512, 512, page.data(), &result);
    } else if (command == "sec-recv") {
        err = nvme_sec_recv(fd, 0, 0, 0, 0x00, 512, 512, page.data(), &result);
    } else if (command == "dir-send") {
        err = nvme_dir_send(fd, 1, 0, 0, 1, 0, 0, nullptr, &result);
    } else if (command == "dir-recv") {
        err = nvme_dir_recv(fd, 1, 0, 0, 1, static_cast<uint32_t>(page.size()), 0, page.data(), &result);
    } else if (command == "sanitize") {
        err = nvme_sanitize(fd, static_cast<uint8_t>(arg(0)), 0, 0, 0, 0, 0);
    } else if (command == "resv-register") {
        // The reservation commands all use namespace 1 and key 0x1234, not the command line's
        // arguments.
        err = nvme_resv_register(fd, 1, 0, 0, false, 0, 0x1234);
    } else if (command == "resv-acquire") {
        err = nvme_resv_acquire(fd, 1, 1, 0, false, 0x1234, 0);
    } else if (command == "resv-release") {
        err = nvme_resv_release(fd, 1, 1, 0, false, 0x1234);
    } else if (command == "resv-report") {
        err = nvme_resv_report(fd, 1, 1024, 0, page.data());
    } else if (command == "reset") {
        err = nvme_reset_controller(fd);
    } else if (command == "subsys-reset") {
        err = nvme_subsystem_reset(fd);
    } else if (command == "rescan") {
        err = nvme_ns_rescan(fd);
    } else if (command == "properties") {
        void* bar = nullptr;
        err = nvme_get_properties(fd, &bar);
        // The register block is freed unread, so only the status of the fetch is printed.
        std::free(bar);
    } else if (command == "block-size") {
        // block-size prints without a status line, and 0 stands for any failure to find the size.
        std::printf("block-size=%u\n", BlockSize(fd));
        return 0;
    } else {
        std::fputs(kUsage, stderr);
        return 2;
    }
    PrintStatus(err);
    // A command that never sets result prints 0x00000000 here.
    if (err == 0) std::printf("result=0x%08x\n", result);
    return 0;
}

}  // namespace

// Exit code 2 means a usage error and 1 means the node could not be opened. Otherwise Run's code
// is returned, and a command's own failure shows only in the printed status.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Descriptor device(argv[1]);
    if (device.fd() < 0) {
        std::printf("open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return Run(device.fd(), argv[2], argc - 3, argv + 3);
}
