/*
 * Holds the helpers that need no drive. get_dlmc_info decodes the identity texts and the download
 * support from a 512-byte IDENTIFY sector already stored in the record. get_bin_info loads an
 * image file into a heap buffer, or records only its size when no mode could carry it. The
 * remaining functions trim text and report the version and build date.
 */
#include "libdlmc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_policy.h"

namespace {

// Word indices into the IDENTIFY sector, together with how many words each text takes. The model,
// for example, is 20 words, or 40 characters, starting at word 27.
constexpr int kWordModel = 27, kModelWords = 20;
constexpr int kWordSerial = 10, kSerialWords = 10;
constexpr int kWordRevision = 23, kRevisionWords = 4;
constexpr int kWordCommandSet = 83, kWordCommandEnabled = 86;
constexpr int kWordCommandSetExt = 119, kWordCommandEnabledExt = 120;
constexpr uint16_t kBitDownloadMicrocode = 1 << 0;
constexpr uint16_t kBitSegmentedDownload = 1 << 4;

// Only a regular file is an image: a FIFO would block the read for ever and
// a device such as /dev/zero never ends. Opened without blocking, so that
// the open itself cannot hang either.
FILE* open_regular_file(const char* path) {
    // Any failure before fdopen succeeds closes fd here. After fdopen succeeds, the FILE owns fd
    // and fclose closes it.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    int flags = fcntl(fd, F_GETFL);
    FILE* file = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        file = fdopen(fd, "rb");
    }
    if (file == nullptr) close(fd);
    return file;
}

uint16_t identify_word(const uint8_t* sector, int word) {
    // Each IDENTIFY word is two bytes, low byte first.
    return static_cast<uint16_t>(sector[2 * word] | (sector[2 * word + 1] << 8));
}

// ATA strings keep the first character of each pair in the high byte.
void copy_ata_string(const uint8_t* sector, int word, int words, char* out) {
    // Swaps each byte pair, so the bytes 'B','A' come out as "AB". out must hold 2 * words + 1
    // characters, which the static_asserts below check against the record's buffers.
    const uint8_t* field = sector + 2 * word;
    for (int k = 0; k < words; ++k) {
        out[2 * k] = static_cast<char>(field[2 * k + 1]);
        out[2 * k + 1] = static_cast<char>(field[2 * k]);
    }
    out[2 * words] = '\0';
}

}  // namespace

// These tie the text buffers to the word counts, so a change on either side fails to compile
// instead of overrunning a buffer.
static_assert(sizeof(dlmc_dev_info::model_name) == 2 * kModelWords + 1, "model text");
static_assert(sizeof(dlmc_dev_info::serial_num) == 2 * kSerialWords + 1, "serial text");
static_assert(sizeof(dlmc_dev_info::fw_version) >= 2 * kRevisionWords + 1, "revision text");

void get_dlmc_info(dlmc_dev_info* info) {
    const uint8_t* id = info->identify_data;
    copy_ata_string(id, kWordModel, kModelWords, info->model_name);
    copy_ata_string(id, kWordSerial, kSerialWords, info->serial_num);
    copy_ata_string(id, kWordRevision, kRevisionWords, info->fw_version);
    // Download counts as supported only when the feature is both reported and enabled.
    info->dlmc_support = (identify_word(id, kWordCommandSet) & kBitDownloadMicrocode) != 0 &&
                         (identify_word(id, kWordCommandEnabled) & kBitDownloadMicrocode) != 0;
    info->dlmc_mode = 0;
    if (!info->dlmc_support) return;
    bool segmented = (identify_word(id, kWordCommandSetExt) & kBitSegmentedDownload) != 0 &&
                     (identify_word(id, kWordCommandEnabledExt) & kBitSegmentedDownload) != 0;
    // Mode 3 sends the image in segments and mode 7 sends it whole. A drive without support keeps
    // mode 0.
    info->dlmc_mode = segmented ? 3 : 7;
}

// A string of only whitespace becomes empty, because the loop stops at the first character and the
// test after it clears that character too. "FW01    " becomes "FW01".
char* rtrim(char* text) {
    if (text == nullptr || *text == '\0') return text;
    char* end = text + std::strlen(text) - 1;
    while (end > text && std::strchr(" \t\n\v\f\r", *end) != nullptr) --end;
    if (std::strchr(" \t\n\v\f\r", *end) != nullptr) {
        *end = '\0';
    } else {
        end[1] = '\0';
    }
    return text;
}

bool get_bin_info(bin_info* info) {
    FILE* file = open_regular_file(info->bin_path);
    if (file == nullptr) return false;
    bool ok = false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // A failed ftell gives -1, and sizes beyond 32 bits are refused. Either way the result is
    // false.
    if (size >= 0 && static_cast<unsigned long>(size) <= UINT32_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
        auto bytes = static_cast<uint32_t>(size);
        // ok stays true so that the caller's size check can report the image as too large.
        // bin_data is left untouched here.
        if (bytes > kLargestImageBytes) {
            // Its size alone refuses it; reading it could take gigabytes.
            info->bin_size = bytes;
            ok = true;
        } else {
            // One spare byte, so that an empty image still gets a buffer.
            auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes) + 1));
            // A short read frees the buffer and leaves bin_size and bin_data as they were, so the
            // function returns false.
            if (data != nullptr && std::fread(data, 1, bytes, file) == bytes) {
                info->bin_size = bytes;
                info->bin_data = data;
                ok = true;
            } else {
                std::free(data);
            }
        }
    }
    std::fclose(file);
    return ok;
}

const char* get_lib_ver() { return "V2.4.0"; }

// __DATE__ reads as "Mmm dd yyyy". The month is found by its position in months: "Mar" sits at
// index 6, so 6 / 3 + 1 = 3. The static buffer is rewritten on each call, and an unknown month
// prints as 00.
const char* get_build_date() {
    static char text[40];
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char month[4] = {};
    int day = 0, year = 0;
    if (std::sscanf(__DATE__, "%3s %d %d", month, &day, &year) != 3) return "0000/00/00";
    const char* at = std::strstr(months, month);
    int number = at != nullptr ? static_cast<int>(at - months) / 3 + 1 : 0;
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, number, day);
    return text;
}
