#pragma once
// Captures what the code under test writes to the standard output and error
// descriptors, stdio and direct writes alike, until Finish().

#include <unistd.h>

#include <cstdio>
#include <string>

namespace nvmetest {

class StdStreamCapture {
public:
    StdStreamCapture() {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            m_files[i] = std::tmpfile();
            m_saved[i] = dup(i + 1);
            if (m_files[i]) dup2(fileno(m_files[i]), i + 1);
        }
    }
    ~StdStreamCapture() { Finish(); }
    StdStreamCapture(const StdStreamCapture&) = delete;
    StdStreamCapture& operator=(const StdStreamCapture&) = delete;

    // Restores the descriptors and keeps what was written.
    void Finish() {
        if (m_done) return;
        m_done = true;
        std::fflush(stdout);
        std::fflush(stderr);
        std::string* texts[2] = {&m_out, &m_err};
        for (int i = 0; i < 2; ++i) {
            dup2(m_saved[i], i + 1);
            close(m_saved[i]);
            if (!m_files[i]) continue;
            std::rewind(m_files[i]);
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, m_files[i])) > 0) texts[i]->append(buffer, n);
            std::fclose(m_files[i]);
        }
    }
    const std::string& out() {
        Finish();
        return m_out;
    }
    const std::string& err() {
        Finish();
        return m_err;
    }

private:
    FILE* m_files[2] = {};
    int m_saved[2] = {-1, -1};
    bool m_done = false;
    std::string m_out, m_err;
};

}  // namespace nvmetest
