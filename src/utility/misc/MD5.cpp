/*
 * Computes MD5 in three stages. init loads the chaining state; update gathers input into 64-byte
 * blocks and passes each full block to transform; finalize pads, appends the bit length and stores
 * the 16-byte digest. Once finalize has run, update does nothing, and only then do getDigestBuffer
 * and toHexString return the digest. Calling init again makes the object reusable.
 */
#include "utility/misc/MD5.h"

#include <cstdio>
#include <cstring>

#include "utility/misc/MD5Util.h"

MD5::MD5() { init(); }

MD5::MD5(const std::string& text) {
    init();
    update(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()));
    finalize();
}

// Loads the RFC 1321 initial chaining values and clears the finalized flag, so the object can hash
// a new message.
void MD5::init() {
    m_Finalized = false;
    std::memset(m_Buffer, 0, sizeof m_Buffer);
    std::memset(m_Digest, 0, sizeof m_Digest);
    m_Count[0] = 0;
    m_Count[1] = 0;
    m_State[0] = 0x67452301;
    m_State[1] = 0xefcdab89;
    m_State[2] = 0x98badcfe;
    m_State[3] = 0x10325476;
}

void MD5::update(const unsigned char* input, unsigned int length) {
    // Skips null input, empty input and input after finalize, leaving the counts untouched.
    if (m_Finalized || input == nullptr || length == 0) return;
    // The number of bytes already waiting in m_Buffer: the bit count divided by 8, modulo 64.
    unsigned int index = (m_Count[0] >> 3) & 0x3F;
    // m_Count is a 64-bit bit count split into two words. bits keeps only the low 32 bits of
    // length*8, the comparison adds the carry, and length >> 29 adds the bits the shift lost. For
    // length 2^29, bits is 0 and m_Count[1] grows by 1.
    const uint32_t bits = length << 3;
    m_Count[0] += bits;
    if (m_Count[0] < bits) ++m_Count[1];
    m_Count[1] += length >> 29;

    // With an empty buffer and 100 bytes, partLength is 64. One block is filled and transformed,
    // the loop stops because 127 is not below 100, and 36 bytes are left buffered.
    const unsigned int partLength = 64 - index;
    unsigned int i = 0;
    if (length >= partLength) {
        std::memcpy(&m_Buffer[index], input, partLength);
        transform(m_Buffer);
        for (i = partLength; i + 63 < length; i += 64) transform(&input[i]);
        index = 0;
    }
    // Keeps the tail that does not fill a block until the next update or finalize.
    std::memcpy(&m_Buffer[index], &input[i], length - i);
}

