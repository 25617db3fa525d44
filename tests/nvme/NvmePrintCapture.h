#pragma once
// Captures what the NVMe tool's printers write, in the C locale.

#include <clocale>

#include "JsonCapture.h"

namespace twtest {

class NvmePrintCapture : public nvmetool_test::Capture {
public:
    NvmePrintCapture() { std::setlocale(LC_ALL, "C"); }
};

}  // namespace twtest
