#pragma once
// An owned byte array allocated in whole sectors: the data of one data phase
// of the vendor-specific command protocol.

#include <cstdint>

struct sBuffer {
    // Largest array a data phase may ask for: 65535 sectors, the most a
    // 16-bit sector count can carry. Counts come from drive data.
    static constexpr std::uint32_t kMaxSectors = 0xFFFF;

    unsigned char* data;
    std::uint32_t size;  // bytes

    sBuffer() { reset(); }
    ~sBuffer() { free(); }
    sBuffer(const sBuffer&) = delete;
    sBuffer& operator=(const sBuffer&) = delete;

    // Forgets the array without releasing it.
    void reset();
    // Releases the current array, then allocates count sectors (contents not
    // cleared). False, with the buffer empty, for a count above kMaxSectors
    // or when the memory cannot be had.
    bool allocateSector(unsigned count);
    // The caller keeps offset + length within size.
    void copyTo(unsigned char* destination, const unsigned& length, unsigned offset) const;
    void free();
    std::uint32_t sectors() const { return size / 512; }
};
