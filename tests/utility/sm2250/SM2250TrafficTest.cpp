/*
 * Runs the SM2250 Exec helpers against a simulated SM2250 drive and checks the ATA traffic they
 * send. The fixture gives each test a fresh drive at /dev/sda, an open Device and a cleared
 * command log. Each decoded log is compared with the expected sequence: five one-sector marker
 * reads, a one-sector write of the command sector to LBA 55AAh, then the data phase at the same
 * LBA. The drive's own record of accepted commands supplies the command sector and page data, so a
 * test checks both what was sent and what the drive took in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Sm2250Drive.h"
#include "utility/device/Device.h"
#include "utility/sm2250/SM2250.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Traffic = std::vector<std::string>;

// The drive traffic of the command log as "R 55AA 1" / "W 55AA 1" (READ or
// WRITE DMA, 28-bit LBA in hex, sector count in decimal).
Traffic Sent() {
    // Each logged command becomes one line. Anything other than a 16-byte ATA PASS-THROUGH
    // carrying C8h or CAh shows only its first byte.
    Traffic traffic;
    for (const sim::LoggedCommand& c : sim::CommandLog()) {
        const std::vector<uint8_t>& b = c.command;
        char text[32];
        if (b.size() == 16 && b[0] == 0x85 && (b[14] == 0xC8 || b[14] == 0xCA)) {
            // LBA bits 0-23 come from bytes 8, 10 and 12, and bits 24-27 from the low nibble of
            // device byte 13, so byte 8 = AAh and byte 10 = 55h give 55AAh.
            unsigned lba = b[8] | b[10] << 8 | b[12] << 16 | (b[13] & 0x0F) << 24;
            // Byte 6 is the sector count, and 0 is printed as 256 because that is how the drive
            // reads it.
            std::snprintf(text, sizeof text, "%c %X %u", b[14] == 0xC8 ? 'R' : 'W', lba, b[6] == 0 ? 256u : b[6]);
        } else {
            std::snprintf(text, sizeof text, "? %02X", b.empty() ? 0 : b[0]);
        }
        traffic.push_back(text);
    }
    return traffic;
}

// The one-sector reads, in this order, that precede every vendor command in the log.
const Traffic kMarkers = {"R AA 1", "R AA00 1", "R 55 1", "R 5500 1", "R 55AA 1"};

// Builds the expected log for one complete command: the marker reads followed by that command's
// own traffic.
Traffic AfterMarkers(const Traffic& rest) {
    Traffic all = kMarkers;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// Returns a 512-byte sector that is zero except for the listed bytes. fill adds E4h at 256-267,
// matching a write command sector built with its fill flag.
Bytes Sector(std::vector<std::pair<int, unsigned char>> bytes, bool fill = false) {
    Bytes sector(512, 0);
    for (const auto& [offset, value] : bytes) sector[offset] = value;
    if (fill) std::fill(sector.begin() + 256, sector.begin() + 268, 0xE4);
    return sector;
}

// Each byte is i x 7 + 3 wrapped to a byte, so a misplaced or shortened data phase cannot match.
Bytes Pattern(size_t size) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
    return data;
}

// With interleave 2, 4 channels and 64 pages per block, the logical page index limit is 64 x 2 x 4
// = 512.
SM2250::sFlashIdInfo TwoPlaneGeometry() {
    SM2250::sFlashIdInfo info;
    info.sectorsPerPage = 8;
    info.planes = 2;
    info.sectorsPerPhysicalPage = 16;
    info.interleave = 2;
    info.channels = 4;
    info.pagesPerBlock = 64;
    return info;
}

class SM2250TrafficTest : public testing::Test {
protected:
    // The log is cleared after initDevice so that the traffic of opening the device is left out of
    // every expectation.
    void SetUp() override {
        m_drive = sim::InstallSm2250Drive("/dev/sda");
        ASSERT_TRUE(m_device.initDevice("/dev/sda"));
        sim::ClearCommandLog();
    }
    // The drive pointer is dropped before sim::Reset.
    void TearDown() override {
        m_drive.reset();
        sim::Reset();
    }
    std::shared_ptr<sim::Sm2250Drive> m_drive;
    Device m_device;
};

// The traffic column lists only what follows the markers, and its data-phase count is the
// command's own sector count. A write-type command sends its page data in that phase, while a read
// sends none to the drive.
TEST_F(SM2250TrafficTest, EveryCommandEntersVendorModeThenSendsItsSectorAndDataPhase) {
    const Bytes page = Pattern(2 * 512);
    const Bytes logicalPage = Pattern(16 * 512);
    struct Case {
        const char* name;
        std::function<bool(Device&)> run;
        Traffic traffic;
        Bytes sector;
        Bytes data;  // page data of a write-type command
    };
    const Case cases[] = {
        {"flash ID",
         [](Device& d) { return SM2250::ExecReadFlashId(d); },
         {"W 55AA 1", "R 55AA 2"},
         Sector({{0, 0xF0}, {1, 0x20}, {11, 2}}),
         {}},
        {"reset processor",
         [](Device& d) { return SM2250::ExecResetCPU(d); },
         {"W 55AA 1", "R 55AA 1"},
         Sector({{0, 0xF0}, {1, 0x2C}, {11, 1}}),
         {}},
        {"strong-page table",
         [](Device& d) { return SM2250::ExecReadStrongPageTable(d, 3); },
         {"W 55AA 1", "R 55AA 3"},
         Sector({{0, 0xF0}, {1, 0x1B}, {11, 3}}),
         {}},
        {"erase block",
         [](Device& d) { return SM2250::ExecEraseBlock(d, 0x01, 0x02); },
         {"W 55AA 1", "R 55AA 1"},
         Sector({{0, 0xF0}, {1, 0x0C}, {2, 1}, {3, 2}, {11, 1}}),
         {}},
        {"read flash page",
         [](Device& d) { return SM2250::ExecReadFlashPage(d, 1, 2, 3, 0x80, 0x1D, 5); },
         {"W 55AA 1", "R 55AA 5"},
         Sector({{0, 0xF0}, {1, 0x0A}, {2, 1}, {3, 2}, {4, 3}, {8, 0x80}, {10, 0x1D}, {11, 5}}),
         {}},
        {"write flash page",
         [&page](Device& d) { return SM2250::ExecWriteFlashPage(d, page.data(), 1, 2, 3, 0x90, 0x1D, 2, true); },
         {"W 55AA 1", "W 55AA 2"},
         Sector({{0, 0xF1}, {1, 0x0B}, {2, 1}, {3, 2}, {4, 3}, {8, 0x90}, {10, 0x1D}, {11, 2}}, true),
         page},
        {"write random page",
         [](Device& d) { return SM2250::ExecWriteRandomPage(d, 0, 7, 9, 0, 0x08, 2); },
         {"W 55AA 1", "W 55AA 2"},
         Sector({{0, 0xF1}, {1, 0x0B}, {3, 7}, {4, 9}, {10, 0x08}, {11, 2}}, true),
         Bytes(1024, 0x5A)},
        // index 13 of the two-plane geometry: page 1, ce 1, channel 1; data sectors and the spare sector
        {"logical page read",
         [](Device& d) { return SM2250::ExecReadLogicalPage(d, TwoPlaneGeometry(), 0x81, 0x0102, 13); },
         {"W 55AA 1", "R 55AA 17"},
         Sector({{0, 0xF0}, {1, 0x0A}, {2, 1}, {3, 2}, {4, 1}, {8, 0x81}, {10, 0x09}, {11, 17}}),
         {}},
        {"logical page write",
         [&logicalPage](Device& d) {
             // Index 13 gives page 1 and channel byte 09h (channel 1, CE 1). Block 0300h fills
             // bytes 2 and 3 with 3 and 0, and fill false leaves bytes 256-267 zero.
             return SM2250::ExecWriteLogicalPage(d, logicalPage.data(), TwoPlaneGeometry(), 0x10, 0x0300, 13, false);
         },
         {"W 55AA 1", "W 55AA 16"},
         Sector({{0, 0xF1}, {1, 0x0B}, {2, 3}, {4, 1}, {8, 0x10}, {10, 0x09}, {11, 16}}),
         logicalPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ClearCommandLog();
        // commands() holds every vendor command the drive accepted, so exactly one more must
        // appear per case.
        size_t before = m_drive->commands().size();
        ASSERT_TRUE(c.run(m_device));
        EXPECT_EQ(Sent(), AfterMarkers(c.traffic));
        ASSERT_EQ(m_drive->commands().size(), before + 1);
        EXPECT_EQ(m_drive->commands().back().sector, c.sector);
        EXPECT_EQ(m_drive->commands().back().data, c.data);
    }
}

// The drive's answer stays in the device buffer after ExecReadFlashId, so ReadInfo can decode it
// there. Byte 1023 checks that the whole answer arrived.
TEST_F(SM2250TrafficTest, FlashIdAnswerIsLeftInTheDataArea) {
    Bytes id(1024, 0);
    id[4] = 0x0D;
    id[11] = 0x42;
    id[560] = 0x12;
    id[561] = 0x34;
    id[1023] = 0x99;
    m_drive->setFlashId(id);
    ASSERT_TRUE(SM2250::ExecReadFlashId(m_device));
    EXPECT_EQ(Bytes(m_device.getBufferPtr(), m_device.getBufferPtr() + SM2250::kFlashIdBytes), id);
    SM2250::sFlashIdInfo info;
    SM2250::ReadInfo(m_device.getBufferPtr(), info);
    EXPECT_EQ(info.sectorsPerPhysicalPage, 16);
    EXPECT_EQ(info.infoBlockAddress, 0x1234);
}

// Aborting the read of LBA 55h stops the sequence at the third marker, so no command reaches the
// drive.
TEST_F(SM2250TrafficTest, FirstFailingCommandEndsIt) {
    m_drive->abortReadAt(0x55);
    EXPECT_FALSE(SM2250::ExecReadFlashId(m_device));
    EXPECT_EQ(Sent(), (Traffic{"R AA 1", "R AA00 1", "R 55 1"}));
    EXPECT_TRUE(m_drive->commands().empty());

    sim::ClearCommandLog();
    const Bytes page = Pattern(512);
    // A null page, index 512 (the limit for this geometry) and an undecoded geometry are each
    // refused before any traffic, markers included.
    EXPECT_FALSE(SM2250::ExecWriteFlashPage(m_device, nullptr, 0, 1, 0, 0, 0, 1, false));
    EXPECT_FALSE(SM2250::ExecWriteCommand(m_device, nullptr, 1));
    EXPECT_FALSE(SM2250::ExecReadLogicalPage(m_device, TwoPlaneGeometry(), 0, 1, 512));
    EXPECT_FALSE(SM2250::ExecWriteLogicalPage(m_device, page.data(), TwoPlaneGeometry(), 0, 1, 512, false));
    EXPECT_FALSE(SM2250::ExecReadLogicalPage(m_device, SM2250::sFlashIdInfo(), 0, 1, 0));
    EXPECT_EQ(Sent(), Traffic{});
}

// A 28-bit READ or WRITE DMA takes a count of 0 for 256 sectors.
TEST_F(SM2250TrafficTest, ZeroSectorCommandsSendNothing) {
    // With sectorsPerPhysicalPage 0, a logical write would have a data phase of 0 sectors.
    const Bytes page = Pattern(512);
    SM2250::sFlashIdInfo noPageSize = TwoPlaneGeometry();  // a sectors-per-page code other than 1, 2 or 4
    noPageSize.sectorsPerPage = 0;
    noPageSize.sectorsPerPhysicalPage = 0;
    struct Case {
        const char* name;
        std::function<bool(Device&)> run;
    };
    const Case cases[] = {
        {"strong-page table", [](Device& d) { return SM2250::ExecReadStrongPageTable(d, 0); }},
        {"read flash page", [](Device& d) { return SM2250::ExecReadFlashPage(d, 1, 2, 3, 0, 0x1D, 0); }},
        {"write flash page",
         [&page](Device& d) { return SM2250::ExecWriteFlashPage(d, page.data(), 1, 2, 3, 0, 0x1D, 0, true); }},
        {"write random page", [](Device& d) { return SM2250::ExecWriteRandomPage(d, 0, 7, 9, 0, 0x08, 0); }},
        {"logical page write",
         [&page, &noPageSize](Device& d) {
             return SM2250::ExecWriteLogicalPage(d, page.data(), noPageSize, 0, 1, 13, false);
         }},
    };
    // A zero count is refused before anything is sent, so not even the markers appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ClearCommandLog();
        EXPECT_FALSE(c.run(m_device));
        EXPECT_EQ(Sent(), Traffic{});
    }
    EXPECT_TRUE(m_drive->commands().empty());
}

// The command sector goes first, so a data phase of 0 sectors (256 to the
// drive) is refused before it.
TEST_F(SM2250TrafficTest, DataPhaseOfZeroSectorsSendsNothing) {
    const Bytes page = Pattern(512);
    struct Case {
        const char* name;
        std::function<bool(Device&, std::uint8_t)> run;
        Traffic oneSector;
    };
    const Case cases[] = {
        {"read", [](Device& d, std::uint8_t n) { return SM2250::ExecReadCommand(d, n); }, {"W 55AA 1", "R 55AA 1"}},
        {"write",
         [&page](Device& d, std::uint8_t n) { return SM2250::ExecWriteCommand(d, page.data(), n); },
         {"W 55AA 1", "W 55AA 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Enters vendor mode and places a command sector in the device buffer by hand, so
        // ExecReadCommand and ExecWriteCommand are tested on their own.
        ASSERT_TRUE(SM2250::ExecSequence(m_device));
        ASSERT_TRUE(SM2250::FillResetCpuCommand(m_device.getBufferPtr()));
        sim::ClearCommandLog();
        // A zero count fails before the command sector goes out, so the log stays empty. One
        // sector sends the command write and then the data phase.
        EXPECT_FALSE(c.run(m_device, 0));
        EXPECT_EQ(Sent(), Traffic{});
        EXPECT_TRUE(c.run(m_device, 1));
        EXPECT_EQ(Sent(), c.oneSector);
    }
}

// Each wrapper must send its own opcode, read from byte 14 of the pass-through command.
TEST_F(SM2250TrafficTest, WrappersUseTheDeviceTransfers) {
    // Gives the simulated drive a completed reply for opcode 30h.
    m_drive->drive().setHandler(0x30, [](const sim::AtaRequest&) { return sim::AtaReply::Done(); });
    EXPECT_TRUE(SM2250::ReadDMA(m_device, 0x10, 2));
    EXPECT_TRUE(SM2250::WriteDMA(m_device, 0x10, 1));
    EXPECT_TRUE(SM2250::ReadSEC(m_device, 0x20, 1));
    EXPECT_TRUE(SM2250::WriteSEC(m_device, 0x20, 1));
    Traffic opcodes;
    for (const sim::LoggedCommand& c : sim::CommandLog()) opcodes.push_back(std::to_string(c.command[14]));
    EXPECT_EQ(opcodes, (Traffic{"200", "202", "32", "48"}));  // C8h, CAh, 20h, 30h
}

// On a drive without the vendor mode the command sector is ordinary data:
// it overwrites user LBA 55AAh. This is why the commands are for SM2250 drives only.
TEST(SM2250OrdinaryDriveTest, CommandSectorOverwritesUserLba55AA) {
    auto drive = sim::InstallSataDrive("/dev/sda");
    std::vector<sim::AtaRequest> writes;
    drive->setHandler(0xCA, [&writes](const sim::AtaRequest& request) {
        writes.push_back(request);
        return sim::AtaReply::Done();
    });
    {
        Device device;
        ASSERT_TRUE(device.initDevice("/dev/sda"));
        sim::ClearCommandLog();
        EXPECT_TRUE(SM2250::ExecResetCPU(device));
        EXPECT_EQ(Sent(), AfterMarkers({"W 55AA 1", "R 55AA 1"}));
    }
    // The only write landed at LBA 55AAh, carrying the reset command sector as its data.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].lba, 0x55AAu);
    EXPECT_EQ(writes[0].dataOut, Sector({{0, 0xF0}, {1, 0x2C}, {11, 1}}));
    sim::Reset();
}

}  // namespace
