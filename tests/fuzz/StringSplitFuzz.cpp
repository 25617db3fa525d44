// The splitters on any text: the first byte picks the separator. Rejoining
// the pieces must give the text back, and no split may run without end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "utility/misc/StringUtil.h"

namespace {

std::string Join(const std::vector<std::string>& pieces, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) text += (i == 0 ? "" : separator) + pieces[i];
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const char separator = static_cast<char>(data[0]);
    const std::size_t separatorLength = data[1] % 4;  // 0 to 3 bytes, the empty separator included
    if (size < 2 + separatorLength) return 0;
    const std::string word(reinterpret_cast<const char*>(data + 2), separatorLength);
    const std::string text(reinterpret_cast<const char*>(data + 2 + separatorLength), size - 2 - separatorLength);

    std::vector<std::string> pieces;
    StringUtil::Split(text, separator, pieces);
    std::string expected = text;
    if (!expected.empty() && expected.back() == separator) expected.pop_back();
    if (Join(pieces, std::string(1, separator)) != expected) std::abort();

    StringUtil::HardSplit(text, separator, pieces);
    for (const auto& piece : pieces) {
        std::string trimmedPiece = piece;
        if (piece.find(separator) != std::string::npos || StringUtil::Trim(trimmedPiece) != piece) std::abort();
    }

    StringUtil::HardSplit(text, word, pieces);
    if (pieces.empty() || Join(pieces, word) != text) std::abort();

    std::string trimmed = text;
    StringUtil::Trim(trimmed);
    if (text.find(trimmed) == std::string::npos) std::abort();
    (void)StringUtil::ToCapitalString(text);
    return 0;
}
