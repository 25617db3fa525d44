#pragma once
// A SMART data sector and its threshold sector filled from a few attributes,
// for tests that need real-shaped sector pairs.

#include <cstdint>
#include <cstring>

#include "core/CoreData.h"

namespace coretest {

struct Slot {
    std::uint8_t id;
    std::uint8_t value;
    std::uint8_t worst;
    std::uint64_t raw;  // raw bytes 0-5, little-endian
    std::uint8_t threshold;
};

class SmartSectors {
public:
    SmartSectors() {
        std::memset(data, 0, sizeof data);
        std::memset(threshold, 0, sizeof threshold);
        setWord(0, 0x0001);  // a common data structure revision
    }

    // Fills the next free slot of both sectors.
    SmartSectors& add(const Slot& s) {
        putSlot(m_next++, s);
        return *this;
    }

    void putSlot(int k, const Slot& s) {
        unsigned char* d = data + 2 + 12 * k;
        d[0] = s.id;
        d[1] = 0x32;  // status flags, never read
        d[3] = s.value;
        d[4] = s.worst;
        for (int i = 0; i < 6; ++i) d[5 + i] = static_cast<unsigned char>(s.raw >> (8 * i));
        unsigned char* t = threshold + 2 + 12 * k;
        t[0] = s.id;
        t[1] = s.threshold;
    }

    void setWord(std::size_t offset, std::uint16_t v) {
        data[offset] = static_cast<unsigned char>(v);
        data[offset + 1] = static_cast<unsigned char>(v >> 8);
    }

    void setDword(std::size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<unsigned char>(v >> (8 * i));
    }

    sSmartData pair(eVendorCode code) const { return sSmartData(data, threshold, code); }

    unsigned char data[kRawSectorSize];
    unsigned char threshold[kRawSectorSize];

private:
    int m_next = 0;
};

inline sAttribute MakeAttribute(std::uint8_t id, const char* name, std::uint8_t value, std::uint8_t worst,
                                std::uint8_t threshold, std::uint32_t rawLow, std::uint32_t rawHigh) {
    sAttribute a;
    a.ID = id;
    a.name = name;
    a.value = value;
    a.worst = worst;
    a.threshold = threshold;
    a.rawLow = rawLow;
    a.rawHigh = rawHigh;
    return a;
}

}  // namespace coretest
