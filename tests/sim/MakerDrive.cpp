/*
 * Simulates a vendor-specific command protocol on a SatDrive through SMART, SET FEATURES, READ
 * BUFFER and WRITE BUFFER handlers that share one MakerState. Each command is a run of one-sector
 * buffer transfers: two opening sectors, a command sector, status polls, an optional data phase
 * opened by a third tagged sector, and a closing sector. Phase tracks the run, and any step out of
 * order is recorded in violations and aborts back to Idle. SMART data and log reads expose the
 * marker, sampling rate and self log, and MakeFromParams builds such a drive under the kind
 * "maker".
 */
#include "MakerDrive.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../../src/utility/vsc/quillar/VscQuillarConstant.h"

namespace sim {
namespace {

namespace vc = VscQuillarConstant;
using Phase = MakerState::Phase;

constexpr uint8_t kSmart = 0xB0;
constexpr uint8_t kSetFeatures = 0xEF;
constexpr uint8_t kReadBuffer = 0xE4;
constexpr uint8_t kWriteBuffer = 0xE8;
constexpr uint8_t kSamplingRateFeature = 0x56;
constexpr size_t kSector = 512;

// Writes width bytes little-endian at pos; pos + width must lie within bytes.
void Put(std::vector<uint8_t>& bytes, size_t pos, uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) bytes[pos + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t Get(const std::vector<uint8_t>& bytes, size_t pos, unsigned width) {
    uint64_t value = 0;
    // Reads from the highest byte down so the result is little-endian: bytes 78 56 34 12 with
    // width 4 give 0x12345678.
    for (unsigned i = width; i > 0; --i) value = value << 8 | bytes[pos + i - 1];
    return value;
}

void FixChecksum(std::vector<uint8_t>& sector) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < kSector; ++i) sum = static_cast<uint8_t>(sum + sector[i]);
    // The last byte makes all 512 bytes sum to 0 modulo 256. A sum of 0x30 over the first 511
    // bytes gives 0xD0, and a sum of 0 gives 0x100, which casts to 0.
    sector[kSector - 1] = static_cast<uint8_t>(0x100 - sum);
}

std::vector<uint8_t> InfoSector(const MakerWorkLoad& w) {
    if (!w.rawInfoSector.empty()) {
        // A raw sector is cut or zero-padded to 512 bytes and returned as it is, so tests can send
        // table information that the layout below would not produce.
        std::vector<uint8_t> raw = w.rawInfoSector;
        raw.resize(kSector);
        return raw;
    }
    std::vector<uint8_t> s(kSector, 0);
    // A tableBytes of 0 means the size is derived, for example 3 sessions of 4096 bytes give
    // 12288.
    uint32_t tableBytes = w.tableBytes != 0 ? w.tableBytes : static_cast<uint32_t>(w.sessions.size()) * w.sessionBytes;
    Put(s, 0, w.tableAddress, 8);
    Put(s, 8, tableBytes, 4);
    Put(s, 12, w.sessionBytes, 4);
    Put(s, 16, w.itemBytes, 4);
    Put(s, 20, w.sessionCapacity, 4);
    Put(s, 24, w.validSessions, 4);
    Put(s, 28, w.oldestSession, 4);
    for (unsigned i = 0; i < 3; ++i) Put(s, 32 + 4 * i, w.extraWords[i], 4);
    Put(s, 44, w.tableNumber, 4);
    for (unsigned i = 0; i < 4; ++i) Put(s, 48 + 8 * i, w.extraValues[i], 8);
    Put(s, 80, w.liveSessionAddress, 8);
    return s;
}

// Drive memory: the window holds the loaded session, the live session sits at its address.
std::vector<uint8_t> ReadMemory(const MakerState& state, uint64_t address, uint32_t sectors) {
    std::vector<uint8_t> out(static_cast<size_t>(sectors) * kSector, 0);
    const MakerWorkLoad& w = state.workload;
    const std::vector<uint8_t>* source = nullptr;
    uint64_t offset = 0;
    // The table address matches either in full or by its low 32 bits, so a reader that truncates
    // the address still gets the loaded session.
    if (address == w.tableAddress || address == (w.tableAddress & 0xFFFFFFFFULL)) {
        // With no session loaded (loadedSlot -1) or a slot past the last session, the read returns
        // zeros.
        if (state.loadedSlot >= 0 && static_cast<size_t>(state.loadedSlot) < w.sessions.size()) {
            source = &w.sessions[state.loadedSlot];
        }
    } else if (address >= w.liveSessionAddress && address - w.liveSessionAddress < w.live.size()) {
        source = &w.live;
        offset = address - w.liveSessionAddress;
    }
    if (source != nullptr) {
        // The copy is cut both to the requested sectors and to what remains of the source after
        // offset; the rest of out stays zero.
        size_t n = std::min<size_t>(out.size(), source->size() - offset);
        std::copy(source->begin() + offset, source->begin() + offset + n, out.begin());
    }
    return out;
}

AtaReply Violation(MakerState& state, const std::string& why) {
    state.violations.push_back(why);
    state.phase = Phase::Idle;
    // Every violation resets the phase to Idle, so the next run must start again with the first
    // opening sector.
    return AtaReply::Aborted(0x04, 0x51);
}

bool HasTag(const std::vector<uint8_t>& sector, const char* tag) {
    // The tag is compared over kTagLength bytes at the start of the sector; sectors shorter than
    // 512 bytes never match.
    return sector.size() >= kSector && std::memcmp(sector.data(), tag, vc::kTagLength) == 0;
}

bool HasGuard(const std::vector<uint8_t>& sector, uint32_t guard) { return Get(sector, vc::kGuardOffset, 4) == guard; }

void Execute(MakerState& state, const MakerCommand& command) {
    // pending is cleared first, so a command that produces no data leaves nothing to read in the
    // data phase.
    state.pending.clear();
    MakerWorkLoad& w = state.workload;
    if (command.version == 1 && command.opcode == vc::kOpcode_1_0) {
        if (command.subOpcode == vc::kSubOpcodeTableInfo) {
            state.pending = InfoSector(w);
        } else if (command.subOpcode == vc::kSubOpcodeReadMemory) {
            state.memoryReads.push_back({command.address, command.sectorCount});
            state.pending = ReadMemory(state, command.address, command.sectorCount);
        }
    } else if (command.version == 2 && command.group == vc::kGroupControl) {
        if (command.opcode == vc::kOpcodeLoadHeaderTable) {
            // A mismatched table number is recorded, but the load still takes effect.
            if (command.parameters[0] != w.tableNumber) state.violations.push_back("header table number");
            state.loadedTable = static_cast<int>(command.parameters[0]);
            // Loading a header table unloads any session, so memory reads at the table address
            // return zeros until a session is loaded.
            state.loadedSlot = -1;
        } else if (command.opcode == vc::kOpcodeLoadSession) {
            // A session load whose table differs from the last loaded header table is recorded,
            // but the slot is still loaded.
            if (state.loadedTable != static_cast<int>(command.parameters[0])) {
                state.violations.push_back("session load without its header table");
            }
            state.loadedSlot = static_cast<int>(command.parameters[1]);
        }
    }
}

AtaReply CommandSector(MakerState& state, const std::vector<uint8_t>& sector) {
    MakerCommand command;
    // The signature sits at kCommandSignatureOffset, after the fields, and selects the 1.0 or 2.0
    // field layout.
    const char* signature = reinterpret_cast<const char*>(sector.data() + vc::kCommandSignatureOffset);
    if (std::memcmp(signature, vc::VSC_COMMAND_1_0_SIGNATURE, vc::kTagLength) == 0) {
        command.version = 1;
        command.opcode = sector[0];
        command.subOpcode = sector[1];
        command.sectorCount = static_cast<uint32_t>(Get(sector, 2, 2));
        command.address = Get(sector, 4, 8);
        // Every byte between the last field and the signature must be zero.
        for (size_t i = 12; i < vc::kCommandSignatureOffset; ++i) {
            if (sector[i] != 0) return Violation(state, "command 1.0: bytes beyond the fields");
        }
    } else if (std::memcmp(signature, vc::VSC_COMMAND_2_0_SIGNATURE, vc::kTagLength) == 0) {
        command.version = 2;
        command.group = static_cast<uint32_t>(Get(sector, 0, 4));
        command.opcode = static_cast<uint32_t>(Get(sector, 4, 4));
        command.sectorCount = static_cast<uint32_t>(Get(sector, 8, 4));
        command.parameters[0] = static_cast<uint32_t>(Get(sector, 12, 4));
        command.parameters[1] = static_cast<uint32_t>(Get(sector, 16, 4));
        for (size_t i = 20; i < vc::kCommandSignatureOffset; ++i) {
            if (sector[i] != 0) return Violation(state, "command 2.0: bytes beyond the fields");
        }
    } else {
        return Violation(state, "sector without tag or command signature");
    }
    // The command is logged before the abort check, so an aborted session load still appears in
    // commands.
    state.commands.push_back(command);
    if (command.version == 2 && command.opcode == vc::kOpcodeLoadSession &&
        state.abortSessionLoads.count(command.parameters[1])) {
        state.phase = Phase::Idle;
        return AtaReply::Aborted();
    }
    Execute(state, command);
    // sectorCount sets the length of the data phase; 0 means there are no data sectors.
    state.dataLeft = command.sectorCount;
    state.dataIndex = 0;
    state.poll = state.pollDefault;
    // Each command takes the next queued poll behaviour if there is one, otherwise pollDefault.
    if (!state.pollQueue.empty()) {
        state.poll = state.pollQueue.front();
        state.pollQueue.pop_front();
    }
    state.pollsAnswered = 0;
    state.phase = Phase::Commanded;
    return AtaReply::Done();
}

AtaReply WriteBuffer(MakerState& state, const AtaRequest& request) {
    const std::vector<uint8_t>& sector = request.dataOut;
    // Every buffer write must carry exactly one sector.
    if (sector.size() != kSector) return Violation(state, "WRITE BUFFER of other than one sector");
    // In a write data phase every sector is data, whatever it holds.
    if (state.phase == Phase::Transfer && state.dataLeft > 0) {
        // writtenData keeps the data sectors in order. After the last one the phase moves to
        // Written, which needs another status poll before closing.
        state.writtenData.push_back(sector);
        if (--state.dataLeft == 0) {
            state.phase = Phase::Written;
            state.pollsAnswered = 0;
        }
        return AtaReply::Done();
    }
    if (HasTag(sector, vc::BUFFER_SIGNATURE_1)) {
        if (!HasGuard(sector, vc::m_NumberSequences_0)) return Violation(state, "first opening sector: guard");
        state.phase = Phase::Opened1;  // a new command may always begin
        return AtaReply::Done();
    }
    if (HasTag(sector, vc::BUFFER_SIGNATURE_2)) {
        // The second opening sector is accepted only right after the first.
        if (state.phase != Phase::Opened1) return Violation(state, "second opening sector out of order");
        if (!HasGuard(sector, vc::m_NumberSequences_1)) return Violation(state, "second opening sector: guard");
        state.phase = Phase::Opened;
        return AtaReply::Done();
    }
    if (HasTag(sector, vc::BUFFER_SIGNATURE_3)) {
        // The transfer sector needs Ready, which only a poll that returned the status sets.
        if (state.phase != Phase::Ready) return Violation(state, "transfer before the drive was ready");
        if (!HasGuard(sector, vc::m_NumberSequences_2)) return Violation(state, "transfer sector: guard");
        state.phase = Phase::Transfer;
        return AtaReply::Done();
    }
    if (HasTag(sector, vc::BUFFER_SIGNATURE_4)) {
        if (!HasGuard(sector, vc::m_NumberSequences_3)) return Violation(state, "closing sector: guard");
        // Closing is allowed after a status poll, straight after the command, or once a read data
        // phase has run out; from Written a poll must come first.
        bool closable = state.phase == Phase::Ready || state.phase == Phase::Commanded ||
                        (state.phase == Phase::Transfer && state.dataLeft == 0);
        if (!closable) return Violation(state, "closing sector out of order");
        state.phase = Phase::Idle;
        return AtaReply::Done();
    }
    // An untagged sector outside the data phase is taken as a command only right after both
    // opening sectors.
    if (state.phase == Phase::Opened) return CommandSector(state, sector);
    return Violation(state, "data sector out of place");
}

AtaReply ReadBuffer(MakerState& state) {
    std::vector<uint8_t> sector(kSector, 0);
    if (state.phase == Phase::Commanded || state.phase == Phase::Written) {
        const MakerPoll& poll = state.poll;
        // Polls return all-zero sectors while stuck or for the first poll.busy polls. For example,
        // busy 2 gives two zero sectors and then the status in byte 0 on the third poll.
        if (poll.stuck || state.pollsAnswered < poll.busy) {
            ++state.pollsAnswered;
            return AtaReply::Data(sector);
        }
        sector[0] = poll.status;
        // Ready allows either the transfer sector or the closing sector next.
        state.phase = Phase::Ready;
        return AtaReply::Data(sector);
    }
    if (state.phase == Phase::Transfer && state.dataLeft > 0) {
        // Data sectors are served from pending by index and are zero past its end, so a
        // sectorCount larger than the data still reads that many sectors.
        size_t from = static_cast<size_t>(state.dataIndex) * kSector;
        if (from < state.pending.size()) {
            std::copy(state.pending.begin() + from,
                      state.pending.begin() + std::min(from + kSector, state.pending.size()), sector.begin());
        }
        ++state.dataIndex;
        --state.dataLeft;
        return AtaReply::Data(sector);
    }
    return Violation(state, "READ BUFFER out of place");
}

AtaReply Buffer(MakerState& state, const AtaRequest& request) {
    // Only the low byte of count is checked, so the count must be 1 in that byte.
    if (request.lba != 0 || (request.count & 0xFF) != 1)
        return Violation(state, "buffer command not at LBA 0, count 1");
    // bufferCommands counts every buffer command that passes the check above, read or write. The
    // one whose number equals abortStep aborts, and an abortStep of 0 never matches.
    if (++state.bufferCommands == state.abortStep) {
        state.phase = Phase::Idle;
        return AtaReply::Aborted();
    }
    return request.command == kWriteBuffer ? WriteBuffer(state, request) : ReadBuffer(state);
}

AtaReply Smart(SatDrive& drive, MakerState& state, const AtaRequest& request) {
    uint8_t feature = static_cast<uint8_t>(request.features);
    // The request is handled only when bits 8–23 of the LBA hold C24Fh and the model has SMART
    // enabled; otherwise Pass is returned.
    if (((request.lba >> 8) & 0xFFFF) != 0xC24F || !drive.model().smartEnabled) return AtaReply::Pass();
    if (feature == 0xD0) {
        // Once abortSmartDataFrom is non-zero, every read data request from that count on aborts;
        // for example, 3 lets two reads succeed.
        if (++state.smartDataReads >= state.abortSmartDataFrom && state.abortSmartDataFrom != 0) {
            return AtaReply::Aborted();
        }
        std::vector<uint8_t> sector = BuildSmartDataSector(drive.model().smart);
        if (state.marker) {
            // The marker fields are written only when the marker is set.
            Put(sector, vc::kMarkerWordOffset, vc::kMarkerWord, 4);
            sector[vc::kMarkerByteOffset] = vc::kMarkerByte;
        }
        Put(sector, vc::kSamplingRateOffset, state.samplingRate, 2);
        sector[vc::kLogPagesOffset] = state.logPages;
        sector[vc::kPagesPerReadOffset] = state.pagesPerRead;
        // The checksum is fixed last so that it also covers the vendor fields written above.
        FixChecksum(sector);
        return AtaReply::Data(sector);
    }
    // Log reads at the self log address are answered only when the marker is set; other log reads
    // return Pass.
    if (feature == 0xD5 && (request.lba & 0xFF) == vc::kSelfSmartLogAddress && state.marker) {
        // Bits 24–27 of the LBA give the read index, 0 to 15.
        unsigned index = static_cast<unsigned>((request.lba >> 24) & 0x0F);
        if (state.abortLogReads.count(index)) return AtaReply::Aborted();
        unsigned pages = request.count & 0xFF;
        // The page count must lie between 1 and logPages.
        if (pages == 0 || pages > state.logPages) return AtaReply::Aborted();
        std::vector<uint8_t> data(pages * kSector, 0);
        // Each index starts pagesPerRead sectors further into selfLog: index 2 with 32 pages per
        // read starts at byte 32768. Bytes past the end of selfLog are zero.
        size_t from = static_cast<size_t>(index) * state.pagesPerRead * kSector;
        for (size_t i = 0; i < data.size() && from + i < state.selfLog.size(); ++i) data[i] = state.selfLog[from + i];
        return AtaReply::Data(data);
    }
    return AtaReply::Pass();
}

AtaReply SetFeatures(MakerState& state, const AtaRequest& request) {
    if ((request.features & 0xFF) != kSamplingRateFeature) return AtaReply::Pass();
    uint32_t rate = static_cast<uint32_t>(request.lba & 0xFFFFFF);
    // Every sampling-rate request is logged before its checks, including rejected ones.
    state.rateCommands.push_back(rate);
    if (request.protocol != 3 || (request.count & 0xFF) != 1) return AtaReply::Aborted();
    // A rate of 0 is accepted, as is any rate from the minimum to the maximum.
    if (rate != 0 && (rate < vc::kSamplingRateMinimum || rate > vc::kSamplingRateMaximum)) return AtaReply::Aborted();
    state.samplingRate = static_cast<uint16_t>(rate);
    return AtaReply::Done();
}

bool Number(const Params& params, const char* key, uint64_t& value) {
    auto it = params.find(key);
    // An absent key keeps the caller's default and counts as success.
    if (it == params.end()) return true;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(it->second.c_str(), &end, 10);
    // The whole string must parse as decimal, so an empty value or trailing characters fail.
    return errno == 0 && end != it->second.c_str() && *end == '\0';
}

std::vector<uint8_t> FixtureLog(unsigned entries, unsigned start, const SataModel& model, size_t bytes) {
    std::vector<uint8_t> log(bytes, 0);
    // Entry i goes to position (start + i) mod entries, so the log wraps and the entry with stamp
    // 1 lands at start; with 0 entries nothing is written.
    for (unsigned i = 0; i < entries && (i + 1) * vc::kSelfSmartLogEntryBytes <= bytes; ++i) {
        unsigned position = (start + i) % entries;
        std::vector<MakerLogSlot> slots;
        for (size_t k = 0; k < model.smart.size() && k < vc::kSelfSmartLogSlots; ++k) {
            slots.push_back(
                {model.smart[k].id, static_cast<uint8_t>(100 - i % 100), 1000 * (i + 1) + model.smart[k].id});
        }
        std::vector<uint8_t> entry = BuildSelfLogEntry(i + 1, 10, slots);
        std::copy(entry.begin(), entry.end(), log.begin() + position * vc::kSelfSmartLogEntryBytes);
    }
    return log;
}

std::shared_ptr<Node> MakeFromParams(const std::string& path, const Params& params) {
    // An existing SatDrive at path is reused with its model; otherwise a drive with the generic
    // model is made.
    auto drive = std::dynamic_pointer_cast<SatDrive>(Find(path));
    if (!drive) drive = std::make_shared<SatDrive>(SataModelNamed("generic"));
    uint64_t marker = 1, rate = 60, pages = 133, perRead = 32, entries = 0, start = 0;
    uint64_t capacity = 0, valid = 0, oldest = 0, items = 0, liveItems = 0;
    // The abortRead default of 1000 lies outside 0–15, so no log read aborts unless the parameter
    // is given.
    uint64_t busy = 0, status = 1, stuck = 0, abortStep = 0, abortRead = 1000;
    bool ok = Number(params, "marker", marker) && Number(params, "rate", rate) && Number(params, "pages", pages) &&
              Number(params, "per_read", perRead) && Number(params, "log_entries", entries) &&
              Number(params, "log_start", start) && Number(params, "ws_capacity", capacity) &&
              Number(params, "ws_valid", valid) && Number(params, "ws_oldest", oldest) &&
              Number(params, "ws_items", items) && Number(params, "ws_live_items", liveItems) &&
              Number(params, "poll_busy", busy) && Number(params, "poll_status", status) &&
              Number(params, "poll_stuck", stuck) && Number(params, "abort_step", abortStep) &&
              Number(params, "abort_log_read", abortRead);
    // Any unparsable number, or a value too wide for its 8- or 16-bit field, returns nullptr.
    if (!ok || pages > 255 || perRead > 255 || rate > 0xFFFF || status > 255) return nullptr;
    // Handlers are attached only after validation, so a rejected parameter set leaves an existing
    // drive's handlers unchanged.
    auto state = AttachMaker(*drive);
    state->marker = marker != 0;
    state->samplingRate = static_cast<uint16_t>(rate);
    state->logPages = static_cast<uint8_t>(pages);
    state->pagesPerRead = static_cast<uint8_t>(perRead);
    state->selfLog = FixtureLog(static_cast<unsigned>(entries), static_cast<unsigned>(start), drive->model(),
                                static_cast<size_t>(pages) * kSector);
    state->workload =
        BuildWorkLoad(static_cast<uint32_t>(capacity), static_cast<uint32_t>(valid), static_cast<uint32_t>(oldest),
                      static_cast<unsigned>(items), static_cast<unsigned>(liveItems));
    state->pollDefault.busy = static_cast<unsigned>(busy);
    state->pollDefault.status = static_cast<uint8_t>(status);
    state->pollDefault.stuck = stuck != 0;
    state->abortStep = static_cast<unsigned>(abortStep);
    // Only indices below 16 can occur, because the read index is 4 bits wide.
    if (abortRead < 16) state->abortLogReads.insert(static_cast<unsigned>(abortRead));
    return drive;
}

// Registers MakeFromParams as the factory for the kind "maker".
KindRegistrar makerKind("maker", MakeFromParams);

}  // namespace

