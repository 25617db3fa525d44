/*
 * Builds a controller's product name from the PCI ID database. nvme_product_name reads five
 * identity nodes of the controller from the sysfs tree. lookup_product_name then streams the
 * database once, feeding every line to two small state machines: one for the vendor, device and
 * subsystem block and one for the class section. The database and sysfs paths are process-wide
 * strings that the setters replace and that each nvme_product_name call reads anew. The pieces
 * that were found decide which of four name shapes is composed, or else the fallback text.
 */
#include "nvme/nvme-models.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {

const char kDefaultPciIds[] = "/usr/share/hwdata/pci.ids";
const char kDefaultSysfsRoot[] = "/sys";
// The composed name is at most this long, its NUL included.
constexpr size_t kNameSize = 1024;

// Read when each nvme_product_name call opens the database and builds its sysfs paths, so a setter
// affects the lookups that start after it.
std::string g_pci_ids = kDefaultPciIds;
std::string g_sysfs_root = kDefaultSysfsRoot;

// The ID without its "0x".
std::string hex_digits(const char* text) {
    // Only a leading lowercase "0x" is dropped: "0x1b36" gives "1b36", and text without the prefix
    // comes back whole.
    return std::strncmp(text, "0x", 2) == 0 ? std::string(text + 2) : std::string(text);
}

// Two characters of the class text from offset at, fewer when it is short.
std::string class_field(const char* class_code, size_t at) {
    const size_t length = std::strlen(class_code);
    // Offsets count the "0x" that sysfs puts first: for "0x010802", at 2 gives "01" (class), at 4
    // gives "08" (subclass) and at 6 gives "02" (interface). An offset at or past the end yields
    // an empty text, which never matches, since the scans need exactly two characters.
    return at < length ? std::string(class_code + at, std::min<size_t>(2, length - at)) : std::string();
}

// The name of a matched line: what follows its indentation, its identifier
// and the two blanks after that.
std::string name_of(const std::string& line, size_t field_end) {
    // field_end is clamped to the line so substr never starts past its end. Example: "1234  Some
    // Vendor" with field_end 4 skips the two blanks and returns "Some Vendor"; a third blank would
    // stay in the name.
    size_t at = std::min(field_end, line.size());
    for (int i = 0; i < 2 && at < line.size() && line[at] == ' '; ++i) {
        ++at;
    }
    return line.substr(at);
}

bool is_comment(const std::string& line) { return !line.empty() && line[0] == '#'; }
bool starts_with_tab(const std::string& line) { return !line.empty() && line[0] == '\t'; }
bool starts_with_two_tabs(const std::string& line) { return line.size() >= 2 && line[0] == '\t' && line[1] == '\t'; }

// Vendor, device and subsystem: each is looked for only inside the block of
// the line matched before it, so a device without a subsystem line never
// takes the next device's.
struct VendorScan {
    // The states only move forward; once kDone is reached, later lines, including other vendors
    // with the same ID, are ignored.
    enum State { kVendor, kDevice, kSubsystem, kDone } state = kVendor;
    bool found_vendor = false, found_device = false, found_subsystem = false;
    std::string vendor, device, subsystem;  // names of the matched lines

    void feed(const std::string& line, const std::string& vid, const std::string& did, const std::string& sub) {
        switch (state) {
            case kVendor:
                // The tab test comes before compare, so device and subsystem lines are never taken
                // as vendors; an ID that is not exactly four characters can never match.
                if (!is_comment(line) && !starts_with_tab(line) && vid.size() == 4 && line.compare(0, 4, vid) == 0) {
                    vendor = name_of(line, 4);
                    found_vendor = true;
                    state = kDevice;
                }
                break;
            case kDevice:
                if (is_comment(line)) {
                    break;
                }
                // Any line without a leading tab, an empty one included, closes this vendor's
                // block, so the device search stops there.
                if (!starts_with_tab(line)) {
                    state = kDone;
                } else if (!starts_with_two_tabs(line) && did.size() == 4 && line.compare(1, 4, did) == 0) {
                    device = name_of(line, 5);
                    found_device = true;
                    state = kSubsystem;
                }
                break;
            case kSubsystem:
                if (is_comment(line)) {
                    break;
                }
                // The next device's single-tab line ends the search, so found_subsystem stays
                // false for a device without its own matching subsystem line.
                if (!starts_with_two_tabs(line)) {
                    state = kDone;
                } else if (sub.size() == 9 && line.compare(2, 9, sub) == 0) {
                    subsystem = name_of(line, 11);
                    found_subsystem = true;
                    state = kDone;
                }
                break;
            case kDone:
                break;
        }
    }
};

// Class, subclass and interface, bounded the same way, from the line that
// opens the class section on.
struct ClassScan {
    enum State { kSection, kClass, kSubclass, kInterface, kDone } state = kSection;
    bool found_subclass = false;
    std::string subclass;