// Reads the block as 16 little-endian words and runs four rounds of 16 steps. Each step updates
// one of a, d, c, b in turn. The results are then added into m_State, so every block builds on the
// state left by the previous one.
void MD5::transform(const unsigned char* block) {
    using U = MD5Util;
    uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3];
    uint32_t x[16];
    MD5Util::decode(x, block, 64);

    U::FF(a, b, c, d, x[0], 7, 0xd76aa478);
    U::FF(d, a, b, c, x[1], 12, 0xe8c7b756);
    U::FF(c, d, a, b, x[2], 17, 0x242070db);
    U::FF(b, c, d, a, x[3], 22, 0xc1bdceee);
    U::FF(a, b, c, d, x[4], 7, 0xf57c0faf);
    U::FF(d, a, b, c, x[5], 12, 0x4787c62a);
    U::FF(c, d, a, b, x[6], 17, 0xa8304613);
    U::FF(b, c, d, a, x[7], 22, 0xfd469501);
    U::FF(a, b, c, d, x[8], 7, 0x698098d8);
    U::FF(d, a, b, c, x[9], 12, 0x8b44f7af);
    U::FF(c, d, a, b, x[10], 17, 0xffff5bb1);
    U::FF(b, c, d, a, x[11], 22, 0x895cd7be);
    U::FF(a, b, c, d, x[12], 7, 0x6b901122);
    U::FF(d, a, b, c, x[13], 12, 0xfd987193);
    U::FF(c, d, a, b, x[14], 17, 0xa679438e);
    U::FF(b, c, d, a, x[15], 22, 0x49b40821);

    U::GG(a, b, c, d, x[1], 5, 0xf61e2562);
    U::GG(d, a, b, c, x[6], 9, 0xc040b340);
    U::GG(c, d, a, b, x[11], 14, 0x265e5a51);
    U::GG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    U::GG(a, b, c, d, x[5], 5, 0xd62f105d);
    U::GG(d, a, b, c, x[10], 9, 0x02441453);
    U::GG(c, d, a, b, x[15], 14, 0xd8a1e681);
    U::GG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    U::GG(a, b, c, d, x[9], 5, 0x21e1cde6);
    U::GG(d, a, b, c, x[14], 9, 0xc33707d6);
    U::GG(c, d, a, b, x[3], 14, 0xf4d50d87);
    U::GG(b, c, d, a, x[8], 20, 0x455a14ed);
    U::GG(a, b, c, d, x[13], 5, 0xa9e3e905);
    U::GG(d, a, b, c, x[2], 9, 0xfcefa3f8);
    U::GG(c, d, a, b, x[7], 14, 0x676f02d9);
    U::GG(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    U::HH(a, b, c, d, x[5], 4, 0xfffa3942);
    U::HH(d, a, b, c, x[8], 11, 0x8771f681);
    U::HH(c, d, a, b, x[11], 16, 0x6d9d6122);
    U::HH(b, c, d, a, x[14], 23, 0xfde5380c);
    U::HH(a, b, c, d, x[1], 4, 0xa4beea44);
    U::HH(d, a, b, c, x[4], 11, 0x4bdecfa9);
    U::HH(c, d, a, b, x[7], 16, 0xf6bb4b60);
    U::HH(b, c, d, a, x[10], 23, 0xbebfbc70);
    U::HH(a, b, c, d, x[13], 4, 0x289b7ec6);
    U::HH(d, a, b, c, x[0], 11, 0xeaa127fa);
    U::HH(c, d, a, b, x[3], 16, 0xd4ef3085);
    U::HH(b, c, d, a, x[6], 23, 0x04881d05);
    U::HH(a, b, c, d, x[9], 4, 0xd9d4d039);
    U::HH(d, a, b, c, x[12], 11, 0xe6db99e5);
    U::HH(c, d, a, b, x[15], 16, 0x1fa27cf8);
    U::HH(b, c, d, a, x[2], 23, 0xc4ac5665);

    U::II(a, b, c, d, x[0], 6, 0xf4292244);
    U::II(d, a, b, c, x[7], 10, 0x432aff97);
    U::II(c, d, a, b, x[14], 15, 0xab9423a7);
    U::II(b, c, d, a, x[5], 21, 0xfc93a039);
    U::II(a, b, c, d, x[12], 6, 0x655b59c3);
    U::II(d, a, b, c, x[3], 10, 0x8f0ccc92);
    U::II(c, d, a, b, x[10], 15, 0xffeff47d);
    U::II(b, c, d, a, x[1], 21, 0x85845dd1);
    U::II(a, b, c, d, x[8], 6, 0x6fa87e4f);
    U::II(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    U::II(c, d, a, b, x[6], 15, 0xa3014314);
    U::II(b, c, d, a, x[13], 21, 0x4e0811a1);
    U::II(a, b, c, d, x[4], 6, 0xf7537e82);
    U::II(d, a, b, c, x[11], 10, 0xbd3af235);
    U::II(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    U::II(b, c, d, a, x[9], 21, 0xeb86d391);

    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
}

void MD5::finalize() {
    if (m_Finalized) return;
    static const unsigned char kPadding[64] = {0x80};
    unsigned char bits[8];
    // The length is encoded before padding, because the update calls below also advance m_Count.
    MD5Util::encode(bits, m_Count, 8);
    const unsigned int index = (m_Count[0] >> 3) & 0x3F;
    // Pads up to 56 bytes into a block. For index 60, 60 bytes are added, filling 120, so the
    // 8-byte length then completes the last block exactly.
    const unsigned int padLength = index < 56 ? 56 - index : 120 - index;
    update(kPadding, padLength);
    update(bits, 8);
    MD5Util::encode(m_Digest, m_State, 16);
    // Clears the buffered message bytes and counts. m_Finalized is set last, because update
    // refuses input once it is set.
    std::memset(m_Buffer, 0, sizeof m_Buffer);
    m_Count[0] = 0;
    m_Count[1] = 0;
    m_Finalized = true;
}

bool MD5::getDigestBuffer(unsigned char* out) const {
    if (!m_Finalized || out == nullptr) return false;
    std::memcpy(out, m_Digest, sizeof m_Digest);
    return true;
}

std::string MD5::toHexString() const {
    if (!m_Finalized) return std::string();
    std::string text;
    for (unsigned char byte : m_Digest) {
        char digits[3];
        // Two lowercase digits per byte; digits holds two characters plus the terminator.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}
