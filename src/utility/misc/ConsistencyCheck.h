#pragma once
// A failed internal consistency check: the text goes to standard output and
// the process ends. The source path and line are the ones the check is known
// by, so that a report names the same place whatever the build.

// Exit status of a process stopped by a failed check.
constexpr int kFailedCheckExitStatus = 70;

[[noreturn]] void ReportFailedCheck(const char* expression, const char* sourcePath, int line);

#define TW_CHECK(expression, sourcePath, line) \
    ((expression) ? static_cast<void>(0) : ReportFailedCheck(#expression, sourcePath, line))
