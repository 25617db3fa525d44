#pragma once
// Small unsigned counters of 1 to 32 bits packed side by side into 32-bit words.

#include <cstdint>
#include <string>
#include <vector>

class ArrayCounter {
public:
    // bitsPerCounter above 32 is taken as 32, 0 as 1.
    ArrayCounter(unsigned int counterCount, unsigned int bitsPerCounter);

    // Every counter place, the spare ones of the last word included.
    void initCounter(unsigned int value);
    void getCounterPosition(unsigned int counterIndex, unsigned int& wordIndex, unsigned int& bitOffset) const;
    void setCounter(unsigned int counterIndex, unsigned int value);
    unsigned int getCounter(unsigned int counterIndex) const;
    // Adds 1 (wrapping) to each counter of [start, start+count), clipped to the counters.
    void updateCounter(unsigned int start, unsigned int count);
    // 32 elements a line; count 0 means to the end.
    std::string toItemString(unsigned int start, unsigned int count) const;
    std::string toCounterString(unsigned int start, unsigned int count) const;

private:
    uint32_t m_Mask;
    unsigned int m_Bits;
    unsigned int CounterCount;
    std::vector<uint32_t> m_Words;
};
