/*
 * Builds the fixed lookup tables during static initialisation and answers queries against them.
 * Three attribute dictionaries are loaded from the row arrays below into CoreUtil::s_Data, one per
 * vendor group, and TableFor picks one by vendor code. The note, text and list functions always
 * read the default table. The identify labels map back to eIdentifyKey, and DataKeyUtil keeps a
 * key-to-label map of the data series. The byte-order helpers do not touch the tables; they only
 * rearrange bytes in caller buffers.
 */
#include "core/CoreUtil.h"

namespace {

// One source row. Enabled rows are always loaded; disabled ones only when includeDisabled is set.
struct sAttributeRow {
    std::uint8_t id;
    bool enabled;
    const char* name;
    const char* note;
};

// Note texts used by the default rows; the other two tables carry empty notes.
const char* const kReset = "Reset at Power On";
const char* const kLife = "Life Cumulative";

// Default table (every vendor group without a table of its own).
const sAttributeRow kDefaultRows[] = {
    {1, true, "Raw_Read_Error_Rate", kReset},
    {5, false, "Reallocated_Sector_Ct", ""},
    {9, true, "Power_On_Hours", kLife},
    {12, true, "Power_Cycle_Count", kLife},
    {160, true, "Uncorrectable_Sector_Count", kReset},
    {161, true, "Valid_Spare_Block", kLife},
    {162, true, "Number_of_Bad_Block", kLife},
    {163, false, "Initial_Invalid_Block", ""},
    {164, false, "Total_Erase_Count", ""},
    {165, true, "Maximum_Erase_Count", ""},
    {166, false, "Minimum_Erase_Count", ""},
    {167, true, "Average_Erase_Count", ""},
    {168, true, "NAND_Endurance", kLife},
    {169, true, "Remaining_Life_Left", ""},
    {181, true, "Total_Program_Fail", kLife},
    {182, true, "Total_Erase_Fail", kLife},
    {183, true, "SATA_Downshift_Error_Count", kLife},
    {187, true, "Uncorrectable_Error_Count", kLife},
    {188, true, "Total_Write_Abort", kLife},
    {189, true, "Total_Read_Abort", kLife},
    {192, true, "Sudden_Power_Lost_Count", kLife},
    {194, true, "Temperature_Celsius", ""},
    {195, true, "Hardware_ECC_Recovered", ""},
    {196, true, "Reallocated_Event_Count", ""},
    {197, true, "Current_Pending_Sector_Count", ""},
    {198, false, "Offline_Uncorrectable", ""},
    {199, true, "UDMA_CRC_Error_Count", kLife},
    {200, true, "Number_Of_Power_On_Recover", kLife},
    {201, true, "Read_Disturb_Count", kLife},
    {202, true, "TRIM_Count", kLife},
    {241, true, "Total_LBAs_Written", kLife},
    {242, true, "Total_LBAs_Read", kLife},
    {248, true, "Remaining_Life_Left", kLife},
    {249, true, "Remaining_Spare_Block_Count", kLife},
    {250, true, "Total_Written_To_NAND", kLife},
    {251, true, "Unaligned_Access_Count", kLife},
    {252, true, "Read_Fail_Count", kLife},
};

// Vendor code 2.
const sAttributeRow kSecondRows[] = {
    {5, true, "Reallocated_Block_Count", ""},
    {9, true, "Power_On_Hours_Count", ""},
    {12, true, "Device_Power_Cycle_Count", ""},
    {173, true, "Nomalized_Media_Wear_Out", ""},
    {175, true, "SSD_Failure_Mode_status", ""},
    {179, true, "Used_Reserved_Block_Count", ""},
    {181, true, "Program_Failed_Count", ""},
    {182, true, "Erase_Fail_Count", ""},
    {183, true, "SATA_Downshift_Count", ""},
    {184, true, "ETE_Error_Detection_count", ""},
    {187, true, "Reported_Uncorrectable_Errors", ""},
    {190, true, "AirFlow_Temperature", ""},
    {192, true, "Unexpected_Power_Loss_Count", ""},
    {194, true, "Temperature_Celsius", ""},
    {197, true, "Current_Pending_Sector", ""},
    {199, true, "CRC_Error_Count", ""},
    {234, true, "Thermal_Throttle_Status", ""},
    {241, true, "Total_Host_Writes", ""},
    {242, true, "Total_Host_Reads", ""},
    {249, true, "NAND_Writes", ""},
};

// Vendor code 4.
const sAttributeRow kSm2259Rows[] = {
    {1, true, "Reported_UECC_Count", ""},
    {5, true, "Reallocated_Block_Count", ""},
    {9, true, "Power_On_Hours", ""},
    {12, true, "Power_Cycle_Count", ""},
    {14, true, "Device_Capacity", ""},
    {15, true, "User_Capacity", ""},
    {16, true, "Spare_Block_Count", ""},
    {17, true, "Spare_Blocks_Remaining", ""},
    {100, true, "Total_Erase_Count", ""},
    {168, true, "SATA_PHY_Error_Count", ""},
    {170, true, "Total_Bad_Block_Count", ""},
    {172, true, "Total_Block_Erase_Failures", ""},
    {173, true, "Max_PE_Cycle_Count", ""},
    {174, true, "Unexpected_Power_Loss_Count", ""},
    {175, true, "Average_PE_Cycle_Count", ""},
    {181, true, "Total_Block_Program_Failure", ""},
    {187, true, "Vendor_Unique", ""},
    {194, true, "Temperature", ""},
    {197, true, "Reserved_Attribute*", ""},
    {198, true, "RAID_Recovery_Count", ""},
    {199, true, "SATA_FIS_CRC_Errors", ""},
    {202, true, "Percent_Of_Drive_Life_Used", ""},
    {231, true, "Percent_Of_Drive_Life_Remaining", ""},
    {232, true, "RAID_Count", ""},
    {234, true, "Total_Flash_Sectors_Read", ""},
    {235, true, "Total_Flash_Sectors_Written", ""},
    {241, true, "Total_Host_Sectors_Written", ""},
    {242, true, "Total_Host_Sectors_Read", ""},
    {247, true, "Reserved_Attribute*", ""},
    {248, true, "Reserved_Attribute*", ""},
};

// Copies rows into a table keyed by ID. A later row with the same ID would overwrite an earlier
// one, but no array below repeats an ID, so each table holds one entry per loaded row.
template <std::size_t N>
void LoadRows(const sAttributeRow (&rows)[N], bool includeDisabled, CoreUtil::AttributeTable& table) {
    for (const sAttributeRow& row : rows) {
        // With includeDisabled false, as the constructor sets it, the default table leaves out IDs
        // 5, 163, 164, 166 and 198, and name lookups of those IDs fail.
        if (!row.enabled && !includeDisabled) continue;
        CoreUtil::sAttributeParam& param = table[row.id];
        param.enabled = row.enabled;
        param.name = row.name;
        param.note = row.note;
    }
}

// Indexed by eIdentifyKey, so this order must follow the enum values 0-3.
const char* const kIdentifyLabels[] = {"Device Model", "Serial Number", "Firmware Version", "User Capacity"};

struct sDataKeyRow {
    eDataKey key;
    const char* name;
};

// One label per key 0-19; InitNameMap copies them in this order.
const sDataKeyRow kDataKeyRows[] = {
    {DATA_KEY_NONE, "None"},
    {DATA_KEY_SLOT_TIME, "SlotTime"},
    {DATA_KEY_DURATION, "Duration (minute)"},
    {DATA_KEY_LBA_READ, "LBA Read (GB)"},
    {DATA_KEY_LBA_WRITTEN, "LBA Written (GB)"},
    {DATA_KEY_WRITE_WORKLOAD, "Write Workload (GB)"},
    {DATA_KEY_READ_WRITE_WORKLOAD, "Read/Write Workload (GB)"},
    {DATA_KEY_DIFFERENT_ERASE_COUNT, "Different Erase Count"},
    {DATA_KEY_AVERAGE_ERASE_COUNT, "Average Erase Count"},
    {DATA_KEY_MAXIMUM_ERASE_COUNT, "Maximum Erase Count"},
    {DATA_KEY_WEAR_LEVELING_EFFICIENCY, "WearLeveling Efficiency"},
    {DATA_KEY_RAW_CAPACITY, "Raw Capacity"},
    {DATA_KEY_TEMPERATURE, "Temperature(celcius)"},
    {DATA_KEY_WRITE_AMPLIFICATION, "Write Amplification"},
    {DATA_KEY_REMAINING_LIFE, "Remaining Life (%)"},
    {DATA_KEY_REMAINING_SPARE, "Remaining Spare (%)"},
    {DATA_KEY_HARDWARE_ECC_RECOVERED, "Hardware ECC Recovered"},
    {DATA_KEY_UDMA_CRC_ERROR_COUNT, "UDMA CRC Error Count"},
    {DATA_KEY_PROGRAM_FAIL_COUNT, "Program Fail Count"},
    {DATA_KEY_ERASE_FAIL_COUNT, "Erase Fail Count"},
};

}  // namespace