std::vector<uint8_t> BuildWorkLoadSession(const std::vector<MakerWorkLoadEntry>& entries, uint32_t itemBytes,
                                          uint32_t sessionBytes) {
    std::vector<uint8_t> session(sessionBytes, 0);
    // The count word holds the number of all entries, even when some do not fit.
    Put(session, 0, entries.size(), 4);
    for (size_t k = 0; k < entries.size(); ++k) {
        size_t at = 4 + k * itemBytes;
        // itemBytes is the stride between items, and each item uses its first 16 bytes; writing
        // stops at the first item that would pass the session end.
        if (at + 16 > session.size()) break;
        Put(session, at, entries[k].value64, 8);
        Put(session, at + 8, entries[k].value32, 4);
        Put(session, at + 12, entries[k].kindWord, 4);
    }
    return session;
}

std::vector<MakerWorkLoadEntry> TaggedEntries(uint32_t tag, unsigned count) {
    std::vector<MakerWorkLoadEntry> entries;
    // Tag 3 gives value64 3000, 3001 and so on, with value32 equal to the index.
    for (unsigned k = 0; k < count; ++k) entries.push_back({static_cast<uint64_t>(tag) * 1000 + k, k, tag});
    return entries;
}

MakerWorkLoad BuildWorkLoad(uint32_t capacity, uint32_t valid, uint32_t oldest, unsigned items, unsigned liveItems) {
    MakerWorkLoad w;
    w.sessionCapacity = capacity;
    w.validSessions = valid;
    w.oldestSession = oldest;
    for (uint32_t slot = 0; slot < capacity; ++slot) {
        // Slot s holds entries tagged s + 1 and the live session uses tag 100, so the values show
        // which session a read came from.
        w.sessions.push_back(BuildWorkLoadSession(TaggedEntries(slot + 1, items), w.itemBytes, w.sessionBytes));
    }
    w.live = BuildWorkLoadSession(TaggedEntries(100, liveItems), w.itemBytes, w.sessionBytes);
    return w;
}

