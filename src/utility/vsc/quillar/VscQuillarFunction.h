#pragma once
// The workload-log reader: the table description, every stored session paged
// through the drive's memory window, the valid ones decoded oldest first,
// then the live session.

#include <list>
#include <memory>
#include <vector>

#include "utility/vsc/quillar/VscQuillarExecutor.h"
#include "utility/vsc/quillar/WorkLoadLog.h"

class VscQuillarFunction : public VscQuillarExecutor {
public:
    using Progress = void (*)(unsigned step, unsigned total);
    using Bytes = std::unique_ptr<unsigned char[]>;

    explicit VscQuillarFunction(Device* device) : VscQuillarExecutor(device) {}

    // Appends the entries of the valid stored sessions, then those of the
    // live session. False when a command fails or the drive describes a log
    // that does not fit its own sizes (info is filled once read, the list
    // untouched unless the live session alone failed). progress may be null.
    bool getWorkLoadLog(std::list<sWorkLoadLogItem>& items, sWorkLoadLogTableInfo& info, Progress progress);

    // sessionCount x sessionBytes bytes, the sessions in slot order; null on failure.
    Bytes readPagingCyclingMobileTable(unsigned tableNumber, unsigned address, unsigned sessionCount,
                                       unsigned sessionBytes, Progress progress);
    // byteCount raised to whole sectors; null on failure.
    Bytes readFromMemory(unsigned long address, unsigned byteCount);

    // Pure decoding, also used without a drive.
    // The number of slots of the table, false for sizes beyond what the
    // reader accepts or slot fields beyond the table.
    static bool checkTableInfo(const sWorkLoadLogTableInfo& info, unsigned& sessionCount);
    // The slots holding valid sessions, oldest first.
    static void storedSessionOrder(const sWorkLoadLogTableInfo& info, std::vector<unsigned>& slots);
    // Appends the entries of the session at data + offset (sessionBytes long);
    // false, appending nothing, when its count runs past its end.
    static bool decodeWorkLoads(const unsigned char* data, unsigned itemBytes, unsigned offset, unsigned sessionBytes,
                                std::list<sWorkLoadLogItem>& items);
    // The valid sessions of a table read by readPagingCyclingMobileTable
    // (of the sessionCount that checkTableInfo gave); false appends nothing.
    static bool decodeStoredSessions(const sWorkLoadLogTableInfo& info, const unsigned char* table,
                                     std::list<sWorkLoadLogItem>& items);
};
