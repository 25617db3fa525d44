/*
 * Unpacks the fixed-position fields of the table-information sector into sWorkLoadLogTableInfo.
 */
#include "utility/vsc/quillar/WorkLoadLog.h"

#include "utility/vsc/quillar/VscByteReader.h"

// The sector must hold at least kEnd (88) bytes, which the executor checks first; every field is
// overwritten and none is validated here.
void ParseWorkLoadLogTableInfo(const unsigned char* sector, sWorkLoadLogTableInfo& info) {
    using namespace WorkLoadTableInfoLayout;
    info.tableAddress = ByteToU64(sector, kTableAddress);
    info.liveSessionAddress = ByteToU64(sector, kLiveSessionAddress);
    info.tableBytes = ByteToU32(sector, kTableBytes);
    info.sessionBytes = ByteToU32(sector, kSessionBytes);
    info.itemBytes = ByteToU32(sector, kItemBytes);
    info.sessionCapacity = ByteToU32(sector, kSessionCapacity);
    info.validSessions = ByteToU32(sector, kValidSessions);
    info.oldestSession = ByteToU32(sector, kOldestSession);
    // The extra words lie four bytes apart from byte 32, and the extra values eight bytes apart
    // from byte 48.
    for (unsigned i = 0; i < 3; ++i) info.extraWords[i] = ByteToU32(sector, kExtraWords + 4 * i);
    info.tableNumber = ByteToU32(sector, kTableNumber);
    for (unsigned i = 0; i < 4; ++i) info.extraValues[i] = ByteToU64(sector, kExtraValues + 8 * i);
}