// Both objects live in this file so that the dictionaries are built before the
// key names and destroyed after them.
CoreUtil::sUtilData CoreUtil::s_Data;
DataKeyUtil::sUtilData DataKeyUtil::s_Data;

// includeDisabled is set in the initializer list because InitAttrNameMap reads it, so it must hold
// its value before the body runs.
CoreUtil::sUtilData::sUtilData() : includeDisabled(false) {
    InitAttrNameMap();
    InitIdentifyKeyMap();
}

CoreUtil::sUtilData::~sUtilData() = default;

void CoreUtil::sUtilData::InitAttrNameMap() {
    // Index 0 is the default table, 1 is vendor code 2 and 2 is vendor code 4; TableFor relies on
    // this order.
    LoadRows(kDefaultRows, includeDisabled, attributeTables[0]);
    LoadRows(kSecondRows, includeDisabled, attributeTables[1]);
    LoadRows(kSm2259Rows, includeDisabled, attributeTables[2]);
}

void CoreUtil::sUtilData::InitIdentifyKeyMap() {
    const eIdentifyKey keys[] = {IDENTIFY_KEY_MODEL, IDENTIFY_KEY_SERIAL, IDENTIFY_KEY_FIRMWARE, IDENTIFY_KEY_CAPACITY};
    // Maps each label back to its key, e.g. "Serial Number" to IDENTIFY_KEY_SERIAL.
    for (eIdentifyKey key : keys) identifyKeyMap[kIdentifyLabels[key]] = key;
}

