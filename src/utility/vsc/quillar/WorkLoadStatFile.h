#pragma once
// The workload statistics file: the table's four extra values, the twelve
// fixed bucket limits, then every workload item, little-endian, no gaps.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "utility/vsc/quillar/WorkLoadLog.h"

enum class eWorkLoadFileResult { Written, OpenFailed, WriteFailed };

std::vector<std::uint8_t> BuildWorkLoadStatFile(const sWorkLoadLogTableInfo& info,
                                                const std::list<sWorkLoadLogItem>& items);
// Replaces the file at path; the write and the close are both checked.
eWorkLoadFileResult WriteWorkLoadStatFile(const std::string& path, const sWorkLoadLogTableInfo& info,
                                          const std::list<sWorkLoadLogItem>& items);
