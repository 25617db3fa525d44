#pragma once
// Runs a piece of the program in a forked child, since its failure roads end
// the process, and collects what the child printed and its exit status.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "ProcessRunner.h"

namespace apptest {

struct ChildResult {
    int status = -1;  // exit status, -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// body runs in the child with standard output and error sent to files; a
// body that returns ends the child with the status it gives.
inline ChildResult RunInChild(const std::function<int()>& body) {
    twtest::TempDir dir;
    const std::string outPath = dir.file("out");
    const std::string errPath = dir.file("err");
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(outPath.c_str(), "w", stdout) == nullptr) _exit(120);
        if (std::freopen(errPath.c_str(), "w", stderr) == nullptr) _exit(121);
        const int status = body();
        std::cout.flush();
        std::exit(status);
    }
    ChildResult result;
    int raw = 0;
    if (pid < 0 || waitpid(pid, &raw, 0) != pid) return result;
    if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    result.out = twtest::ReadFile(outPath);
    result.err = twtest::ReadFile(errPath);
    return result;
}

}  // namespace apptest
