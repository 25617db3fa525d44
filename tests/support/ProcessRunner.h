#pragma once
// Runs a built program as a user would and collects what it printed.

#include <sys/types.h>

#include <string>
#include <vector>

namespace twtest {

struct ProcessResult {
    int exitStatus = -1;  // -1 when the program did not exit normally
    int signal = 0;       // the signal that ended it, or 0
    bool timedOut = false;
    long maxResidentKiB = 0;  // the program's peak resident size
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::vector<std::string> env;  // NAME=VALUE entries added to the environment
    std::string workDir;           // empty: the current directory
    std::string input;             // standard input
    bool dropRoot = false;         // run with real and effective user ID `user`
    uid_t user = 65534;
    int timeoutSeconds = 120;
    bool fixedLayout = false;  // no address-space randomisation, so sizes repeat from run to run
};

ProcessResult RunProgram(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Environment entries that make a program see the simulated drives of a
// fixture file (and, with a log path, record the commands it sent there).
std::vector<std::string> SimulatedDriveEnv(const std::string& fixturePath, const std::string& logPath = "");

// A fresh directory, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace twtest
