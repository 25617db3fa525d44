#pragma once
// Byte layouts of the command blocks a command code turns into: SAT ATA
// PASS-THROUGH(16) and (12), a Register Host-to-Device FIS, two ATA register
// images and four SCSI command blocks. Each builder writes into the caller's
// area and reads only the three values of the command.

#include <cstdint>

#include "utility/cmd/Lba.h"

struct sCommandFields {
    std::uint32_t code;
    sLBA lba;
    std::uint32_t sectorCount;
};

namespace CommandBlocks {

constexpr unsigned kSat16Length = 16;
constexpr unsigned kSat12Length = 12;
constexpr unsigned kFisLength = 20;
constexpr unsigned kTaskfileLength = 7;
constexpr unsigned kTaskstructLength = 8;
constexpr unsigned kScsiCdbLength = 10;

void BuildSat16(const sCommandFields& command, unsigned char* block);
void BuildSat12(const sCommandFields& command, unsigned char* block);
void BuildFis(const sCommandFields& command, unsigned char* fis);
void BuildTaskfile(const sCommandFields& command, unsigned char* taskfile);
void BuildTaskstruct(const sCommandFields& command, unsigned char* taskstruct);
// Chooses one of the four SCSI builders by the whole code; other codes write nothing.
void BuildCmdblock(const sCommandFields& command, unsigned char* block);
void BuildRead10(const sCommandFields& command, unsigned char* block);
void BuildWrite10(const sCommandFields& command, unsigned char* block);
void BuildInquiry(const sCommandFields& command, unsigned char* block);
void BuildReadCapacity(const sCommandFields& command, unsigned char* block);

}  // namespace CommandBlocks
