#pragma once
// The one-byte key that the drive wants in the COUNT field of its vendor
// write-protect command. A vendor opcode value, not a secret; the simulated
// drive checks it against the same constant.

#include <cstdint>

constexpr uint8_t kWriteProtectKey = 0xA5;
