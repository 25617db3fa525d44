#include <gtest/gtest.h>

#include <vector>

#include "SimMachine.h"
#include "ata_sense.h"

namespace {

// Sense bytes from hex, padded to the 32-byte sense area.
std::vector<uint8_t> Sense(const char* hex) {
    std::vector<uint8_t> bytes = sim::FromHex(hex);
    bytes.resize(kSenseBytes, 0);
    return bytes;
}

// Descriptor sense with an ATA Status Return descriptor of the given error and status.
const char* const kDescOk = "72 01 00 1d 00 00 00 0e 09 0c 00 00 00 01 00 00 00 00 00 00 e0 50";
const char* const kDescErr = "72 0b 00 00 00 00 00 0e 09 0c 00 04 00 01 00 00 00 00 00 00 e0 51";
const char* const kDescDf = "72 04 00 00 00 00 00 0e 09 0c 00 00 00 01 00 00 00 00 00 00 e0 70";

TEST(AtaSenseTest, RepliesAreJudgedByTheAtaRegisters) {
    struct Case {
        const char* name;
        const char* sense;
        unsigned host;
        unsigned driver;
        sat_reply expected;
        uint8_t error, status;  // registers read, when found
    } cases[] = {
        {"descriptor, clean", kDescOk, 0, 0x08, SAT_REPLY_OK, 0x00, 0x50},
        {"descriptor, ERR and error register", kDescErr, 0, 0x08, SAT_REPLY_DRIVE_ERROR, 0x04, 0x51},
        {"descriptor, device fault", kDescDf, 0, 0x08, SAT_REPLY_DRIVE_ERROR, 0x00, 0x70},
        // Linux 6.1 after an abort: fixed format, error and status in bytes 8-9.
        {"fixed, abort in bytes 8-9", "70 00 0b 00 00 00 00 0a 04 41 e0 01", 0, 0x08, SAT_REPLY_DRIVE_ERROR, 0x04,
         0x41},
        // QEMU's disks: a good PIO data-in with DRQ still set is not an error.
        {"fixed, QEMU data-in 58h", "70 00 0b 00 00 00 00 0a 00 58 00 00", 0, 0x08, SAT_REPLY_OK, 0x00, 0x58},
        // VALID set: the registers sit in the information field.
        {"fixed VALID, clean", "f0 00 01 00 50 e0 01 0a 04 41", 0, 0x08, SAT_REPLY_OK, 0x00, 0x50},
        {"fixed VALID, error", "f0 00 0b 04 51 e0 01 0a 00 00", 0, 0x08, SAT_REPLY_DRIVE_ERROR, 0x04, 0x51},
        // Bytes 8-9 outside the declared sense data are no registers.
        {"fixed, no command-specific bytes", "70 00 0b 00 00 00 00 00", 0, 0x08, SAT_REPLY_NO_REGISTERS, 0, 0},
        {"fixed, one command-specific byte", "70 00 0b 00 00 00 00 01 00", 0, 0x08, SAT_REPLY_NO_REGISTERS, 0, 0},
        {"fixed VALID, header only", "f0 00 01 00 50 00 00 00", 0, 0x08, SAT_REPLY_OK, 0x00, 0x50},
        {"fixed, error register alone", "70 00 0b 00 00 00 00 0a 10 50", 0, 0x08, SAT_REPLY_DRIVE_ERROR, 0x10, 0x50},
        // The translation layer refused the command block: clean registers the drive never set.
        {"fixed, illegal request", "70 00 05 00 00 00 00 0a 00 00 00 00 24", 0, 0x08, SAT_REPLY_NOT_EXECUTED, 0x00,
         0x00},
        {"fixed, unit attention", "70 00 06 00 00 00 00 0a 00 50 00 00 29", 0, 0x08, SAT_REPLY_NOT_EXECUTED, 0x00,
         0x50},
        {"no sense at all", "", 0, 0, SAT_REPLY_NO_REGISTERS, 0, 0},
        {"descriptor without the status descriptor", "72 01 00 1d 00 00 00 0e 02 06 00 00 00 00 00 00", 0, 0x08,
         SAT_REPLY_NO_REGISTERS, 0, 0},
        {"status descriptor cut short", "72 01 00 1d 00 00 00 04 09 0c 00 00", 0, 0x08, SAT_REPLY_NO_REGISTERS, 0, 0},
        {"status descriptor after another one",
         "72 01 00 1d 00 00 00 14 02 04 00 00 00 00 09 0c 00 00 00 01 00 00 00 00 00 00 e0 50", 0, 0x08, SAT_REPLY_OK,
         0x00, 0x50},
        {"host status", kDescOk, 0x07, 0x08, SAT_REPLY_TRANSPORT_ERROR, 0, 0},
        {"driver time-out", kDescOk, 0, 0x06, SAT_REPLY_TRANSPORT_ERROR, 0, 0},
        {"driver sense with suggestion bits", kDescOk, 0, 0x28, SAT_REPLY_OK, 0x00, 0x50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> sense = Sense(c.sense);
        ata_regs regs{0xEE, 0xEE};
        EXPECT_EQ(judge_sat_reply(sense.data(), sense.size(), c.host, c.driver, &regs), c.expected);
        if (c.expected != SAT_REPLY_NO_REGISTERS && c.expected != SAT_REPLY_TRANSPORT_ERROR) {
            EXPECT_EQ(regs.error, c.error);
            EXPECT_EQ(regs.status, c.status);
        }
    }
}

TEST(AtaSenseTest, ShortSenseAreasAreReadInBounds) {
    std::vector<uint8_t> fixed = sim::FromHex("70 00 0b 00 00 00 00 0a 04");
    std::vector<uint8_t> descriptor = sim::FromHex("72 01 00 1d 00 00 00 0e 09 0c 00 00 00 01");
    ata_regs regs{};
    EXPECT_FALSE(find_ata_registers(fixed.data(), fixed.size(), &regs));
    EXPECT_FALSE(find_ata_registers(descriptor.data(), descriptor.size(), &regs));
    EXPECT_FALSE(find_ata_registers(nullptr, 0, &regs));
}

}  // namespace
