#pragma once
// The 512-byte command blocks of the two protocol versions. Fields not named
// here are zero on the wire; toSector writes the little-endian block.

#include <cstdint>

// Version 1.0: the command group travels beside the block.
struct uVscDataStructure_1_0 {
    static constexpr unsigned kOpcodeOffset = 0;
    static constexpr unsigned kSubOpcodeOffset = 1;
    static constexpr unsigned kSectorCountOffset = 2;
    static constexpr unsigned kAddressOffset = 4;

    std::uint8_t opcode = 0;
    std::uint8_t subOpcode = 0;
    std::uint16_t sectorCount = 0;
    std::uint64_t address = 0;

    void toSector(unsigned char* sector) const;
};

// Version 2.0: the group is the block's first word.
struct uVscDataStructure_2_0 {
    static constexpr unsigned kGroupOffset = 0;
    static constexpr unsigned kOpcodeOffset = 4;
    static constexpr unsigned kSectorCountOffset = 8;
    static constexpr unsigned kParametersOffset = 12;
    static constexpr unsigned kParameterWords = 2;

    std::uint32_t group = 0;
    std::uint32_t opcode = 0;
    std::uint32_t sectorCount = 0;
    std::uint32_t parameters[kParameterWords] = {0, 0};

    void toSector(unsigned char* sector) const;
};

static_assert(uVscDataStructure_1_0::kAddressOffset + 8 == 12, "version 1.0 fields end at byte 12");
static_assert(uVscDataStructure_2_0::kParametersOffset + 4 * uVscDataStructure_2_0::kParameterWords == 20,
              "version 2.0 fields end at byte 20");
