// Trees built from arbitrary bytes through the JSON writer: whenever every
// string put in is ASCII, the printed text must parse as JSON with the same
// number of members at the root; nothing may leak or crash either way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "nvme/json.h"
#include "nvme/nvme-print-stream.h"

using namespace nvmetool;

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    uint64_t number() {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value = (value << 8) | byte();
        return value;
    }
    // A string of up to 31 bytes; ascii is cleared when one is 80h or above.
    std::string text(bool& ascii) {
        const size_t length = byte() % 32;
        std::string s;
        for (size_t i = 0; i < length && !empty(); ++i) {
            const char c = static_cast<char>(byte());
            if (c == '\0') continue;
            if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
            s += c;
        }
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// One open container: an object or an array, never both.
struct Open {
    json_object* object;
    json_array* array;
};

constexpr size_t kMaxDepth = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    bool ascii = true;
    json_object* root = json_create_object();
    std::vector<Open> open{{root, nullptr}};
    while (!in.empty()) {
        const uint8_t op = in.byte();
        Open& top = open.back();
        const std::string name = top.object ? in.text(ascii) : std::string();
        json_object* child_object = nullptr;
        json_array* child_array = nullptr;
        int kind = op % 8;
        switch (kind) {
            case JSON_KIND_STRING: {
                const std::string value = in.text(ascii);
                top.object ? json_object_add_value_string(top.object, name.c_str(), value.c_str())
                           : json_array_add_value_string(top.array, value.c_str());
                break;
            }
            case JSON_KIND_INTEGER: {
                const int64_t value = static_cast<int64_t>(in.number());
                top.object ? json_object_add_value_type(top.object, name.c_str(), kind, value)
                           : json_array_add_value_type(top.array, kind, value);
                break;
            }
            case JSON_KIND_UINT: {
                const uint64_t value = in.number();
                top.object ? json_object_add_value_uint(top.object, name.c_str(), value)
                           : json_array_add_value_uint(top.array, value);
                break;
            }
            case JSON_KIND_FLOAT: {
                // Finite values only: JSON has no text for NaN or infinity.
                const int shift = in.byte() % 64;
                const long double value = static_cast<long double>(in.number()) / (1ULL << shift);
                top.object ? json_object_add_value_float(top.object, name.c_str(), value)
                           : json_array_add_value_float(top.array, static_cast<double>(value));
                break;
            }
            case JSON_KIND_OBJECT:
                child_object = json_create_object();
                top.object ? json_object_add_value_type(top.object, name.c_str(), kind, child_object)
                           : json_array_add_value_object(top.array, child_object);
                break;
            case 6:
                if (open.size() > 1) {
                    open.pop_back();
                    continue;
                }
                break;
            default:  // 4 and 7: arrays, 7 through a kind outside the table
                child_array = json_create_array();
                top.object ? json_object_add_value_type(top.object, name.c_str(), kind, child_array)
                           : json_array_add_value_type(top.array, kind, child_array);
                break;
        }
        if ((child_object || child_array) && open.size() < kMaxDepth) {
            open.push_back({child_object, child_array});
        }
    }

    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    set_print_stream(out);
    json_print_object(root, nullptr);
    set_print_stream(nullptr);
    std::fclose(out);
    const int members = root->pair_cnt;
    json_free_object(root);

    if (ascii) {
        const nlohmann::json parsed = nlohmann::json::parse(text, text + length, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) std::abort();
        // Repeated names collapse in the parsed object, so it holds at most as many.
        if (parsed.size() > static_cast<size_t>(members) || (members > 0 && parsed.empty())) std::abort();
    }
    std::free(text);
    return 0;
}
