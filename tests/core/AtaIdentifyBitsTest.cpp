/*
 * Checks the bit texts that AtaIdentifyBitTable hands out for IDENTIFY words. A table holds two
 * strings for each of 16 bits: the text for value 0 sits at index 2*bit and the text for value 1
 * at 2*bit+1. A null pointer stands for a word with no table. The tests pin sample texts exactly,
 * require tables for exactly the listed words among 0-255, and require every entry to keep the
 * prefix that lines up its digit.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/AtaIdentifyBits.h"

namespace {

// One bit of one word, with the exact stored texts for its values 0 and 1.
struct BitCase {
    unsigned word;
    unsigned bit;
    const char* zero;
    const char* one;
};

// One case per way the text for 1 is formed, and the prefixes that line up a
// one-digit and a two-digit bit number.
TEST(AtaIdentifyBitsTest, StoredTextsOfPrintedBits) {
    // Two-digit bits (10, 12, 15) expect the 0 text with no leading space, and one-digit bits
    // expect one: word 82 bit 10 starts "0 = " while word 0 bit 2 starts " 0 = ". Every 1 text
    // starts " 1 = " either way.
    const BitCase cases[] = {
        {0, 2, " 0 = Response complete", " 1 = Response incomplete"},
        {48, 0, " 0 = Trusted Computing feature set is not supported",
         " 1 = Trusted Computing feature set is supported"},
        {49, 8, " 0 = DMA not supported", " 1 = DMA supported"},
        {82, 10, "0 = Host Protected Area feature set is not supported",
         " 1 = Host Protected Area feature set is supported"},
        {53, 0, " Obsolete - 0 = The fields reported in words 54-58 are not valid",
         " Obsolete - 1 = The fields reported in words 54-58 are valid"},
        {79, 1, " 0 = Non-zero buffer offsets in DMA Setup FIS disabled",
         " 1 = Non-zero buffer offsets in DMA Setup FIS enabled"},
        {83, 7, " 0 = Reserved for the Address Offset Reserved Area Boot Method",
         " 1 = Reserved for the Address Offset Reserved Area Boot Method"},
        {77, 5, " 0 = not support NCQ Queue Management Command", " 1 = Supports NCQ Queue Management Command"},
        {76, 15, "0 = Not support READ LOG DMA EXT as equivalent to READ LOG EXT",
         " 1 = Supports READ LOG DMA EXT as equivalent to READ LOG EXT"},
        {78, 7, " 0 = Device not support NCQ Autosense", " 1 = Device supports NCQ Autosense"},
        {80, 10, "0 = not support ACS-3", " 1 = Supports ACS-3"},
        {83, 12, "0 = Mandatory FLUSH CACHE command is not supported (shall be set to 1)",
         " 1 = Mandatory FLUSH CACHE command is supported"},
        {86, 8, " 0 = SET MAX security extension is disabled",
         " 1 = SET MAX security extension is enabled by SET MAX SET PASSWORD"},
        {128, 8, " 0 = Mater Password High Capability", " 1 = Mater Password Maximum Capability"},
        {160, 12, "0 = CFA power mode 1 enabled", " 1 = CFA power mode 1 disabled"},
        {222, 4, " 0 = Reserved", " 1 = SATA Rev 2.6"},
    };
    for (const BitCase& c : cases) {
        const std::string* table = AtaIdentifyBitTable(c.word);
        // ASSERT rather than EXPECT, because a null table would make the indexing below read
        // through a null pointer.
        ASSERT_NE(table, nullptr) << "word " << c.word;
        EXPECT_EQ(table[2 * c.bit], c.zero) << "word " << c.word << " bit " << c.bit;
        EXPECT_EQ(table[2 * c.bit + 1], c.one) << "word " << c.word << " bit " << c.bit;
    }
}

TEST(AtaIdentifyBitsTest, TablesExistExactlyForTheDecodedWords) {
    const unsigned decoded[] = {0,  48, 49, 50, 53, 59,  63,  69,  76,  77,  78,  79,  80,  82,  83, 84,
                                85, 86, 87, 88, 93, 106, 119, 120, 128, 160, 169, 206, 209, 214, 222};
    unsigned found = 0;
    // Counting over all 256 words catches a table for an unlisted word, which pushes the count
    // above the 31 listed. The loop below catches a listed word that has no table.
    for (unsigned word = 0; word < 256; ++word) {
        if (AtaIdentifyBitTable(word) != nullptr) ++found;
    }
    EXPECT_EQ(found, sizeof(decoded) / sizeof(decoded[0]));
    for (unsigned word : decoded) EXPECT_NE(AtaIdentifyBitTable(word), nullptr) << "word " << word;
}

// Every entry, printed or not, keeps the stored form, so any run of bits
// lines up.
TEST(AtaIdentifyBitsTest, EveryEntryHasTheAlignedPrefix) {
    for (unsigned word = 0; word < 256; ++word) {
        const std::string* table = AtaIdentifyBitTable(word);
        if (table == nullptr) continue;
        for (unsigned bit = 0; bit < 16; ++bit) {
            const std::string zero = table[2 * bit], one = table[2 * bit + 1];
            // One pad space for bits 0-9 and none for bits 10-15, so the expected "0 = " prefix is
            // digit+4 characters long: bit 3 expects " 0 = " and bit 11 expects "0 = ".
            const std::size_t digit = bit <= 9 ? 1 : 0;
            if (word == 53 && bit == 0) continue;  // whole texts with their own prefix
            EXPECT_EQ(zero.substr(0, digit + 4), std::string(digit, ' ') + "0 = ") << word << "/" << bit;
            EXPECT_EQ(one.substr(0, 5), " 1 = ") << word << "/" << bit;
            // The 1 text must carry words after its five-character prefix, not just the prefix.
            EXPECT_GT(one.size(), 5u) << word << "/" << bit;
        }
    }
}

}  // namespace
