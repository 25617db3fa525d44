#pragma once
// Little-endian reads and writes of drive data. No bounds check: the caller
// keeps every byte inside its buffer.

#include <cstdint>

std::uint16_t ByteToU16(const unsigned char* data, unsigned pos);
std::uint32_t ByteToU32(const unsigned char* data, unsigned pos);
std::uint64_t ByteToU64(const unsigned char* data, unsigned pos);

void U16ToByte(unsigned char* data, unsigned pos, std::uint16_t value);
void U32ToByte(unsigned char* data, unsigned pos, std::uint32_t value);
void U64ToByte(unsigned char* data, unsigned pos, std::uint64_t value);
