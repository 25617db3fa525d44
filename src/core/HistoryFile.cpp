#include "core/HistoryFile.h"

#include <cstdio>

bool WriteHistoryFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close flushes, so a full disk may only show here.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
