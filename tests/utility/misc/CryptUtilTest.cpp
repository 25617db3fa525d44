/*
 * Exercises the CryptUtil checksum and stamp routines on byte buffers. A checksum trailer is the
 * digest of every byte but the last 16, stored in those 16 bytes. A sector stamp works on 512-byte
 * sectors, whose four stamp places are the last 16 bytes of each 128-byte quarter. Only MD5 mode
 * does anything, and the other modes tested make every call fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "utility/misc/CryptUtil.h"

namespace {

using Buffer = std::vector<unsigned char>;

// Byte i is i * 7 + 3 modulo 256, so the values run 3, 10, 17 and so on, and wrap after i = 36
// (255) to 6; because 7 is odd, any 256 consecutive bytes are all distinct.
Buffer Pattern(std::size_t length) {
    Buffer data(length);
    for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
    return data;
}

// True for offsets 112..127 of each 128-byte quarter, so the four places of a sector start at 112,
// 240, 368 and 496.
bool InStampPlace(std::size_t offsetInSector) { return offsetInSector % 128 >= 112; }

// Only the first and last digest bytes are pinned; a null input, a zero length and a null output
// are each refused.
TEST(CryptUtilTest, ChecksumIsTheMd5Digest) {
    const unsigned char abc[] = {'a', 'b', 'c'};
    unsigned char digest[16] = {0};
    ASSERT_TRUE(CryptUtil::Checksum_MD5(abc, 3, digest));
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
    EXPECT_FALSE(CryptUtil::Checksum_MD5(nullptr, 3, digest));
    EXPECT_FALSE(CryptUtil::Checksum_MD5(abc, 0, digest));
    EXPECT_FALSE(CryptUtil::Checksum_MD5(abc, 3, nullptr));
}

TEST(CryptUtilTest, ChecksumTrailer) {
    Buffer sixteen = Pattern(16);
    const Buffer before = sixteen;
    // Sixteen bytes leave no data ahead of the trailer, so the call fails and must not touch the
    // buffer.
    EXPECT_FALSE(CryptUtil::Encrypt_MD5(sixteen.data(), 16));
    EXPECT_EQ(sixteen, before);
    EXPECT_FALSE(CryptUtil::Verify_MD5(sixteen.data(), 16));
    EXPECT_FALSE(CryptUtil::Encrypt_MD5(nullptr, 100));

    // With 17 bytes, the digest of byte 0 alone lands in bytes 1..16, as the one-byte Checksum_MD5
    // call confirms.
    Buffer seventeen = Pattern(17);
    ASSERT_TRUE(CryptUtil::Encrypt_MD5(seventeen.data(), 17));
    unsigned char digest[16];
    ASSERT_TRUE(CryptUtil::Checksum_MD5(seventeen.data(), 1, digest));
    EXPECT_EQ(std::memcmp(seventeen.data() + 1, digest, 16), 0);
    EXPECT_TRUE(CryptUtil::Verify_MD5(seventeen.data(), 17));
    // A flipped low bit anywhere, in data or trailer, has to break verification.
    for (std::size_t i = 0; i < 17; ++i) {
        Buffer changed = seventeen;
        changed[i] ^= 0x01;
        EXPECT_FALSE(CryptUtil::Verify_MD5(changed.data(), 17)) << i;
    }
}

// SHA-256 and an out-of-range mode both fail without writing the buffer or the 0xAA-filled output;
// the same bytes then work in MD5 mode, so the refusals come from the mode alone.
TEST(CryptUtilTest, OnlyMd5IsImplemented) {
    Buffer data = Pattern(64);
    const Buffer before = data;
    unsigned char out[32];
    std::memset(out, 0xAA, sizeof out);
    for (const auto mode : {CRYPT_MODE_SHA256, static_cast<eCryptMode>(5)}) {
        EXPECT_FALSE(CryptUtil::GetBufferChecksum(data.data(), 64, out, mode));
        EXPECT_FALSE(CryptUtil::EncryptBuffer(data.data(), 64, mode));
        EXPECT_FALSE(CryptUtil::VerifyBuffer(data.data(), 64, mode));
        EXPECT_FALSE(CryptUtil::GetSignatureChecksum(0, out, mode));
    }
    EXPECT_EQ(data, before);
    for (unsigned char byte : out) EXPECT_EQ(byte, 0xAA);
    EXPECT_TRUE(CryptUtil::EncryptBuffer(data.data(), 64, CRYPT_MODE_MD5));
    EXPECT_TRUE(CryptUtil::VerifyBuffer(data.data(), 64, CRYPT_MODE_MD5));
}

// Indices 0 to 3 give pairwise different digests, and index 2 asked again gives the same bytes.
TEST(CryptUtilTest, SignatureDigestsAreDistinctAndStable) {
    unsigned char digests[4][16];
    for (unsigned int i = 0; i < 4; ++i) ASSERT_TRUE(CryptUtil::GetSignatureChecksum(i, digests[i], CRYPT_MODE_MD5));
    for (unsigned int i = 0; i < 4; ++i) {
        for (unsigned int j = i + 1; j < 4; ++j) EXPECT_NE(std::memcmp(digests[i], digests[j], 16), 0);
    }
    unsigned char again[16];
    ASSERT_TRUE(CryptUtil::GetSignatureChecksum(2, again, CRYPT_MODE_MD5));
    EXPECT_EQ(std::memcmp(again, digests[2], 16), 0);
}

// Signing changes only the stamp places; a high-bit flip in any one of the four places is caught,
// and a SHA-256 request leaves the sector as it was.
TEST(CryptUtilTest, SignatureWritesExactlyTheFourPlaces) {
    Buffer sector = Pattern(512);
    const Buffer before = sector;
    ASSERT_TRUE(CryptUtil::EncryptSignature(sector.data(), CRYPT_MODE_MD5));
    for (std::size_t i = 0; i < 512; ++i) {
        if (!InStampPlace(i)) {
            EXPECT_EQ(sector[i], before[i]) << i;
        }
    }
    EXPECT_TRUE(CryptUtil::VerifySignature(sector.data(), CRYPT_MODE_MD5));
    for (std::size_t place : {112u, 250u, 383u, 500u}) {
        Buffer changed = sector;
        changed[place] ^= 0x80;
        EXPECT_FALSE(CryptUtil::VerifySignature(changed.data(), CRYPT_MODE_MD5)) << place;
    }
    EXPECT_FALSE(CryptUtil::EncryptSignature(nullptr, CRYPT_MODE_MD5));
    EXPECT_FALSE(CryptUtil::VerifySignature(nullptr, CRYPT_MODE_MD5));
    Buffer untouched = Pattern(512);
    EXPECT_FALSE(CryptUtil::EncryptSignature(untouched.data(), CRYPT_MODE_SHA256));
    EXPECT_EQ(untouched, before);
}

// In each sector the last place, 496..511, holds the trailer over bytes 0..495, so Verify_MD5 over
// 512 bytes passes while the bare signature check fails.
TEST(CryptUtilTest, SectorStampRoundTrip) {
    Buffer sectors = Pattern(2 * 512);
    const Buffer before = sectors;
    ASSERT_TRUE(CryptUtil::EncryptSector(sectors.data(), 2, CRYPT_MODE_MD5));
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        if (!InStampPlace(i % 512)) {
            EXPECT_EQ(sectors[i], before[i]) << i;
        }
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(CryptUtil::Verify_MD5(sectors.data() + 512 * k, 512));
        // The trailer took the fourth signature's place.
        EXPECT_FALSE(CryptUtil::VerifySignature(sectors.data() + 512 * k, CRYPT_MODE_MD5));
    }
    EXPECT_TRUE(CryptUtil::VerifySector(sectors.data(), 2, CRYPT_MODE_MD5));

    // Any changed byte, caller data or stamp, rejects the run.
    for (std::size_t i : {0u, 111u, 112u, 300u, 496u, 511u, 512u + 5, 512u + 240, 1023u}) {
        // The offsets cover data on both sides of the first place, a place start, the trailer, and
        // data and stamp bytes of sector two.
        Buffer changed = sectors;
        changed[i] ^= 0x01;
        EXPECT_FALSE(CryptUtil::VerifySector(changed.data(), 2, CRYPT_MODE_MD5)) << i;
    }
}

TEST(CryptUtilTest, SectorWithoutTheSignatureIsNotVerified) {
    // A checksum trailer alone is not our stamp.
    Buffer sectors = Pattern(2 * 512);
    // The second sector gets only a trailer, so the two-sector run fails while sector one alone
    // passes.
    ASSERT_TRUE(CryptUtil::EncryptSector(sectors.data(), 1, CRYPT_MODE_MD5));
    ASSERT_TRUE(CryptUtil::Encrypt_MD5(sectors.data() + 512, 512));
    EXPECT_FALSE(CryptUtil::VerifySector(sectors.data(), 2, CRYPT_MODE_MD5));
    EXPECT_TRUE(CryptUtil::VerifySector(sectors.data(), 1, CRYPT_MODE_MD5));
    Buffer zeros(512, 0);
    EXPECT_FALSE(CryptUtil::VerifySector(zeros.data(), 1, CRYPT_MODE_MD5));
}

TEST(CryptUtilTest, SectorArgumentsAndModes) {
    Buffer sectors = Pattern(2 * 512);
    EXPECT_FALSE(CryptUtil::EncryptSector(nullptr, 1, CRYPT_MODE_MD5));
    EXPECT_FALSE(CryptUtil::EncryptSector(sectors.data(), 0, CRYPT_MODE_MD5));
    EXPECT_FALSE(CryptUtil::VerifySector(nullptr, 1, CRYPT_MODE_MD5));
    EXPECT_FALSE(CryptUtil::VerifySector(sectors.data(), 0, CRYPT_MODE_MD5));

    // Another mode: the first sector gets the signature digests, the call fails.
    const Buffer before = sectors;
    // The failed call still changes bytes 112..127 of sector one, so a false return does not
    // promise unchanged input.
    EXPECT_FALSE(CryptUtil::EncryptSector(sectors.data(), 2, CRYPT_MODE_SHA256));
    EXPECT_TRUE(std::equal(sectors.begin() + 512, sectors.end(), before.begin() + 512));
    EXPECT_NE(std::memcmp(sectors.data() + 112, before.data() + 112, 16), 0);
    EXPECT_EQ(std::memcmp(sectors.data(), before.data(), 112), 0);
    EXPECT_FALSE(CryptUtil::VerifySector(sectors.data(), 1, CRYPT_MODE_SHA256));
}

}  // namespace
