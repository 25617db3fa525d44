// Costs of one NVMe capture: the identity's hex text of the 4 KB Identify
// Controller page, and a whole capture through the simulated controller
// (list the namespaces, identify, read the SMART and vendor logs, format the
// capture line).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "NvmeController.h"
#include "SimMachine.h"
#include "core/CaptureLog.h"
#include "nvme/NvmeData.h"
#include "utility/misc/HexFormatter.h"

namespace {

void BM_HexStringOfIdentifyPage(benchmark::State& state) {
    std::vector<unsigned char> page(4096);
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i * 37 + 11);
    for (auto _ : state) {
        std::string text = HexFormatter::BuffToHexString(page.data(), static_cast<unsigned>(page.size()), false);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_HexStringOfIdentifyPage);

void BM_WholeNvmeCapture(benchmark::State& state) {
    std::string error;
    if (!sim::LoadFixture("node /dev/nvme0 nvme serial=BENCH\n"
                          "node /dev/nvme0n1 nvme serial=BENCH model=\"Bench Disk\" fw=BN01 vid=0x1E4B\n",
                          error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        NvmeDevice device = NvmeData::NvmeDiviceScan("/dev/nvme0n1");
        std::string line = ToString(device, false);
        benchmark::DoNotOptimize(line);
    }
    sim::Reset();
}
BENCHMARK(BM_WholeNvmeCapture);

}  // namespace
