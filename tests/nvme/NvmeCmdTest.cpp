/*
 * Checks the NVMe helper functions against a simulated machine. It covers the conversion of
 * little-endian counters, the decoding of SMART and vendor NAND-write data, device listing, and
 * reads of the SMART, vendor and firmware-slot log pages. Each test installs simulated nodes with
 * sim::InstallNvme and a profile, then calls the function under test. It inspects the returned
 * record and the global command log, turning admin entries back into nvme_passthru_cmd to check
 * their fields. Tests that loop over cases call sim::Reset after each case, because the fixture's
 * TearDown runs only once per test. Returned heap buffers go to holders that free them.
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
#include "nvme/NvmeCmd.h"

namespace {

using sim::NvmeCommand;
using sim::NvmeFault;

// Releases what the adapter hands over.
struct ListHolder {
    // The list is taken by value from ListDevice; std::free on a null lst, as a failed listing
    // leaves it, does nothing.
    device_list_t list;
    ~ListHolder() { std::free(list.lst); }
    // Copies the node names of the first cnt entries in list order, so it depends on cnt matching
    // the allocation; an entry whose node starts with a zero byte becomes "".
    std::vector<std::string> nodes() const {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < list.cnt; ++i) names.push_back(list.lst[i].node);
        return names;
    }
};

// Owns the vendor log's data buffer, which GetVendorSpecLog allocates even when the read fails.
struct VendorHolder {
    vendor_log_t log;
    ~VendorHolder() { std::free(log.data); }
};

// Keeps only the NVME_ADMIN entries, in the order sent, so admin[0] is the first admin command;
// other kinds such as NVME_IOCTL_ID are dropped.
std::vector<sim::LoggedCommand> AdminCommands() {
    std::vector<sim::LoggedCommand> admin;
    for (const auto& command : sim::CommandLog()) {
        if (command.kind == "NVME_ADMIN") admin.push_back(command);
    }
    return admin;
}

// The logged bytes must be exactly one nvme_passthru_cmd; copying them into a local avoids reading
// a struct through an unaligned byte buffer.
nvme_passthru_cmd Decoded(const sim::LoggedCommand& logged) {
    nvme_passthru_cmd cmd;
    EXPECT_EQ(logged.command.size(), sizeof cmd);
    std::memcpy(&cmd, logged.command.data(), sizeof cmd);
    return cmd;
}

class NvmeCmdTest : public testing::Test {
protected:
    // Requires every test to have closed what it opened, then Reset clears the installed nodes and
    // the command log so the next test starts from an empty machine.
    void TearDown() override {
        EXPECT_EQ(sim::OpenDescriptorCount(), 0) << "a device was left open";
        sim::Reset();
    }
};

// NvmeCounterValue reads length bytes as an unsigned little-endian integer into a long double, so
// the width is not fixed at 16: {0x02, 0x01} gives 0x0102 = 258, a 1 in byte 8 gives 2^64, and the
// six-byte case gives 0x010000123456.
TEST(NvmeCounterValueTest, ReadsLittleEndianCountersOfAnyWidth) {
    struct Case {
        std::vector<uint8_t> bytes;
        long double value;
    } cases[] = {
        {std::vector<uint8_t>(16, 0), 0},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x0102},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, 18446744073709551615.0L},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 18446744073709551616.0L},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, std::ldexp(1.0L, 127)},
        {{0x56, 0x34, 0x12, 0, 0, 0x01}, 0x010000123456},
    };
    for (const Case& c : cases) {
        // The expected value is streamed as a double so a failure prints a readable number.
        EXPECT_EQ(NvmeCounterValue(c.bytes.data(), c.bytes.size()), c.value) << static_cast<double>(c.value);
    }
    std::vector<uint8_t> all(16, 0xFF);
    // Sixteen 0xFF bytes are 2^128 - 1, which a long double cannot hold exactly, so only closeness
    // to about 3.4028e38 is checked.
    EXPECT_NEAR(static_cast<double>(NvmeCounterValue(all.data(), all.size())), 3.402823669209385e38, 1e24);
}

// DecodeSmartLog copies the plain fields and reserved bytes as they stand, turns each 16-byte
// counter into a long double, and keeps the whole raw page in smartraw.
TEST(NvmeDecodeTest, SmartPageFieldsAreCopiedAndCountersConverted) {
    struct nvme_smart_log page;
    std::memset(&page, 0, sizeof page);
    page.critical_warning = 0x04;
    // Temperature bytes 0x3A and 0x01 make 0x013A = 314, checked as a little-endian pair.
    page.temperature[0] = 0x3A;
    page.temperature[1] = 0x01;
    page.avail_spare = 100;
    page.spare_thresh = 10;
    page.percent_used = 3;
    // Marked bytes in the reserved areas show that those are copied too, not skipped.
    page.rsvd6[25] = 0x77;
    // 0x10 and 0x27 make 0x2710 = 10000.
    page.data_units_written[0] = 0x10;
    page.data_units_written[1] = 0x27;
    // A 1 in byte 8 of a 16-byte counter is 2^64, beyond any 64-bit integer.
    page.power_on_hours[8] = 1;
    page.num_err_log_entries[0] = 9;
    page.warning_temp_time = 11;
    page.critical_comp_time = 12;
    page.temp_sensor[7] = 300;
    page.thm_temp2_total_time = 0xDEADBEEF;
    page.rsvd232[279] = 0x55;
    smart_log_t out;
    std::memset(&out, 0, sizeof out);
    DecodeSmartLog(page, out);
    EXPECT_EQ(out.critical_warning, 0x04);
    EXPECT_EQ(out.temperature[0] | out.temperature[1] << 8, 314);
    EXPECT_EQ(out.avail_spare, 100);
    EXPECT_EQ(out.spare_thresh, 10);
    EXPECT_EQ(out.percent_used, 3);
    EXPECT_EQ(out.rsvd6[25], 0x77);
    EXPECT_EQ(out.data_units_written, 10000);
    EXPECT_EQ(out.power_on_hours, 18446744073709551616.0L);
    EXPECT_EQ(out.num_err_log_entries, 9);
    // Counters the page left at zero must sum to 0, so no value leaked into a neighbouring field.
    EXPECT_EQ(out.data_units_read + out.host_reads + out.host_writes + out.ctrl_busy_time + out.power_cycles +
                  out.unsafe_shutdowns + out.media_errors,
              0);
    EXPECT_EQ(out.warning_temp_time, 11u);
    EXPECT_EQ(out.critical_comp_time, 12u);
    EXPECT_EQ(out.temp_sensor[7], 300);
    EXPECT_EQ(out.thm_temp2_total_time, 0xDEADBEEFu);
    EXPECT_EQ(out.rsvd232[279], 0x55);
    // smartraw must match the input page byte for byte.
    EXPECT_EQ(std::memcmp(&out.smartraw, &page, sizeof page), 0);
}

// A 0x10EC page: revision, then (id, raw) attributes in order.
std::vector<unsigned char> RealtekPage(uint16_t revision, const std::vector<std::pair<uint8_t, uint64_t>>& attributes) {
    // The page is kVendorLogLength zero bytes, and attributes not given stay zero.
    std::vector<unsigned char> page(kVendorLogLength, 0);
    // The revision is stored little-endian in the first two bytes.
    page[0] = static_cast<unsigned char>(revision);
    page[1] = static_cast<unsigned char>(revision >> 8);
    for (size_t i = 0; i < attributes.size(); ++i) {
        // Attribute i takes 12 bytes starting at offset 2, with the id in its first byte and the
        // raw value as six little-endian bytes at bytes 5 to 10. Slot 1 therefore starts at 14
        // with its raw value at 19 to 24, and anything above 48 bits is dropped.
        unsigned char* at = page.data() + 2 + 12 * i;
        at[0] = attributes[i].first;
        for (int b = 0; b < 6; ++b) at[5 + b] = static_cast<unsigned char>(attributes[i].second >> (8 * b));
    }
    return page;
}

TEST(NvmeDecodeTest, NandWritesDependOnTheVendorAndPageRevision) {
    std::vector<unsigned char> toshiba(kVendorLogLength, 0);
    // For 0x1179 the value is a 16-byte little-endian counter at the start of the page: 0x40 +
    // 2^64.
    toshiba[0] = 0x40;
    toshiba[8] = 0x01;   // bit 64: the whole 16 bytes count
    toshiba[16] = 0xFF;  // past the counter
    EXPECT_EQ(DecodeVendorNandWrites(0x1179, toshiba.data()), 18446744073709551616.0L + 0x40);

    // Attribute 249 appears twice; the last one, 0xFFFFFFFFFFFF = 2^48 - 1 = 281474976710655, is
    // the expected result, and revision 11 yields 0 even with the same attributes.
    std::vector<std::pair<uint8_t, uint64_t>> two249 = {{9, 5}, {249, 1000}, {12, 7}, {249, 0xFFFFFFFFFFFF}};
    struct Case {
        const char* name;
        std::vector<unsigned char> page;
        long double nand;
    } cases[] = {
        {"last of two 249 wins", RealtekPage(10, two249), 281474976710655.0L},
        {"no 249", RealtekPage(10, {{9, 5}}), 0},
        {"other revision", RealtekPage(11, two249), 0},
        {"249 in the 30th slot",
         [] {
             // Twenty-nine filler attributes push 249 into slot 29, at offset 2 + 12 * 29 = 350,
             // which shows the search reaches that far.
             std::vector<std::pair<uint8_t, uint64_t>> attributes(30, {1, 1});
             attributes[29] = {249, 42};
             return RealtekPage(10, attributes);
         }(),
         42},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeVendorNandWrites(0x10EC, c.page.data()), c.nand) << c.name;
    // A vendor ID with no decoder gives NaN, not 0.
    EXPECT_TRUE(std::isnan(DecodeVendorNandWrites(0x8086, toshiba.data())));
}

// Only namespace block devices are listed: the controller node and the partition are left out. The
// sort is by string, so nvme10n1 comes before nvme1n1.
TEST_F(NvmeCmdTest, ListingKeepsNamespaceBlockDevicesInAlphabeticalOrder) {
    sim::NvmeProfile profile;
    sim::InstallNvme("/dev/nvme1n1", profile);
    sim::InstallNvme("/dev/nvme0", profile);  // controller: character device
    sim::InstallNvme("/dev/nvme0n1", profile);
    sim::InstallNvme("/dev/nvme0n1p1", profile);  // partition
    sim::InstallNvme("/dev/nvme10n1", profile);
    sim::NvmeProfile ns2 = profile;
    ns2.nsze = 4096;
    sim::InstallNvme("/dev/nvme1n2", ns2);
    ListHolder held{ListDevice()};
    ASSERT_NE(held.list.lst, nullptr);
    EXPECT_EQ(held.nodes(),
              (std::vector<std::string>{"/dev/nvme0n1", "/dev/nvme10n1", "/dev/nvme1n1", "/dev/nvme1n2"}));
    // After sorting, index 3 is nvme1n2, whose identify data must come from its own profile (nsze
    // 4096) and not from the others.
    const list_item& last = held.list.lst[3];
    EXPECT_EQ(last.nsid, 2);
    EXPECT_EQ(last.ns.nsze, 4096u);
    EXPECT_EQ(last.block, 0u);
    EXPECT_EQ(std::string(last.ctrl.mn, 18), "Simulated NVMe SSD");
}

// Listing one node sends Identify Controller (CNS 1, nsid 0), then the namespace-ID query, then
// Identify Namespace (CNS 0) with the nsid that the query returned, 3 here.
TEST_F(NvmeCmdTest, ListingReadsIdentifyControllerThenTheNamespace) {
    sim::NvmeProfile profile;
    profile.nsid = 3;
    sim::InstallNvme("/dev/nvme0n1", profile);
    ListHolder held{ListDevice()};
    ASSERT_EQ(held.list.cnt, 1u);
    std::vector<std::string> kinds;
    for (const auto& command : sim::CommandLog()) kinds.push_back(command.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"NVME_ADMIN", "NVME_IOCTL_ID", "NVME_ADMIN"}));
    auto admin = AdminCommands();
    nvme_passthru_cmd ctrl = Decoded(admin[0]), ns = Decoded(admin[1]);
    EXPECT_EQ(ctrl.opcode, 0x06);
    EXPECT_EQ(ctrl.cdw10, 0x01u);
    EXPECT_EQ(ctrl.nsid, 0u);
    EXPECT_EQ(ns.opcode, 0x06);
    EXPECT_EQ(ns.cdw10, 0x00u);
    EXPECT_EQ(ns.nsid, 3u);
}

// With no nodes, the listing is empty and no command is sent at all.
TEST_F(NvmeCmdTest, EmptyMachineListsNothing) {
    ListHolder held{ListDevice()};
    EXPECT_EQ(held.list.cnt, 0u);
    EXPECT_TRUE(sim::CommandLog().empty());
}

// One node that fails to open discards the whole listing, including nodes that opened: lst is null
// and cnt is 0.
TEST_F(NvmeCmdTest, ANodeThatCannotBeOpenedEmptiesTheList) {
    sim::NvmeProfile profile, locked;
    locked.openError = EACCES;
    sim::InstallNvme("/dev/nvme0n1", profile);
    sim::InstallNvme("/dev/nvme1n1", locked);
    sim::InstallNvme("/dev/nvme2n1", profile);
    ListHolder held{ListDevice()};
    EXPECT_EQ(held.list.lst, nullptr);
    EXPECT_EQ(held.list.cnt, 0u);
}

// A namespace whose identify or ID query fails is dropped, and the next node writes into its slot,
// so the tail still carries LAST. When the node's nsid is 0, it is kept with an empty name, a zero
// nsid and a zeroed namespace record.
TEST_F(NvmeCmdTest, NamespacesThatFailToIdentifyAreSkippedAndTheirSlotReused) {
    const std::vector<std::string> both = {"/dev/nvme0n1", "/dev/nvme2n1"};
    struct Case {
        const char* name;
        NvmeCommand command;  // fails on the middle namespace
        NvmeFault fault;
        int32_t middleNsid, lastNsid;
        std::vector<std::string> nodes;
    } cases[] = {
        {"identify controller status", NvmeCommand::IdentifyCtrl, {0x4002, 0}, -1, -1, both},
        {"identify controller errno", NvmeCommand::IdentifyCtrl, {0, EIO}, -1, -1, both},
        {"identify namespace", NvmeCommand::IdentifyNs, {0x400B, 0}, -1, -1, both},
        {"namespace ID query", NvmeCommand::NamespaceId, {0, ENOTTY}, -1, -1, both},
        {"namespace ID 0 is counted unnamed",
         NvmeCommand::IdentifyNs,
         {0x400B, 0},
         0,
         -1,
         {"/dev/nvme0n1", "", "/dev/nvme2n1"}},
        // The failed Identify Namespace left junk in the slot the last one reuses.
        {"a reused slot starts clean", NvmeCommand::IdentifyNs, {0x400B, 0}, -1, 0, {"/dev/nvme0n1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::NvmeProfile first, middle, last;
        first.serial = "FIRST";
        last.serial = "LAST";
        last.nsze = 77;
        last.nsid = c.lastNsid;
        middle.nsid = c.middleNsid;
        middle.faults[c.command] = c.fault;
        sim::InstallNvme("/dev/nvme0n1", first);
        sim::InstallNvme("/dev/nvme1n1", middle);
        sim::InstallNvme("/dev/nvme2n1", last);
        ListHolder held{ListDevice()};
        ASSERT_NE(held.list.lst, nullptr);
        EXPECT_EQ(held.nodes(), c.nodes);
        const list_item& tail = held.list.lst[held.list.cnt - 1];
        // The serial in the last slot shows that the last node's controller data landed there,
        // after a skipped slot was reused.
        EXPECT_EQ(std::string(tail.ctrl.sn, 4), "LAST");
        nvme_id_ns zero;
        std::memset(&zero, 0, sizeof zero);
        // Every unnamed entry must have nsid 0 and an all-zero nvme_id_ns, so junk left by a
        // failed identify never shows.
        for (uint32_t i = 0; i < held.list.cnt; ++i) {
            const list_item& item = held.list.lst[i];
            if (item.node[0] != '\0') continue;
            EXPECT_EQ(item.nsid, 0);
            EXPECT_EQ(std::memcmp(&item.ns, &zero, sizeof zero), 0);
        }
        // nsze is checked only when the last node was identified normally; with nsid 0 its
        // namespace record is zeroed.
        if (c.lastNsid != 0) {
            EXPECT_EQ(tail.ns.nsze, 77u);
        }
        sim::Reset();
    }
}

// GetSmartLog sends Get Log Page (0x02) for every namespace (nsid 0xFFFFFFFF). cdw10 0x007F0002
// puts 0x7F in the upper half, meaning 128 dwords (512 bytes) counted from 0, and log ID 2 in the
// lower half.
TEST_F(NvmeCmdTest, SmartLogIsReadForAllNamespaces) {
    sim::NvmeProfile profile;
    profile.smart = {
        {"temperature", 310}, {"percent_used", 7}, {"power_on_hours", 4321}, {"data_units_read", 1u << 20}};
    sim::InstallNvme("/dev/nvme0n1", profile);
    smart_log_t log = GetSmartLog("/dev/nvme0n1");
    EXPECT_EQ(log.err, 0);
    EXPECT_EQ(log.id, 0xFFFFFFFFu);
    EXPECT_STREQ(log.dvname, "/dev/nvme0n1");
    EXPECT_EQ(log.temperature[0] | log.temperature[1] << 8, 310);
    EXPECT_EQ(log.percent_used, 7);
    EXPECT_EQ(log.power_on_hours, 4321);
    EXPECT_EQ(log.data_units_read, 1048576);
    // The SMART record leaves nandwrite at 0; that value comes only from the vendor log.
    EXPECT_EQ(log.nandwrite, 0);
    EXPECT_EQ(log.smartraw.percent_used, 7);
    auto admin = AdminCommands();
    ASSERT_EQ(admin.size(), 1u);
    nvme_passthru_cmd cmd = Decoded(admin[0]);
    EXPECT_EQ(cmd.opcode, 0x02);
    EXPECT_EQ(cmd.nsid, 0xFFFFFFFFu);
    EXPECT_EQ(cmd.cdw10, 0x007F0002u);
    EXPECT_EQ(cmd.data_len, 512u);
}

// Every failure, including a path too long for dvname, returns a record that is all zero except
// err = 1; even the device name is left empty.
TEST_F(NvmeCmdTest, SmartLogFailuresLeaveAZeroRecord) {
    smart_log_t zero;
    std::memset(&zero, 0, sizeof zero);
    zero.err = 1;
    struct Case {
        const char* name;
        int openError;
        NvmeFault fault;
        std::string path;
        std::string node;  // where the controller answers
    } cases[] = {
        {"open fails", EACCES, {}, "/dev/nvme0n1", "/dev/nvme0n1"},
        {"NVMe status", 0, {0x4002, 0}, "/dev/nvme0n1", "/dev/nvme0n1"},
        {"driver error", 0, {0, EIO}, "/dev/nvme0n1", "/dev/nvme0n1"},
        {"no such node", 0, {}, "/dev/nvme9n1", "/dev/nvme0n1"},
        // The node opens and answers; only the length refuses it.
        {"path longer than the record holds",
         0,
         {},
         "/dev/nvme0n1" + std::string(300, 'x'),
         "/dev/nvme0n1" + std::string(300, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::NvmeProfile profile;
        profile.openError = c.openError;
        profile.smart = {{"percent_used", 50}};
        // An all-zero NvmeFault means no fault, so it is installed only when a status or errno is
        // set.
        if (c.fault.status != 0 || c.fault.error != 0) profile.faults[NvmeCommand::Smart] = c.fault;
        // The node is installed at c.node while the read goes to c.path, which gives the "no such
        // node" case.
        sim::InstallNvme(c.node, profile);
        smart_log_t log = GetSmartLog(c.path.c_str());
        EXPECT_EQ(std::memcmp(&log, &zero, sizeof log), 0);
        sim::Reset();
    }
}

// The PCI vendor chooses the page: 0x1179 reads log 0xC0 and 0x10EC reads 0xFF. Any other vendor
// sends nothing and reports err 1 with a NaN NAND value. Data is allocated in every case, and on
// success it equals the controller's page.
TEST_F(NvmeCmdTest, VendorLogIsChosenByPciVendor) {
    struct Case {
        const char* name;
        uint16_t vid;
        uint16_t revision;
        std::vector<uint64_t> nand249;
        NvmeFault fault;
        uint8_t err;
        long double nand;  // NaN: expect NaN
        int logId;         // -1: no command
    } cases[] = {
        {"0x1179", 0x1179, 10, {}, {}, 0, 123456789, 0xC0},
        {"0x1179 read fails", 0x1179, 10, {}, {0x4109, 0}, 1, NAN, 0xC0},
        {"0x10EC revision 10", 0x10EC, 10, {500, 900}, {}, 0, 900, 0xFF},
        {"0x10EC revision 11", 0x10EC, 11, {500}, {}, 0, 0, 0xFF},
        {"0x10EC read fails", 0x10EC, 10, {500}, {0, EIO}, 1, NAN, 0xFF},
        {"other vendor", 0x144D, 10, {}, {}, 1, NAN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::NvmeProfile profile;
        profile.vid = c.vid;
        profile.nand = 123456789;
        profile.vendorRevision = c.revision;
        profile.nand249 = c.nand249;
        if (c.fault.status != 0 || c.fault.error != 0) profile.faults[NvmeCommand::VendorLog] = c.fault;
        sim::InstallNvme("/dev/nvme0n1", profile);
        VendorHolder held{GetVendorSpecLog("/dev/nvme0n1", c.vid)};
        ASSERT_NE(held.log.data, nullptr);
        EXPECT_EQ(held.log.err, c.err);
        if (std::isnan(c.nand)) {
            EXPECT_TRUE(std::isnan(held.log.nandwrite));
        } else {
            EXPECT_EQ(held.log.nandwrite, c.nand);
        }
        auto admin = AdminCommands();
        if (c.logId < 0) {
            EXPECT_TRUE(admin.empty());
        } else {
            ASSERT_EQ(admin.size(), 1u);
            nvme_passthru_cmd cmd = Decoded(admin[0]);
            // cdw10 keeps the 512-byte length (0x7F in the upper half) and ORs in the chosen log
            // ID.
            EXPECT_EQ(cmd.cdw10, 0x007F0000u | static_cast<uint32_t>(c.logId));
            EXPECT_EQ(cmd.nsid, 0xFFFFFFFFu);
            EXPECT_EQ(cmd.data_len, 512u);
        }
        if (c.err == 0) {
            // The installed node is an NvmeController, so the static cast holds; its first vendor
            // page is what the read should have copied.
            auto node = std::static_pointer_cast<sim::NvmeController>(sim::Find("/dev/nvme0n1"));
            EXPECT_EQ(std::memcmp(held.log.data, node->vendorLogs.begin()->second.data(), kVendorLogLength), 0);
        }
        sim::Reset();
    }
}

// When the open fails, err is 1 but nandwrite is 0, not NaN as after a failed read, and the buffer
// is still allocated and zero-filled.
TEST_F(NvmeCmdTest, VendorLogOfANodeThatCannotBeOpenedHasNoValue) {
    sim::NvmeProfile profile;
    profile.vid = 0x1179;
    profile.openError = EACCES;
    sim::InstallNvme("/dev/nvme0n1", profile);
    VendorHolder held{GetVendorSpecLog("/dev/nvme0n1", 0x1179)};
    ASSERT_NE(held.log.data, nullptr);
    EXPECT_EQ(held.log.err, 1);
    EXPECT_EQ(held.log.nandwrite, 0);
    EXPECT_EQ(std::vector<unsigned char>(held.log.data, held.log.data + kVendorLogLength),
              std::vector<unsigned char>(kVendorLogLength, 0));
}

// Slot strings are padded with spaces to eight bytes in frs, so the second slot reads "FW200   ".
// The page is log 3, read for every namespace.
TEST_F(NvmeCmdTest, FirmwareSlotLogIsReadOrZeroed) {
    sim::NvmeProfile profile;
    profile.afi = 0x12;
    profile.slots = {"FW100", "FW200"};
    sim::InstallNvme("/dev/nvme0n1", profile);
    firmware_slot_t slot = GetFirmwareSlot("/dev/nvme0n1");
    EXPECT_EQ(slot.err, 0);
    EXPECT_EQ(slot.data.afi, 0x12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&slot.data.frs[1]), 8), "FW200   ");
    nvme_passthru_cmd cmd = Decoded(AdminCommands().at(0));
    EXPECT_EQ(cmd.cdw10, 0x007F0003u);
    EXPECT_EQ(cmd.nsid, 0xFFFFFFFFu);

    nvme_firmware_log_page zero;
    std::memset(&zero, 0, sizeof zero);
    // Either a status or an errno must leave err = 1 and an all-zero page, even though the
    // simulated controller wrote into the buffer.
    for (NvmeFault fault : {NvmeFault{0x4002, 0}, NvmeFault{0, EIO}}) {
        sim::NvmeProfile failing = profile;
        failing.faults[NvmeCommand::FirmwareSlot] = fault;  // leaves junk in the buffer
        // Installing again at the same path makes the failing profile answer the next read.
        sim::InstallNvme("/dev/nvme0n1", failing);
        slot = GetFirmwareSlot("/dev/nvme0n1");
        EXPECT_EQ(slot.err, 1);
        EXPECT_EQ(std::memcmp(&slot.data, &zero, sizeof zero), 0);
    }
    sim::NvmeProfile locked = profile;
    locked.openError = ENOENT;
    sim::InstallNvme("/dev/nvme0n1", locked);
    // An open failure also reports err = 1.
    EXPECT_EQ(GetFirmwareSlot("/dev/nvme0n1").err, 1);
}

}  // namespace
