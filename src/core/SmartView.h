#pragma once
// Console views of the SMART attributes of one capture: the attribute table
// and, for vendor group 2, the per-attribute detail view.

#include <cstdint>
#include <string>

#include "core/CoreData.h"

// Positions in the detail list.
constexpr std::uint8_t kDetailPositionCount = 20;

std::string ToVerboseString(const sSmartInfo& smart);
std::string parseDetailSataSmart(const sSmartInfo& smart, eVendorCode code);
std::string mapDetailSataSmart(const sAttribute& attribute, eVendorCode code, bool last);
// 0 for an ID outside the list and for every vendor code but 2.
std::uint8_t getDetailSataPos(std::uint8_t id, eVendorCode code);
// position is 0 to kDetailPositionCount - 1; a larger one is rendered as 0.
std::string toToshibaDetailString(const sAttribute& attribute, std::uint8_t position, bool last);
