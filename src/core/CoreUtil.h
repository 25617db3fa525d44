#pragma once
// The fixed SMART vocabulary: attribute dictionaries per vendor group, the
// identify labels, the data-series keys, and byte-order helpers for ATA words.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/CoreData.h"

// Identify labels.
enum eIdentifyKey : std::int32_t {
    IDENTIFY_KEY_MODEL = 0,
    IDENTIFY_KEY_SERIAL = 1,
    IDENTIFY_KEY_FIRMWARE = 2,
    IDENTIFY_KEY_CAPACITY = 3,
};

// Data-series keys of the device-history store and the life estimator.
enum eDataKey : std::int32_t {
    DATA_KEY_NONE = 0,
    DATA_KEY_SLOT_TIME = 1,
    DATA_KEY_DURATION = 2,
    DATA_KEY_LBA_READ = 3,
    DATA_KEY_LBA_WRITTEN = 4,
    DATA_KEY_WRITE_WORKLOAD = 5,
    DATA_KEY_READ_WRITE_WORKLOAD = 6,
    DATA_KEY_DIFFERENT_ERASE_COUNT = 7,
    DATA_KEY_AVERAGE_ERASE_COUNT = 8,
    DATA_KEY_MAXIMUM_ERASE_COUNT = 9,
    DATA_KEY_WEAR_LEVELING_EFFICIENCY = 10,
    DATA_KEY_RAW_CAPACITY = 11,
    DATA_KEY_TEMPERATURE = 12,
    DATA_KEY_WRITE_AMPLIFICATION = 13,
    DATA_KEY_REMAINING_LIFE = 14,
    DATA_KEY_REMAINING_SPARE = 15,
    DATA_KEY_HARDWARE_ECC_RECOVERED = 16,
    DATA_KEY_UDMA_CRC_ERROR_COUNT = 17,
    DATA_KEY_PROGRAM_FAIL_COUNT = 18,
    DATA_KEY_ERASE_FAIL_COUNT = 19,
};

class CoreUtil {
public:
    // One dictionary row.
    struct sAttributeParam {
        bool enabled;
        std::string name;
        std::string note;  // "Reset at Power On", "Life Cumulative" or empty
    };

    using AttributeTable = std::map<std::uint8_t, sAttributeParam>;
    static constexpr int kTableCount = 3;

    // Built once during static initialisation, read-only afterwards.
    struct sUtilData {
        bool includeDisabled;
        AttributeTable attributeTables[kTableCount];
        std::map<std::string, eIdentifyKey> identifyKeyMap;

        sUtilData();
        ~sUtilData();

    private:
        void InitAttrNameMap();
        void InitIdentifyKeyMap();
    };

    static bool ValidateAttributeID(std::uint8_t id);
    // Table by vendor group: 4 -> SM2259 table, 2 -> second table, else default.
    static bool LookupAttributeName(std::uint8_t id, std::string& name, eVendorCode code);
    // Default table only.
    static bool LookupAttributeNote(std::uint8_t id, std::string& note);
    static bool LookupAttributeText(std::uint8_t id, std::string& name, std::string& note);
    static void LookupAttributeList(std::vector<std::string>& names);
    static void LookupAttributeList(std::vector<std::pair<std::uint8_t, std::string>>& list);
    static bool LookupIdentifyKey(const std::string& text, eIdentifyKey& key);
    // Rated program/erase cycles from a product text: 100000.0 or 3000.0.
    static double LookupNandEndurance(const std::string& text);

    // Byte-order helpers. A word is 2 bytes, a double word 4; count counts
    // words or double words and does nothing when 0 or less; buffers must not
    // overlap.
    static void CopyWord(unsigned char* buffer, int wordIndex, unsigned short value);
    static void CopyWordArray(unsigned char* buffer, int wordIndex, const unsigned char* source, int count);
    static void CopyWord(unsigned char* target, const unsigned char* source, int count, bool swap);
    static void SwapCopy_0123_2301(unsigned char* target, const unsigned char* source, int count);
    static void CopySwapWord(unsigned char* target, const unsigned char* source, int count);
    static void SwapDWord(unsigned char* buffer, int count);
    static void SwapWord(unsigned char* buffer, int count);
    static void CopySwapDWord(unsigned char* target, const unsigned char* source, int count);

    static sUtilData s_Data;

private:
    static const AttributeTable& TableFor(eVendorCode code);
};

class DataKeyUtil {
public:
    struct sUtilData {
        std::map<eDataKey, std::string> nameMap;

        sUtilData();
        ~sUtilData();

    private:
        void InitNameMap();
    };

    static bool LookupDataName(eDataKey key, std::string& name);
    // Sub-series names: two for keys 6 and 10, none otherwise; always true.
    static bool LookupDataName(eDataKey key, std::vector<std::string>& names);
    // 2 for keys 6 and 10, 1 for the other keys 0-19, 0 outside 0-19.
    static std::int32_t GetDataSetCount(eDataKey key);

    static sUtilData s_Data;
};
