// Arbitrary IDENTIFY and INQUIRY data through drive identification: the
// identity and feature flags, the vendor groups, the security state and the
// sector dump. The parsers read a whole sector, so short inputs are padded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "utility/device/DeviceUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    unsigned char sector[512] = {};
    std::memcpy(sector, input, size < sizeof sector ? size : sizeof sector);

    sIdentifyInfo identify;
    DeviceUtil::ParseIdentifyInfo(sector, "/dev/sda", identify);
    if (identify.model.size() > 40 || identify.serial.size() > 20 || identify.version.size() > 8) __builtin_trap();
    if (identify.userCap < 0) __builtin_trap();

    sInquiryInfo inquiry;
    DeviceUtil::ParseInquiryInfo(sector, inquiry);
    if (inquiry.vendor.size() > 8 || inquiry.product.size() > 16 || inquiry.revision.size() > 4 ||
        inquiry.serial.size() > 8) {
        __builtin_trap();
    }

    eVendorCode byIdentify = DeviceUtil::GetVendorCode(sector);
    eVendorCode bySmart = DeviceUtil::GetVendorCodeBySmart(sector);
    if (byIdentify == VENDOR_CODE_SM2259 || (bySmart != VENDOR_CODE_DEFAULT && bySmart != VENDOR_CODE_SM2259)) {
        __builtin_trap();
    }
    eSecurityState fromSector = DeviceUtil::ReadSecurrityState(sector);
    DeviceUtil::ReadSecurrityState(identify.sectorInfo);
    std::string message;
    DeviceUtil::TestSecurityState(fromSector, ORG_ATA_FREEZE_LOCK, message);
    if (DeviceUtil::ToAsciiString(sector).size() != 32 * (4 + 3 + 48 + 3 + 16 + 1)) __builtin_trap();
    return 0;
}
