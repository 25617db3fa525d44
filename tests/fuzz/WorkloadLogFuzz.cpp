// Arbitrary drive replies through the workload-log decoder: the first 88
// bytes are the table-information sector, the rest fills the session table
// and then the live session.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

#include "utility/vsc/quillar/VscQuillarFunction.h"
#include "utility/vsc/quillar/WorkLoadLog.h"
#include "utility/vsc/quillar/WorkLoadStatFile.h"

namespace {

// Copies what the input still holds into out; the rest stays zero.
void Fill(std::vector<unsigned char>& out, const std::uint8_t*& input, std::size_t& size) {
    const std::size_t n = std::min(out.size(), size);
    if (n > 0) std::memcpy(out.data(), input, n);
    input += n;
    size -= n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    std::vector<unsigned char> sector(512, 0);
    const std::size_t head = std::min<std::size_t>(size, WorkLoadTableInfoLayout::kEnd);
    if (head > 0) std::memcpy(sector.data(), input, head);
    input += head;
    size -= head;
    sWorkLoadLogTableInfo info;
    ParseWorkLoadLogTableInfo(sector.data(), info);

    unsigned sessionCount = 0;
    if (!VscQuillarFunction::checkTableInfo(info, sessionCount)) return 0;
    const std::uint64_t tableBytes = static_cast<std::uint64_t>(sessionCount) * info.sessionBytes;
    // The reader accepts more, but the bounds are what is checked here.
    if (tableBytes > (1u << 20) || info.sessionBytes > (1u << 20)) return 0;

    std::vector<unsigned char> table(tableBytes > 0 ? tableBytes : 1, 0);
    Fill(table, input, size);
    std::list<sWorkLoadLogItem> items;
    VscQuillarFunction::decodeStoredSessions(info, table.data(), items);

    std::vector<unsigned char> live((info.sessionBytes + 511) / 512 * 512, 0);
    Fill(live, input, size);
    VscQuillarFunction::decodeWorkLoads(live.data(), info.itemBytes, 0, info.sessionBytes, items);

    volatile std::size_t sink = BuildWorkLoadStatFile(info, items).size();
    (void)sink;
    return 0;
}
