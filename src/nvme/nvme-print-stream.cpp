/*
 * Keeps the two streams in file-scope pointers where null means the standard stream, so setting
 * null restores the default; print_out looks up print_stream() on each call.
 */
#include "nvme/nvme-print-stream.h"

#include <cstdarg>

namespace nvmetool {
namespace {
FILE* g_print = nullptr;
FILE* g_complaint = nullptr;
}  // namespace

FILE* print_stream() { return g_print ? g_print : stdout; }
void set_print_stream(FILE* stream) { g_print = stream; }

FILE* complaint_stream() { return g_complaint ? g_complaint : stderr; }
void set_complaint_stream(FILE* stream) { g_complaint = stream; }

void print_out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(print_stream(), format, args);
    va_end(args);
}

}  // namespace nvmetool
