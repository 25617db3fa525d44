#pragma once
// The drive's workload log as the reader hands it over: the table
// description and the decoded entries of its sessions.

#include <cstddef>
#include <cstdint>

struct sWorkLoadLogTableInfo {
    std::uint64_t tableAddress;        // memory window the stored sessions are paged into
    std::uint64_t liveSessionAddress;  // the session the drive is still filling
    std::uint32_t tableBytes;
    std::uint32_t sessionBytes;
    std::uint32_t itemBytes;
    std::uint32_t sessionCapacity;  // sessions the ring holds
    std::uint32_t validSessions;    // stored sessions written so far
    std::uint32_t oldestSession;    // slot of the oldest session once the ring is full
    std::uint32_t extraWords[3];
    std::uint32_t tableNumber;
    std::uint64_t extraValues[4];
};

// Byte positions in the table-information sector.
namespace WorkLoadTableInfoLayout {
constexpr unsigned kTableAddress = 0;
constexpr unsigned kTableBytes = 8;
constexpr unsigned kSessionBytes = 12;
constexpr unsigned kItemBytes = 16;
constexpr unsigned kSessionCapacity = 20;
constexpr unsigned kValidSessions = 24;
constexpr unsigned kOldestSession = 28;
constexpr unsigned kExtraWords = 32;
constexpr unsigned kTableNumber = 44;
constexpr unsigned kExtraValues = 48;
constexpr unsigned kLiveSessionAddress = 80;
constexpr unsigned kEnd = 88;
static_assert(kExtraWords + 3 * 4 == kTableNumber, "three extra words before the table number");
static_assert(kExtraValues + 4 * 8 == kLiveSessionAddress, "four extra values before the live address");
}  // namespace WorkLoadTableInfoLayout

// One decoded entry; written to the statistics file byte for byte.
#pragma pack(push, 1)
struct sWorkLoadLogItem {
    std::uint32_t kind;
    std::uint64_t value64;
    std::uint32_t value32;
};
#pragma pack(pop)
static_assert(sizeof(sWorkLoadLogItem) == 16, "packed item");
static_assert(offsetof(sWorkLoadLogItem, value64) == 4, "packed item");
static_assert(offsetof(sWorkLoadLogItem, value32) == 12, "packed item");

// A stored or live session: a u32 entry count, then the entries.
namespace WorkLoadSessionLayout {
constexpr unsigned kCountBytes = 4;
constexpr unsigned kEntryBytes = 16;  // what is read of each entry
constexpr unsigned kValue64 = 0;
constexpr unsigned kValue32 = 8;
constexpr unsigned kKind = 12;
}  // namespace WorkLoadSessionLayout

// Bounds on what a drive may describe; beyond them the read fails.
namespace WorkLoadLimits {
constexpr std::uint32_t kMaxSessions = 4096;
constexpr std::uint32_t kMaxTableBytes = 64u << 20;
constexpr std::uint32_t kMaxSessionBytes = 0xFFFFu * 512;  // one read-memory command
}  // namespace WorkLoadLimits

// Fields of the table-information sector (bytes 0-87).
void ParseWorkLoadLogTableInfo(const unsigned char* sector, sWorkLoadLogTableInfo& info);
