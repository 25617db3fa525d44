// Costs on the capture path: parsing one SMART sector pair, formatting one
// capture line, and appending one line to logs of very different sizes (the
// append must not grow with the log).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <list>
#include <map>
#include <string>

#include "core/CaptureLog.h"
#include "core/CoreData.h"
#include "core/SmartUtil.h"

namespace {

// A sector pair as a SATA drive returns it: 20 attributes with thresholds.
struct SectorPair {
    // Both sectors start zeroed, so every byte the constructor does not write reads as 0.
    unsigned char data[kRawSectorSize] = {};
    unsigned char threshold[kRawSectorSize] = {};
    SectorPair() {
        static const unsigned char kIds[] = {1,   5,   9,   12,  160, 161, 163, 164, 165, 167,
                                             168, 169, 181, 182, 194, 195, 199, 241, 242, 248};
        data[0] = 0x10;
        for (unsigned k = 0; k < sizeof kIds; ++k) {
            // Each attribute takes a 12-byte slot from byte 2 on. sizeof kIds is 20 because the
            // elements are single bytes, so the last slot starts at 2 + 12 * 19 = 230. For k = 3,
            // bytes 5 and 6 get 21 and 3.
            unsigned char* slot = data + 2 + 12 * k;
            slot[0] = kIds[k];
            slot[3] = 100;
            slot[4] = 100;
            slot[5] = static_cast<unsigned char>(k * 7);
            slot[6] = static_cast<unsigned char>(k);
            unsigned char* t = threshold + 2 + 12 * k;
            t[0] = kIds[k];
            // Each attribute id gets the same threshold, 5.
            t[1] = 5;
        }
    }
};

// The sector pair is built once, on first use, but every call parses it again into a fresh record.
sDriveInfo SampleDrive() {
    static const SectorPair pair;
    sDriveInfo drive;
    drive.captureTime = 1700000000;
    drive.identify.name = "/dev/sda";
    drive.identify.model = "SATA SSD 512GB";
    drive.identify.serial = "0123456789ABCDEF";
    drive.identify.version = "FW01";
    drive.identify.userCap = 476.94;
    SmartUtil::ParseSmartData(sSmartData(pair.data, pair.threshold, VENDOR_CODE_DEFAULT), drive.smartInfo, true);
    return drive;
}

void BM_ParseSmartSectorPair(benchmark::State& state) {
    const SectorPair pair;
    for (auto _ : state) {
        // Constructed inside the loop, so each iteration times a fresh record's construction along
        // with the parse.
        sSmartInfo smart;
        SmartUtil::ParseSmartData(sSmartData(pair.data, pair.threshold, VENDOR_CODE_DEFAULT), smart, true);
        benchmark::DoNotOptimize(smart);
    }
}
BENCHMARK(BM_ParseSmartSectorPair);

void BM_FormatCaptureLine(benchmark::State& state) {
    // Built before the loop, so only the formatting is timed.
    const sDriveInfo drive = SampleDrive();
    for (auto _ : state) {
        std::string line = ToString(drive, false);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatCaptureLine);

// Log files of a given size in a temporary directory, removed at exit.
class LogFiles {
public:
    ~LogFiles() {
        for (const auto& f : m_files) std::remove(f.second.c_str());
        if (!m_dir.empty()) rmdir(m_dir.c_str());
    }

    // Results are cached per size. The first request for a size creates the directory if needed
    // and writes whole capture lines until at least that many MiB exist, so the file can run past
    // the size by less than one line.
    const std::string& file(long megabytes) {
        auto it = m_files.find(megabytes);
        if (it != m_files.end()) return it->second;
        if (m_dir.empty()) {
            char pattern[] = "/tmp/tw_bench_XXXXXX";
            if (mkdtemp(pattern) != nullptr) m_dir = pattern;
        }
        const std::string path = m_dir + "/capture_" + std::to_string(megabytes) + "MB.log";
        const std::string line = ToString(SampleDrive(), false) + '\n';
        // 100 MB gives 104857600 bytes.
        const long bytes = megabytes * 1024 * 1024;
        if (std::FILE* f = std::fopen(path.c_str(), "w")) {
            for (long written = 0; written < bytes; written += static_cast<long>(line.size())) {
                std::fwrite(line.data(), 1, line.size(), f);
            }
            std::fclose(f);
        }
        // References to std::map values stay valid as other sizes are added, so a benchmark can
        // keep the returned path.
        return m_files[megabytes] = path;
    }

private:
    std::string m_dir;
    std::map<long, std::string> m_files;
};

// A function-local static is built on first use and destroyed at exit, and its destructor removes
// the files and the directory.
LogFiles& Logs() {
    static LogFiles logs;
    return logs;
}

void BM_AppendCaptureLine(benchmark::State& state) {
    const std::string& path = Logs().file(state.range(0));
    const std::list<sDriveInfo> drives = {SampleDrive()};
    for (auto _ : state) {
        // Every iteration appends to the same file, so the log grows during the run. A failed
        // append marks the run as failed and leaves the loop.
        if (!AppendHistory(drives, path, false)) {
            state.SkipWithError("append failed");
            break;
        }
    }
}
// Runs twice, on the 1 MiB and the 100 MiB file, with the argument shown as logMB.
BENCHMARK(BM_AppendCaptureLine)->Arg(1)->Arg(100)->ArgName("logMB");

}  // namespace
