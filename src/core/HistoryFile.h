#pragma once
// Writes a history or life text to a file, replacing its contents.

#include <string>

// True only when the file was opened, the whole text written and the file
// closed without error.
bool WriteHistoryFile(const std::string& path, const std::string& text);
