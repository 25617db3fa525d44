/*
 * Reads the drive's workload log and decodes it into items. getWorkLoadLog fetches the table
 * description and checks its sizes with checkTableInfo. It then pages every slot of the stored
 * table into the drive's memory window, copies each one out, and decodes the valid slots oldest
 * first. Last it reads and decodes the live session. The static decoders work on plain byte
 * arrays, so they need no drive.
 */
#include "utility/vsc/quillar/VscQuillarFunction.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "utility/vsc/quillar/VscByteReader.h"

namespace {

constexpr std::uint64_t kSector = 512;
constexpr unsigned kMaxSectorsPerRead = 256;

VscQuillarFunction::Bytes Allocate(std::uint64_t bytes) {
    // Requests above kMaxTableBytes fail before any allocation; std::nothrow also turns an
    // allocation failure into null.
    if (bytes > WorkLoadLimits::kMaxTableBytes) return nullptr;
    // One byte at least, so that an empty result is told from a failure.
    return VscQuillarFunction::Bytes(new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]);
}

}  // namespace

bool VscQuillarFunction::checkTableInfo(const sWorkLoadLogTableInfo& info, unsigned& sessionCount) {
    using namespace WorkLoadLimits;
    if (info.sessionBytes < WorkLoadSessionLayout::kCountBytes || info.sessionBytes > kMaxSessionBytes) return false;
    if (info.itemBytes < WorkLoadSessionLayout::kEntryBytes) return false;
    if (info.tableBytes > kMaxTableBytes) return false;
    // sessionBytes is at least four here, so the division is defined; a partial slot at the end of
    // the table is dropped, e.g. 10000 bytes of 4096-byte sessions gives two slots.
    const unsigned count = info.tableBytes / info.sessionBytes;
    if (count > kMaxSessions) return false;
    // Every slot the order names must be one of the table's.
    const bool full = !(info.sessionCapacity > info.validSessions);
    std::uint32_t slotsUsed = info.validSessions;
    // When the ring is full, storedSessionOrder walks from oldestSession up to sessionCapacity and
    // then from 0 up to oldestSession, so every slot it names is below the larger of the two; e.g.
    // capacity 8 with oldest 3 needs 8 slots.
    if (full) slotsUsed = info.oldestSession < info.sessionCapacity ? info.sessionCapacity : info.oldestSession;
    if (slotsUsed > count) return false;
    sessionCount = count;
    return true;
}

void VscQuillarFunction::storedSessionOrder(const sWorkLoadLogTableInfo& info, std::vector<unsigned>& slots) {
    slots.clear();
    // Not yet wrapped: slots 0 up to validSessions hold the sessions in write order, e.g. capacity
    // 8 with valid 5 gives 0,1,2,3,4.
    if (info.sessionCapacity > info.validSessions) {
        for (unsigned slot = 0; slot < info.validSessions; ++slot) slots.push_back(slot);
        return;
    }
    // Wrapped: the oldest slot comes first, then the order continues from slot 0, e.g. capacity 8
    // with oldest 3 gives 3,4,5,6,7,0,1,2.
    for (unsigned slot = info.oldestSession; slot < info.sessionCapacity; ++slot) slots.push_back(slot);
    for (unsigned slot = 0; slot < info.oldestSession; ++slot) slots.push_back(slot);
}

bool VscQuillarFunction::decodeWorkLoads(const unsigned char* data, unsigned itemBytes, unsigned offset,
                                         unsigned sessionBytes, std::list<sWorkLoadLogItem>& items) {
    using namespace WorkLoadSessionLayout;
    if (sessionBytes < kCountBytes || itemBytes < kEntryBytes) return false;
    const unsigned char* session = data + offset;
    const std::uint64_t count = ByteToU32(session, 0);
    // The count must fit behind the four count bytes, e.g. 4100-byte sessions with 16-byte items
    // allow 256 entries. The check comes before the loop, so a bad count appends nothing. The
    // caller keeps offset plus sessionBytes inside data.
    if (count > (sessionBytes - kCountBytes) / itemBytes) return false;
    for (std::uint64_t k = 0; k < count; ++k) {
        const unsigned char* entry = session + kCountBytes + k * itemBytes;
        sWorkLoadLogItem item;
        // Only 16 bytes of each entry are read, whatever itemBytes is, and kind takes the single
        // byte at offset 12.
        item.kind = entry[kKind];
        item.value64 = ByteToU64(entry, kValue64);
        item.value32 = ByteToU32(entry, kValue32);
        items.push_back(item);
    }
    return true;
}

