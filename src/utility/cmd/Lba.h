/*
 * A 64-bit block address split into low and high 32-bit words, with carrying addition.
 */
#pragma once
// A 64-bit logical block address held as two 32-bit words.

#include <cstdint>

struct sLBA {
    std::uint32_t low;
    std::uint32_t high;

    sLBA() : low(0), high(0) {}
    sLBA(std::uint32_t lowWord, std::uint32_t highWord) : low(lowWord), high(highWord) {}

    sLBA operator+(const sLBA& other) const {
        sLBA sum(low + other.low, high + other.high);
        // Unsigned wrap leaves the low sum below an addend: 0xFFFFFFFF plus 1 gives low 0 and high
        // plus one.
        if (sum.low < low || sum.low < other.low) ++sum.high;
        return sum;
    }
    sLBA operator+(std::uint32_t value) const { return *this + sLBA(value, 0); }
    bool operator==(const sLBA& other) const { return low == other.low && high == other.high; }
};
