// Arbitrary SMART data and threshold sectors through the parser, every vendor
// correction and the views and capture-line form built on the result.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/CaptureLog.h"
#include "core/CoreData.h"
#include "core/DataRetention.h"
#include "core/SmartUtil.h"
#include "core/SmartView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    // Byte 0 picks the vendor code and whether the threshold sector is given;
    // the rest fills the data sector, then the threshold sector.
    unsigned char data[kRawSectorSize] = {};
    unsigned char threshold[kRawSectorSize] = {};
    const std::uint8_t control = size > 0 ? input[0] : 0;
    const std::uint8_t* rest = size > 0 ? input + 1 : input;
    const std::size_t restSize = size > 0 ? size - 1 : 0;
    std::memcpy(data, rest, restSize < kRawSectorSize ? restSize : kRawSectorSize);
    if (restSize > kRawSectorSize) {
        const std::size_t more = restSize - kRawSectorSize;
        std::memcpy(threshold, rest + kRawSectorSize, more < kRawSectorSize ? more : kRawSectorSize);
    }
    static const eVendorCode kCodes[] = {VENDOR_CODE_DEFAULT, VENDOR_CODE_REALTEK, VENDOR_CODE_TOSHIBA,
                                         static_cast<eVendorCode>(3), VENDOR_CODE_SM2259};
    const eVendorCode code = kCodes[control % 5];
    const unsigned char* thresholdSector = (control & 0x80) != 0 ? nullptr : threshold;

    sSmartInfo smart;
    SmartUtil::ParseSmartData(sSmartData(data, thresholdSector, code), smart, (control & 0x40) == 0);

    volatile std::size_t sink = 0;
    sink = sink + ToVerboseString(smart).size();
    sink = sink + parseDetailSataSmart(smart, code).size();
    sink = sink + parseDetailSataSmart(smart, VENDOR_CODE_TOSHIBA).size();
    sink = sink + ToString(smart).size();

    unsigned int eraseCount = 0;
    ReadAttribute(smart, 165, eraseCount);
    sDataRetentionInfo retention;
    GetPowerOffDataRetentionEstimate(GetNandType(smart, ""), eraseCount, retention);
    sink = sink + ToVerboseString(retention).size();

    // The same bytes as an NVMe SMART / Health page and back into sectors.
    sSmartInfo nvme;
    SmartUtil::ParseNvmeSmartInfo(data, nvme);
    sink = sink + ToVerboseString(nvme).size();
    unsigned char rebuilt[kRawSectorSize];
    SmartUtil::BuildSmartSector(rebuilt, &smart);
    SmartUtil::BuildThresholdSector(rebuilt, &smart);
    (void)sink;
    return 0;
}
