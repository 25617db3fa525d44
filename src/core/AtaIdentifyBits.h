#pragma once
// Description texts of the decoded bits of the ATA IDENTIFY DEVICE words.

#include <string>

// The description table of one IDENTIFY word: 32 texts, entry 2i for bit i =
// 0 and entry 2i + 1 for bit i = 1, in the stored form that lines up the "0"
// and the "1" of a bit entry. Null for a word without decoded bits. The
// tables are built once and live until the process ends.
const std::string* AtaIdentifyBitTable(unsigned word);