// Codes 0 and 1, and any unlisted value, fall back to the default table.
const CoreUtil::AttributeTable& CoreUtil::TableFor(eVendorCode code) {
    switch (code) {
        case VENDOR_CODE_SM2259:
            return s_Data.attributeTables[2];
        case VENDOR_CODE_TOSHIBA:
            return s_Data.attributeTables[1];
        default:
            return s_Data.attributeTables[0];
    }
}

// Every ID passes, so ReadAttributes never skips an attribute on this check.
bool CoreUtil::ValidateAttributeID(std::uint8_t /*id*/) { return true; }

// On a miss the output is untouched and the result is false. An ID absent from the vendor's table
// does not fall back on the default table.
bool CoreUtil::LookupAttributeName(std::uint8_t id, std::string& name, eVendorCode code) {
    const AttributeTable& table = TableFor(code);
    auto it = table.find(id);
    if (it == table.end()) return false;
    name = it->second.name;
    return true;
}

// Always reads the default table, whatever the drive's vendor group. An ID whose note is empty
// still returns true.
bool CoreUtil::LookupAttributeNote(std::uint8_t id, std::string& note) {
    const AttributeTable& table = s_Data.attributeTables[0];
    auto it = table.find(id);
    if (it == table.end()) return false;
    note = it->second.note;
    return true;
}

// Writes both outputs only on a hit, so a caller can preset a fallback name, as AdaptDrive does.
bool CoreUtil::LookupAttributeText(std::uint8_t id, std::string& name, std::string& note) {
    const AttributeTable& table = s_Data.attributeTables[0];
    auto it = table.find(id);
    if (it == table.end()) return false;
    name = it->second.name;
    note = it->second.note;
    return true;
}

// Names come in ascending ID order because the table is a std::map. IDs 169 and 248 both yield
// Remaining_Life_Left, so the list can hold repeated names.
void CoreUtil::LookupAttributeList(std::vector<std::string>& names) {
    names.clear();
    for (const auto& entry : s_Data.attributeTables[0]) names.push_back(entry.second.name);
}

// Keeps the ID beside each name, which tells apart the repeated names of 169 and 248.
void CoreUtil::LookupAttributeList(std::vector<std::pair<std::uint8_t, std::string>>& list) {
    list.clear();
    for (const auto& entry : s_Data.attributeTables[0]) list.emplace_back(entry.first, entry.second.name);
}

// Exact, case-sensitive match on the full label.
bool CoreUtil::LookupIdentifyKey(const std::string& text, eIdentifyKey& key) {
    auto it = s_Data.identifyKeyMap.find(text);
    if (it == s_Data.identifyKeyMap.end()) return false;
    key = it->second;
    return true;
}

// Checks the character six places before the last '-' for a 'P'. For "XP12345-1" the dash is at
// index 7 and 'P' at index 1, giving 100000.0. Text without a dash, or with its last dash before
// index 6, gives 3000.0.
double CoreUtil::LookupNandEndurance(const std::string& text) {
    const std::size_t dash = text.rfind('-');
    if (dash == std::string::npos || dash < 6) return 3000.0;
    return text[dash - 6] == 'P' ? 100000.0 : 3000.0;
}