    void feed(const std::string& line, const std::string& cls, const std::string& sub, const std::string& pi) {
        switch (state) {
            case kSection:
                // Lines before the section's opening comment are skipped, so vendor lines are
                // never matched as classes.
                if (line.compare(0, 9, "# C class") == 0) {
                    state = kClass;
                }
                break;
            case kClass:
                // Class lines read "C cc  name"; a class ID of any other length never matches, and
                // the scan then stays here to the end.
                if (cls.size() == 2 && line.compare(0, 2, "C ") == 0 && line.compare(2, 2, cls) == 0) {
                    state = kSubclass;
                }
                break;
            case kSubclass:
                if (is_comment(line)) {
                    break;
                }
                if (!starts_with_tab(line)) {
                    state = kDone;
                } else if (!starts_with_two_tabs(line) && sub.size() == 2 && line.compare(1, 2, sub) == 0) {
                    subclass = name_of(line, 3);
                    found_subclass = true;
                    state = kInterface;
                }
                break;
            case kInterface:
                // The interface is matched only to end the scan; no name shows it.
                if (is_comment(line)) {
                    break;
                }
                // Reaching kDone here changes nothing the caller reads; it only stops further
                // matching.
                if (!starts_with_two_tabs(line) || (pi.size() == 2 && line.compare(2, 2, pi) == 0)) {
                    state = kDone;
                }
                break;
            case kDone:
                break;
        }
    }
};

}  // namespace

void set_pci_ids_path(const char* path) { g_pci_ids = path ? path : kDefaultPciIds; }
void set_sysfs_root(const char* root) { g_sysfs_root = root ? root : kDefaultSysfsRoot; }

int read_sys_node(const char* where, char* save, size_t savesz) {
    std::memset(save, 0, savesz);
    const int fd = ::open(where, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(complaint_stream(), "Failed to open %s with errno %s\n", where, std::strerror(errno));
        return 1;
    }
    // savesz - 1 leaves the last byte of the zeroed buffer as the terminator, so save ends in NUL
    // whatever is read. A 7-byte field takes "0x1b36" and never reaches the line break. Only one
    // read call is made, so a longer node is cut at savesz - 1 bytes.
    const ssize_t got = savesz > 1 ? ::read(fd, save, savesz - 1) : 0;
    ::close(fd);
    if (got <= 0) {
        // Nothing usable: an unreadable node must not pass as an empty ID.
        save[0] = '\0';
        return 1;
    }
    // Cutting at the first line break drops the trailing newline that a node's text ends with.
    char* line_break = std::strchr(save, '\n');
    if (line_break) {
        *line_break = '\0';
    }
    return 0;
}

std::string lookup_product_name(std::istream& database, const pci_identity& ids) {
    const std::string vid = hex_digits(ids.vendor);
    const std::string did = hex_digits(ids.device);
    const std::string sub = hex_digits(ids.subsystem_vendor) + " " + hex_digits(ids.subsystem_device);
    const std::string cls = class_field(ids.class_code, 2);
    const std::string subclass = class_field(ids.class_code, 4);
    const std::string pi = class_field(ids.class_code, 6);

    VendorScan vendor;
    ClassScan klass;
    std::string line;
    while (std::getline(database, line)) {
        vendor.feed(line, vid, did, sub);
        klass.feed(line, cls, subclass, pi);
    }

    const bool has_vendor = vendor.found_vendor;
    const bool has_device = vendor.found_device;
    const bool has_subsystem = vendor.found_subsystem;
    // snprintf cuts a longer name to kNameSize - 1 characters.
    char name[kNameSize];
    // Example: a found device and subsystem with a subclass gives "Subclass: Vendor Device
    // Subsystem". A device found without a matching subsystem fits none of the first four shapes
    // and ends as "Unknown device", as does a found vendor with neither a device nor a subclass.
    if (has_device && has_subsystem && klass.found_subclass) {
        std::snprintf(name, sizeof name, "%s: %s %s %s", klass.subclass.c_str(), vendor.vendor.c_str(),
                      vendor.device.c_str(), vendor.subsystem.c_str());
    } else if (has_device && has_subsystem) {
        std::snprintf(name, sizeof name, "%s %s %s", vendor.vendor.c_str(), vendor.device.c_str(),
                      vendor.subsystem.c_str());
    } else if (has_vendor && !has_device && klass.found_subclass) {
        // ids.device and ids.vendor go in as sysfs gives them, "0x" included, as in "... Device
        // 0x5678".
        std::snprintf(name, sizeof name, "%s: %s Device %s", klass.subclass.c_str(), vendor.vendor.c_str(), ids.device);
    } else if (!has_vendor && klass.found_subclass) {
        std::snprintf(name, sizeof name, "%s: Vendor %s Device %s", klass.subclass.c_str(), ids.vendor, ids.device);
    } else {
        std::snprintf(name, sizeof name, "Unknown device");
    }
    return name;
}

char* nvme_product_name(int id) {
    // The database is opened before sysfs is read, so a missing database returns without touching
    // sysfs.
    std::ifstream database(g_pci_ids);
    if (!database) {
        return strdup("Unknown Device");
    }
    pci_identity ids;
    // With the default root and id 0 this is "/sys/class/nvme/nvme0/device/".
    const std::string base = g_sysfs_root + "/class/nvme/nvme" + std::to_string(id) + "/device/";
    int failed = 0;
    // Failures are OR-ed rather than returned at once, so all five nodes are read, and each one
    // that cannot be opened prints its own message.
    failed |= read_sys_node((base + "subsystem_vendor").c_str(), ids.subsystem_vendor, sizeof ids.subsystem_vendor);
    failed |= read_sys_node((base + "subsystem_device").c_str(), ids.subsystem_device, sizeof ids.subsystem_device);
    failed |= read_sys_node((base + "vendor").c_str(), ids.vendor, sizeof ids.vendor);
    failed |= read_sys_node((base + "device").c_str(), ids.device, sizeof ids.device);
    failed |= read_sys_node((base + "class").c_str(), ids.class_code, sizeof ids.class_code);
    if (failed) {
        return strdup("Unknown Device");
    }
    return strdup(lookup_product_name(database, ids).c_str());
}

}  // namespace nvmetool
