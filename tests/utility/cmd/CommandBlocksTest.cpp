/*
 * Checks each command-block builder of ATACommand byte for byte. Each row sets a command code, LBA
 * and count through setCommandBasic. Build then hands the matching builder an area of the length
 * CommandBlocks declares, and the test compares the hex text of the whole area with a literal
 * string. The rows cover the 16- and 12-byte SAT blocks, the FIS, the seven-byte taskfile, the
 * eight-byte taskstruct and the SCSI block, so any byte a builder sets wrongly, leaves unset or
 * touches needlessly shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SimMachine.h"
#include "port/linuxtest/ATACommand.h"
#include "utility/cmd/CommandBlocks.h"

namespace {

// Picks which builder Build calls, and with it the area's length and fill byte.
enum class Builder { Sat16, Sat12, Fis, Taskfile, Taskstruct, Cmdblock };

// One table row: a label printed on failure, the builder, and the three values given to
// setCommandBasic, which are the LBA pair, the sector count and the 32-bit command code.
struct BlockCase {
    const char* what;
    Builder builder;
    std::uint32_t code;
    sLBA lba;
    std::uint32_t count;
    const char* expected;  // hex bytes of the whole area after building
};

// The area each builder writes into, as its caller hands it over: zeroed for
// the ATA layouts, filled with EEh for the SCSI blocks so that the bytes a
// builder must leave alone show.
std::vector<std::uint8_t> Build(const BlockCase& c) {
    // A fresh command for every row, so nothing set by an earlier row can reach this block.
    ATACommand command;
    command.setCommandBasic(c.lba, c.count, c.code);
    std::vector<std::uint8_t> area;
    // Each case sizes the area by the CommandBlocks constant for that layout. An expected string
    // with a different number of bytes therefore fails on length alone.
    switch (c.builder) {
        case Builder::Sat16:
            area.assign(CommandBlocks::kSat16Length, 0);
            command.buildSat16(area.data());
            break;
        case Builder::Sat12:
            area.assign(CommandBlocks::kSat12Length, 0);
            command.buildSat12(area.data());
            break;
        case Builder::Fis:
            area.assign(CommandBlocks::kFisLength, 0);
            command.buildFis(area.data());
            break;
        case Builder::Taskfile:
            area.assign(CommandBlocks::kTaskfileLength, 0);
            command.buildTaskfile(area.data());
            break;
        case Builder::Taskstruct:
            area.assign(CommandBlocks::kTaskstructLength, 0);
            command.buildTaskstruct(area.data());
            break;
        case Builder::Cmdblock:
            // Every Cmdblock row expects ten bytes, so rows that write only the first six show EE
            // in the rest.
            area.assign(CommandBlocks::kScsiCdbLength, 0xEE);
            command.buildCmdblock(area.data());
            break;
    }
    // Returned by value. The test only turns it into hex text.
    return area;
}

// Worked rows. The 28-bit row with LBA 12345678h expects 78, 56 and 34 in bytes 8, 10 and 12 and
// 42h in byte 13, which is 40h with the address bits 24-27 (2) in its low nibble, while the top
// nibble 1 is gone. A count of 256 becomes 00h in byte 6. The sampling-rate row has count 0, yet
// byte 6 is 01, the override its label names, and 1440 = 5A0h lands as A0 and 05 in bytes 8 and
// 10. In the FIS layout the count stays raw (02) and bytes 4-6 and 8-10 carry all six address
// bytes.
const BlockCase kCases[] = {
    {"IDENTIFY DEVICE", Builder::Sat16, 0x250000EC, {0, 0}, 1, "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 EC 00"},
    {"READ DMA", Builder::Sat16, 0x260000C8, {0, 0}, 1, "85 0C 0E 00 00 00 01 00 00 00 00 00 00 40 C8 00"},
    {"SMART READ DATA", Builder::Sat16, 0x2500D0B0, {0, 0}, 1, "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00"},
    {"SMART READ THRESHOLD", Builder::Sat16, 0x2500D1B0, {0, 0}, 1, "85 08 0E 00 D1 00 01 00 00 00 4F 00 C2 00 B0 00"},
    {"WRITE BUFFER", Builder::Sat16, 0x290000E8, {0, 0}, 1, "85 0A 06 00 00 00 01 00 00 00 00 00 00 00 E8 00"},
    {"READ BUFFER", Builder::Sat16, 0x250000E4, {0, 0}, 1, "85 08 0E 00 00 00 01 00 00 00 00 00 00 00 E4 00"},
    {"sampling rate: override count, value in LBA",
     Builder::Sat16,
     0x600156EF,
     {1440, 0},
     0,
     "85 06 20 00 56 00 01 00 A0 00 05 00 00 00 EF 00"},
    {"SMART READ LOG keeps LBA bits 24-27",
     Builder::Sat16,
     0x2500D5B0,
     {0x030000A0, 0},
     1,
     "85 08 0E 00 D5 00 01 00 A0 00 4F 00 C2 03 B0 00"},
    {"SMART signature replaces the address",
     Builder::Sat16,
     0x2500D0B0,
     {0x00FFFF00, 0},
     1,
     "85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00"},
    {"SMART WRITE LOG carries its address",
     Builder::Sat16,
     0x2900D6B0,
     {0x00A0, 0},
     1,
     "85 0A 06 00 D6 00 01 00 A0 00 00 00 00 00 B0 00"},
    {"class 3 gets E0h", Builder::Sat16, 0x300000AA, {0, 0}, 0, "85 06 20 00 00 00 00 00 00 00 00 00 00 E0 AA 00"},
    {"CF SET_FEATURE fixed count",
     Builder::Sat16,
     0x500057EF,
     {0, 0},
     0,
     "85 06 20 00 57 00 E3 00 00 00 00 00 00 E0 EF 00"},
    {"CF RESET_CARD fixed count",
     Builder::Sat16,
     0x500000C2,
     {0, 0},
     9,
     "85 06 20 00 00 00 03 00 00 00 00 00 00 E0 C2 00"},
    {"256 sectors send count 00h",
     Builder::Sat16,
     0x25000020,
     {0, 0},
     256,
     "85 08 0E 00 00 00 00 00 00 00 00 00 00 40 20 00"},
    {"28-bit address, top nibble dropped",
     Builder::Sat16,
     0x25000020,
     {0x12345678, 0},
     1,
     "85 08 0E 00 00 00 01 00 78 00 56 00 34 42 20 00"},
    {"48-bit code sent in 28-bit form",
     Builder::Sat16,
     0x26000025,
     {0x12345678, 7},
     1,
     "85 0C 0E 00 00 00 01 00 78 00 56 00 34 02 25 00"},
    {"SMI sanitize key in LBA registers",
     Builder::Sat16,
     0x71010186,
     {0x00FFFFFF, 0},
     0,
     "85 06 20 00 01 00 01 00 53 00 4D 00 49 00 86 00"},
    {"PIO with both directions",
     Builder::Sat16,
     0x2D0000AB,
     {0, 0},
     1,
     "85 00 06 00 00 00 01 00 00 00 00 00 00 00 AB 00"},

    {"12: IDENTIFY DEVICE", Builder::Sat12, 0x250000EC, {0, 0}, 1, "A1 08 0E 00 01 00 00 00 00 EC 00 00"},
    {"12: SMART READ DATA", Builder::Sat12, 0x2500D0B0, {0, 0}, 1, "A1 08 0E D0 01 00 4F C2 00 B0 00 00"},
    {"12: READ DMA", Builder::Sat12, 0x260000C8, {0x0A000001, 0}, 1, "A1 0C 0E 00 01 01 00 00 4A C8 00 00"},
    {"12: class 6 gets E0h", Builder::Sat12, 0x600156EF, {1440, 0}, 0, "A1 06 20 56 01 A0 05 00 E0 EF 00 00"},
    {"12: CF SET_FEATURE count E2h", Builder::Sat12, 0x500057EF, {0, 0}, 0, "A1 06 20 57 E2 00 00 00 E0 EF 00 00"},
    {"12: class 4 gets E0h", Builder::Sat12, 0x400000AA, {0, 0}, 0, "A1 06 20 00 00 00 00 00 E0 AA 00 00"},

    {"FIS: 48-bit address, raw count",
     Builder::Fis,
     0x250000EC,
     {0x12345678, 0x0000ABCD},
     2,
     "27 80 EC 00 78 56 34 40 12 CD AB 00 02 00 00 00 00 00 00 00"},
    {"FIS: SMART signature",
     Builder::Fis,
     0x2500D0B0,
     {0, 0},
     1,
     "27 80 B0 D0 00 4F C2 40 00 00 00 00 01 00 00 00 00 00 00 00"},
    {"FIS: override not used",
     Builder::Fis,
     0x600156EF,
     {0, 0},
     0,
     "27 80 EF 56 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00 00"},

    {"taskfile: SMART ORs the signature", Builder::Taskfile, 0x2500D0B0, {0x00010200, 0}, 1, "D0 01 00 4F C3 00 B0"},
    {"taskfile: LBA mode", Builder::Taskfile, 0x260000C8, {0x0ABCDEF1, 0}, 1, "00 01 F1 DE BC 4A C8"},
    {"taskfile: CF SET_FEATURE count E3h", Builder::Taskfile, 0x500057EF, {0, 0}, 0, "57 E3 00 00 00 E0 EF"},
    {"taskfile: SMI key", Builder::Taskfile, 0x79030186, {0, 0}, 0, "01 03 53 4D 49 00 86"},

    {"taskstruct: ATA class sets 40h", Builder::Taskstruct, 0x250000EC, {0, 0}, 1, "00 00 01 00 00 00 40 EC"},
    {"taskstruct: SMART", Builder::Taskstruct, 0x2500D0B0, {0, 0}, 1, "00 D0 01 00 4F C2 40 B0"},
    {"taskstruct: class 3", Builder::Taskstruct, 0x300000AA, {0, 0}, 0, "00 00 00 00 00 00 E0 AA"},
    {"taskstruct: CF group untreated", Builder::Taskstruct, 0x500057EF, {0, 0}, 0, "00 57 00 00 00 00 00 EF"},

    {"READ(10)", Builder::Cmdblock, 0x15000028, {0x01020304, 0}, 8, "28 EE 01 02 03 04 EE 00 08 EE"},
    {"WRITE(10)", Builder::Cmdblock, 0x1900002A, {0xA0B0C0D0, 0}, 300, "2A EE A0 B0 C0 D0 EE 00 2C EE"},
    {"INQUIRY", Builder::Cmdblock, 0x15000012, {0, 0}, 1, "12 00 00 00 00 00 EE EE EE EE"},
    {"READ CAPACITY(10)", Builder::Cmdblock, 0x15000025, {0, 0}, 1, "25 00 00 00 00 00 00 00 00 00"},
    {"no SCSI builder for the code", Builder::Cmdblock, 0x250000EC, {0, 0}, 1, "EE EE EE EE EE EE EE EE EE EE"},
};

// A single test walks every row. EXPECT_EQ does not stop the loop, so every failing row is
// reported, each by the label streamed after it.
TEST(CommandBlocksTest, EveryBuilderWritesTheLiteralBlock) {
    for (const BlockCase& c : kCases) {
        // Both sides are printed through ToHex, so a failure shows two hex strings of the same
        // form side by side.
        EXPECT_EQ(sim::ToHex(Build(c)), sim::ToHex(sim::FromHex(c.expected))) << c.what;
    }
}

}  // namespace
