#pragma once
// A simulated maker's drive opened as a Device, and the protocol steps that
// the simulator's command log shows the host sent.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MakerDrive.h"
#include "SimMachine.h"
#include "utility/device/Device.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"

namespace makertest {

using Steps = std::vector<std::string>;

// Each WRITE BUFFER / READ BUFFER named by what it carried: "open1",
// "open2", "cmd1.0", "cmd2.0", "poll", "transfer", "in", "out", "close";
// any other command by its opcode in hex.
inline Steps ProtocolSteps() {
    namespace vc = VscQuillarConstant;
    Steps steps;
    bool transferred = false;
    bool wrote = false;
    for (const sim::LoggedCommand& c : sim::CommandLog()) {
        const uint8_t opcode = c.command.size() == 16 ? c.command[14] : 0;
        if (opcode == 0xE4) {
            steps.push_back(transferred && !wrote ? "in" : "poll");
            continue;
        }
        if (opcode != 0xE8 || c.dataOut.size() != 512) {
            char text[8];
            std::snprintf(text, sizeof text, "%02X", opcode);
            steps.push_back(text);
            continue;
        }
        const auto tagged = [&](const char* tag) { return std::memcmp(c.dataOut.data(), tag, vc::kTagLength) == 0; };
        // After the transfer announcement every sector is data but the closing
        // one and the opening of a new command after a failed one.
        if (transferred && !tagged(vc::BUFFER_SIGNATURE_4) && !tagged(vc::BUFFER_SIGNATURE_1)) {
            steps.push_back("out");
            wrote = true;
            continue;
        }
        const auto signed_ = [&](const char* tag) {
            return std::memcmp(c.dataOut.data() + vc::kCommandSignatureOffset, tag, vc::kTagLength) == 0;
        };
        if (tagged(vc::BUFFER_SIGNATURE_1)) {
            steps.push_back("open1");
            transferred = wrote = false;
        } else if (tagged(vc::BUFFER_SIGNATURE_2)) {
            steps.push_back("open2");
        } else if (tagged(vc::BUFFER_SIGNATURE_3)) {
            steps.push_back("transfer");
            transferred = true;
        } else if (tagged(vc::BUFFER_SIGNATURE_4)) {
            steps.push_back("close");
            transferred = wrote = false;
        } else if (signed_(vc::VSC_COMMAND_1_0_SIGNATURE) || signed_(vc::VSC_COMMAND_2_0_SIGNATURE)) {
            steps.push_back(signed_(vc::VSC_COMMAND_1_0_SIGNATURE) ? "cmd1.0" : "cmd2.0");
            transferred = wrote = false;
        } else {
            steps.push_back("out");
            wrote = true;
        }
    }
    return steps;
}

inline Steps Repeat(const std::string& step, unsigned times) { return Steps(times, step); }

inline Steps Join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The bytes of the n-th logged command sector (WRITE BUFFER data).
inline std::vector<uint8_t> LoggedSector(size_t index) { return sim::CommandLog().at(index).dataOut; }

class MakerDriveTest : public testing::Test {
protected:
    static constexpr std::time_t kStart = 1700000000;

    void SetUp() override {
        state = sim::InstallMakerDrive(kPath, &drive);
        ASSERT_TRUE(device.initDevice(kPath));
        sim::UseVirtualClock(kStart);
        sim::ClearCommandLog();
    }
    void TearDown() override { sim::Reset(); }

    const std::string kPath = "/dev/sdq";
    std::shared_ptr<sim::SatDrive> drive;
    std::shared_ptr<sim::MakerState> state;
    Device device;
};

}  // namespace makertest
