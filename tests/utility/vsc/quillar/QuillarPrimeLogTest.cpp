/*
 * Checks the prime-log helpers on hand-built sectors and logs: the marker test and sampling rate
 * of a log sector, the plan that splits a page count into indexed reads, the build of a history
 * list from back-to-back log entries, the back-dating of capture times from stored intervals, and
 * the export file name. None of these tests touches the simulated drive; each feeds plain byte
 * vectors or lists and checks the returned values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MakerDrive.h"
#include "core/CoreUtil.h"
#include "utility/vsc/quillar/QuillarPrimeLog.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"

namespace {

namespace vc = VscQuillarConstant;

// A sector counts as a log sector only when the 32-bit word at offsets 386 to 389 and the byte at
// 390 both match; flipping one bit of the word's top byte, or adding one to the byte, is enough to
// refuse it. The sampling rate comes from byte 395 alone, so every case reads 60 whatever the
// marker.
TEST(QuillarPrimeLogTest, MarkerNeedsBothTheWordAndTheByte) {
    struct Case {
        uint32_t word;
        uint8_t byte;
        bool marked;
    };
    const Case cases[] = {{vc::kMarkerWord, vc::kMarkerByte, true},
                          {vc::kMarkerWord ^ 0x01000000, vc::kMarkerByte, false},
                          {vc::kMarkerWord, static_cast<uint8_t>(vc::kMarkerByte + 1), false},
                          {0, 0, false}};
    for (const Case& c : cases) {
        std::vector<unsigned char> sector(512, 0);
        // The word is stored little-endian, lowest byte at offset 386.
        for (int i = 0; i < 4; ++i) sector[386 + i] = static_cast<unsigned char>(c.word >> (8 * i));
        sector[390] = c.byte;
        sector[395] = 0x3C;
        EXPECT_EQ(IsQuillarSelfSmartLogSector(sector.data()), c.marked) << std::hex << c.word;
        EXPECT_EQ(QuillarSamplingRate(sector.data()), 60);
    }
}

// 133 pages at 32 per read give four full reads and one of 5 (4 × 32 + 5 = 133), each at base 0xA0
// with its read index in bits 24 to 27. The cases set the limit: 160 pages at 10 per read needs 16
// reads and passes, while 161 would need a seventeenth and is refused. Zero pages plans no reads,
// and a per-read count of zero is refused.
TEST(QuillarPrimeLogTest, ReadPlanCarriesTheReadIndexInBits24To27) {
    std::vector<sSelfSmartLogRead> reads;
    ASSERT_TRUE(PlanSelfSmartLogReads(133, 32, reads));
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const sSelfSmartLogRead& r : reads) got.emplace_back(r.lba, r.pages);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{
                       {0xA0, 32}, {0x010000A0, 32}, {0x020000A0, 32}, {0x030000A0, 32}, {0x040000A0, 5}}));

    const struct {
        unsigned pages, perRead;
        bool planned;
        size_t reads;
    } cases[] = {{0, 32, true, 0},   {133, 255, true, 1}, {160, 10, true, 16}, {161, 10, false, 0},
                 {255, 1, false, 0}, {133, 0, false, 0},  {0, 0, false, 0}};
    for (const auto& c : cases) {
        // The vector is reused from case to case, so a size of zero after a refusal shows the plan
        // also empties it.
        EXPECT_EQ(PlanSelfSmartLogReads(c.pages, c.perRead, reads), c.planned) << c.pages << "/" << c.perRead;
        EXPECT_EQ(reads.size(), c.reads);
    }
}

// Copies the entries end to end into a zeroed buffer of the given size; their total length must
// not exceed it, because std::copy does not check the bound.
std::vector<unsigned char> LogOf(const std::vector<std::vector<uint8_t>>& entries, size_t bytes) {
    std::vector<unsigned char> log(bytes, 0);
    size_t at = 0;
    for (const auto& entry : entries) {
        std::copy(entry.begin(), entry.end(), log.begin() + at);
        at += entry.size();
    }
    return log;
}

// Reads each record's attribute 9 raw value, which the tests use as a stamp; at() throws if a
// record lacks attribute 9.
std::vector<uint32_t> Stamps(const std::list<sDriveInfo>& history) {
    std::vector<uint32_t> stamps;
    for (const sDriveInfo& d : history) stamps.push_back(d.smartInfo.attributes.at(9).rawLow);
    return stamps;
}

// The ring wraps after its two newest entries, so the export begins at the third entry, the
// smallest stamp 3, runs to 365, and ends with the two wrapped entries 366 and 367.
TEST(QuillarPrimeLogTest, RingIsExportedOldestFirst) {
    // Stamps 366, 367, 3, 4, ..., 365 in reading order; each entry logs its stamp as attribute 9.
    std::vector<std::vector<uint8_t>> entries;
    for (uint32_t i = 0; i < 365; ++i) {
        // i = 0 and 1 give 366 and 367; from i = 2 the stamp is i + 1, so the last entry, i = 364,
        // holds 365.
        const uint32_t stamp = i < 2 ? 366 + i : i + 1;
        entries.push_back(sim::BuildSelfLogEntry(stamp, 1, {{9, 100, stamp}}));
    }
    const std::vector<unsigned char> log = LogOf(entries, 133 * 512);
    sSmartInfo current;
    sDriveInfo working;
    std::list<sDriveInfo> history;
    BuildPrimeHistory(log.data(), log.size(), current, working, history);
    std::vector<uint32_t> expected;
    for (uint32_t s = 3; s <= 367; ++s) expected.push_back(s);
    EXPECT_EQ(Stamps(history), expected);
}

// The entry with stamp 0 counts as empty and adds no record. From the other entry, value and raw
// low come from the log, while worst, threshold, raw high and note are kept from the current
// reading, and the name is looked up again. Identity fields are copied from the working record,
// and the current reading itself gains no new IDs.
TEST(QuillarPrimeLogTest, EntriesOverlayTheCurrentReading) {
    sSmartInfo current;
    sAttribute hours;
    hours.ID = 9;
    hours.value = 99;
    hours.worst = 42;
    hours.threshold = 7;
    hours.rawLow = 1;
    hours.rawHigh = 0x55;
    hours.note = "note";
    current.attributes[9] = hours;
    sDriveInfo working;
    working.identify.serial = "SER";
    const std::vector<unsigned char> log =
        LogOf({sim::BuildSelfLogEntry(0, 5, {{9, 1, 1}}),  // empty entry
               sim::BuildSelfLogEntry(10, 30, {{9, 88, 1234}, {0, 7, 7}, {7, 3, 4}, {5, 60, 61}})},
              2 * 186 + 100);  // the tail is too short for a third entry
    std::list<sDriveInfo> history;
    BuildPrimeHistory(log.data(), log.size(), current, working, history);
    ASSERT_EQ(history.size(), 1u);
    const sDriveInfo& record = history.front();
    EXPECT_EQ(record.identify.serial, "SER");
    EXPECT_EQ(record.captureTime, 30);                  // the interval until capture times are given
    ASSERT_EQ(record.smartInfo.attributes.size(), 3u);  // slot ID 0 adds nothing
    const sAttribute& a9 = record.smartInfo.attributes.at(9);
    EXPECT_EQ(a9.value, 88);
    EXPECT_EQ(a9.rawLow, 1234u);
    EXPECT_EQ(a9.worst, 42);
    EXPECT_EQ(a9.threshold, 7);
    EXPECT_EQ(a9.rawHigh, 0x55u);
    EXPECT_EQ(a9.note, "note");
    std::string name;
    ASSERT_TRUE(CoreUtil::LookupAttributeName(9, name, VENDOR_CODE_DEFAULT));
    EXPECT_EQ(a9.name, name);
    // An ID the current reading lacks keeps what the log holds; one the
    // dictionary lacks is named "Reserved_Attribute".
    ASSERT_FALSE(CoreUtil::LookupAttributeName(7, name, VENDOR_CODE_DEFAULT));
    const sAttribute& a7 = record.smartInfo.attributes.at(7);
    EXPECT_EQ(a7.ID, 7);
    EXPECT_EQ(a7.value, 3);
    EXPECT_EQ(a7.rawLow, 4u);
    EXPECT_EQ(a7.worst, 0);
    EXPECT_EQ(a7.name, "Reserved_Attribute");
    EXPECT_EQ(record.smartInfo.attributes.at(5).ID, 5);
    EXPECT_EQ(current.attributes.count(7), 0u);
}

// Each interval counts 60 seconds, and each record is dated back from the next one by that next
// record's interval: the last gets 100000, the middle 100000 − 30 × 60, and the first a further 20
// × 60 earlier, so the first record's own interval of 10 is never used.
TEST(QuillarPrimeLogTest, CaptureTimesStepBackByTheNewerIntervals) {
    std::list<sDriveInfo> history(3);
    const int64_t intervals[] = {10, 20, 30};
    int i = 0;
    for (sDriveInfo& d : history) d.captureTime = intervals[i++];
    history.back().captureTime |= 0x10000;  // only the low 16 bits are an interval
    AssignCaptureTimes(history, 100000);
    std::vector<int64_t> times;
    for (const sDriveInfo& d : history) times.push_back(d.captureTime);
    EXPECT_EQ(times, (std::vector<int64_t>{100000 - 3000, 100000 - 1800, 100000}));
}

// tm_year counts from 1900 and tm_mon from zero, so both are shifted before they appear in the
// name; each field is written zero-padded.
TEST(QuillarPrimeLogTest, FileNameFromTheLocalTime) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 1;
    t.tm_sec = 7;
    EXPECT_EQ(PrimeLogFileName(t), "OrlascPrimeLog_20240305_090107.txt");
}

}  // namespace
