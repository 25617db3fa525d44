/*
 * Tests the ATA command object and the sense parsers of BaseCommand. A 32-bit command code packs
 * the opcode, the feature, a sector-count override and the direction, mode and class bits; the
 * tests check each decoded field. The transfer block is a 136-byte header followed by the data
 * area. setCommand reuses and resizes it, and it is filled, address-stamped and checksummed in
 * place. The sense tests feed fixed and descriptor sense data to ParseSense and ParseSATSense,
 * with and without a delivered length.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SimMachine.h"
#include "port/linuxtest/ATACommand.h"
#include "utility/cmd/CommandConstants.h"

namespace {

using cmdconst::kSectorSize;

// An object never given a code holds 0x0000FFFF. That decodes as opcode and feature FFh, with no
// class, transfer or buffer.
TEST(CommandCodeTest, NewObjectDecodesAsNeverGivenACommand) {
    ATACommand command;
    EXPECT_EQ(command.getCommandCodeValue(), 0x0000FFFFu);
    EXPECT_EQ(command.getCommandCode(), 0xFF);
    EXPECT_EQ(command.getFeatureCode(), 0xFF);
    EXPECT_FALSE(command.hasSectorCode());
    EXPECT_FALSE(command.hasDataTransfer());
    EXPECT_FALSE(command.isPioMode());
    EXPECT_FALSE(command.isDmaMode());
    EXPECT_EQ(command.getCommandClass(), 0u);
    EXPECT_EQ(command.getBufferPtr(), nullptr);
    EXPECT_EQ(command.getStructPtr(), nullptr);
}

TEST(CommandCodeTest, FieldsDecodeFromTheCode) {
    struct Case {
        std::uint32_t code, sectors;
        std::uint8_t opcode, feature;
        std::uint32_t count, cls;
        bool in, out, data, pio, dma;
    };
    // Reading the cases: the low byte is the opcode and the next byte the feature. Bits 16-23 hold
    // a count that replaces the sectors argument when nonzero, so 0x600156EF gives 1 with 0
    // sectors. Bits 24-25 are the mode (1 PIO, 2 DMA) and bits 26-27 the direction (1 in, 2 out);
    // direction 3 sets only the transfer flag. Bits 28-31 are the class.
    const Case cases[] = {
        {0x250000EC, 1, 0xEC, 0x00, 1, 2, true, false, true, true, false},
        {0x2500D0B0, 300, 0xB0, 0xD0, 300, 2, true, false, true, true, false},  // builders send 2Ch
        {0x260000C8, 1, 0xC8, 0x00, 1, 2, true, false, true, false, true},
        {0x290000E8, 1, 0xE8, 0x00, 1, 2, false, true, true, true, false},
        {0x600156EF, 0, 0xEF, 0x56, 1, 6, false, false, false, false, false},
        {0x2D0000AB, 1, 0xAB, 0x00, 1, 2, false, false, true, true, false},       // direction 3
        {0xCC770014, 0, 0x14, 0x00, 0x77, 12, false, false, true, false, false},  // bits 24-27 Ch: both ways
    };
    for (const Case& c : cases) {
        ATACommand command;
        command.setCommandBasic(sLBA(0, 0), c.sectors, c.code);
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(command.getCommandCode(), c.opcode);
        EXPECT_EQ(command.getFeatureCode(), c.feature);
        EXPECT_EQ(command.getSectorCount(), c.count);
        EXPECT_EQ(command.getCommandClass(), c.cls);
        EXPECT_EQ(command.isDataInCommand(), c.in);
        EXPECT_EQ(command.isDataOutCommand(), c.out);
        EXPECT_EQ(command.hasDataTransfer(), c.data);
        EXPECT_EQ(command.isPioMode(), c.pio);
        EXPECT_EQ(command.isDmaMode(), c.dma);
    }
    // The upper 16 bits form the sector code: the top byte together with the 77h count byte.
    ATACommand csmi;
    csmi.setCommandBasic(sLBA(0, 0), 0, 0xCC770014);
    EXPECT_EQ(csmi.getSectorCode(), 0xCC77);
}

TEST(LbaTest, AdditionCarriesAndEqualityComparesBothWords) {
    // The low word carries into the high word. FFFFFFFFh + 1 gives low 0 and high 1. 80000000h +
    // 80000001h gives low 1 with a carry, so the high words 2 and 3 add up to 6.
    EXPECT_TRUE(sLBA(0xFFFFFFFF, 0) + 1 == sLBA(0, 1));
    EXPECT_TRUE(sLBA(0x80000000, 2) + sLBA(0x80000001, 3) == sLBA(1, 6));
    EXPECT_TRUE(sLBA(5, 7) + sLBA(0, 0) == sLBA(5, 7));
    EXPECT_FALSE(sLBA(5, 7) == sLBA(5, 8));
    EXPECT_FALSE(sLBA(5, 7) == sLBA(6, 7));
}

// Each test starts from a 256-sector data area allocated for an empty code.
class TransferBlockTest : public testing::Test {
protected:
    void SetUp() override {
        m_command.setCommandBasic(sLBA(0, 0), 256, 0);
        m_command.allocBuffer();
    }
    unsigned char* data() { return m_command.getBufferPtr(); }
    ATACommand m_command;
};

TEST_F(TransferBlockTest, AllocationIsZeroedAndReplacedWhole) {
    ASSERT_NE(data(), nullptr);
    // The block is a 136-byte header plus 256 sectors of 512 bytes (131072), and the data area
    // starts right after the header.
    EXPECT_EQ(m_command.getStructSize(), 136u + 131072u);
    EXPECT_EQ(m_command.getBufferSectors(), 256u);
    EXPECT_EQ(data(), m_command.getStructPtr() + 136);
    std::vector<unsigned char> zero(m_command.getStructSize(), 0);
    EXPECT_EQ(std::memcmp(m_command.getStructPtr(), zero.data(), zero.size()), 0);
    std::memset(m_command.getStructPtr(), 0x5A, m_command.getStructSize());
    // Allocating again must zero the whole block rather than keep the 5Ah fill.
    m_command.allocBuffer();
    EXPECT_EQ(m_command.getStructSize(), 136u + 131072u);
    EXPECT_EQ(std::memcmp(m_command.getStructPtr(), zero.data(), zero.size()), 0);
    m_command.releaseBuffer();
    EXPECT_EQ(m_command.getBufferPtr(), nullptr);
    EXPECT_EQ(m_command.getBufferSectors(), 0u);
}

TEST_F(TransferBlockTest, SetCommandRebuildsTheStructureAndClearsOnlyADataInPhase) {
    std::memset(data(), 0xA5, 256 * kSectorSize);
    unsigned char* before = data();
    ASSERT_TRUE(m_command.setCommand(sLBA(0, 0), 1, 0x290000E8, false));  // data-out keeps what is to be sent
    EXPECT_EQ(data(), before);
    EXPECT_EQ(m_command.getBufferSectors(), 256u);
    EXPECT_EQ(data()[0], 0xA5);
    EXPECT_EQ(data()[256 * kSectorSize - 1], 0xA5);
    // setCommand keeps the same 256-sector area but sizes the structure to the transfer, here one
    // 512-byte sector.
    EXPECT_EQ(m_command.getStructSize(), 136u + 512u);  // a one-sector transfer

    // A data-in command starts from a zeroed data phase: a reply that brings
    // no data can never be read as the bytes of an earlier command.
    ASSERT_TRUE(m_command.setCommand(sLBA(0, 0), 1, 0x250000EC, false));
    EXPECT_EQ(data(), before);
    EXPECT_EQ(data()[0], 0);
    EXPECT_EQ(data()[kSectorSize - 1], 0);
    EXPECT_EQ(data()[kSectorSize], 0xA5);  // only the transfer's own sectors
}

TEST_F(TransferBlockTest, SetCommandRefusesCountsBeyondTheAreaOrTheCountByte) {
    struct Case {
        std::uint32_t count, code;
        bool accepted;
    };
    const Case cases[] = {
        {256, 0x260000C8, true},   // count byte 00h stands for 256
        {257, 0x260000C8, false},  // beyond the data area (and the count byte)
        {300, 0x2500D0B0, false}, {0, 0x600156EF, true},
        {300, 0x600156EF, false},  // override set, but 300 sectors exceed the area
    };
    for (const Case& c : cases) {
        // Each case starts from a valid command, so a refusal can be seen to wipe the structure.
        ASSERT_TRUE(m_command.setCommand(sLBA(0, 0), 1, 0x250000EC, false));
        EXPECT_EQ(m_command.setCommand(sLBA(0, 0), c.count, c.code, false), c.accepted)
            << c.count << " sectors of " << std::hex << c.code;
        if (!c.accepted) {
            // the previous command's structure is gone, so nothing stale can be sent
            EXPECT_EQ(m_command.getStructPtr()[0], 0);
            EXPECT_EQ(m_command.getStructPtr()[88], 0);
        }
    }
    ATACommand unallocated;
    // With no area allocated and realloc off, setCommand has nowhere to build the command and
    // refuses.
    EXPECT_FALSE(unallocated.setCommand(sLBA(0, 0), 0, 0x250000EC, false));
}

TEST(OneOffCommandTest, ReallocSizesTheBlockToTheCommandAndCountByteStillBinds) {
    ATACommand command;
    ASSERT_TRUE(command.setCommand(sLBA(0, 0), 1, 0x250000EC, true));
    // With realloc set, the area is sized to the command: one sector here.
    EXPECT_EQ(command.getBufferSectors(), 1u);
    EXPECT_EQ(command.getStructSize(), 136u + 512u);
    // 257 sectors are refused even though realloc could make room, because the count byte holds at
    // most 256.
    EXPECT_FALSE(command.setCommand(sLBA(0, 0), 257, 0x260000C8, true));
}

TEST_F(TransferBlockTest, FillRepeatsThePatternAndStopsAtTheArea) {
    const unsigned char pattern[3] = {1, 2, 3};
    m_command.fillBuffer(pattern, 3, 1);
    // A 3-byte pattern over one 512-byte sector: 512 mod 3 is 2, so the sector ends with 1, 2 and
    // the next sector stays at 0.
    for (int i = 0; i < 512; ++i) ASSERT_EQ(data()[i], pattern[i % 3]) << i;
    EXPECT_EQ(data()[510], 1);
    EXPECT_EQ(data()[511], 2);
    EXPECT_EQ(data()[512], 0);

    // 1000 sectors are clamped to the 256-sector area. Its last byte, index 131071, is 131071 mod
    // 3 = 1 into the pattern, so it holds 2.
    m_command.fillBuffer(pattern, 3, 1000);
    EXPECT_EQ(data()[256 * kSectorSize - 1], pattern[(256 * kSectorSize - 1) % 3]);
    m_command.fillBuffer(pattern, 0, 1);  // an empty pattern writes nothing
}

TEST_F(TransferBlockTest, AddressStampsTextAndRange) {
    ASSERT_TRUE(m_command.setCommand(sLBA(4096, 0), 2, 0x29000030, false));
    std::memset(data(), '-', 3 * kSectorSize);
    // Each sector of the command gets a 32-byte stamp: the LBA in eight hex digits (4096 is
    // 00001000h) and the given count. The next sector's LBA is one higher.
    m_command.formatAddress(7);
    const std::string stamp = "#LBA:00001000h  #CNT:0007       ";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data()), 32), stamp);
    EXPECT_EQ(data()[32], '-');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data() + kSectorSize), 14), "#LBA:00001001h");
    EXPECT_EQ(data()[2 * kSectorSize], '-');  // only the command's own sectors

    m_command.formatAddress(0xFFFFFFFF, 5, 12345, 254);  // 2 sectors left; lba wraps
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data() + 254 * kSectorSize), 33),
              "#LBA:ffffffffh  #CNT:12345       ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data() + 255 * kSectorSize), 14), "#LBA:00000000h");
    std::vector<unsigned char> before(data(), data() + 256 * kSectorSize);
    m_command.formatAddress(0, 1, 1, 256);  // first sector at the end of the area
    // Starting at sector 256, past the area, must leave every byte unchanged.
    EXPECT_EQ(std::memcmp(before.data(), data(), before.size()), 0);
}

TEST_F(TransferBlockTest, ChecksumStampsVerifyAndCatchAChangedByte) {
    ASSERT_TRUE(m_command.setCommand(sLBA(0, 0), 2, 0x29000030, false));
    const unsigned char pattern[] = {0x11, 0x22, 0x33};
    // The pattern fills both sectors. encryptBuffer then stamps them with a checksum, and
    // verifyBuffer checks that checksum.
    m_command.formatBuffer(pattern, 3);
    EXPECT_TRUE(m_command.encryptBuffer(2));
    EXPECT_TRUE(m_command.verifyBuffer(2));
    // Flipping a single bit in the second sector must fail verification.
    data()[kSectorSize + 7] ^= 0x01;
    EXPECT_FALSE(m_command.verifyBuffer(2));
    // A zero sector count is refused, and so is an object without a buffer.
    EXPECT_FALSE(m_command.encryptBuffer(0));
    ATACommand empty;
    EXPECT_FALSE(empty.encryptBuffer(1));
    EXPECT_FALSE(empty.verifyBuffer(1));
}

struct SenseCase {
    const char* what;
    const char* sense;  // hex, the rest of the 32 bytes zero
    // The expected results of ParseSense and of ParseSATSense for the same bytes.
    eCommandError fixed, descriptor;
};

TEST(SenseParserTest, FixedAndDescriptorRules) {
    // The cases show ParseSense reading the sense key from byte 2 whatever the format: 05h and 0Bh
    // give UNKN, 00h gives NONE. ParseSATSense needs the 72h or 73h form with a 09h descriptor at
    // byte 8. It then judges the status at offset 21: 50h gives NONE, while 51h and 41h give
    // ABORT. A different descriptor in that slot gives UNKN, and fixed data gives NONE.
    const SenseCase cases[] = {
        {"all zero", "", CMD_ERROR_NONE, CMD_ERROR_NONE},
        {"fixed, illegal request", "70 00 05 00 00 00 00 0A 00 00 00 00 24", CMD_ERROR_UNKN, CMD_ERROR_NONE},
        {"fixed abort as libata gives it", "70 00 0B 00 00 00 00 0A 04 41", CMD_ERROR_UNKN, CMD_ERROR_NONE},
        {"fixed, no sense key", "70 00 00 00 00 00 00 0A", CMD_ERROR_NONE, CMD_ERROR_NONE},
        {"CK_COND reply, status 50h", "72 01 00 1D 00 00 00 0E 09 0C 00 00 00 01 00 00 00 00 00 00 40 50",
         CMD_ERROR_NONE, CMD_ERROR_NONE},
        {"descriptor, status 51h", "72 01 00 1D 00 00 00 0E 09 0C 00 04 00 01 00 00 00 00 00 00 40 51", CMD_ERROR_NONE,
         CMD_ERROR_ABORT},
        {"descriptor, sense key in byte 1 is not read", "72 0B 00 00 00 00 00 0E 09 0C", CMD_ERROR_NONE,
         CMD_ERROR_NONE},
        {"descriptor, ASC in byte 2 reads as a key", "72 00 05", CMD_ERROR_UNKN, CMD_ERROR_UNKN},
        {"descriptor, another descriptor first", "72 01 00 1D 00 00 00 0E 00 0A", CMD_ERROR_NONE, CMD_ERROR_UNKN},
        {"deferred descriptor form", "73 01 00 00 00 00 00 0E 09 0C 00 00 00 00 00 00 00 00 00 00 00 41",
         CMD_ERROR_NONE, CMD_ERROR_ABORT},
    };
    for (const SenseCase& c : cases) {
        std::vector<std::uint8_t> sense = sim::FromHex(c.sense);
        // Padding to 32 bytes gives both parsers a full sense buffer, with zeros after the listed
        // bytes.
        sense.resize(32, 0);
        EXPECT_EQ(BaseCommand::ParseSense(sense.data()), c.fixed) << c.what;
        EXPECT_EQ(BaseCommand::ParseSATSense(sense.data()), c.descriptor) << c.what;
    }
}

// Only the delivered bytes count; the area behind them holds a verdict that
// must never be read.
TEST(SenseParserTest, OnlyTheDeliveredBytesAreRead) {
    const char* const kAbortDescriptor = "72 01 00 1D 00 00 00 0E 09 0C 00 04 00 01 00 00 00 00 00 00 40 51";
    struct Case {
        const char* what;
        const char* sense;
        std::uint32_t delivered;
        eCommandError fixed, descriptor;
    };
    // The status byte sits at offset 21. Delivering 21 bytes stops just short of it and gives
    // UNKN; 22 bytes include it and give ABORT. A fixed key cut short still gives UNKN from
    // ParseSense, while nothing delivered gives NONE.
    const Case cases[] = {
        {"nothing delivered", "70 00 0B", 0, CMD_ERROR_NONE, CMD_ERROR_NONE},
        {"fixed cut short before the key", "70 00 0B", 2, CMD_ERROR_UNKN, CMD_ERROR_NONE},
        {"fixed key delivered", "70 00 0B", 3, CMD_ERROR_UNKN, CMD_ERROR_NONE},
        {"descriptor cut short before the status", kAbortDescriptor, 21, CMD_ERROR_NONE, CMD_ERROR_UNKN},
        {"descriptor header only", kAbortDescriptor, 8, CMD_ERROR_NONE, CMD_ERROR_UNKN},
        {"descriptor whole", kAbortDescriptor, 22, CMD_ERROR_NONE, CMD_ERROR_ABORT},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> sense = sim::FromHex(c.sense);
        sense.resize(32, 0);
        EXPECT_EQ(BaseCommand::ParseSense(sense.data(), c.delivered), c.fixed) << c.what;
        EXPECT_EQ(BaseCommand::ParseSATSense(sense.data(), c.delivered), c.descriptor) << c.what;
    }
}

}  // namespace
