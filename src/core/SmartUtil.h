#pragma once
// SMART sector parsing into named attributes, the vendor corrections that move
// attributes to the IDs the rest of the tool reads, NVMe page conversion and
// sector builders.

#include <cstdint>
#include <map>

#include "core/CoreData.h"

struct nvme_smart_log;
struct nvme_id_ctrl;

class SmartUtil {
public:
    using ThresholdMap = std::map<std::uint8_t, std::uint8_t>;

    static constexpr int kAttributeSlotCount = 30;
    static constexpr int kAttributeSlotSize = 12;
    static constexpr int kFirstSlotOffset = 2;

    // Parsers accept null sectors (nothing to parse).
    static void ParseSmartData(const sSmartData& sectors, sSmartInfo& smart, bool correct);
    static void ParseSmartThreshold(const unsigned char* sector, ThresholdMap& thresholds);
    static bool ParseSmartAttribute(const unsigned char* slot, const ThresholdMap& thresholds, sAttribute& attr,
                                    eVendorCode code);
    // Attribute 194 keeps only its signed low raw byte (the temperature).
    static void CorrectAttribute(sAttribute& attr);
    static void CorrectSmartInfo(const sSmartData& sectors, sSmartInfo& smart);
    static bool CorrectSmartInfo_Realtek(sSmartInfo& smart);
    static bool CorrectSmartInfo_HyperstoneUSB(const unsigned char* data, const unsigned char* threshold,
                                               sSmartInfo& smart);

    // NVMe pages (512-byte SMART / Health log, 4096-byte Identify Controller);
    // the pointers must not be null.
    static void ParseNvmeSmartInfo(const unsigned char* page, sSmartInfo& smart);
    static void ParseNvmeIdentifyInfo(const unsigned char* page, sIdentifyInfo& info);
    static void BuildNvmeSmartInfo(const unsigned char* page, struct nvme_smart_log& log);
    static void BuildNvmeIdentifyInfo(const unsigned char* page, nvme_id_ctrl& ctrl);

    // 512-byte sector builders; the pointers must not be null. Attributes past
    // the 30 slots of the SMART structure are dropped.
    static void BuildIdentifySector(unsigned char* sector, const sIdentifyInfo* info);
    static void BuildSmartSector(unsigned char* sector, const sSmartInfo* smart);
    static void BuildThresholdSector(unsigned char* sector, const sSmartInfo* smart);
};
