/*
 * Stores counters of m_Bits bits each, lowest bits first, perWord = 32 / m_Bits to a word; counter
 * i lives in word i / perWord at bit (i % perWord) * m_Bits. Widths that do not divide 32 leave
 * the high bits of each word unused: 5 bits gives 6 counters and 2 idle bits. The dump functions
 * share Lines, which prints a range 32 elements at a time.
 */
#include "utility/misc/ArrayCounter.h"

#include <cstdio>

#include "utility/misc/ConsistencyCheck.h"

namespace {

constexpr unsigned int kWordBits = 32;
constexpr unsigned int kPerLine = 32;

// The end of a range over total elements: count 0, or a sum past 32 bits, means to the end.
unsigned int RangeEnd(unsigned int start, unsigned int count, unsigned int total) {
    // With total 100: start 10, count 5 gives 15; count 0 gives 100; start 0xFFFFFFF0 with count
    // 0x20 wraps and also gives 100.
    if (count == 0) return total;
    const unsigned int end = start + count;
    if (end < start) return total;
    return end < total ? end : total;
}

std::string Index10(unsigned int index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010u", index);
    return digits;
}

template <typename Element>
std::string Lines(const char* label, unsigned int start, unsigned int end, Element element) {
    std::string text;
    // 64-bit line starts: start + 32 must not wrap past the end.
    for (unsigned long long first = start; first < end; first += kPerLine) {
        // The label's second index is exclusive: from 0 to end 40 prints 0000000000 -> 0000000032,
        // then 0000000032 -> 0000000040.
        const unsigned long long last = first + kPerLine < end ? first + kPerLine : end;
        text += label + Index10(static_cast<unsigned int>(first)) + " -> " + Index10(static_cast<unsigned int>(last)) +
                ": ";
        for (unsigned long long i = first; i < last; ++i) {
            text += std::to_string(element(static_cast<unsigned int>(i))) + " ";
        }
        text += "\n";
    }
    return text;
}

}  // namespace

ArrayCounter::ArrayCounter(unsigned int counterCount, unsigned int bitsPerCounter)
    : m_Mask(0), m_Bits(0), CounterCount(counterCount) {
    m_Bits = bitsPerCounter > kWordBits ? kWordBits : (bitsPerCounter == 0 ? 1 : bitsPerCounter);
    // Never shift by the full word width.
    m_Mask = m_Bits == kWordBits ? 0xFFFFFFFFu : ((1u << m_Bits) - 1u);
    const unsigned int perWord = kWordBits / m_Bits;
    // Rounded up without the sum counterCount + perWord - 1, which could wrap.
    const unsigned int words = counterCount / perWord + (counterCount % perWord != 0 ? 1u : 0u);
    m_Words.assign(words, 0u);
}

void ArrayCounter::initCounter(unsigned int value) {
    const uint32_t v = value & m_Mask;
    uint32_t pattern = v;
    if (m_Bits < kWordBits) {
        pattern = 0;
        // With 4 bits and value 0x13, v is 3 and the pattern is 0x33333333.
        for (unsigned int i = 0; i < kWordBits / m_Bits; ++i) pattern = (pattern << m_Bits) | v;
    }
    for (auto& word : m_Words) word = pattern;
}

void ArrayCounter::getCounterPosition(unsigned int counterIndex, unsigned int& wordIndex,
                                      unsigned int& bitOffset) const {
    // An index out of range ends the process.
    TW_CHECK(counterIndex < CounterCount, "./utility/misc/ArrayCounter", 38);
    const unsigned int perWord = kWordBits / m_Bits;
    wordIndex = counterIndex / perWord;
    // Example: 4-bit counters, index 9: word 1, bit 4.
    bitOffset = (counterIndex % perWord) * m_Bits;
}

void ArrayCounter::setCounter(unsigned int counterIndex, unsigned int value) {
    unsigned int word = 0;
    unsigned int offset = 0;
    getCounterPosition(counterIndex, word, offset);
    // offset + m_Bits <= 32, so offset itself stays below the word width.
    m_Words[word] = (m_Words[word] & ~(m_Mask << offset)) | ((value & m_Mask) << offset);
}

unsigned int ArrayCounter::getCounter(unsigned int counterIndex) const {
    unsigned int word = 0;
    unsigned int offset = 0;
    getCounterPosition(counterIndex, word, offset);
    return (m_Words[word] >> offset) & m_Mask;
}

void ArrayCounter::updateCounter(unsigned int start, unsigned int count) {
    if (count == 0) return;
    const unsigned int end = RangeEnd(start, count, CounterCount);
    // setCounter masks the sum, so a 2-bit counter at 3 wraps to 0. A start at or past the last
    // counter leaves the loop empty, so the index check is never reached.
    for (unsigned int i = start; i < end; ++i) setCounter(i, getCounter(i) + 1);
}

std::string ArrayCounter::toItemString(unsigned int start, unsigned int count) const {
    const auto total = static_cast<unsigned int>(m_Words.size());
    // Elements here are whole words printed in decimal, and start and count are word indices.
    return Lines("Item ", start, RangeEnd(start, count, total), [this](unsigned int i) { return m_Words[i]; });
}

std::string ArrayCounter::toCounterString(unsigned int start, unsigned int count) const {
    return Lines("Counter ", start, RangeEnd(start, count, CounterCount),
                 [this](unsigned int i) { return getCounter(i); });
}
