#pragma once
// Fixed values of the maker's vendor-specific command protocol and of the
// maker's fields in the SMART data sector. Header only and free of other
// includes: the simulated drive of the tests speaks the same protocol from
// these very values.

#include <cstddef>
#include <cstdint>

namespace VscQuillarConstant {

constexpr std::uint32_t kSectorBytes = 512;

// Tags: 16 ASCII bytes at the start of a written sector, no terminating zero.
constexpr std::size_t kTagLength = 16;
constexpr char BUFFER_SIGNATURE_1[] = "VSC SEQUENCE1   ";
constexpr char BUFFER_SIGNATURE_2[] = "VSC SEQUENCE2   ";
constexpr char BUFFER_SIGNATURE_3[] = "VSC TRANSFER    ";
constexpr char BUFFER_SIGNATURE_4[] = "VSC DONE        ";
constexpr char VSC_COMMAND_1_0_SIGNATURE[] = "VSC COMMAND 1.0 ";
constexpr char VSC_COMMAND_2_0_SIGNATURE[] = "VSC COMMAND 2.0 ";
static_assert(sizeof BUFFER_SIGNATURE_1 == kTagLength + 1, "tag length");
static_assert(sizeof BUFFER_SIGNATURE_2 == kTagLength + 1, "tag length");
static_assert(sizeof BUFFER_SIGNATURE_3 == kTagLength + 1, "tag length");
static_assert(sizeof BUFFER_SIGNATURE_4 == kTagLength + 1, "tag length");
static_assert(sizeof VSC_COMMAND_1_0_SIGNATURE == kTagLength + 1, "tag length");
static_assert(sizeof VSC_COMMAND_2_0_SIGNATURE == kTagLength + 1, "tag length");

// Guard words behind the tags of the opening, transfer and closing sectors.
constexpr std::uint32_t m_NumberSequences_0 = 0x9A3C51E7;
constexpr std::uint32_t m_NumberSequences_1 = 0x4D7B08C2;
constexpr std::uint32_t m_NumberSequences_2 = 0xE1265F93;
constexpr std::uint32_t m_NumberSequences_3 = 0x37C8A46D;
constexpr std::uint32_t kGuardOffset = 16;

// The command sector: the block's bytes 0-495, then the version's signature.
constexpr std::uint32_t kCommandSignatureOffset = 496;

// Command groups.
constexpr std::uint32_t kGroupRead = 10;
constexpr std::uint32_t kGroupWrite = 11;
constexpr std::uint32_t kGroupControl = 12;
constexpr std::uint32_t kGroupNoStatus = 13;

// Operations of the workload log.
constexpr std::uint8_t kOpcode_1_0 = 0x04;
constexpr std::uint8_t kSubOpcodeTableInfo = 0x28;
constexpr std::uint8_t kSubOpcodeReadMemory = 0x01;
constexpr std::uint32_t kOpcodeLoadHeaderTable = 0x80;
constexpr std::uint32_t kOpcodeLoadSession = 0x52;

// Ready poll: byte 0 of the sector READ BUFFER returns.
constexpr unsigned char kPollMode_1_0 = 1;
constexpr unsigned char kPollMode_2_0 = 2;
constexpr std::uint8_t kStatusBusy = 0;
constexpr std::uint8_t kStatusDone_1_0 = 1;
constexpr unsigned kReadyPollLimitSeconds = 119;  // given up once more than this has passed
constexpr unsigned kReadyPollIntervalMilliseconds = 50;
constexpr unsigned kNoStatusWaitSeconds = 2;

// Fields of the SMART data sector of the maker's drives.
constexpr std::uint32_t kMarkerWordOffset = 386;
constexpr std::uint32_t kMarkerWord = 0x7E5A3C19;
constexpr std::uint32_t kMarkerByteOffset = 390;
constexpr std::uint8_t kMarkerByte = 0x6B;
constexpr std::uint32_t kSamplingRateOffset = 395;  // u16, minutes, 0 = recording off
constexpr std::uint32_t kLogPagesOffset = 401;      // size of the self-recorded log in pages
constexpr std::uint32_t kPagesPerReadOffset = 402;  // pages per SMART READ LOG command

constexpr unsigned kSamplingRateMinimum = 15;
constexpr unsigned kSamplingRateMaximum = 1440;

// The self-recorded SMART log, SMART log address A0h, read by read index.
constexpr std::uint8_t kSelfSmartLogAddress = 0xA0;
constexpr unsigned kReadIndexShift = 24;
// The command block carries LBA bits 24-27 only (the device register).
constexpr unsigned kMaxReadIndex = 15;
constexpr std::uint32_t kSelfSmartLogEntryBytes = 186;
constexpr std::uint32_t kSelfSmartLogEntries = 365;
constexpr std::uint32_t kSelfSmartLogSlots = 30;
constexpr std::uint32_t kSelfSmartLogSlotBytes = 6;
constexpr std::uint32_t kSelfSmartLogSlotOffset = 6;
static_assert(kSelfSmartLogSlotOffset + kSelfSmartLogSlots * kSelfSmartLogSlotBytes == kSelfSmartLogEntryBytes,
              "one entry: stamp, interval, 30 slots");
static_assert(kSelfSmartLogEntries * kSelfSmartLogEntryBytes == 67890, "the exported part of the log");

}  // namespace VscQuillarConstant
