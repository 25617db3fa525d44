/*
 * Turns fixed byte ranges of an inquiry or identify buffer into labelled text lines, one field per
 * line, in table order.
 */
#include "core/CommonStruct.h"

namespace {

struct sField {
    const char* label;
    std::size_t offset;
    std::size_t size;
};

template <std::size_t N>
std::string FieldLines(const unsigned char* data, const sField (&fields)[N]) {
    std::string text;
    for (const sField& f : fields) {
        text += f.label;
        // Bytes are copied as stored, with no trimming or byte swapping, and a zero byte stays in
        // the string.
        text.append(reinterpret_cast<const char*>(data + f.offset), f.size);
        text += '\n';
    }
    return text;
}

}  // namespace

std::string GetInquiryDataString(const unsigned char* data) {
    // The last field ends at byte 56 (36+20), so data must hold at least 56 bytes.
    static const sField kFields[] = {{"VendorId: ", 8, 8}, {"ProductId: ", 16, 16}, {"VendorSpecific: ", 36, 20}};
    return FieldLines(data, kFields);
}

std::string GetIdentifyDataString(const unsigned char* data) {
    // The model line comes first though it lies after the serial; data must hold at least 94 bytes
    // (54+40).
    static const sField kFields[] = {{"ModelNumber: ", 54, 40}, {"SerialNumber: ", 20, 20}};
    return FieldLines(data, kFields);
}
