#pragma once
// Captures what the NVMe tool's printers write, in the C locale, and puts the
// standard streams back afterwards.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nvme/nvme-print-stream.h"

namespace twtest {

class NvmePrintCapture {
public:
    NvmePrintCapture() {
        std::setlocale(LC_ALL, "C");
        m_out = open_memstream(&m_outText, &m_outSize);
        m_err = open_memstream(&m_errText, &m_errSize);
        nvmetool::set_print_stream(m_out);
        nvmetool::set_complaint_stream(m_err);
    }
    ~NvmePrintCapture() {
        nvmetool::set_print_stream(nullptr);
        nvmetool::set_complaint_stream(nullptr);
        std::fclose(m_out);
        std::fclose(m_err);
        std::free(m_outText);
        std::free(m_errText);
    }
    NvmePrintCapture(const NvmePrintCapture&) = delete;
    NvmePrintCapture& operator=(const NvmePrintCapture&) = delete;

    // Everything printed so far.
    std::string out() { return text(m_out, m_outText, m_outSize); }
    std::string err() { return text(m_err, m_errText, m_errSize); }

private:
    static std::string text(FILE* stream, const char* const& buffer, const size_t& size) {
        std::fflush(stream);
        return std::string(buffer, size);
    }

    FILE* m_out = nullptr;
    FILE* m_err = nullptr;
    char* m_outText = nullptr;
    char* m_errText = nullptr;
    size_t m_outSize = 0;
    size_t m_errSize = 0;
};

}  // namespace twtest
