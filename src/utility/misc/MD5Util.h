#pragma once
// The auxiliary functions, step operations and byte-order conversions of RFC 1321.

#include <cstdint>

class MD5Util {
public:
    MD5Util() = delete;

    // For each bit, takes y where x is 1 and z where x is 0.
    static uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
    static uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
    static uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
    static uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }
    // count is 1 to 31 in every step of the digest.
    static uint32_t rotate_left(uint32_t x, unsigned int count) { return (x << count) | (x >> (32 - count)); }

    // Adds the round function, message word x and constant ac to a, rotates left by s, then adds
    // b. Only a changes; transform passes the four words in shifted order so that each is updated
    // in turn.
    static void FF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, unsigned int s, uint32_t ac) {
        a = rotate_left(a + F(b, c, d) + x + ac, s) + b;
    }
    static void GG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, unsigned int s, uint32_t ac) {
        a = rotate_left(a + G(b, c, d) + x + ac, s) + b;
    }
    static void HH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, unsigned int s, uint32_t ac) {
        a = rotate_left(a + H(b, c, d) + x + ac, s) + b;
    }
    static void II(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, unsigned int s, uint32_t ac) {
        a = rotate_left(a + I(b, c, d) + x + ac, s) + b;
    }

    // length in bytes, a multiple of 4.
    static void decode(uint32_t* output, const unsigned char* input, unsigned int length);
    static void encode(unsigned char* output, const uint32_t* input, unsigned int length);
};