void CoreUtil::CopyWord(unsigned char* buffer, int wordIndex, unsigned short value) {
    // Stores the low byte first: value 0x1234 at word 2 puts 0x34 in byte 4 and 0x12 in byte 5.
    buffer[2 * wordIndex] = static_cast<unsigned char>(value & 0xFF);
    buffer[2 * wordIndex + 1] = static_cast<unsigned char>(value >> 8);
}

void CoreUtil::CopyWordArray(unsigned char* buffer, int wordIndex, const unsigned char* source, int count) {
    // Offsets the target by whole words and swaps each byte pair while copying, so source bytes 41
    // 42 land as 42 41.
    CopyWord(buffer + 2 * wordIndex, source, count, true);
}

// With swap true, each word's two bytes trade places; with false they are copied in order. count
// words means 2*count bytes are read and written.
void CoreUtil::CopyWord(unsigned char* target, const unsigned char* source, int count, bool swap) {
    for (int k = 0; k < count; ++k) {
        target[2 * k] = source[2 * k + (swap ? 1 : 0)];
        target[2 * k + 1] = source[2 * k + (swap ? 0 : 1)];
    }
}

// Trades the two words of each double word: bytes 0 1 2 3 land as 2 3 0 1, e.g. 11 22 33 44
// becomes 33 44 11 22.
void CoreUtil::SwapCopy_0123_2301(unsigned char* target, const unsigned char* source, int count) {
    for (int k = 0; k < count; ++k) {
        const unsigned char* s = source + 4 * k;
        unsigned char* t = target + 4 * k;
        t[0] = s[2];
        t[1] = s[3];
        t[2] = s[0];
        t[3] = s[1];
    }
}

void CoreUtil::CopySwapWord(unsigned char* target, const unsigned char* source, int count) {
    // Passes swap=false, so each word is copied with its bytes in source order.
    CopyWord(target, source, count, false);
}

// In-place form of SwapCopy_0123_2301: bytes 0 and 2 trade, then bytes 1 and 3.
void CoreUtil::SwapDWord(unsigned char* buffer, int count) {
    for (int k = 0; k < count; ++k) {
        unsigned char* b = buffer + 4 * k;
        std::swap(b[0], b[2]);
        std::swap(b[1], b[3]);
    }
}

// In place, each byte pair trades, e.g. 41 42 43 44 becomes 42 41 44 43.
void CoreUtil::SwapWord(unsigned char* buffer, int count) {
    for (int k = 0; k < count; ++k) std::swap(buffer[2 * k], buffer[2 * k + 1]);
}

void CoreUtil::CopySwapDWord(unsigned char* target, const unsigned char* source, int count) {
    // Gives the same byte order as SwapCopy_0123_2301, to which it forwards.
    SwapCopy_0123_2301(target, source, count);
}

DataKeyUtil::sUtilData::sUtilData() { InitNameMap(); }

DataKeyUtil::sUtilData::~sUtilData() = default;

void DataKeyUtil::sUtilData::InitNameMap() {
    // Keyed by the enum, so each key holds its own row's label.
    for (const sDataKeyRow& row : kDataKeyRows) nameMap[row.key] = row.name;
}

// False only for a key with no loaded row, that is outside 0-19; the output is then untouched.
bool DataKeyUtil::LookupDataName(eDataKey key, std::string& name) {
    auto it = s_Data.nameMap.find(key);
    if (it == s_Data.nameMap.end()) return false;
    name = it->second;
    return true;
}

bool DataKeyUtil::LookupDataName(eDataKey key, std::vector<std::string>& names) {
    names.clear();
    // The sub-names are literal texts, not read from nameMap: key 10 gives "Max Erase Count",
    // while key 9's own label is "Maximum Erase Count".
    if (key == DATA_KEY_READ_WRITE_WORKLOAD) {
        names = {"LBA Read (GB)", "LBA Written (GB)"};
    } else if (key == DATA_KEY_WEAR_LEVELING_EFFICIENCY) {
        names = {"Max Erase Count", "Average Erase Count"};
    }
    // Every other key, valid or not, yields an empty list and still returns true.
    return true;
}

std::int32_t DataKeyUtil::GetDataSetCount(eDataKey key) {
    // Range test against the first and last enumerators, so 20 or -1 give 0.
    if (key < DATA_KEY_NONE || key > DATA_KEY_ERASE_FAIL_COUNT) return 0;
    return key == DATA_KEY_READ_WRITE_WORKLOAD || key == DATA_KEY_WEAR_LEVELING_EFFICIENCY ? 2 : 1;
}
