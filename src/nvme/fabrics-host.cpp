/*
 * Drives the kernel's fabrics host. add_ctrl writes an option string to the control device, reads
 * back the reply, takes the instance number from it and waits briefly for /dev/nvmeN. Deletion
 * writes "1" to a controller's delete_controller file under the sysfs root, which
 * set_fabrics_roots can redirect. disconnect_by_nqn scans every controller directory and compares
 * its subsysnqn first. The Discovery log is read in two passes: the header for the count, then the
 * whole page, which is refused if the count or generation counter changed. Error conventions
 * differ: add_ctrl returns negative errno values, remove_ctrl_by_path positive ones, and
 * disconnect_subsys 0 or 1.
 */
#include "nvme/fabrics-host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nvme/NvmeIoctl.h"
#include "nvme/fabrics-discovery-log.h"
#include "nvme/nvme-print-stream.h"
#include "nvme/parser.h"

namespace nvmetool {
namespace {

const char kFabricsDevice[] = "/dev/nvme-fabrics";
constexpr int kNqnMaxLength = 223;
constexpr int kDevnameAttempts = 4;
constexpr useconds_t kDevnamePauseMicros = 500 * 1000;

std::string g_sysClassNvme = "/sys/class/nvme";
std::string g_etcNvme = "/etc/nvme";

enum { OPT_INSTANCE = 0, OPT_CNTLID = 1, OPT_ERR = 2 };
// The null pattern ends the table. Only OPT_INSTANCE is taken from a reply; a piece matching any
// other token is skipped.
const match_table_t opt_tokens = {
    {OPT_INSTANCE, "instance=%d"},
    {OPT_CNTLID, "cntlid=%d"},
    {OPT_ERR, nullptr},
};

}  // namespace

void set_fabrics_roots(const char* sys_class_nvme, const char* etc_nvme) {
    g_sysClassNvme = sys_class_nvme != nullptr ? sys_class_nvme : "/sys/class/nvme";
    g_etcNvme = etc_nvme != nullptr ? etc_nvme : "/etc/nvme";
}

// The pointer stays valid only until the next set_fabrics_roots call reassigns the string.
const char* sys_class_nvme_root() { return g_sysClassNvme.c_str(); }
const char* etc_nvme_root() { return g_etcNvme.c_str(); }

bool parse_ctrl_reply(char* reply, int* instance) {
    char* cursor = reply;
    // Splits at commas and newlines and skips empty pieces. The first piece whose instance number
    // converts wins: "instance=3,cntlid=1\n" gives 3.
    while (char* piece = strsep(&cursor, ",\n")) {
        if (*piece == '\0') continue;
        substring_t args[MAX_OPT_ARGS];
        if (match_token(piece, opt_tokens, args) != OPT_INSTANCE) continue;
        int value = 0;
        if (match_int(&args[0], &value) != 0) continue;
        *instance = value;
        return true;
    }
    return false;
}

int add_ctrl(const char* argstr) {
    FILE* err = complaint_stream();
    int fd = ::open(kFabricsDevice, O_RDWR);
    if (fd < 0) {
        // Printing may fail and set errno of its own.
        int result = -errno;
        std::fprintf(err, "Failed to open %s: %s\n", kFabricsDevice, std::strerror(-result));
        return result;
    }
    size_t length = std::strlen(argstr);
    ssize_t written = ::write(fd, argstr, length);
    if (written != static_cast<ssize_t>(length)) {
        // A short write sets no errno; it must not read as instance 0.
        int result = written < 0 ? -errno : -EIO;
        std::fprintf(err, "Failed to write to %s: %s\n", kFabricsDevice, std::strerror(-result));
        ::close(fd);
        return result;
    }
    // One byte larger than the read limit, so the NUL always fits at reply[got].
    char reply[kOptionStringSize + 1];
    ssize_t got = ::read(fd, reply, kOptionStringSize);
    if (got < 0) {
        int result = -errno;
        std::fprintf(err, "Failed to read from %s: %s\n", kFabricsDevice, std::strerror(errno));
        ::close(fd);
        return result;
    }
    reply[got] = '\0';
    int instance = 0;
    if (!parse_ctrl_reply(reply, &instance)) {
        std::fprintf(err, "Failed to parse ctrl info for \"%s\"\n", argstr);
        ::close(fd);
        return -EINVAL;
    }
    ::close(fd);
    // The node for the new controller may not open at once, so the call waits before returning.
    if (instance >= 0) wait_for_devname(instance);
    return instance;
}

void wait_for_devname(int instance) {
    char path[32];
    if (std::snprintf(path, sizeof path, "/dev/nvme%d", instance) < 0) return;
    // Up to 4 tries, 0.5 s apart, and only while open fails with EAGAIN. Success or any other
    // error stops at once.
    for (int attempt = 0; attempt < kDevnameAttempts; ++attempt) {
        int fd = ::open(path, O_RDWR);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        if (errno != EAGAIN) return;
        usleep(kDevnamePauseMicros);
    }
}

int remove_ctrl_by_path(const char* sysfs_path) {
    int fd = ::open(sysfs_path, O_WRONLY);
    if (fd < 0) return errno;
    ssize_t written = ::write(fd, "1", 1);
    // A write of other than one byte counts as EIO, so a caller never sees 0 unless the whole
    // write happened.
    int result = written == 1 ? 0 : (written < 0 ? errno : EIO);
    ::close(fd);
    return result;
}

int remove_ctrl(int instance) {
    // Instance 3 gives root + "/nvme3/delete_controller".
    std::string path = g_sysClassNvme + "/nvme" + std::to_string(instance) + "/delete_controller";
    return remove_ctrl_by_path(path.c_str());
}

int nvmf_get_log_page_discovery(const char* dev_path, nvmf_disc_rsp_page_hdr** logp, uint32_t* numrecp) {
    int fd = ::open(dev_path, O_RDWR);
    if (fd < 0) return -errno;
    int result = DISC_OK;
    nvmf_disc_rsp_page_hdr* log = nullptr;
    auto* head = static_cast<nvmf_disc_rsp_page_hdr*>(std::calloc(1, sizeof(nvmf_disc_rsp_page_hdr)));
    uint32_t numrec = 0;
    uint64_t genctr = 0;
    if (head == nullptr) {
        result = -ENOMEM;
    } else if (nvme_discovery_log(fd, head, 16) != 0) {
        result = DISC_GET_NUMRECS;
    } else {
        numrec = static_cast<uint32_t>(head->numrec);
        genctr = head->genctr;
        if (numrec == 0) {
            result = DISC_NO_LOG;
        } else if (numrec > kMaxDiscoveryRecords) {
            result = DISC_GET_LOG;
        } else {
            uint32_t size = static_cast<uint32_t>(kDiscoveryHeaderSize + numrec * kDiscoveryRecordSize);
            log = static_cast<nvmf_disc_rsp_page_hdr*>(std::calloc(1, size));
            if (log == nullptr) {
                result = -ENOMEM;
            } else if (nvme_discovery_log(fd, log, size) != 0) {
                result = DISC_GET_LOG;
            } else if (static_cast<uint32_t>(log->numrec) != numrec || log->genctr != genctr) {
                result = DISC_NOT_EQUAL;
            }
        }
    }
    // head is freed on every path and log on every failure, so *logp and *numrecp are written only
    // on DISC_OK.
    std::free(head);
    ::close(fd);
    if (result != DISC_OK) {
        std::free(log);
        return result;
    }
    *logp = log;
    *numrecp = numrec;
    return DISC_OK;
}

int scan_sys_nvme_filter(const struct dirent* entry) {
    return std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
}

int disconnect_subsys(const char* nqn, const char* ctrl) {
    std::string base = g_sysClassNvme + "/" + ctrl;
    int fd = ::open((base + "/subsysnqn").c_str(), O_RDONLY);
    // A missing or unreadable directory counts as 0, the same as a non-matching one.
    if (fd < 0) return 0;
    char subsysnqn[kNqnMaxLength + 1] = {};
    ssize_t got = ::read(fd, subsysnqn, kNqnMaxLength);
    ::close(fd);
    if (got < 0) return 0;
    subsysnqn[got] = '\0';
    // The comparison uses the text up to its first newline only.
    if (char* end = std::strchr(subsysnqn, '\n')) *end = '\0';
    if (std::strcmp(nqn, subsysnqn) != 0) return 0;
    return remove_ctrl_by_path((base + "/delete_controller").c_str()) == 0 ? 1 : 0;
}

int disconnect_by_nqn(const char* nqn) {
    // A longer NQN could never match, since at most 223 bytes of each subsysnqn are read.
    if (std::strlen(nqn) > static_cast<size_t>(kNqnMaxLength)) return -EINVAL;
    struct dirent** devices = nullptr;
    int count = scandir(g_sysClassNvme.c_str(), &devices, scan_sys_nvme_filter, alphasort);
    if (count < 0) return count;
    int deleted = 0;
    for (int i = 0; i < count; ++i) {
        deleted += disconnect_subsys(nqn, devices[i]->d_name);
        // Each scandir entry is freed once it has been checked, then the array itself is freed.
        std::free(devices[i]);
    }
    std::free(devices);
    return deleted;
}

int disconnect_by_device(const char* device) {
    const char* slash = std::strrchr(device, '/');
    const char* name = slash != nullptr ? slash + 1 : device;
    int instance = 0;
    // The text after the last '/' is used: "/dev/nvme3" gives instance 3, and so does "nvme3n1",
    // because %d stops at the 'n'.
    if (std::sscanf(name, "nvme%d", &instance) != 1) return -1;
    return remove_ctrl(instance);
}

}  // namespace nvmetool
