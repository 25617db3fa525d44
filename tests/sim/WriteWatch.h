#pragma once
// Counts write(2) calls on one file at the system-call boundary, so that a
// test can tell whether a text went out in one piece. Linked with the other
// interposers of the simulated machine; without a watch every write goes
// straight to the C library.

#include <functional>
#include <string>

namespace sim {

// Starts counting writes on descriptors open on path (compared by the name
// the descriptor resolves to, so the file may be created after this call).
// before, when given, runs once just before the first counted write goes out
// (another writer appending at that moment); its own writes are not counted.
void WatchWrites(const std::string& path, std::function<void()> before = nullptr);
void StopWatchingWrites();
int WatchedWriteCount();

// Called by the write interposer for every write that goes to the C library.
void CountWrite(int fd);

}  // namespace sim
