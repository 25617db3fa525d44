#pragma once
// Where the NVMe command-line tool's printers write. Every printer of the
// tool sources (text and JSON) writes to print_stream(); the few complaints
// that go to standard error write to complaint_stream(). Callers that want
// the text elsewhere (a file, a test's capture) set the stream once instead
// of passing it to every printer.

#include <cstdio>

namespace nvmetool {

// The printers' stream; standard output until set. A null stream restores it.
FILE* print_stream();
void set_print_stream(FILE* stream);

// The stream of the printers' complaints; standard error until set. A null
// stream restores it.
FILE* complaint_stream();
void set_complaint_stream(FILE* stream);

// printf to print_stream().
__attribute__((format(printf, 1, 2))) void print_out(const char* format, ...);

}  // namespace nvmetool
