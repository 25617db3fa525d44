/*
 * Prints a failed check's expression, path and line, then ends the process at once.
 */
#include "utility/misc/ConsistencyCheck.h"

#include <cstdio>
#include <cstdlib>

void ReportFailedCheck(const char* expression, const char* sourcePath, int line) {
    char text[1024];
    std::snprintf(text, sizeof text, "expr(%s)\n         file(%s)\n         line(%d)", expression, sourcePath, line);
    std::printf("[assert] %s\n", text);
    // _Exit flushes nothing itself.
    std::fflush(stdout);
    std::_Exit(kFailedCheckExitStatus);
}
