/*
 * Checks the buffer-command sequence VscQuillarProtocol sends for one vendor command, read back
 * from the simulator's log. Each command sends two opening sectors and the command sector, then
 * follows its group: it polls for readiness, sends a transfer sector, moves data in or out, and
 * sends a closing sector. The tests also cover where a command stops when the drive aborts a step
 * or a poll reports an error, how long it waits before giving up, that unknown groups send
 * nothing, and that misuse ends the process through a failed check.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "MakerDriveFixture.h"
#include "utility/misc/ConsistencyCheck.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"
#include "utility/vsc/quillar/VscQuillarProtocol.h"

namespace {

using namespace makertest;
namespace vc = VscQuillarConstant;

class VscQuillarProtocolTest : public MakerDriveTest {
protected:
    // One command of the group and version with n data sectors.
    bool issue(int version, unsigned group, unsigned n) {
        if (group == vc::kGroupWrite) {
            sBuffer* data = protocol.requestWriteBuffer(n);
            if (data == nullptr) return false;
            // Data that looks like protocol sectors must still travel as data.
            for (unsigned i = 0; i < n; ++i) std::memcpy(data->data + 512 * i, vc::VSC_COMMAND_1_0_SIGNATURE, 16);
        }
        if (version == 1) {
            uVscDataStructure_1_0 block;
            block.opcode = 0x04;
            block.subOpcode = 0x77;
            block.sectorCount = static_cast<uint16_t>(n);
            return protocol.issueCommand_1_0(block, group);
        }
        uVscDataStructure_2_0 block;
        block.group = group;
        block.opcode = 0x77;
        block.sectorCount = n;
        return protocol.issueCommand_2_0(block);
    }

    VscQuillarProtocol protocol{&device};
};

// Writes poll again after their data, and the no-status group skips polling and instead waits two
// seconds on the virtual clock. The six sectors written are the three of each version's write
// case.
TEST_F(VscQuillarProtocolTest, EachGroupSendsItsStepsInBothVersions) {
    const Steps open = {"open1", "open2"};
    struct Case {
        unsigned group;
        unsigned sectors;
        Steps afterCommand;
    };
    const Case cases[] = {
        {vc::kGroupRead, 2, {"poll", "transfer", "in", "in", "close"}},
        {vc::kGroupRead, 0, {"poll", "transfer", "close"}},
        {vc::kGroupWrite, 3, {"poll", "transfer", "out", "out", "out", "poll", "close"}},
        {vc::kGroupControl, 0, {"poll", "close"}},
        {vc::kGroupNoStatus, 0, {"close"}},
    };
    for (int version : {1, 2}) {
        const std::string command = version == 1 ? "cmd1.0" : "cmd2.0";
        for (const Case& c : cases) {
            SCOPED_TRACE("version " + std::to_string(version) + " group " + std::to_string(c.group));
            sim::ClearCommandLog();
            const std::time_t before = sim::VirtualNow();
            ASSERT_TRUE(issue(version, c.group, c.sectors));
            EXPECT_EQ(ProtocolSteps(), Join({open, {command}, c.afterCommand}));
            EXPECT_EQ(sim::VirtualNow() - before, c.group == vc::kGroupNoStatus ? 2 : 0);
        }
    }
    EXPECT_TRUE(state->violations.empty()) << state->violations.front();
    ASSERT_EQ(state->writtenData.size(), 6u);
}

// LoggedSector indices count every logged command, polls included, so 0 and 1 are the opening
// sectors, 2 the command, 3 the poll and 4 the close. Every tagged sector carries a 32-bit guard
// at offsets 16 to 19, little-endian. In the version 2.0 command sector, the opcode sits at offset
// 4 and parameters 0 and 1 at offsets 12 and 16, each little-endian; the bytes up to 496 are zero
// and the signature fills the last 16.
TEST_F(VscQuillarProtocolTest, SectorsCarryTagsGuardsAndTheBlock) {
    uVscDataStructure_2_0 block;
    block.group = vc::kGroupControl;
    block.opcode = 0x52;
    block.parameters[0] = 0x01020304;
    block.parameters[1] = 0xA0B0C0D0;
    ASSERT_TRUE(protocol.issueCommand_2_0(block));
    ASSERT_EQ(ProtocolSteps(), (Steps{"open1", "open2", "cmd2.0", "poll", "close"}));

    const struct {
        size_t index;
        const char* tag;
        uint32_t guard;
    } tagged[] = {{0, "VSC SEQUENCE1   ", vc::m_NumberSequences_0},
                  {1, "VSC SEQUENCE2   ", vc::m_NumberSequences_1},
                  {4, "VSC DONE        ", vc::m_NumberSequences_3}};
    for (const auto& t : tagged) {
        const std::vector<uint8_t> sector = LoggedSector(t.index);
        EXPECT_EQ(std::string(sector.begin(), sector.begin() + 16), t.tag);
        EXPECT_EQ(sector[16] | sector[17] << 8 | sector[18] << 16 | static_cast<uint32_t>(sector[19]) << 24, t.guard);
    }
    const std::vector<uint8_t> command = LoggedSector(2);
    const std::vector<uint8_t> expectedHead = {12, 0, 0, 0, 0x52, 0, 0,    0,    0,    0,
                                               0,  0, 4, 3, 2,    1, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(std::vector<uint8_t>(command.begin(), command.begin() + 20), expectedHead);
    for (size_t i = 20; i < 496; ++i) ASSERT_EQ(command[i], 0) << "byte " << i;
    EXPECT_EQ(std::string(command.begin() + 496, command.end()), "VSC COMMAND 2.0 ");
    ASSERT_EQ(state->commands.size(), 1u);
    EXPECT_EQ(state->commands[0].parameters[1], 0xA0B0C0D0u);
}

// The simulated drive speaks from the program's own constants, so the texts
// on the wire are checked here against the protocol's literal tags.
TEST_F(VscQuillarProtocolTest, TransferAndVersion1SectorsCarryTheLiteralTags) {
    uVscDataStructure_1_0 block;
    block.opcode = 0x04;
    block.subOpcode = 0x28;
    block.sectorCount = 1;
    ASSERT_TRUE(protocol.issueCommand_1_0(block, vc::kGroupRead));
    // The poll is log entry 3, so the transfer sector is entry 4.
    ASSERT_EQ(ProtocolSteps(), (Steps{"open1", "open2", "cmd1.0", "poll", "transfer", "in", "close"}));
    const std::vector<uint8_t> command = LoggedSector(2);
    EXPECT_EQ(std::string(command.begin() + 496, command.end()), "VSC COMMAND 1.0 ");
    const std::vector<uint8_t> transfer = LoggedSector(4);
    EXPECT_EQ(std::string(transfer.begin(), transfer.begin() + 16), "VSC TRANSFER    ");
    EXPECT_EQ(transfer[16] | transfer[17] << 8 | transfer[18] << 16 | static_cast<uint32_t>(transfer[19]) << 24,
              vc::m_NumberSequences_2);
}

// The i × 7 pattern makes each of the 1024 bytes depend on its position, so two sectors swapped or
// repeated in the read buffer would be caught.
TEST_F(VscQuillarProtocolTest, ReadDataLandsInTheReadBufferInOrder) {
    uVscDataStructure_1_0 block;
    block.opcode = vc::kOpcode_1_0;
    block.subOpcode = vc::kSubOpcodeReadMemory;
    block.sectorCount = 2;
    block.address = state->workload.liveSessionAddress;
    state->workload.live.assign(1024, 0);
    for (size_t i = 0; i < 1024; ++i) state->workload.live[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(protocol.issueCommand_1_0(block, vc::kGroupRead));
    const sBuffer* read = protocol.getReadBuffer();
    ASSERT_EQ(read->size, 1024u);
    EXPECT_EQ(std::vector<uint8_t>(read->data, read->data + 1024), state->workload.live);
    ASSERT_EQ(state->memoryReads.size(), 1u);
    EXPECT_EQ(state->memoryReads[0].address, block.address);
}

// Resetting bufferCommands makes abortStep count from this command's first sector. The log ends
// with the aborted step itself, and nothing, not even a close, is sent after it.
TEST_F(VscQuillarProtocolTest, AStepTheDriveAbortsEndsTheCommandThere) {
    // Version 1.0 read of two sectors: eight steps, each aborted in turn.
    const Steps all = {"open1", "open2", "cmd1.0", "poll", "transfer", "in", "in", "close"};
    for (unsigned step = 1; step <= all.size(); ++step) {
        SCOPED_TRACE("aborted step " + std::to_string(step));
        state->abortStep = step;
        state->bufferCommands = 0;
        sim::ClearCommandLog();
        EXPECT_FALSE(issue(1, vc::kGroupRead, 2));
        EXPECT_EQ(ProtocolSteps(), Steps(all.begin(), all.begin() + step));
        // The next command starts over with the opening sectors and goes through.
        state->abortStep = 0;
        sim::ClearCommandLog();
        EXPECT_TRUE(issue(2, vc::kGroupControl, 0));
        EXPECT_EQ(ProtocolSteps(), (Steps{"open1", "open2", "cmd2.0", "poll", "close"}));
    }
}

// Each queued poll answers busy the given number of times and then gives its status, so the poll
// count is the busy count plus one. Status 1 means done, status 2 is done only in version 2.0, and
// any failing status ends the command with no closing sector.
TEST_F(VscQuillarProtocolTest, ReadyPollOutcomes) {
    struct Case {
        const char* name;
        int version;
        sim::MakerPoll poll;
        bool result;
        unsigned polls;
    };
    const Case cases[] = {
        {"done at once", 1, {0, 1, false}, true, 1},
        {"busy three times", 1, {3, 1, false}, true, 4},
        {"status 2 fails version 1.0", 1, {0, 2, false}, false, 1},
        {"status 2 is done in version 2.0", 2, {0, 2, false}, true, 1},
        {"busy twice then error", 1, {2, 0xFF, false}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->pollQueue.push_back(c.poll);
        sim::ClearCommandLog();
        EXPECT_EQ(issue(c.version, vc::kGroupControl, 0), c.result);
        const Steps steps = ProtocolSteps();
        EXPECT_EQ(static_cast<unsigned>(std::count(steps.begin(), steps.end(), "poll")), c.polls);
        EXPECT_EQ(steps.back() == "close", c.result);
    }
}

// The limit is on the virtual clock, so the test does not wait in real time.
TEST_F(VscQuillarProtocolTest, AStuckDriveIsGivenUpAfterTwoMinutes) {
    state->pollDefault.stuck = true;
    const std::time_t before = sim::VirtualNow();
    EXPECT_FALSE(issue(2, vc::kGroupControl, 0));
    const std::time_t waited = sim::VirtualNow() - before;
    EXPECT_GE(waited, 120);
    EXPECT_LE(waited, 121);
    const Steps steps = ProtocolSteps();
    EXPECT_NE(steps.back(), "close");
    // 50 ms apart: about twenty polls a second.
    EXPECT_GE(std::count(steps.begin(), steps.end(), "poll"), 2000);
}

// Groups outside the known set are refused before any sector goes out, in both versions, so the
// log stays empty.
TEST_F(VscQuillarProtocolTest, UnknownGroupsSendNothing) {
    for (unsigned group : {0u, 9u, 14u, 0xFFFFFFFFu}) {
        uVscDataStructure_1_0 block;
        EXPECT_FALSE(protocol.issueCommand_1_0(block, group));
        uVscDataStructure_2_0 block2;
        block2.group = group;
        EXPECT_FALSE(protocol.issueCommand_2_0(block2));
    }
    EXPECT_TRUE(sim::CommandLog().empty());
}

// Sector i of the buffer is filled with i + 1, so the drive must receive the sectors whole and in
// order.
TEST_F(VscQuillarProtocolTest, WriteDataPhaseSendsTheBufferSectors) {
    sBuffer* buffer = protocol.requestWriteBuffer(3);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->size, 3u * 512);
    for (unsigned i = 0; i < buffer->size; ++i) buffer->data[i] = static_cast<unsigned char>(i / 512 + 1);
    uVscDataStructure_2_0 block;
    block.group = vc::kGroupWrite;
    block.sectorCount = 3;
    ASSERT_TRUE(protocol.issueCommand_2_0(block));
    ASSERT_EQ(state->writtenData.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(state->writtenData[i], std::vector<uint8_t>(512, i + 1));
}

// The failed-check text of the expression, path and line a report names.
std::string FailedCheckText(const char* expression, int line) {
    return std::string("^\\[assert\\] expr\\(") + expression +
           "\\)\n         file\\(\\./utility/vsc/quillar/VscQuillarProtocol\\)\n         line\\(" +
           std::to_string(line) + "\\)\n$";
}

// A null device and a write command whose sector count differs from the requested buffer, here 2
// against 3, both end the child process with the failed-check status.
TEST_F(VscQuillarProtocolTest, ProgrammingErrorsAreFailedChecks) {
    // The text goes to standard output: the child sends it where the death test looks.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            VscQuillarProtocol(nullptr);
        },
        testing::ExitedWithCode(kFailedCheckExitStatus), FailedCheckText("NULL != pDevice", 6));
    EXPECT_EXIT(
        {
            dup2(2, 1);
            protocol.requestWriteBuffer(3);
            uVscDataStructure_1_0 block;
            block.sectorCount = 2;
            protocol.issueCommand_1_0(block, vc::kGroupWrite);
        },
        testing::ExitedWithCode(kFailedCheckExitStatus),
        FailedCheckText("m_WriteBuffer\\.BuferSizeInSector == sectorCount", 127));
}

}  // namespace
