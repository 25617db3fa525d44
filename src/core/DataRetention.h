#pragma once
// Power-off data-retention estimate: days a drive keeps its data unpowered at
// 25, 40, 55, 70 and 85 degrees Celsius, from its NAND class and erase count.

#include <string>

#include "core/CoreData.h"

// Longest retention reported, in days (ten years).
constexpr unsigned int kRetentionCapDays = 3650;

// Low endurance when the rated cycles (attribute 168, else the product text's
// rating) are at most 10000.
eNandType GetNandType(const sSmartInfo& smart, const std::string& productText);
// An erase count of 0 gives the cap at every temperature.
void GetPowerOffDataRetentionEstimate(eNandType type, unsigned int eraseCount, sDataRetentionInfo& info);
std::string ToVerboseString(const sDataRetentionInfo& info);