bool VscQuillarFunction::decodeStoredSessions(const sWorkLoadLogTableInfo& info, const unsigned char* table,
                                              std::list<sWorkLoadLogItem>& items) {
    std::vector<unsigned> slots;
    storedSessionOrder(info, slots);
    // Entries are decoded into a local list and spliced in only when every slot decoded, so a
    // failure leaves items unchanged.
    std::list<sWorkLoadLogItem> decoded;
    for (unsigned slot : slots) {
        if (!decodeWorkLoads(table, info.itemBytes, slot * info.sessionBytes, info.sessionBytes, decoded)) {
            return false;
        }
    }
    items.splice(items.end(), decoded);
    return true;
}

VscQuillarFunction::Bytes VscQuillarFunction::readPagingCyclingMobileTable(unsigned tableNumber, unsigned address,
                                                                           unsigned sessionCount, unsigned sessionBytes,
                                                                           Progress progress) {
    // Each session is read as whole sectors and only sessionBytes of them are kept, e.g. 4100
    // bytes takes 9 sectors.
    const std::uint64_t sectors = (static_cast<std::uint64_t>(sessionBytes) + kSector - 1) / kSector;
    if (sectors > sBuffer::kMaxSectors) return nullptr;
    if (!vscLoadSpecificHeaderTable(tableNumber)) return nullptr;
    Bytes table = Allocate(static_cast<std::uint64_t>(sessionCount) * sessionBytes);
    if (!table) return nullptr;
    for (unsigned i = 0; i < sessionCount; ++i) {
        if (progress != nullptr) progress(i, sessionCount);
        if (!vscLoadPagingCyclingMobileSession(tableNumber, i)) return nullptr;
        if (!vscReadFromMemory(address, static_cast<unsigned short>(sectors))) return nullptr;
        const sBuffer* data = getReadBuffer();
        if (data->size < sessionBytes) return nullptr;
        data->copyTo(table.get() + static_cast<std::size_t>(i) * sessionBytes, sessionBytes, 0);
    }
    return table;
}

VscQuillarFunction::Bytes VscQuillarFunction::readFromMemory(unsigned long address, unsigned byteCount) {
    const std::uint64_t sectors = (static_cast<std::uint64_t>(byteCount) + kSector - 1) / kSector;
    Bytes range = Allocate(sectors * kSector);
    if (!range) return nullptr;
    std::uint64_t done = 0;
    while (done < sectors) {
        // Each command reads at most 256 sectors, and the address moves on by the bytes read; e.g.
        // 200000 bytes is 391 sectors, read as 256 and then 135. A zero byteCount reads nothing
        // and returns the one-byte allocation.
        const unsigned chunk = static_cast<unsigned>(std::min<std::uint64_t>(sectors - done, kMaxSectorsPerRead));
        if (!vscReadFromMemory(address, static_cast<unsigned short>(chunk))) return nullptr;
        const sBuffer* data = getReadBuffer();
        const unsigned bytes = chunk * static_cast<unsigned>(kSector);
        if (data->size < bytes) return nullptr;
        data->copyTo(range.get() + done * kSector, bytes, 0);
        address += bytes;
        done += chunk;
    }
    return range;
}

bool VscQuillarFunction::getWorkLoadLog(std::list<sWorkLoadLogItem>& items, sWorkLoadLogTableInfo& info,
                                        Progress progress) {
    if (!vscGetWorkLoadLogTableInfo(info)) return false;
    unsigned sessionCount = 0;
    if (!checkTableInfo(info, sessionCount)) return false;
    Bytes table = readPagingCyclingMobileTable(info.tableNumber, static_cast<unsigned>(info.tableAddress), sessionCount,
                                               info.sessionBytes, progress);
    if (!table) return false;
    if (!decodeStoredSessions(info, table.get(), items)) return false;
    // The stored table is released before the live session's buffer is allocated.
    table.reset();
    Bytes live = readFromMemory(info.liveSessionAddress, info.sessionBytes);
    if (!live) return false;
    return decodeWorkLoads(live.get(), info.itemBytes, 0, info.sessionBytes, items);
}
