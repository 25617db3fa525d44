// An arbitrary SMART data sector and self-recorded log through the history
// parser: the first 512 bytes are the sector, the rest is the log as read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

#include "core/CaptureLog.h"
#include "core/CoreData.h"
#include "core/SmartUtil.h"
#include "utility/vsc/quillar/QuillarPrimeLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    unsigned char sector[512] = {};
    const std::size_t head = size < sizeof sector ? size : sizeof sector;
    if (head > 0) std::memcpy(sector, input, head);
    // The log exactly as long as the input leaves it, so that a read past
    // its end is seen.
    const std::vector<unsigned char> log(input + head, input + size);

    volatile std::size_t sink = 0;
    sink = sink + (IsQuillarSelfSmartLogSector(sector) ? 1 : 0) + QuillarSamplingRate(sector);
    std::vector<sSelfSmartLogRead> reads;
    PlanSelfSmartLogReads(sector[401], sector[402], reads);
    sink = sink + reads.size();

    sSmartInfo current;
    SmartUtil::ParseSmartData(sSmartData(sector, sector, VENDOR_CODE_DEFAULT), current, true);
    sDriveInfo working;
    working.identify.serial = "FUZZ";
    std::list<sDriveInfo> history;
    BuildPrimeHistory(log.empty() ? nullptr : log.data(), log.size(), current, working, history);
    AssignCaptureTimes(history, 1700000000);
    sink = sink + ToString(history, false).size();
    (void)sink;
    return 0;
}
