/*
 * Converts between little-endian byte runs and 2-, 4- or 8-byte integers through two shared loops
 * over a byte count.
 */
#include "utility/vsc/quillar/VscByteReader.h"

namespace {

std::uint64_t ReadLittleEndian(const unsigned char* data, unsigned pos, unsigned bytes) {
    std::uint64_t value = 0;
    // Starts at the highest byte and shifts each earlier one in below it, so bytes 34 12 read as
    // 1234h.
    for (unsigned i = bytes; i > 0; --i) value = value << 8 | data[pos + i - 1];
    return value;
}

void WriteLittleEndian(unsigned char* data, unsigned pos, unsigned bytes, std::uint64_t value) {
    // Byte i takes bits 8i to 8i+7, so 1234h goes out as 34 12; bits of value above the given byte
    // count are dropped.
    for (unsigned i = 0; i < bytes; ++i) data[pos + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::uint16_t ByteToU16(const unsigned char* data, unsigned pos) {
    return static_cast<std::uint16_t>(ReadLittleEndian(data, pos, 2));
}

std::uint32_t ByteToU32(const unsigned char* data, unsigned pos) {
    return static_cast<std::uint32_t>(ReadLittleEndian(data, pos, 4));
}

std::uint64_t ByteToU64(const unsigned char* data, unsigned pos) { return ReadLittleEndian(data, pos, 8); }

void U16ToByte(unsigned char* data, unsigned pos, std::uint16_t value) { WriteLittleEndian(data, pos, 2, value); }

void U32ToByte(unsigned char* data, unsigned pos, std::uint32_t value) { WriteLittleEndian(data, pos, 4, value); }

void U64ToByte(unsigned char* data, unsigned pos, std::uint64_t value) { WriteLittleEndian(data, pos, 8, value); }
