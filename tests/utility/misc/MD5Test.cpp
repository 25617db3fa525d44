/*
 * Checks the MD5 class against known digests, whole and fed in pieces, along with its finalize and
 * init rules and the byte-order helpers in MD5Util.
 */
#include <gtest/gtest.h>

#include <string>

#include "utility/misc/MD5.h"
#include "utility/misc/MD5Util.h"

namespace {

struct Vector {
    std::string message, digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

TEST(MD5Test, RfcVectorsInOneCall) {
    for (const auto& v : kRfcVectors) EXPECT_EQ(MD5(v.message).toHexString(), v.digest) << v.message;
}

// Pieces of 1 to 65 bytes split the messages across 64-byte block edges in every way.
TEST(MD5Test, RfcVectorsInPiecesOfEverySize) {
    for (const auto& v : kRfcVectors) {
        for (unsigned int piece = 1; piece <= 65; ++piece) {
            MD5 md5;
            for (std::size_t at = 0; at < v.message.size(); at += piece) {
                const auto length = std::min<std::size_t>(piece, v.message.size() - at);
                md5.update(Bytes(v.message) + at, static_cast<unsigned int>(length));
            }
            md5.finalize();
            EXPECT_EQ(md5.toHexString(), v.digest) << v.message << " in pieces of " << piece;
        }
    }
}

// 55 bytes leave room for the length in one block, 56 force an extra padding block, 64 fill a
// block, and a million bytes span many blocks.
TEST(MD5Test, PaddingBoundaries) {
    // Lengths around the 56-byte padding edge and whole blocks, against known digests.
    const Vector cases[] = {
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5(c.message).toHexString(), c.digest) << c.message.size();
}

// No digest exists before finalize. After it, a second finalize or a further update leaves the
// digest as it was, and only init clears it.
TEST(MD5Test, DigestOnlyOnceFinalized) {
    MD5 md5;
    unsigned char digest[16] = {0};
    EXPECT_EQ(md5.toHexString(), "");
    EXPECT_FALSE(md5.getDigestBuffer(digest));
    md5.update(Bytes("abc"), 3);
    md5.finalize();
    EXPECT_FALSE(md5.getDigestBuffer(nullptr));
    ASSERT_TRUE(md5.getDigestBuffer(digest));
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);

    md5.finalize();
    md5.update(Bytes("more"), 4);
    EXPECT_EQ(md5.toHexString(), "900150983cd24fb0d6963f7d28e17f72");

    md5.init();
    EXPECT_EQ(md5.toHexString(), "");
    md5.update(Bytes("a"), 1);
    md5.finalize();
    EXPECT_EQ(md5.toHexString(), "0cc175b9c0f1b6a831c399e269772661");
}

// decode reads 4 bytes a word, least significant first, so 01 02 03 04 gives 0x04030201, and
// encode reverses it; rotating 0x80000001 left by 1 wraps the top bit to give 3.
TEST(MD5Test, ByteOrderConversions) {
    const unsigned char bytes[8] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0x00, 0x00, 0x80};
    uint32_t words[2] = {0, 0};
    MD5Util::decode(words, bytes, 8);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0x800000FFu);
    unsigned char back[8] = {0};
    MD5Util::encode(back, words, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), std::string(reinterpret_cast<const char*>(bytes), 8));
    EXPECT_EQ(MD5Util::rotate_left(0x80000001u, 1), 0x00000003u);
}

}  // namespace
