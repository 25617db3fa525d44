/*
 * Checks that each ATA command builder yields exactly the expected 16-byte command block, buffer,
 * length, transfer direction and time-out. It also checks that build_cdb_prefix leaves a block
 * alone once its byte 0 is set. Each case's text is expanded into the expected hex, with the
 * write-protect key spliced in for "kk", and compared with the builder's block after the prefix is
 * built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimMachine.h"
#include "ata_cmd.h"
#include "write_protect_key.h"

namespace {

// cmd is taken by value, so the prefix is built in a copy. All 16 bytes are encoded even for the
// 12-byte form, so its trailing zeros are compared too.
std::string Cdb(scsi_cmd cmd) {
    build_cdb_prefix(&cmd);
    return sim::ToHex(std::vector<uint8_t>(cmd.cdb, cmd.cdb + 16));
}

// Zero can mark the ranged cases because every exact case expects 1000, never zero.
constexpr uint32_t kLong = 0;

// The key is a single byte, in the same hex form as Cdb's output, so one "kk" field becomes one
// hex byte.
std::string Key() { return sim::ToHex({kWriteProtectKey}); }

TEST(AtaCmdTest, CommandBlocksAreTheLiteralBlocks) {
    uint8_t buf[512] = {};
    struct Case {
        const char* name;
        scsi_cmd cmd;
        std::string cdb;  // bytes separated by blanks; "kk" is the write-protect key
        uint64_t length;
        uint32_t t_dir;
        uint32_t timeout;  // kLong: tens of seconds, for a drive that activates new firmware
    } cases[] = {
        {"identify", identify_cmd(buf), "a1 08 2d 00 01 00 00 00 e0 ec 00 00 00 00 00 00", 512, 1, 1000},
        {"smart read data", smart_read_data_cmd(buf), "a1 08 2d d0 01 00 4f c2 e0 b0 00 00 00 00 00 00", 512, 1, 1000},
        {"write protect on", write_protect_cmd(1, buf), "a1 0a 25 01 kk 00 00 00 a0 84 00 00 00 00 00 00", 512, 0,
         1000},
        {"write protect off", write_protect_cmd(0, buf), "a1 0a 25 00 kk 00 00 00 a0 84 00 00 00 00 00 00", 512, 0,
         1000},
        {"8 blocks at offset 8", download_microcode_cmd(0x03, 8, 8, buf, 4096),
         "85 0b 25 00 03 00 08 00 00 00 08 00 00 e0 92 00", 4096, 0, kLong},
        // The offset's high byte goes to LBA 23:16.
        {"1 block at offset 264", download_microcode_cmd(0x03, 1, 264, buf, 512),
         "85 0b 25 00 03 00 01 00 00 00 08 00 01 e0 92 00", 512, 0, kLong},
        // 300 blocks: COUNT 7:0 = 2Ch, LBA 7:0 = 01h.
        {"whole image of 300 blocks", download_microcode_cmd(0x07, 300, 0, buf, 153600),
         "85 0b 25 00 07 00 2c 00 01 00 00 00 00 e0 92 00", 153600, 0, kLong},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        // Steps of three characters: two hex digits and a blank. The 16 bytes make 47 characters,
        // so i runs 0, 3, …, 45 and the last pair has no blank.
        for (size_t i = 0; i < c.cdb.size(); i += 3)
            expected += c.cdb.substr(i, 2) == "kk" ? Key() : c.cdb.substr(i, 2);
        EXPECT_EQ(Cdb(c.cmd), expected);
        // Each builder must point at the caller's buffer.
        EXPECT_EQ(c.cmd.buf, static_cast<void*>(buf));
        EXPECT_EQ(c.cmd.buf_len, c.length);
        EXPECT_EQ(c.cmd.t_dir, c.t_dir);
        // Download cases are only held to a window of 10 to 120 seconds.
        if (c.timeout == kLong) {
            EXPECT_GE(c.cmd.timeout_ms, 10000u);
            EXPECT_LE(c.cmd.timeout_ms, 120000u);
        } else {
            EXPECT_EQ(c.cmd.timeout_ms, c.timeout);
        }
    }
}

TEST(AtaCmdTest, PrefixIsBuiltOnlyWhenByteZeroIsEmpty) {
    scsi_cmd cmd = identify_cmd(nullptr);
    // identify_cmd leaves bytes 1 and 2 zero until the prefix is built. With byte 0 already
    // non-zero, build_cdb_prefix must write nothing, so they stay zero instead of getting the
    // prefix.
    cmd.cdb[0] = 0x12;
    build_cdb_prefix(&cmd);
    EXPECT_EQ(cmd.cdb[0], 0x12);
    EXPECT_EQ(cmd.cdb[1], 0);
    EXPECT_EQ(cmd.cdb[2], 0);
}

}  // namespace
