#pragma once
// The few operating-system services the system needs.

#include <string>
#include <vector>

class SystemUtil {
public:
    SystemUtil() = delete;

    // True when the real user ID is 0.
    static bool IsAdministrator();
    // Seconds since the epoch at which the machine started.
    static unsigned int GetBootTime();
    static void SystemSleep(unsigned int seconds);
    static void SystemSleepMillisecond(unsigned int milliseconds);
    // milliseconds receives 0, seconds the calendar time.
    static void GetSystemTime(unsigned int& seconds, unsigned int& milliseconds);
    // (seconds mod 1000000) * 1000 + milliseconds.
    static void GetSystemTime(unsigned int& milliseconds);
    // Creates the last component with mode 0755 when nothing exists at path.
    static void MakeDir(const std::string& path);
    // The path itself after following links.
    static bool DirExists(const std::string& path);
    static bool FileExists(const std::string& path);
    // A block device, or a character device of the SCSI generic, bsg, NVMe or
    // NVMe generic class (after following links): a node that takes written
    // bytes as data on the medium or as a drive command.
    static bool IsDriveNode(const std::string& path);
    // Shell command lines with path as one quoted operand.
    static std::string GetCmdMakeDir(const std::string& path);
    static std::string GetCmdRemoveFile(const std::string& path);
    // Runs command (shell text) with each argument as one quoted word and
    // captures its standard output; true when the output could be read back.
    static bool ExecCommand(const std::string& command, const std::vector<std::string>& arguments, std::string& output);
};
