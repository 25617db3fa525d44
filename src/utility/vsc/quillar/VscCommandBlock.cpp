/*
 * Writes the two command-block versions into a sector: each first clears the whole sector, so
 * unnamed fields go out as zero, then stores its fields little-endian.
 */
#include "utility/vsc/quillar/VscCommandBlock.h"

#include <cstring>

#include "utility/vsc/quillar/VscByteReader.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"

void uVscDataStructure_1_0::toSector(unsigned char* sector) const {
    std::memset(sector, 0, VscQuillarConstant::kSectorBytes);
    sector[kOpcodeOffset] = opcode;
    sector[kSubOpcodeOffset] = subOpcode;
    U16ToByte(sector, kSectorCountOffset, sectorCount);
    U64ToByte(sector, kAddressOffset, address);
}

void uVscDataStructure_2_0::toSector(unsigned char* sector) const {
    std::memset(sector, 0, VscQuillarConstant::kSectorBytes);
    U32ToByte(sector, kGroupOffset, group);
    U32ToByte(sector, kOpcodeOffset, opcode);
    U32ToByte(sector, kSectorCountOffset, sectorCount);
    // The parameter words follow each other, four bytes apart: word 1 lands at 12 + 4 = 16.
    for (unsigned i = 0; i < kParameterWords; ++i) U32ToByte(sector, kParametersOffset + 4 * i, parameters[i]);
}
