#pragma once
// Opening files whose path comes from the user: a configuration to read must
// be a regular file (a FIFO would block the read for ever, /dev/zero never
// ends), and a file the program creates or truncates is never written through
// a symbolic link as its last component (root would write wherever it points).

#include <cstdio>
#include <string>

namespace FileOpen {

// "rb" or, when writable, "r+b"; null unless path is a regular file.
std::FILE* OpenRegularFile(const std::string& path, bool writable);

// "wb": created or truncated; null for a symlink as the last component, and
// for a FIFO without a reader instead of waiting for one.
std::FILE* CreateFileNoFollow(const std::string& path);

}  // namespace FileOpen
