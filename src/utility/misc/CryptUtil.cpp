/*
 * Stamps buffers and sectors with MD5 digests and checks them. A buffer's trailer is its last
 * kDigestSize bytes, holding the digest of everything before it. EncryptSector first writes four
 * fixed signature digests, one at the end of each 128-byte quarter, then writes the trailer, which
 * takes the fourth signature's place. VerifySector checks the first three signatures and then the
 * trailer. The mode switches pick the MD5 or SHA256 function, and any other mode value returns
 * false.
 */
#include "utility/misc/CryptUtil.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "utility/misc/MD5.h"

namespace {

// The mark of our own sectors: phrase, index as 8 digits, closing character.
constexpr char kSignaturePhrase[] = "ZQTARNWICK-SECTOR-STAMP-SIGNATURE-";
static_assert(sizeof kSignaturePhrase - 1 == 34, "the signature phrase is 34 characters");
constexpr char kSignatureClose = '!';

// The four places sit at 112, 240, 368 and 496, each the last 16 bytes of a quarter.
constexpr unsigned int kSignatureCount = 4;
constexpr unsigned int kQuarter = 128;
constexpr unsigned int kSignatureOffset = kQuarter - CryptUtil::kDigestSize;
static_assert(kSignatureOffset == 112, "signature i lies at 112 + 128 * i");
static_assert(kSignatureOffset + (kSignatureCount - 1) * kQuarter == 496, "the last place is the trailer's");

std::string SignatureText(unsigned int index) {
    char number[16];
    // Index 7 gives the phrase, then 00000007, then the closing character: 43 characters in all.
    std::snprintf(number, sizeof number, "%08u", index);
    return std::string(kSignaturePhrase) + number + kSignatureClose;
}

// Signature places 0 .. count-1 hold their digests.
bool SignaturesMatch(const unsigned char* sector, unsigned int count, eCryptMode mode) {
    // Stops at the first place whose bytes differ or whose digest cannot be made.
    for (unsigned int i = 0; i < count; ++i) {
        unsigned char digest[CryptUtil::kDigestSize];
        if (!CryptUtil::GetSignatureChecksum(i, digest, mode)) return false;
        if (std::memcmp(digest, sector + kSignatureOffset + kQuarter * i, sizeof digest) != 0) return false;
    }
    return true;
}

}  // namespace

bool CryptUtil::Checksum_MD5(const unsigned char* data, unsigned int length, unsigned char* out) {
    // A zero length is refused, so an empty buffer has no checksum.
    if (data == nullptr || length == 0 || out == nullptr) return false;
    MD5 md5;
    md5.update(data, length);
    md5.finalize();
    return md5.getDigestBuffer(out);
}

bool CryptUtil::Encrypt_MD5(unsigned char* data, unsigned int length) {
    // The buffer must be longer than one digest; with 512 bytes, bytes 0..495 are hashed and the
    // digest goes into 496..511.
    if (data == nullptr || length <= kDigestSize) return false;
    unsigned char digest[kDigestSize];
    if (!Checksum_MD5(data, length - kDigestSize, digest)) return false;
    std::memcpy(data + length - kDigestSize, digest, kDigestSize);
    return true;
}

bool CryptUtil::Verify_MD5(const unsigned char* data, unsigned int length) {
    if (data == nullptr || length <= kDigestSize) return false;
    unsigned char digest[kDigestSize];
    if (!Checksum_MD5(data, length - kDigestSize, digest)) return false;
    return std::memcmp(data + length - kDigestSize, digest, kDigestSize) == 0;
}

bool CryptUtil::Checksum_SHA256(const unsigned char*, unsigned int, unsigned char*) { return false; }

bool CryptUtil::Encrypt_SHA256(unsigned char*, unsigned int) { return false; }

bool CryptUtil::Verify_SHA256(const unsigned char*, unsigned int) { return false; }

bool CryptUtil::GetBufferChecksum(const unsigned char* data, unsigned int length, unsigned char* out, eCryptMode mode) {
    switch (mode) {
        case CRYPT_MODE_MD5:
            return Checksum_MD5(data, length, out);
        case CRYPT_MODE_SHA256:
            return Checksum_SHA256(data, length, out);
    }
    // Reached only for a mode value outside both cases.
    return false;
}

bool CryptUtil::EncryptBuffer(unsigned char* data, unsigned int length, eCryptMode mode) {
    switch (mode) {
        case CRYPT_MODE_MD5:
            return Encrypt_MD5(data, length);
        case CRYPT_MODE_SHA256:
            return Encrypt_SHA256(data, length);
    }
    return false;
}

bool CryptUtil::VerifyBuffer(const unsigned char* data, unsigned int length, eCryptMode mode) {
    switch (mode) {
        case CRYPT_MODE_MD5:
            return Verify_MD5(data, length);
        case CRYPT_MODE_SHA256:
            return Verify_SHA256(data, length);
    }
    return false;
}

bool CryptUtil::GetSignatureChecksum(unsigned int index, unsigned char* out, eCryptMode mode) {
    // The text depends only on index, so each place gets the same digest in every sector.
    const std::string text = SignatureText(index);
    return GetBufferChecksum(reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<unsigned int>(text.size()), out, mode);
}

bool CryptUtil::EncryptSignature(unsigned char* sector, eCryptMode mode) {
    if (sector == nullptr) return false;
    for (unsigned int i = 0; i < kSignatureCount; ++i) {
        unsigned char digest[kDigestSize];
        if (!GetSignatureChecksum(i, digest, mode)) return false;
        std::memcpy(sector + kSignatureOffset + kQuarter * i, digest, kDigestSize);
    }
    return true;
}

bool CryptUtil::VerifySignature(const unsigned char* sector, eCryptMode mode) {
    if (sector == nullptr) return false;
    return SignaturesMatch(sector, kSignatureCount, mode);
}

bool CryptUtil::EncryptSector(unsigned char* data, unsigned int count, eCryptMode mode) {
    if (data == nullptr || count == 0) return false;
    for (unsigned int k = 0; k < count; ++k) {
        // size_t keeps kSectorSize * k from wrapping unsigned int on large counts; data must hold
        // count whole sectors.
        unsigned char* sector = data + static_cast<std::size_t>(kSectorSize) * k;
        // The signature digests are MD5 whatever the checksum mode.
        EncryptSignature(sector, CRYPT_MODE_MD5);
        // The trailer is written after the signatures, so the checksum is taken over the stamped
        // signature places that lie before it.
        if (!EncryptBuffer(sector, kSectorSize, mode)) return false;
    }
    return true;
}

bool CryptUtil::VerifySector(const unsigned char* data, unsigned int count, eCryptMode mode) {
    if (data == nullptr || count == 0) return false;
    for (unsigned int k = 0; k < count; ++k) {
        const unsigned char* sector = data + static_cast<std::size_t>(kSectorSize) * k;
        // The fourth signature place holds the trailer once stamped, so the
        // signature is judged by the first three places.
        if (!SignaturesMatch(sector, kSignatureCount - 1, CRYPT_MODE_MD5)) return false;
        // A sector is judged on its signatures before its checksum, and the first failing sector
        // ends the loop.
        if (!VerifyBuffer(sector, kSectorSize, mode)) return false;
    }
    return true;
}
