/*
 * Tests the drive-information and image-file helpers. Identity texts and download support are
 * decoded from a raw IDENTIFY buffer filled word by word. Trimming removes trailing whitespace,
 * images are read whole up to a size limit, and the version and build-date texts are checked. File
 * cases write real files in a temporary directory and free whatever bin_data get_bin_info leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ProcessRunner.h"
#include "libdlmc.h"

namespace {

// IDENTIFY words are little-endian: word 83 lands in bytes 166 and 167, low byte first.
void PutWord(dlmc_dev_info& info, int word, uint16_t value) {
    info.identify_data[2 * word] = static_cast<uint8_t>(value);
    info.identify_data[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

// ATA string order: the first character of each pair in the high byte.
void PutText(dlmc_dev_info& info, int word, const char* text) {
    // i ^ 1 swaps each pair: "AB" goes to bytes 2w+1 and 2w, so 'A' is the high byte of word w.
    for (size_t i = 0; text[i] != '\0'; ++i) info.identify_data[2 * word + (i ^ 1)] = static_cast<uint8_t>(text[i]);
}

// The model starts at word 27, the serial at word 10 and the revision at word 23. Leading and
// trailing blanks must all survive get_dlmc_info.
TEST(LibDlmcTest, IdentityTextsAreSwappedAndKeptWhole) {
    dlmc_dev_info info{};
    PutText(info, 27, "SIM MODEL X                             ");
    PutText(info, 10, "  SERIAL0123456789AB");
    PutText(info, 23, "AB12CD  ");
    get_dlmc_info(&info);
    EXPECT_STREQ(info.model_name, "SIM MODEL X                             ");
    EXPECT_STREQ(info.serial_num, "  SERIAL0123456789AB");
    EXPECT_STREQ(info.fw_version, "AB12CD  ");
}

TEST(LibDlmcTest, DownloadSupportAndModeComeFromWords83To120) {
    struct Case {
        uint16_t w83, w86, w119, w120;
        bool support;
        int mode;
    } cases[] = {
        {1, 1, 0x10, 0x10, true, 3},  {1, 1, 0x10, 0x00, true, 7},  {1, 1, 0x00, 0x10, true, 7},
        {1, 0, 0x10, 0x10, false, 0}, {0, 1, 0x10, 0x10, false, 0}, {0xFFFE, 0xFFFE, 0xFFFF, 0xFFFF, false, 0},
    };
    // Support needs bit 0 of both words 83 and 86, and without it the mode is 0. With support,
    // mode 3 needs bit 4 in both words 119 and 120, and any other combination gives 7. Words with
    // every bit but bit 0 set show that no other bit stands in for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.w83 << " " << c.w86 << " " << c.w119 << " " << c.w120);
        dlmc_dev_info info{};
        PutWord(info, 83, c.w83);
        PutWord(info, 86, c.w86);
        PutWord(info, 119, c.w119);
        PutWord(info, 120, c.w120);
        get_dlmc_info(&info);
        EXPECT_EQ(info.dlmc_support, c.support);
        EXPECT_EQ(info.dlmc_mode, c.mode);
    }
}

TEST(LibDlmcTest, RtrimCutsTrailingWhitespaceOnly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"AB12CD  ", "AB12CD"}, {"A B\t\n\v\f\r ", "A B"}, {"   ", ""}, {" ", ""}, {"", ""}, {"X", "X"},
                 {" lead", " lead"}};
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.in);
        // rtrim works in place and returns its argument, and a null pointer comes back null.
        EXPECT_EQ(rtrim(text), text);
        EXPECT_STREQ(text, c.out) << '"' << c.in << '"';
    }
    EXPECT_EQ(rtrim(nullptr), nullptr);
}

TEST(LibDlmcTest, ImageFilesAreReadWholeOrNotAtAll) {
    twtest::TempDir dir;
    std::string image(5000, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
    twtest::WriteFile(dir.file("fw.bin"), image);
    twtest::WriteFile(dir.file("empty.bin"), "");

    bin_info info{};
    std::strcpy(info.bin_path, dir.file("fw.bin").c_str());
    ASSERT_TRUE(get_bin_info(&info));
    ASSERT_EQ(info.bin_size, image.size());
    EXPECT_EQ(std::memcmp(info.bin_data, image.data(), image.size()), 0);
    // bin_data is allocated for the caller, who releases it with free.
    std::free(info.bin_data);

    bin_info empty{};
    std::strcpy(empty.bin_path, dir.file("empty.bin").c_str());
    // An empty file still succeeds, with size 0.
    ASSERT_TRUE(get_bin_info(&empty));
    EXPECT_EQ(empty.bin_size, 0u);
    std::free(empty.bin_data);

    // A missing file and a directory both fail and leave bin_data null, so there is nothing to
    // free.
    for (std::string path : {dir.file("missing.bin"), dir.path()}) {
        bin_info bad{};
        std::strcpy(bad.bin_path, path.c_str());
        EXPECT_FALSE(get_bin_info(&bad)) << path;
        EXPECT_EQ(bad.bin_data, nullptr);
    }
}

// Past the largest image either download mode can carry (65,536 blocks in
// segments) only the size is taken: such a file could fill the memory.
TEST(LibDlmcTest, ImagesNoModeCanCarryAreSizedButNotRead) {
    twtest::TempDir dir;
    const struct Case {
        uint32_t size;
        bool read;
    } cases[] = {{65536u * 512, true}, {65536u * 512 + 1, false}, {65537u * 512, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Sparse but for its last byte.
        const std::string path = dir.file("fw.bin");
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Seeking to size-1 and writing one byte gives a file of exactly that size without writing
        // the rest.
        ASSERT_EQ(std::fseek(file, static_cast<long>(c.size) - 1, SEEK_SET), 0);
        std::fputc('Z', file);
        std::fclose(file);

        bin_info info{};
        std::strcpy(info.bin_path, path.c_str());
        ASSERT_TRUE(get_bin_info(&info));
        EXPECT_EQ(info.bin_size, c.size);
        EXPECT_EQ(info.bin_data != nullptr, c.read);
        if (c.read && info.bin_data != nullptr) {
            // The last byte shows the whole file was read, not just a prefix.
            EXPECT_EQ(info.bin_data[c.size - 1], 'Z');
        }
        std::free(info.bin_data);
    }
}

TEST(LibDlmcTest, VersionAndBuildDate) {
    EXPECT_STREQ(get_lib_ver(), "V2.4.0");
    const char* date = get_build_date();
    int year = 0, month = 0, day = 0, end = 0;
    // %n gives how many characters the three fields used. end equal to 10, with a length of 10,
    // means nothing follows the date.
    ASSERT_EQ(std::sscanf(date, "%4d/%2d/%2d%n", &year, &month, &day, &end), 3) << date;
    EXPECT_EQ(std::strlen(date), 10u);
    EXPECT_EQ(end, 10);
    EXPECT_GE(year, 2000);
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
}

}  // namespace
