/*
 * Tests the product-name path. lookup_product_name walks a pci.ids-style database stream for a
 * pci_identity and builds a class, vendor, device and subsystem name. nvme_product_name reads a
 * controller's IDs from the sysfs fixture and returns a heap string that the caller frees.
 * read_sys_node reads one line of a node into a bounded buffer. Capture collects stderr so each
 * test can check what was reported, and memfd-backed files give read_sys_node real paths without
 * touching disk.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "JsonCapture.h"
#include "ProductNameFixture.h"
#include "nvme/nvme-models.h"

using namespace nvmetool;
using nvmetool_test::Capture;
using nvmetool_test::FixtureProductNames;
using nvmetool_test::kFixtureDatabase;
using nvmetool_test::kFixtureName;
using nvmetool_test::kFixtureSysfs;

namespace {

// snprintf cuts each ID to its field's size and always NUL-terminates it, and value-initialising
// ids first zeroes every byte the text does not fill.
pci_identity ids_of(const char* vendor, const char* device, const char* sub_vendor, const char* sub_device,
                    const char* class_code) {
    pci_identity ids{};
    std::snprintf(ids.vendor, sizeof ids.vendor, "%s", vendor);
    std::snprintf(ids.device, sizeof ids.device, "%s", device);
    std::snprintf(ids.subsystem_vendor, sizeof ids.subsystem_vendor, "%s", sub_vendor);
    std::snprintf(ids.subsystem_device, sizeof ids.subsystem_device, "%s", sub_device);
    std::snprintf(ids.class_code, sizeof ids.class_code, "%s", class_code);
    return ids;
}

// A file in memory, reachable by path, gone when the test ends.
class MemoryFile {
public:
    // The write leaves this descriptor's offset at the end, but a reader that opens path() gets
    // its own file description and reads the content from the start.
    explicit MemoryFile(const std::string& content) : fd_(memfd_create("node", MFD_CLOEXEC)) {
        EXPECT_EQ(write(fd_, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    }
    // Closing the only descriptor releases the memory file, so path() names it only while this
    // object lives.
    ~MemoryFile() { close(fd_); }
    // Copying is deleted so two objects never close the same descriptor.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// what labels each row through SCOPED_TRACE, the five IDs are hex text as sysfs gives them, and
// expected is the whole composed name.
struct LookupCase {
    const char* what;
    const char* vendor;
    const char* device;
    const char* sub_vendor;
    const char* sub_device;
    const char* class_code;
    const char* expected;
};

// In these rows a known class adds its name as a prefix and lets an unknown vendor or device fall
// back to hex IDs. A known device whose subsystem is not listed under it gives "Unknown device".
// So does an identity whose class is unknown and which names no known device. A class found only
// under another class adds no prefix.
TEST(NvmeProductName, ComposesTheNameFromWhatTheDatabaseHolds) {
    const LookupCase cases[] = {
        {"everything, device ID beginning with a letter", "0x1d0a", "0xa808", "0x1d0a", "0xa801", "0x010802",
         "Non-Volatile memory controller: Alpha Storage Alpha NVMe Controller A Alpha SSD 2TB"},
        {"no subsystem line, the next device has one", "0x1d0a", "0xa809", "0x1d0a", "0x0001", "0x010802",
         "Unknown device"},
        {"last device of a vendor, the next vendor has the subsystem", "0x1d0a", "0x0b10", "0x1d0a", "0xa801",
         "0x010802", "Unknown device"},
        {"subclass only in another class", "0x1d0a", "0xa808", "0x1d0a", "0xa801", "0x014200",
         "Alpha Storage Alpha NVMe Controller A Alpha SSD 2TB"},
        {"vendor without the device, a subsystem line is no device", "0x1d0a", "0x0001", "0x1d0a", "0xa801", "0x010802",
         "Non-Volatile memory controller: Alpha Storage Device 0x0001"},
        {"unknown vendor", "0x2222", "0x0001", "0x2222", "0x0001", "0x010802",
         "Non-Volatile memory controller: Vendor 0x2222 Device 0x0001"},
        {"nothing known", "0x2222", "0x0001", "0x2222", "0x0001", "0x0c0330", "Unknown device"},
        {"vendor only", "0x1d0b", "0x0002", "0x1d0b", "0x0002", "0x0c0330", "Unknown device"},
        {"empty identity", "", "", "", "", "", "Unknown device"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The database is reopened for each row because a lookup reads the stream forward and
        // leaves it consumed.
        std::ifstream database(kFixtureDatabase);
        ASSERT_TRUE(database);
        EXPECT_EQ(lookup_product_name(database, ids_of(c.vendor, c.device, c.sub_vendor, c.sub_device, c.class_code)),
                  c.expected);
    }
}

TEST(NvmeProductName, BoundsTheNameTo1023Characters) {
    // A vendor line, a device line indented by one tab and a subsystem line indented by two tabs,
    // in the database's layout, with a 2000-character vendor name.
    std::istringstream database("1d0a  " + std::string(2000, 'v') + "\n\ta808  dev\n\t\t1d0a a801  sub\n");
    // Class code 0x0 matches no class, so no prefix is added. The result is the vendor name cut to
    // 1023 characters, with no room left for the device or subsystem names.
    const std::string name = lookup_product_name(database, ids_of("0x1d0a", "0xa808", "0x1d0a", "0xa801", "0x0"));
    EXPECT_EQ(name, std::string(1023, 'v'));
}

class NvmeProductNameFromSysfs : public ::testing::Test {
protected:
    FixtureProductNames fixture_;
    // Copies the malloc'd result into a std::string and frees it, since the caller owns what
    // nvme_product_name returns.
    static std::string name_of(int id) {
        char* name = nvme_product_name(id);
        std::string text = name;
        std::free(name);
        return text;
    }
};

// Controller 0 has every node in the fixture, so the name is read without any message.
TEST_F(NvmeProductNameFromSysfs, ReadsTheControllersNodes) {
    Capture capture;
    EXPECT_EQ(name_of(0), kFixtureName);
    EXPECT_EQ(capture.err(), "");
}

// This fallback text, "Unknown Device", differs in case from lookup_product_name's "Unknown
// device".
TEST_F(NvmeProductNameFromSysfs, AMissingNodeOrDatabaseGivesUnknownDevice) {
    {
        Capture capture;
        // The fixture has no nvme1, so opening its class node fails and the errno text is printed.
        EXPECT_EQ(name_of(1), "Unknown Device");
        EXPECT_EQ(capture.err(), "Failed to open " + kFixtureSysfs +
                                     "/class/nvme/nvme1/device/class with errno No such file or directory\n");
    }
    {
        Capture capture;
        // set_pci_ids_path changes the database path for later calls, and a database that cannot
        // be opened gives the fallback without printing anything.
        set_pci_ids_path((kFixtureDatabase + ".missing").c_str());
        EXPECT_EQ(name_of(0), "Unknown Device");
        EXPECT_EQ(capture.err(), "");
    }
}

// save holds 7 bytes, so at most six characters fit. The vendor ID fits exactly with its newline
// dropped, and the longer class code is cut to "0x0108".
TEST(NvmeSysNode, ReadsOneLineOfAtMostTheBuffer) {
    MemoryFile vendor("0x1d0a\n");
    MemoryFile longer("0x010802ffffffff\n");
    MemoryFile empty("");
    char save[7];
    EXPECT_EQ(read_sys_node(vendor.path().c_str(), save, sizeof save), 0);
    EXPECT_STREQ(save, "0x1d0a");
    EXPECT_EQ(read_sys_node(longer.path().c_str(), save, sizeof save), 0);
    EXPECT_STREQ(save, "0x0108");

    Capture capture;
    // An empty node returns 1 and leaves save empty rather than holding stale text from the read
    // before.
    EXPECT_EQ(read_sys_node(empty.path().c_str(), save, sizeof save), 1);
    EXPECT_STREQ(save, "");
    // A node that opens but cannot be read is no empty ID either.
    EXPECT_EQ(read_sys_node(TW_TEST_DATA_DIR, save, sizeof save), 1);
    EXPECT_STREQ(save, "");
    EXPECT_EQ(capture.err(), "");
}

}  // namespace
