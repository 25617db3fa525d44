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

// The output file goes into a fresh directory only we may enter, so that the
// redirection never lands in a file or link someone else placed under that
// name. The shell creates the file itself: when it is missing afterwards, the
// interpreter never ran the command line.
bool CreateOutputDirectory(std::string& directory) {
    std::string pattern = std::string(P_tmpdir) + "/twcmdXXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return false;
    directory = pattern;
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
    std::string directory;
    if (!CreateOutputDirectory(directory)) return false;
    const std::string outputFile = directory + "/output";
    std::string line = command;
    for (const auto& argument : arguments) line += " " + ShellQuote(argument);
    line += " > " + ShellQuote(outputFile);
    (void)std::system(line.c_str());
    const bool read = FileUtil::ReadText(outputFile, output);
    unlink(outputFile.c_str());
    rmdir(directory.c_str());
    return read;
}
