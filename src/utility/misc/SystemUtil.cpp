// The platform-independent members of SystemUtil; the Linux calls live in
// port/linuxtest/SystemUtil.cpp.
#include "utility/misc/SystemUtil.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "utility/misc/FileUtil.h"

namespace {

// One shell word whatever the text holds: single-quoted, each ' written as '\''.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

// The output file is created here, owner-only and exclusive, so that the
// redirection never lands in a file someone else placed under that name.
bool CreateOutputFile(std::string& path) {
    std::string pattern = std::string(P_tmpdir) + "/twcmdXXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0) return false;
    close(fd);
    path = pattern;
    return true;
}

}  // namespace

void SystemUtil::GetSystemTime(unsigned int& milliseconds) {
    unsigned int seconds = 0;
    unsigned int withinSecond = 0;
    GetSystemTime(seconds, withinSecond);
    milliseconds = (seconds % 1000000u) * 1000u + withinSecond;
}

std::string SystemUtil::GetCmdMakeDir(const std::string& path) { return "mkdir -p -- " + ShellQuote(path); }

std::string SystemUtil::GetCmdRemoveFile(const std::string& path) { return "rm -rf -- " + ShellQuote(path); }

bool SystemUtil::ExecCommand(const std::string& command, const std::vector<std::string>& arguments,
                             std::string& output) {
    std::string outputFile;
    if (!CreateOutputFile(outputFile)) return false;
    std::string line = command;
    for (const auto& argument : arguments) line += " " + ShellQuote(argument);
    line += " > " + ShellQuote(outputFile);
    (void)std::system(line.c_str());
    const bool read = FileUtil::ReadText(outputFile, output);
    unlink(outputFile.c_str());
    return read;
}
