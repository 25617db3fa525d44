#pragma once
// The MD5 message digest of RFC 1321, fed incrementally.

#include <cstdint>
#include <string>

class MD5 {
public:
    MD5();
    explicit MD5(const std::string& text);

    void init();
    void update(const unsigned char* input, unsigned int length);
    void transform(const unsigned char* block);
    // Pads and stores the digest; later calls, and updates after it, change nothing.
    void finalize();
    // False until finalize has run, or for a null out.
    bool getDigestBuffer(unsigned char* out) const;
    // 32 lowercase hex digits once finalized, else empty.
    std::string toHexString() const;

private:
    bool m_Finalized;
    unsigned char m_Buffer[64];
    unsigned char m_Digest[16];
    uint32_t m_State[4];
    uint32_t m_Count[2];
};
