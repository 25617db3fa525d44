#include "nvme/nvme-print-stream.h"

namespace nvmetool {
namespace {
FILE* g_print = nullptr;
FILE* g_complaint = nullptr;
}  // namespace

FILE* print_stream() { return g_print ? g_print : stdout; }
void set_print_stream(FILE* stream) { g_print = stream; }

FILE* complaint_stream() { return g_complaint ? g_complaint : stderr; }
void set_complaint_stream(FILE* stream) { g_complaint = stream; }

}  // namespace nvmetool
