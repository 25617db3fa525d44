/*
 * Serializes the table's extra values, the fixed bucket limits and the decoded items into one byte
 * vector, then writes it to a file opened without following links.
 */
#include "utility/vsc/quillar/WorkLoadStatFile.h"

#include <cstdio>
#include <cstring>

#include "utility/misc/FileOpen.h"
#include "utility/vsc/quillar/VscByteReader.h"

namespace {

const double kBucketLimits[] = {1, 1.5, 2, 2.5, 3, 3.5, 4, 8, 16, 32, 64, 128};
constexpr unsigned kBucketCount = sizeof kBucketLimits / sizeof kBucketLimits[0];
static_assert(kBucketCount == 12, "twelve bucket limits");
static_assert(sizeof(double) == 8, "IEEE 754 doubles");

// The header holds four 8-byte extra values, a 4-byte bucket count, twelve 8-byte limits and a
// 4-byte item count: 32 + 4 + 96 + 4 = 136.
constexpr unsigned kHeaderBytes = 4 * 8 + 4 + kBucketCount * 8 + 4;
static_assert(kHeaderBytes == 136, "items start at byte 136");

// Keeps the first bytes of the eight-byte encoding; in the file's little-endian order those are
// the low-order bytes, so 4 stores a 32-bit value.
void Append(std::vector<std::uint8_t>& out, std::uint64_t value, unsigned bytes) {
    unsigned char field[8];
    U64ToByte(field, 0, value);
    out.insert(out.end(), field, field + bytes);
}

}  // namespace

std::vector<std::uint8_t> BuildWorkLoadStatFile(const sWorkLoadLogTableInfo& info,
                                                const std::list<sWorkLoadLogItem>& items) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + items.size() * sizeof(sWorkLoadLogItem));
    for (std::uint64_t value : info.extraValues) Append(out, value, 8);
    Append(out, kBucketCount, 4);
    for (double limit : kBucketLimits) {
        std::uint64_t bits = 0;
        // The limit is stored as its raw IEEE 754 bit pattern.
        std::memcpy(&bits, &limit, sizeof bits);
        Append(out, bits, 8);
    }
    // The item count is stored in four bytes, cut to 32 bits.
    Append(out, static_cast<std::uint32_t>(items.size()), 4);
    for (const sWorkLoadLogItem& item : items) {
        Append(out, item.kind, 4);
        Append(out, item.value64, 8);
        Append(out, item.value32, 4);
    }
    return out;
}

eWorkLoadFileResult WriteWorkLoadStatFile(const std::string& path, const sWorkLoadLogTableInfo& info,
                                          const std::list<sWorkLoadLogItem>& items) {
    const std::vector<std::uint8_t> bytes = BuildWorkLoadStatFile(info, items);
    // The name is predictable and the folder the user's: never follow a link.
    std::FILE* file = FileOpen::CreateFileNoFollow(path);
    if (file == nullptr) return eWorkLoadFileResult::OpenFailed;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even when the write fell short, and a failed close also gives
    // WriteFailed.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? eWorkLoadFileResult::Written : eWorkLoadFileResult::WriteFailed;
}
