/*
 * Drives VscQuillarFunction::getWorkLoadLog against the simulated drive and checks what it sends
 * and decodes. The reader first reads the table description, then for each stored slot sends a
 * version 2 load-session command, reads the paged-in session through the memory window, reports
 * progress, and finally reads the live session. Decoded items are appended after whatever the list
 * already holds. If a stored-session step or the description fails, the list is left as it was,
 * while a failed live session keeps the stored sessions' items.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "MakerDriveFixture.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"
#include "utility/vsc/quillar/VscQuillarFunction.h"

namespace {

using namespace makertest;
namespace vc = VscQuillarConstant;

// Progress calls recorded as (step, total); SetUp clears it before each test.
std::vector<std::pair<unsigned, unsigned>> g_progress;
void RecordProgress(unsigned step, unsigned total) { g_progress.emplace_back(step, total); }

// The session tags of the items in list order, one per run of equal kinds.
std::vector<uint32_t> SessionOrder(const std::list<sWorkLoadLogItem>& items) {
    std::vector<uint32_t> tags;
    for (const sWorkLoadLogItem& item : items) {
        if (tags.empty() || tags.back() != item.kind) tags.push_back(item.kind);
    }
    return tags;
}

// Placed in the list before each read so a test can see whether items were appended after it or
// the list was left unchanged.
const sWorkLoadLogItem kSentinel = {77, 77, 77};

class VscQuillarFunctionTest : public MakerDriveTest {
protected:
    void SetUp() override {
        MakerDriveTest::SetUp();
        g_progress.clear();
        items = {kSentinel};
    }
    bool read() { return reader.getWorkLoadLog(items, info, RecordProgress); }
    // Each slot number that was paged in, taken from parameter 1 of every version 2 load-session
    // command the drive received.
    std::vector<uint32_t> sessionLoads() const {
        std::vector<uint32_t> slots;
        for (const sim::MakerCommand& c : state->commands) {
            if (c.version == 2 && c.opcode == vc::kOpcodeLoadSession) slots.push_back(c.parameters[1]);
        }
        return slots;
    }

    VscQuillarFunction reader{&device};
    std::list<sWorkLoadLogItem> items;
    sWorkLoadLogTableInfo info{};
};

// Until the ring is full, stored sessions run from slot 0 up to the valid count and the oldest
// index is ignored. Once the valid count reaches the capacity (12 of 8 is treated the same as 8),
// the list starts at the oldest slot and wraps around. An oldest index equal to the capacity
// starts at slot 0, and a capacity of zero yields only the live session.
TEST_F(VscQuillarFunctionTest, StoredSessionsInRingOrderThenTheLiveSession) {
    struct Case {
        uint32_t capacity, valid, oldest;
        std::vector<uint32_t> tags;  // slot + 1, then 100 for the live session
    };
    const Case cases[] = {
        {8, 3, 0, {1, 2, 3, 100}},
        {8, 3, 6, {1, 2, 3, 100}},  // oldest counts only once the ring is full
        {8, 8, 5, {6, 7, 8, 1, 2, 3, 4, 5, 100}},
        {8, 8, 0, {1, 2, 3, 4, 5, 6, 7, 8, 100}},
        {8, 12, 7, {8, 1, 2, 3, 4, 5, 6, 7, 100}},
        {8, 8, 8, {1, 2, 3, 4, 5, 6, 7, 8, 100}},
        {8, 0, 0, {100}},
        {0, 0, 0, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << "/" << c.valid << "/" << c.oldest);
        state->workload = sim::BuildWorkLoad(c.capacity, c.valid, c.oldest, 2, 3);
        state->commands.clear();
        items.clear();
        ASSERT_TRUE(read());
        EXPECT_EQ(SessionOrder(items), c.tags);
        // Every slot is paged in, valid or not, in slot order.
        std::vector<uint32_t> all;
        for (uint32_t slot = 0; slot < c.capacity; ++slot) all.push_back(slot);
        EXPECT_EQ(sessionLoads(), all);
    }
    EXPECT_TRUE(state->violations.empty()) << state->violations.front();
}

// Only the first 16 bytes of each 24-byte entry are decoded: a 64-bit value, a 32-bit value, and a
// word whose low byte is the kind, so 0xFFFFFF05 and 0x105 both give kind 5. The two 1024-byte
// sessions make a table of 2048 bytes. Progress is reported once per stored slot as (slot,
// capacity) but not for the live session.
TEST_F(VscQuillarFunctionTest, DecodesEntriesAndFillsTheTableInfo) {
    sim::MakerWorkLoad w = sim::BuildWorkLoad(2, 2, 0, 0, 0);
    w.itemBytes = 24;  // bytes past the first 16 of an entry are not read
    w.sessions[0] =
        sim::BuildWorkLoadSession({{0x1122334455667788ULL, 0xCAFEF00D, 0xFFFFFF05}, {1, 2, 0x105}}, 24, 1024);
    w.sessions[1] = sim::BuildWorkLoadSession({}, 24, 1024);
    w.live = sim::BuildWorkLoadSession({{9, 8, 7}}, 24, 1024);
    state->workload = w;
    ASSERT_TRUE(read());
    const std::vector<std::vector<uint64_t>> expected = {
        {77, 77, 77}, {5, 0x1122334455667788ULL, 0xCAFEF00D}, {5, 1, 2}, {7, 9, 8}};
    std::vector<std::vector<uint64_t>> got;
    for (const sWorkLoadLogItem& item : items) got.push_back({item.kind, item.value64, item.value32});
    EXPECT_EQ(got, expected);
    EXPECT_EQ(info.tableAddress, w.tableAddress);
    EXPECT_EQ(info.liveSessionAddress, w.liveSessionAddress);
    EXPECT_EQ(info.tableBytes, 2048u);
    EXPECT_EQ(info.sessionBytes, 1024u);
    EXPECT_EQ(info.itemBytes, 24u);
    EXPECT_EQ(info.sessionCapacity, 2u);
    EXPECT_EQ(info.tableNumber, 3u);
    EXPECT_EQ(info.extraWords[2], 0x33u);
    EXPECT_EQ(info.extraValues[0], 0x0101010101010101ULL);
    EXPECT_EQ(info.extraValues[3], 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_EQ(g_progress, (std::vector<std::pair<unsigned, unsigned>>{{0, 2}, {1, 2}}));
}

// Every stored session is read at the low 32 bits of the table address, since each load command
// pages its slot into that same window, using ceil(sessionBytes / 512) sectors. The live session
// is read at its own address in pieces of at most 256 sectors: 200,000 bytes need 391 sectors,
// sent as 256 and then 135 starting 256 × 512 bytes further on.
TEST_F(VscQuillarFunctionTest, MemoryReadsUseTheWindowAndTheLiveAddress) {
    struct Case {
        const char* name;
        uint64_t tableAddress;
        uint32_t sessionBytes;
        std::vector<std::pair<uint64_t, uint32_t>> reads;  // after the stored sessions'
    };
    const uint64_t live = 0x123456789ULL;
    const Case cases[] = {
        {"a live session of 200,000 bytes", 0x20000000, 200000, {{live, 256}, {live + 256 * 512, 135}}},
        {"a table above 4 GiB is read at its low 32 bits", 0x520000000ULL, 1024, {{live, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MakerWorkLoad w;
        w.tableAddress = c.tableAddress;
        w.liveSessionAddress = live;
        w.sessionBytes = c.sessionBytes;
        w.sessionCapacity = 2;
        w.sessions.assign(2, std::vector<uint8_t>(c.sessionBytes, 0));
        w.live = sim::BuildWorkLoadSession(sim::TaggedEntries(100, 2), 16, c.sessionBytes);
        state->workload = w;
        state->memoryReads.clear();
        items.clear();
        ASSERT_TRUE(read());
        EXPECT_EQ(items.size(), 2u);
        const uint32_t sessionSectors = (c.sessionBytes + 511) / 512;
        std::vector<std::pair<uint64_t, uint32_t>> expected(2, {c.tableAddress & 0xFFFFFFFFULL, sessionSectors});
        expected.insert(expected.end(), c.reads.begin(), c.reads.end());
        std::vector<std::pair<uint64_t, uint32_t>> got;
        for (const sim::MakerMemoryRead& r : state->memoryReads) got.emplace_back(r.address, r.sectors);
        EXPECT_EQ(got, expected);
    }
}

// With slot 4 of 10 aborted, progress has already been reported for slots 0 to 4, so it is
// reported before each load. The table description was filled in before the failure, yet the list
// still holds only the sentinel.
TEST_F(VscQuillarFunctionTest, AFailedCommandLeavesTheListAsItWas) {
    state->workload = sim::BuildWorkLoad(10, 10, 0, 2, 2);
    state->abortSessionLoads = {4};
    EXPECT_FALSE(read());
    EXPECT_EQ(SessionOrder(items), std::vector<uint32_t>{77});
    std::vector<std::pair<unsigned, unsigned>> expected;
    for (unsigned slot = 0; slot <= 4; ++slot) expected.emplace_back(slot, 10);
    EXPECT_EQ(g_progress, expected);
    EXPECT_EQ(info.sessionCapacity, 10u);  // the description was read before the failure

    // The table-information command itself: info stays as it was.
    sWorkLoadLogTableInfo untouched{};
    untouched.tableNumber = 0xABCD;
    info = untouched;
    // Counting from the buffer commands already sent, the third one of the next command is its
    // command sector, after the two opening sectors, so the table-information command fails before
    // info is touched.
    state->abortStep = state->bufferCommands + 3;  // its command sector
    EXPECT_FALSE(read());
    EXPECT_EQ(info.tableNumber, 0xABCDu);
    EXPECT_EQ(info.sessionBytes, 0u);
}

TEST_F(VscQuillarFunctionTest, AFailedLiveSessionKeepsTheStoredSessionsItems) {
    state->workload = sim::BuildWorkLoad(2, 2, 0, 2, 2);
    // Table information, header table, two loads and two reads, then the live read.
    state->pollQueue.assign(6, sim::MakerPoll());
    state->pollQueue.push_back({0, 2, false});
    // The seventh poll answers status 2, which the live read does not accept; the items already
    // decoded from slots 0 and 1 stay in the list.
    EXPECT_FALSE(read());
    EXPECT_EQ(SessionOrder(items), (std::vector<uint32_t>{77, 1, 2}));
}

// Each spoiled field must be refused before any buffer is read past its end. With four full slots
// and oldest 1, the stored order is 2, 3, 4, 1, and only the final case, a bad live count, keeps
// those items. In the stored-count case, the bytes 0xE8, 0x03 read as 1000 entries.
TEST_F(VscQuillarFunctionTest, HostileTableDescriptionsFailWithoutReadingPastTheirBuffers) {
    struct Case {
        const char* name;
        std::function<void(sim::MakerWorkLoad&)> spoil;
        std::vector<uint32_t> tags;  // what the list holds afterwards
    };
    const std::vector<Case> cases = {
        {"session size 0", [](sim::MakerWorkLoad& w) { w.sessionBytes = 0, w.tableBytes = 4096; }, {77}},
        {"session shorter than its count", [](sim::MakerWorkLoad& w) { w.sessionBytes = 3; }, {77}},
        {"entry size below 16", [](sim::MakerWorkLoad& w) { w.itemBytes = 15; }, {77}},
        {"huge table", [](sim::MakerWorkLoad& w) { w.tableBytes = 0xFFFFFFFF; }, {77}},
        {"huge session", [](sim::MakerWorkLoad& w) { w.sessionBytes = w.tableBytes = 0x7FFFFFFF; }, {77}},
        {"too many sessions", [](sim::MakerWorkLoad& w) { w.sessionBytes = 4, w.tableBytes = 4 * 5000; }, {77}},
        {"valid sessions beyond the table",
         [](sim::MakerWorkLoad& w) { w.sessionCapacity = 8, w.validSessions = 5; },
         {77}},
        {"oldest slot beyond the table", [](sim::MakerWorkLoad& w) { w.oldestSession = 9; }, {77}},
        {"ring larger than the table",
         [](sim::MakerWorkLoad& w) { w.sessionCapacity = w.validSessions = 9, w.oldestSession = 2; },
         {77}},
        {"stored entry count past the session",
         [](sim::MakerWorkLoad& w) { w.sessions[2][0] = 0xE8, w.sessions[2][1] = 0x03; },
         {77}},
        {"entry size larger than the session", [](sim::MakerWorkLoad& w) { w.itemBytes = 0xFFFFFFFF; }, {77}},
        {"live entry count past the session", [](sim::MakerWorkLoad& w) { w.live[3] = 0x80; }, {77, 2, 3, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::MakerWorkLoad w = sim::BuildWorkLoad(4, 4, 1, 2, 2);
        c.spoil(w);
        state->workload = w;
        items = {kSentinel};
        EXPECT_FALSE(read());
        EXPECT_EQ(SessionOrder(items), c.tags);
    }
}

// Decoding needs 4 + count × itemBytes bytes within the session: two 16-byte entries need 36, so
// 35 is refused, and a single one fits in exactly 20. A session shorter than 4 bytes, an entry
// size below 16, or a count whose product would overflow are all refused.
TEST(VscQuillarDecodeTest, SessionCountsAreBoundedByTheirSession) {
    // count, item size, session size, entries decoded (-1: refused)
    const struct {
        uint32_t count, itemBytes, sessionBytes;
        int decoded;
    } cases[] = {{0, 16, 4, 0},   {1, 16, 20, 1}, {2, 16, 35, -1},  {2, 16, 36, 2},
                 {1, 16, 19, -1}, {0, 16, 3, -1}, {1, 15, 100, -1}, {0xFFFFFFFF, 16, 1024, -1}};
    for (const auto& c : cases) {
        // The eight extra bytes keep the count at offsets 4 to 7 inside the buffer even when the
        // session is only 3 bytes long.
        std::vector<unsigned char> data(std::max<uint32_t>(c.sessionBytes, 4) + 8, 0);
        for (int i = 0; i < 4; ++i) data[4 + i] = static_cast<unsigned char>(c.count >> (8 * i));
        std::list<sWorkLoadLogItem> items;
        const bool ok = VscQuillarFunction::decodeWorkLoads(data.data(), c.itemBytes, 4, c.sessionBytes, items);
        EXPECT_EQ(ok ? static_cast<int>(items.size()) : -1, c.decoded)
            << c.count << " x " << c.itemBytes << " in " << c.sessionBytes;
    }
}

}  // namespace
