#pragma once
// The maker's own SATA drive on top of a simulated SATA drive: the marker,
// sampling rate and self-recorded log fields of its SMART data sector,
// SET FEATURES 56h for the rate, the self-recorded log by SMART READ LOG A0h
// and read index, and the vendor-specific command protocol in WRITE BUFFER
// and READ BUFFER sectors as a state machine over its workload log.
//
// The drive checks each protocol sector as the real one would (tags, guard
// words, step order, command signature), aborts what is out of place and
// notes why in `violations`.
//
// Fixture kind "maker": node <path> maker [key=value ...] adds this to the
// "sata" node given earlier for the same path (or to a generic drive):
//   marker=0|1          the drive marker in the SMART data sector (default 1)
//   rate=N              sampling rate in minutes (default 60)
//   pages=N per_read=N  log size in pages and pages per read (defaults 133, 32)
//   log_entries=N       entries in the log (stamps 1..N, 10-minute intervals)
//   log_start=K         ring position of the oldest entry (default 0)
//   ws_capacity=N ws_valid=N ws_oldest=N   the stored-session ring
//   ws_items=N          entries per stored session, ws_live_items=N in the live one
//   poll_busy=K         busy answers before each ready status
//   poll_status=S       the ready status (default 1)
//   poll_stuck=1        the ready poll never ends
//   abort_step=N        abort the N-th WRITE BUFFER / READ BUFFER command (from 1)
//   abort_log_read=I    abort the SMART READ LOG of read index I

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SatDrive.h"

namespace sim {

// How the drive answers the ready polls of one command.
struct MakerPoll {
    unsigned busy = 0;   // polls answered with status 0 first
    uint8_t status = 1;  // then this status
    bool stuck = false;  // status 0 for ever
};

// The workload log in the drive's memory.
struct MakerWorkLoad {
    uint64_t tableAddress = 0x20000000;
    uint64_t liveSessionAddress = 0x30000000;
    uint32_t tableBytes = 0;  // 0: sessions.size() x sessionBytes
    uint32_t sessionBytes = 1024;
    uint32_t itemBytes = 16;
    uint32_t sessionCapacity = 0;
    uint32_t validSessions = 0;
    uint32_t oldestSession = 0;
    uint32_t extraWords[3] = {0x11, 0x22, 0x33};
    uint32_t tableNumber = 3;
    uint64_t extraValues[4] = {0x0101010101010101ULL, 2, 3, 0xFFFFFFFFFFFFFFFFULL};
    std::vector<std::vector<uint8_t>> sessions;  // by slot
    std::vector<uint8_t> live;
    std::vector<uint8_t> rawInfoSector;  // when set, answered instead of the fields
};

// One entry of a session: the 16 bytes the reader decodes.
struct MakerWorkLoadEntry {
    uint64_t value64 = 0;
    uint32_t value32 = 0;
    uint32_t kindWord = 0;
};

// A session of sessionBytes bytes holding the entries (itemBytes apart).
std::vector<uint8_t> BuildWorkLoadSession(const std::vector<MakerWorkLoadEntry>& entries, uint32_t itemBytes,
                                          uint32_t sessionBytes);
// Entries that tell where they came from: value64 = tag * 1000 + k, value32 = k, kind = tag.
std::vector<MakerWorkLoadEntry> TaggedEntries(uint32_t tag, unsigned count);
// A ring of capacity slots; slot i holds TaggedEntries(i + 1, items); live has tag 100.
MakerWorkLoad BuildWorkLoad(uint32_t capacity, uint32_t valid, uint32_t oldest, unsigned items, unsigned liveItems);

// One self-recorded log entry: (attribute ID, value, raw) slots.
struct MakerLogSlot {
    uint8_t id = 0;
    uint8_t value = 0;
    uint32_t raw = 0;
};
std::vector<uint8_t> BuildSelfLogEntry(uint32_t stamp, uint16_t interval, const std::vector<MakerLogSlot>& slots);

// A vendor command as the drive decoded its command sector.
struct MakerCommand {
    int version = 0;     // 1 or 2
    uint32_t group = 0;  // version 2.0 only
    uint32_t opcode = 0;
    uint32_t subOpcode = 0;  // version 1.0 only
    uint32_t sectorCount = 0;
    uint64_t address = 0;
    uint32_t parameters[2] = {0, 0};
};

struct MakerMemoryRead {
    uint64_t address = 0;
    uint32_t sectors = 0;
};

struct MakerState {
    // SMART data sector fields
    bool marker = true;
    uint16_t samplingRate = 60;
    uint8_t logPages = 133;
    uint8_t pagesPerRead = 32;
    std::vector<uint8_t> selfLog;  // the log from page 0
    std::set<unsigned> abortLogReads;
    unsigned abortSmartDataFrom = 0;  // abort SMART READ DATA from this one on (counted from 1)
    unsigned smartDataReads = 0;
    std::vector<uint32_t> rateCommands;  // LBA of every SET FEATURES 56h

    // Vendor protocol
    MakerPoll pollDefault;
    std::deque<MakerPoll> pollQueue;  // one per command, before the default
    unsigned abortStep = 0;
    std::set<uint32_t> abortSessionLoads;  // slots whose load command the drive aborts
    unsigned bufferCommands = 0;
    std::vector<std::string> violations;
    std::vector<MakerCommand> commands;
    std::vector<MakerMemoryRead> memoryReads;
    std::vector<std::vector<uint8_t>> writtenData;  // data-out sectors of write-group commands
    MakerWorkLoad workload;
    int loadedTable = -1;
    int loadedSlot = -1;

    // Protocol position (the drive's side)
    enum class Phase { Idle, Opened1, Opened, Commanded, Ready, Transfer, Written } phase = Phase::Idle;
    MakerPoll poll;
    unsigned pollsAnswered = 0;
    std::vector<uint8_t> pending;  // data-in sectors of the current command
    unsigned dataLeft = 0;
    unsigned dataIndex = 0;
};

// Registers the B0h, EFh, E4h and E8h handlers on drive.
std::shared_ptr<MakerState> AttachMaker(SatDrive& drive);
// A generic drive with the maker's features installed at path.
std::shared_ptr<MakerState> InstallMakerDrive(const std::string& path, std::shared_ptr<SatDrive>* drive = nullptr,
                                              const std::string& modelName = "generic");

}  // namespace sim
