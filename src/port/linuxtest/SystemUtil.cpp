// The Linux members of SystemUtil.
#include "utility/misc/SystemUtil.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

// Fills mode only when stat succeeds. On failure it returns false and leaves mode unset, so
// callers must test the result first.
bool StatMode(const std::string& path, mode_t& mode) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    mode = info.st_mode;
    return true;
}

}  // namespace

bool SystemUtil::IsAdministrator() { return getuid() == 0; }

unsigned int SystemUtil::GetBootTime() {
    double uptime = 0.0;
    // The first field of /proc/uptime is seconds since boot. If it cannot be read, uptime stays 0
    // and the boot time comes out as now.
    if (std::FILE* file = std::fopen("/proc/uptime", "r")) {
        if (std::fscanf(file, "%lf", &uptime) != 1) uptime = 0.0;
        std::fclose(file);
    }
    const auto now = static_cast<unsigned int>(std::time(nullptr));
    // Uptime is cut to whole seconds before the unsigned subtraction: with now at 1000 and an
    // uptime of 12.7, the result is 988.
    return now - static_cast<unsigned int>(static_cast<long long>(uptime));
}

void SystemUtil::SystemSleep(unsigned int seconds) { sleep(seconds); }

void SystemUtil::SystemSleepMillisecond(unsigned int milliseconds) {
    usleep(static_cast<useconds_t>(milliseconds * 1000u));
}

void SystemUtil::GetSystemTime(unsigned int& seconds, unsigned int& milliseconds) {
    // Whole seconds only; the millisecond part is always 0.
    milliseconds = 0;
    seconds = static_cast<unsigned int>(std::time(nullptr));
}

void SystemUtil::MakeDir(const std::string& path) {
    mode_t mode;
    // Any existing path, directory or not, ends the call. mkdir's result is not checked.
    if (StatMode(path, mode)) return;
    mkdir(path.c_str(), 0755);
}

bool SystemUtil::DirExists(const std::string& path) {
    mode_t mode;
    return StatMode(path, mode) && S_ISDIR(mode);
}

bool SystemUtil::FileExists(const std::string& path) {
    mode_t mode;
    return StatMode(path, mode) && S_ISREG(mode);
}

bool SystemUtil::IsDriveNode(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    if (S_ISBLK(info.st_mode)) return true;
    if (!S_ISCHR(info.st_mode)) return false;
    // The class link ends in the class name, e.g. "../../../../class/scsi_generic".
    const std::string link = "/sys/dev/char/" + std::to_string(major(info.st_rdev)) + ":" +
                             std::to_string(minor(info.st_rdev)) + "/subsystem";
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    if (length <= 0) return false;
    const std::string text(target, static_cast<std::size_t>(length));
    // rfind returns npos for a link without '/', and npos + 1 wraps to 0, so the whole text is
    // taken as the name.
    const std::string name = text.substr(text.rfind('/') + 1);
    return name == "scsi_generic" || name == "bsg" || name == "nvme" || name == "nvme-generic";
}
