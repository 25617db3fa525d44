/*
 * Counts writes that reach the C library on any descriptor that resolves to one watched file, and
 * can run a hook once just before the first counted write. WatchWrites stores the canonical path
 * and the hook in a mutex-guarded singleton and raises an atomic flag. The write interposer calls
 * CountWrite, which tests the flag before it resolves the descriptor and takes the lock.
 * StopWatchingWrites lowers the flag and drops the hook, but the count stays readable.
 */
#include "WriteWatch.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

namespace sim {
namespace {

struct Watch {
    std::mutex lock;
    std::string path;
    std::function<void()> before;
    int count = 0;
    // Set while the hook runs; IsWatched then answers false, so writes made during the hook are
    // not counted.
    bool inHook = false;
};

std::atomic<bool> g_active{false};

Watch& W() {
    static Watch* watch = new Watch;  // never destroyed: writes go on during exit
    return *watch;
}

std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool IsWatched(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink does not terminate its result, so one byte is kept free for the terminator added
    // below.
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    std::lock_guard<std::mutex> guard(W().lock);
    return !W().inHook && W().path == target;
}

}  // namespace

void WatchWrites(const std::string& path, std::function<void()> before) {
    // Only the directory is resolved, because the file itself may not exist yet and realpath would
    // fail on it.
    std::string directory = path.substr(0, path.rfind('/'));
    std::string name = path.substr(path.rfind('/') + 1);
    std::lock_guard<std::mutex> guard(W().lock);
    W().path = Canonical(directory) + "/" + name;
    W().before = std::move(before);
    W().count = 0;
    g_active = true;
}

void StopWatchingWrites() {
    g_active = false;
    std::lock_guard<std::mutex> guard(W().lock);
    W().before = nullptr;
}

int WatchedWriteCount() {
    std::lock_guard<std::mutex> guard(W().lock);
    return W().count;
}

void CountWrite(int fd) {
    if (!g_active || !IsWatched(fd)) return;
    std::function<void()> before;
    {
        std::lock_guard<std::mutex> guard(W().lock);
        ++W().count;
        // Swapping takes the hook out of the shared state, so it runs for the first counted write
        // only. It runs after the lock is released, so its own writes can re-enter CountWrite
        // without deadlocking.
        before.swap(W().before);
        W().inHook = static_cast<bool>(before);
    }
    if (before) {
        before();
        std::lock_guard<std::mutex> guard(W().lock);
        W().inHook = false;
    }
}

}  // namespace sim
