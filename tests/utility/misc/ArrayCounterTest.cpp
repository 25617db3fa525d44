/*
 * Tests ArrayCounter, which packs counters of one bit width into 32-bit words without letting a
 * counter cross a word boundary. getCounterPosition maps an index to a word and bit offset. Stored
 * values are cut to the width, and increments wrap at it. The text forms print counters or raw
 * words in lines of 32, and an index at or past the count fails a check that ends the process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "utility/misc/ArrayCounter.h"
#include "utility/misc/ConsistencyCheck.h"

namespace {

// Each word holds floor(32 / bits) counters. For 3-bit counters that is 10 per word, so index 9 is
// word 0 offset 27 and index 10 starts word 1. For 5-bit counters it is 6 per word, so index 7 is
// word 1 offset 5. Widths of 32 or more hold one counter per word.
TEST(ArrayCounterTest, PackingAndPositions) {
    const struct {
        unsigned int count, bits, index, word, offset;
    } cases[] = {
        {10, 3, 9, 0, 27}, {11, 3, 10, 1, 0}, {40, 1, 33, 1, 1}, {5, 40, 4, 4, 0},
        {5, 32, 3, 3, 0},  {9, 5, 7, 1, 5},   {4, 16, 3, 1, 16}, {3, 0, 2, 0, 2},  // 0 bits taken as 1
    };
    for (const auto& c : cases) {
        ArrayCounter counter(c.count, c.bits);
        unsigned int word = 99, offset = 99;
        counter.getCounterPosition(c.index, word, offset);
        EXPECT_EQ(word, c.word) << c.count << "x" << c.bits;
        EXPECT_EQ(offset, c.offset) << c.count << "x" << c.bits;
    }
}

TEST(ArrayCounterTest, ValuesAreMaskedAndNeighboursUntouched) {
    ArrayCounter counter(10, 3);
    counter.initCounter(0xFFFFFFFFu);
    // One word: counters in bits 0-29, bits 30 and 31 belong to no counter.
    EXPECT_EQ(counter.toItemString(0, 0), "Item 0000000000 -> 0000000001: 1073741823 \n");
    counter.setCounter(9, 0xFFFFFFFFu);
    // Storing 2 (binary 010) in counter 4 clears only bits 12 and 14, hence ~(5 << 12). The
    // 0xFFFFFFFF stored in counter 9 is cut to 7, so bits 30 and 31 stay clear.
    counter.setCounter(4, 2);
    EXPECT_EQ(counter.getCounter(4), 2u);
    EXPECT_EQ(counter.getCounter(3), 7u);
    EXPECT_EQ(counter.getCounter(5), 7u);
    EXPECT_EQ(counter.toItemString(0, 0),
              "Item 0000000000 -> 0000000001: " + std::to_string(0x3FFFFFFFu & ~(5u << 12)) + " \n");

    // A width over 32 keeps the full 32-bit value.
    ArrayCounter wide(5, 40);
    wide.setCounter(4, 4294967295u);
    EXPECT_EQ(wide.getCounter(4), 4294967295u);
    EXPECT_EQ(wide.getCounter(3), 0u);
    wide.initCounter(123456789u);
    EXPECT_EQ(wide.getCounter(0), 123456789u);

    ArrayCounter nibbles(8, 4);
    // 0x1F is cut to its low four bits, 15. Init with 0x15 stores 5 in every nibble, giving
    // 0x55555555.
    nibbles.setCounter(2, 0x1F);
    EXPECT_EQ(nibbles.getCounter(2), 15u);
    nibbles.initCounter(0x15);
    EXPECT_EQ(nibbles.toItemString(0, 0), "Item 0000000000 -> 0000000001: " + std::to_string(0x55555555u) + " \n");
}

TEST(ArrayCounterTest, RangeIncrementsWrapAndClip) {
    // updateCounter(start, length) adds 1 to each counter in [start, start + length), clipped to
    // the count and wrapping at the width. For example, 15 + 1 in 4 bits gives 0, and a length of
    // 0 changes nothing.
    ArrayCounter counter(12, 4);
    counter.setCounter(1, 15);
    counter.updateCounter(1, 1);
    EXPECT_EQ(counter.getCounter(1), 0u);
    counter.updateCounter(5, 0);
    EXPECT_EQ(counter.toCounterString(0, 0), "Counter 0000000000 -> 0000000012: 0 0 0 0 0 0 0 0 0 0 0 0 \n");
    counter.updateCounter(10, 10);             // only the last two
    counter.updateCounter(0xFFFFFFF0u, 0x20);  // the sum wraps: to the end, from a start past it
    counter.updateCounter(3, 0xFFFFFFFFu);     // the sum wraps: from 3 to the end
    // Tally: (10, 10) adds to 10-11 only, (0xFFFFFFF0, 0x20) adds nothing, and (3, 0xFFFFFFFF)
    // adds to 3-11. So 0-2 stay 0, 3-9 reach 1, and 10-11 reach 2.
    EXPECT_EQ(counter.toCounterString(0, 0), "Counter 0000000000 -> 0000000012: 0 0 0 1 1 1 1 1 1 1 2 2 \n");
}

TEST(ArrayCounterTest, TextFormsSplitIntoLinesOf32) {
    // Each text line covers at most 32 counters and shows its start and end indexes as zero-padded
    // ten-digit numbers. A length of 0 means to the end, an end past the count is clipped, and a
    // start past the count yields "".
    ArrayCounter counter(40, 8);
    counter.initCounter(1);
    const std::string text = counter.toCounterString(0, 0);
    std::string ones32;
    for (int i = 0; i < 32; ++i) ones32 += "1 ";
    EXPECT_EQ(text,
              "Counter 0000000000 -> 0000000032: " + ones32 + "\nCounter 0000000032 -> 0000000040: 1 1 1 1 1 1 1 1 \n");
    EXPECT_EQ(counter.toCounterString(38, 5), "Counter 0000000038 -> 0000000040: 1 1 \n");
    EXPECT_EQ(counter.toCounterString(50, 0), "");

    // toItemString prints whole words, and with 32-bit counters word 3 is counter 3.
    ArrayCounter words(10, 32);
    words.setCounter(3, 7);
    EXPECT_EQ(words.toItemString(3, 2), "Item 0000000003 -> 0000000005: 7 0 \n");

    ArrayCounter empty(0, 8);
    EXPECT_EQ(empty.toItemString(0, 0), "");
    EXPECT_EQ(empty.toCounterString(0, 0), "");
}

TEST(ArrayCounterTest, HugeCountsDoNotWrapTheWordCount) {
    // 2^32 - 1 one-bit counters need 134217728 words, not a wrapped count of 0.
    ArrayCounter counter(0xFFFFFFFFu, 1);
    counter.setCounter(0xFFFFFFFEu, 1);
    EXPECT_EQ(counter.getCounter(0xFFFFFFFEu), 1u);
    // The end index shown is the count itself, 4294967295.
    EXPECT_EQ(counter.toCounterString(0xFFFFFFF0u, 0).substr(0, 42), "Counter 4294967280 -> 4294967295: 0 0 0 0 ");
}

void ReadPastTheEnd() {
    std::fflush(stdout);
    // Redirects stdout to stderr so the check report reaches the death test's matcher.
    std::freopen("/dev/stderr", "w", stdout);
    ArrayCounter counter(0, 8);
    counter.getCounter(0);
}

void WritePastTheEnd() {
    std::fflush(stdout);
    std::freopen("/dev/stderr", "w", stdout);
    ArrayCounter counter(10, 3);
    counter.setCounter(10, 1);
}

// An index equal to the count fails the check counterIndex < CounterCount on both read and write.
// An empty counter fails even at index 0.
TEST(ArrayCounterTest, IndexPastTheCountFailsTheCheck) {
    const char* report =
        "^\\[assert\\] expr\\(counterIndex < CounterCount\\)\n         file\\(\\./utility/misc/ArrayCounter\\)\n"
        "         line\\(38\\)\n$";
    EXPECT_EXIT(ReadPastTheEnd(), testing::ExitedWithCode(kFailedCheckExitStatus), report);
    EXPECT_EXIT(WritePastTheEnd(), testing::ExitedWithCode(kFailedCheckExitStatus), report);
}

}  // namespace
