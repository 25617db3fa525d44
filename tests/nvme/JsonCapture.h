/*
 * Sends the tool's print and complaint output into two in-memory streams for as long as a Capture
 * lives, so a test can read back what was written. The constructor installs both streams, out()
 * and err() return everything written so far, and the destructor unhooks the streams before
 * closing them and freeing their buffers.
 */
#pragma once
// Catches what the NVMe tool's printers write (print_stream) and complain
// (complaint_stream) during a test, in memory.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "nvme/nvme-print-stream.h"

namespace nvmetool_test {

class Capture {
public:
    Capture() {
        out_ = open_memstream(&out_text_, &out_size_);
        err_ = open_memstream(&err_text_, &err_size_);
        nvmetool::set_print_stream(out_);
        nvmetool::set_complaint_stream(err_);
    }
    ~Capture() {
        nvmetool::set_print_stream(nullptr);
        nvmetool::set_complaint_stream(nullptr);
        std::fclose(out_);
        std::fclose(err_);
        std::free(out_text_);
        std::free(err_text_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Flushing first is what brings the buffer pointer and size filled in by open_memstream up to
    // date.
    std::string out() {
        std::fflush(out_);
        return std::string(out_text_, out_size_);
    }
    std::string err() {
        std::fflush(err_);
        return std::string(err_text_, err_size_);
    }

private:
    FILE* out_;
    FILE* err_;
    char* out_text_ = nullptr;
    char* err_text_ = nullptr;
    size_t out_size_ = 0;
    size_t err_size_ = 0;
};

}  // namespace nvmetool_test