std::vector<uint8_t> BuildSelfLogEntry(uint32_t stamp, uint16_t interval, const std::vector<MakerLogSlot>& slots) {
    std::vector<uint8_t> entry(vc::kSelfSmartLogEntryBytes, 0);
    Put(entry, 0, stamp, 4);
    Put(entry, 4, interval, 2);
    // Slots beyond kSelfSmartLogSlots are dropped.
    for (size_t k = 0; k < slots.size() && k < vc::kSelfSmartLogSlots; ++k) {
        size_t at = vc::kSelfSmartLogSlotOffset + vc::kSelfSmartLogSlotBytes * k;
        entry[at] = slots[k].id;
        entry[at + 1] = slots[k].value;
        Put(entry, at + 2, slots[k].raw, 4);
    }
    return entry;
}

std::shared_ptr<MakerState> AttachMaker(SatDrive& drive) {
    auto state = std::make_shared<MakerState>();
    SatDrive* self = &drive;
    // All four handlers share the one state returned below, through which tests configure and
    // inspect the protocol; Smart also uses the drive's model.
    drive.setHandler(kSmart, [self, state](const AtaRequest& request) { return Smart(*self, *state, request); });
    drive.setHandler(kSetFeatures, [state](const AtaRequest& request) { return SetFeatures(*state, request); });
    drive.setHandler(kReadBuffer, [state](const AtaRequest& request) { return Buffer(*state, request); });
    drive.setHandler(kWriteBuffer, [state](const AtaRequest& request) { return Buffer(*state, request); });
    return state;
}

std::shared_ptr<MakerState> InstallMakerDrive(const std::string& path, std::shared_ptr<SatDrive>* drive,
                                              const std::string& modelName) {
    auto node = InstallSataDrive(path, modelName);
    // drive may be null when the caller needs only the state.
    if (drive != nullptr) *drive = node;
    return AttachMaker(*node);
}

}  // namespace sim
