#pragma once
// MD5 checksums of buffers, a 16-byte checksum trailer and the stamp that
// marks a 512-byte sector as ours. "Encrypt" means writing a digest into the
// data: no cipher is involved.

// A fixed underlying type: a value from outside is still a value, refused by the dispatch.
enum eCryptMode : int { CRYPT_MODE_MD5 = 0, CRYPT_MODE_SHA256 = 1 };

class CryptUtil {
public:
    CryptUtil() = delete;

    static constexpr unsigned int kDigestSize = 16;
    static constexpr unsigned int kSectorSize = 512;

    static bool Checksum_MD5(const unsigned char* data, unsigned int length, unsigned char* out);
    // Writes the digest of the first length-16 bytes into the last 16.
    static bool Encrypt_MD5(unsigned char* data, unsigned int length);
    static bool Verify_MD5(const unsigned char* data, unsigned int length);
    // SHA-256 is not implemented: always false, nothing written.
    static bool Checksum_SHA256(const unsigned char* data, unsigned int length, unsigned char* out);
    static bool Encrypt_SHA256(unsigned char* data, unsigned int length);
    static bool Verify_SHA256(const unsigned char* data, unsigned int length);

    static bool GetBufferChecksum(const unsigned char* data, unsigned int length, unsigned char* out, eCryptMode mode);
    static bool EncryptBuffer(unsigned char* data, unsigned int length, eCryptMode mode);
    static bool VerifyBuffer(const unsigned char* data, unsigned int length, eCryptMode mode);

    // Digest of signature text index (0-3).
    static bool GetSignatureChecksum(unsigned int index, unsigned char* out, eCryptMode mode);
    // Signature digest i at bytes 112 + 128 * i, i = 0..3.
    static bool EncryptSignature(unsigned char* sector, eCryptMode mode);
    static bool VerifySignature(const unsigned char* sector, eCryptMode mode);

    // Stamps count sectors: signature digests 0-2, then the checksum trailer.
    static bool EncryptSector(unsigned char* data, unsigned int count, eCryptMode mode);
    // True when every sector carries signature digests 0-2 and a matching
    // checksum trailer; a sector without the signature is not accepted.
    static bool VerifySector(const unsigned char* data, unsigned int count, eCryptMode mode);
};
