// Entry of libsimdrive.so: a program started with LD_PRELOAD of this library
// sees the drives of the fixture file named by SIMDRIVE_FIXTURE and, when
// SIMDRIVE_LOG is set, leaves every command it sent in that file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SimMachine.h"

namespace {

__attribute__((constructor)) void LoadFixtureFromEnvironment() {
    sim::KeepCommandLogInMemory(false);
    if (const char* log = std::getenv("SIMDRIVE_LOG")) sim::SetCommandLogFile(log);
    const char* fixture = std::getenv("SIMDRIVE_FIXTURE");
    if (fixture == nullptr) return;
    std::ifstream in(fixture);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !sim::LoadFixture(text.str(), error)) {
        std::fprintf(stderr, "simdrive: fixture %s: %s\n", fixture, in ? error.c_str() : "cannot read");
        std::_Exit(125);
    }
}

}  // namespace
