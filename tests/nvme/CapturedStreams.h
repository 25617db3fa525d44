#pragma once
// Captures what the NVMe tool's printers write to their two streams, and
// runs a piece of a test in a child process of its own (the fabrics
// commands keep their options in process-wide state that is never reset).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "nvme/nvme-print-stream.h"

namespace nvmetest {

class CapturedStreams {
public:
    CapturedStreams() {
        m_out = std::tmpfile();
        m_err = std::tmpfile();
        nvmetool::set_print_stream(m_out);
        nvmetool::set_complaint_stream(m_err);
    }
    ~CapturedStreams() {
        nvmetool::set_print_stream(nullptr);
        nvmetool::set_complaint_stream(nullptr);
        std::fclose(m_out);
        std::fclose(m_err);
    }
    CapturedStreams(const CapturedStreams&) = delete;
    CapturedStreams& operator=(const CapturedStreams&) = delete;

    std::string out() { return Read(m_out); }
    std::string err() { return Read(m_err); }

private:
    static std::string Read(FILE* file) {
        std::fflush(file);
        std::string text;
        std::rewind(file);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        return text;
    }
    FILE* m_out;
    FILE* m_err;
};

// Runs body in a forked child; its failures fail the calling test.
inline void InChild(const std::string& what, const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
}

}  // namespace nvmetest
