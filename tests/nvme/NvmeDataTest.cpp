/*
 * Checks the NVMe data facade against simulated controllers. NvmeIdentityOf turns one raw list
 * item into text fields, byte sizes and a hex dump. GetIdentifyInfo finds an item by its node
 * path. The scan and log calls open nodes installed with sim::InstallNvme and read SMART, vendor
 * and firmware-slot pages. ItemBuilder fills list items byte by byte for the identity tests, which
 * need no machine. The NvmeDataTest fixture wraps the machine-backed tests: each must leave no
 * descriptor open, and the machine is reset afterwards so the next test starts empty.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "NvmeController.h"
#include "SimMachine.h"
#include "nvme/NvmeData.h"

namespace {

using sim::NvmeCommand;

// One list item built from raw field bytes, as a controller may send them.
struct ItemBuilder {
    // Raw item handed to the code under test; every field not set through the builder stays zero.
    list_item item;
    // Zeroing first means unset text fields read as empty and unset numbers as zero.
    ItemBuilder() { std::memset(&item, 0, sizeof item); }
    ItemBuilder& sn(const std::string& bytes) { return put(item.ctrl.sn, bytes, sizeof item.ctrl.sn); }
    ItemBuilder& mn(const std::string& bytes) { return put(item.ctrl.mn, bytes, sizeof item.ctrl.mn); }
    ItemBuilder& fr(const std::string& bytes) { return put(item.ctrl.fr, bytes, sizeof item.ctrl.fr); }
    ItemBuilder& node(const std::string& path) { return put(item.node, path, sizeof item.node); }
    // Stores ds in the LBA format slot picked by the low four bits of flbas, so flbas 0x12 writes
    // lbaf[2]. Bits 4-7 only change the stored flbas value.
    ItemBuilder& size(uint64_t nsze, uint64_t nuse, uint8_t flbas, uint8_t ds) {
        item.ns.nsze = nsze;
        item.ns.nuse = nuse;
        item.ns.flbas = flbas;
        item.ns.lbaf[flbas & 0x0F].ds = ds;
        return *this;
    }
    // Copies at most width bytes and adds no terminator, so a full-width field has no NUL inside
    // it. Longer input is cut at width.
    ItemBuilder& put(char* field, const std::string& bytes, size_t width) {
        std::memcpy(field, bytes.data(), bytes.size() < width ? bytes.size() : width);
        return *this;
    }
};

// Appends blanks until the text fills width, as a controller pads its identify strings.
std::string Padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

class NvmeDataTest : public testing::Test {
protected:
    // Fixes the process time zone to UTC before each machine-backed test.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // A descriptor still open here means a facade call failed to close its device; the reset then
    // clears installed nodes, clocks and command logs.
    void TearDown() override {
        EXPECT_EQ(sim::OpenDescriptorCount(), 0) << "a device was left open";
        sim::Reset();
    }
};

// Serial and model lose trailing whitespace, and firmware is kept byte for byte. Each field is
// read up to its width or to the first NUL.
TEST(NvmeIdentityTest, TextFieldsKeepTheirWholeWidthWithoutTrailingBlanks) {
    struct Case {
        const char* name;
        std::string sn, mn, fr;
        std::string serial, model, firmware;
    } cases[] = {
        {"blank padded", Padded("S3EVNX0K", 20), Padded("Model X 512GB", 40), "1.0", "S3EVNX0K", "Model X 512GB",
         "1.0"},
        {"fields full to the last byte", "ABCDEFGHIJKLMNOPQRST", std::string(39, 'M') + "Z", "ABCDEFGH",
         "ABCDEFGHIJKLMNOPQRST", std::string(39, 'M') + "Z", "ABCDEFGH"},
        {"NUL ends a field early", std::string("AB\0CD", 5), std::string("M1\0\0", 4), std::string("F1\0X", 4), "AB",
         "M1", "F1"},
        {"whitespace of every kind trimmed, firmware kept", Padded("SN \t\r\n\v\f", 20), "", "1.0 ", "SN", "", "1.0 "},
        {"bytes above 7F are not whitespace", "SN\xA0", "", "", "SN\xA0", "", ""},
    };
    // Each case builds a fresh item, so fields never carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemBuilder built;
        built.sn(c.sn).mn(c.mn).fr(c.fr).node("/dev/nvme0n1");
        // Snapshot used to prove NvmeIdentityOf only reads the item.
        list_item before = built.item;
        // The second argument is copied into identity.index unchanged.
        NvmeIdenStr identity = NvmeIdentityOf(built.item, 4);
        EXPECT_EQ(identity.serial, c.serial);
        EXPECT_EQ(identity.model, c.model);
        EXPECT_EQ(identity.firmware, c.firmware);
        EXPECT_EQ(identity.node, "/dev/nvme0n1");
        EXPECT_EQ(identity.index, 4);
        EXPECT_EQ(std::memcmp(&before, &built.item, sizeof before), 0) << "the item was changed";
    }
}

// Capacity is nsze times 2^ds and used is nuse times 2^ds, both as doubles. First case: 1000215216
// x 512 = 512110190592. Second: flbas 0x12 selects lbaf[2], and 1000 x 4096 = 4096000. Last: 2^40
// x 2^40 = 2^80, which would wrap in 64-bit integers.
TEST(NvmeIdentityTest, CapacityUsesTheBlockSizeOfTheFormatInUse) {
    struct Case {
        uint64_t nsze, nuse;
        uint8_t flbas, ds;
        double capacity, used;
    } cases[] = {
        {1000215216, 1000215216, 0, 9, 512110190592.0, 512110190592.0},
        {1000, 250, 0x12, 12, 4096000.0, 1024000.0},  // bits 4-7 of flbas are not the index
        {0, 0, 0, 9, 0, 0},
        {1ULL << 40, 1, 0, 40, std::ldexp(1.0, 80), std::ldexp(1.0, 40)},  // beyond 64 bits: no wrap
    };
    // The builder writes ds into the slot the same flbas selects, so a wrong index in the code
    // would read ds 0.
    for (const Case& c : cases) {
        ItemBuilder built;
        built.size(c.nsze, c.nuse, c.flbas, c.ds);
        NvmeIdenStr identity = NvmeIdentityOf(built.item, 0);
        EXPECT_EQ(identity.capacity, c.capacity) << c.nsze;
        EXPECT_EQ(identity.used, c.used) << c.nsze;
    }
}

// The identify page is dumped as two uppercase hex digits per byte in memory order. A 4096-byte
// page gives 8192 characters, and the little-endian vid 0x10EC appears as "EC10".
TEST(NvmeIdentityTest, IdentifyHexIsThePageAsRead) {
    ItemBuilder built;
    built.item.ctrl.vid = 0x10EC;
    // The last byte of the page, so it shows as the final two hex characters.
    built.item.ctrl.vs[1023] = 0xAB;
    NvmeIdenStr identity = NvmeIdentityOf(built.item, 0);
    EXPECT_EQ(identity.vid, 0x10EC);
    ASSERT_EQ(identity.identifyHex.size(), 8192u);
    EXPECT_EQ(identity.identifyHex.substr(0, 4), "EC10");
    EXPECT_EQ(identity.identifyHex.substr(8190), "AB");
}

// Lookup needs an exact path match and gives the list position as index. Prefixes, trailing
// blanks, empty paths and absent paths all yield a zero-filled default.
TEST(NvmeIdentityTest, LookupMatchesTheWholePathOrGivesTheDefault) {
    ItemBuilder a, b;
    a.node("/dev/nvme0n1").sn("AAA");
    b.node("/dev/nvme1n1").sn("BBB");
    list_item items[] = {a.item, b.item};
    // Items are copied into the local array, so the list points at copies of a and b.
    device_list list{items, 2};
    NvmeIdenStr second = NvmeData::GetIdentifyInfo("/dev/nvme1n1", list);
    EXPECT_EQ(second.serial, "BBB");
    EXPECT_EQ(second.index, 1);
    for (const char* path : {"/dev/nvme1n", "/dev/nvme1n1 ", "", "/dev/nvme2n1"}) {
        NvmeIdenStr none = NvmeData::GetIdentifyInfo(path, list);
        EXPECT_TRUE(none.serial.empty() && none.model.empty() && none.node.empty() && none.identifyHex.empty()) << path;
        // Summing works as a single zero check because none of these fields is negative.
        EXPECT_EQ(none.index + none.vid + none.capacity + none.used, 0) << path;
    }
    // Only the first cnt items count.
    list.cnt = 1;
    // With cnt 1 the second item is past the end and is not searched.
    EXPECT_TRUE(NvmeData::GetIdentifyInfo("/dev/nvme1n1", list).serial.empty());
    // A null item pointer with a nonzero count must give the default, not read through null.
    device_list failed{nullptr, 3};
    EXPECT_TRUE(NvmeData::GetIdentifyInfo("/dev/nvme1n1", failed).serial.empty());
}

// The vendor id in the device list chooses which vendor log to read. nandwrite carries the decoded
// NAND figure, and the caller frees log.data.
TEST_F(NvmeDataTest, VendorLogFollowsTheVendorOfTheListedController) {
    sim::NvmeProfile profile;
    profile.vid = 0x1179;
    profile.nand = 777;
    sim::InstallNvme("/dev/nvme0n1", profile);
    vendor_log_t log = NvmeData::GetNvmeVendorSpecLog("/dev/nvme0n1");
    EXPECT_EQ(log.err, 0);
    EXPECT_EQ(log.nandwrite, 777);
    std::free(log.data);

    // A path outside the list has vendor 0: no vendor command at all, even
    // though the controller node opens and would serve its log.
    sim::InstallNvme("/dev/nvme0", profile);
    // Clears earlier commands so only this call's admin commands are checked.
    sim::ClearCommandLog();
    log = NvmeData::GetNvmeVendorSpecLog("/dev/nvme0");
    EXPECT_EQ(log.err, 1);
    EXPECT_TRUE(std::isnan(log.nandwrite));
    // Even on failure a buffer comes back, and the caller still frees it.
    EXPECT_NE(log.data, nullptr);
    std::free(log.data);
    for (const auto& command : sim::CommandLog()) {
        if (command.kind != "NVME_ADMIN") continue;
        // Byte 0 of the recorded command is the opcode, and 0x02 is the standard Get Log Page
        // opcode.
        EXPECT_NE(command.command.at(0), 0x02) << "log page read for an unknown vendor";
    }
}

// The virtual clock fixes device.time. nand249 feeds smartLog.nandwrite, and the SMART map fills
// the named SMART fields.
TEST_F(NvmeDataTest, ScanAssemblesOneCapture) {
    sim::UseVirtualClock(1700000000);
    sim::NvmeProfile profile;
    profile.serial = "SER123";
    profile.model = "Fast Disk";
    profile.firmware = "FW1";
    profile.vid = 0x10EC;
    profile.nand249 = {4242};
    profile.smart = {{"percent_used", 12}, {"power_cycles", 99}};
    sim::InstallNvme("/dev/nvme0n1", profile);
    NvmeDevice device = NvmeData::NvmeDiviceScan("/dev/nvme0n1");
    EXPECT_EQ(device.err, 0);
    EXPECT_EQ(device.time, 1700000000u);
    EXPECT_EQ(device.identity.serial, "SER123");
    EXPECT_EQ(device.identity.model, "Fast Disk");
    EXPECT_EQ(device.identity.firmware, "FW1     ");  // padded by the controller, kept
    EXPECT_EQ(device.identity.vid, 0x10EC);
    EXPECT_EQ(device.smartLog.err, 0);
    EXPECT_STREQ(device.smartLog.dvname, "/dev/nvme0n1");
    EXPECT_EQ(device.smartLog.percent_used, 12);
    EXPECT_EQ(device.smartLog.power_cycles, 99);
    EXPECT_EQ(device.smartLog.nandwrite, 4242);
}

// Covers each way a scan can end. A missing node or a failed SMART read sets err 1. A failed
// vendor read or an unlisted path still gives err 0, with nandwrite 0 and, when unlisted, an empty
// identity.
TEST_F(NvmeDataTest, ScanOutcomes) {
    struct Case {
        const char* name;
        std::vector<std::string> nodes;  // installed, nvme0n1 is the one scanned unless path says otherwise
        std::string path;
        NvmeCommand failing;
        bool fail;
        uint8_t err;
        std::string serial;
        long double nand;
    } cases[] = {
        {"empty machine", {}, "/dev/nvme0n1", NvmeCommand::Smart, false, 1, "", 0},
        {"SMART read fails", {"/dev/nvme0n1"}, "/dev/nvme0n1", NvmeCommand::Smart, true, 1, "SCANNED", 0},
        {"vendor read fails", {"/dev/nvme0n1"}, "/dev/nvme0n1", NvmeCommand::VendorLog, true, 0, "SCANNED", 0},
        {"path not listed", {"/dev/nvme0n1", "/dev/nvme1"}, "/dev/nvme1", NvmeCommand::Smart, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& node : c.nodes) {
            sim::NvmeProfile profile;
            profile.serial = "SCANNED";
            profile.vid = 0x1179;
            profile.nand = 5;
            profile.smart = {{"percent_used", 1}};
            // The fault answers the chosen command with the given status instead of data.
            if (c.fail) profile.faults[c.failing] = sim::NvmeFault{0x4002, 0};
            sim::InstallNvme(node, profile);
        }
        NvmeDevice device = NvmeData::NvmeDiviceScan(c.path);
        EXPECT_EQ(device.err, c.err);
        EXPECT_EQ(device.identity.serial, c.serial);
        if (c.err == 0) {
            EXPECT_EQ(device.smartLog.nandwrite, c.nand);
            EXPECT_EQ(device.smartLog.percent_used, 1);
        } else {
            EXPECT_EQ(device.smartLog.err, 0) << "a failed capture carries no SMART record";
            EXPECT_EQ(device.smartLog.percent_used, 0);
        }
        // Resets between cases so nodes from one case do not appear in the next.
        sim::Reset();
    }
}

// Both scans are expected to fail with an empty identity. The second node reuses the first profile
// and only adds an EACCES open error.
TEST_F(NvmeDataTest, ScanOfANodeThatCannotBeOpenedFails) {
    sim::NvmeProfile profile;
    sim::InstallNvme("/dev/nvme0n1", profile);
    profile.openError = EACCES;
    sim::InstallNvme("/dev/nvme1n1", profile);
    for (const char* path : {"/dev/nvme0n1", "/dev/nvme1n1"}) {
        NvmeDevice device = NvmeData::NvmeDiviceScan(path);
        EXPECT_EQ(device.err, 1) << path;
        EXPECT_TRUE(device.identity.model.empty()) << path;
    }
}

// The facade calls pass the path straight through. An unknown path yields err 1 rather than a
// zero-filled success.
TEST_F(NvmeDataTest, FacadeForwardsSmartAndFirmwareSlotReads) {
    sim::NvmeProfile profile;
    profile.smart = {{"media_errors", 3}};
    profile.slots = {"A1", "B2"};
    sim::InstallNvme("/dev/nvme0n1", profile);
    EXPECT_EQ(NvmeData::GetNvmeSmartInfo("/dev/nvme0n1").media_errors, 3);
    firmware_slot_t slot = NvmeData::GetNvmeFwSlot("/dev/nvme0n1");
    EXPECT_EQ(slot.err, 0);
    // Each firmware revision slot holds eight bytes, and the first two hold "A1".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&slot.data.frs[0]), 2), "A1");
    device_list_t list = NvmeData::GetNvmeListDevice();
    EXPECT_EQ(list.cnt, 1u);
    // The device list is allocated by the facade and freed by the caller.
    std::free(list.lst);
    EXPECT_EQ(NvmeData::GetNvmeSmartInfo("/dev/nvme5n1").err, 1);
}

}  // namespace
