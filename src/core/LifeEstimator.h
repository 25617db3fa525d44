#pragma once
// Turns a device's captures into life and difference slots, marking the
// captures that fail validation in their error bits.

#include <cstdint>

#include "core/HistoryRecords.h"

// Rebuild lifeInfo / diffInfo of the device from its captures.
void UpdateLifeInfo(sDeviceInfo& device);
void UpdateDiffInfo(sDeviceInfo& device);

// Write amplification x100 of host writes (32 MiB units) against the erase
// count increase of a raw capacity in GiB; 0 when nothing was written.
std::uint32_t WriteAmplificationOf(std::uint32_t rawCapacity, std::uint32_t eraseDelta, std::uint32_t lbaWritten);

// Raw capacity in GiB: the user capacity rounded up to a power of two.
std::uint32_t RawCapacityOf(double userCap);
