// The sub-option list, comma array, token and wildcard matchers and the size
// parser on any text. Captures must stay inside the text, lists inside their
// arrays, and results within what each function may return.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nvme/argconfig.h"
#include "nvme/parser.h"
#include "nvme/suffix.h"

using namespace nvmetool;

namespace {

// A result of 0 means the slots hold name and value pairs followed by a null pair. A result of 1
// or 2 must leave every slot null, and any other result aborts.
void SubOptions(const std::string& text, std::size_t max) {
    std::vector<char*> slots(max, nullptr);
    const int result = argconfig_parse_subopt_string(text.c_str(), slots.data(), max);
    if (result == 0) {
        std::size_t i = 0;
        while (i + 1 < max && slots[i]) {
            if (!slots[i + 1] || !*slots[i] || !*slots[i + 1]) std::abort();
            i += 2;
        }
        // The closing null pair must also fit. With max 4, one pair fills slots 0 and 1, and slots
        // 2 and 3 are null. With max 3, any pair makes i reach 2 and aborts, so success there
        // means no pairs at all.
        if (i + 1 >= max || slots[i] || slots[i + 1]) std::abort();
        std::free(slots[0]);
    } else if (result == 1 || result == 2) {
        for (char* slot : slots) {
            if (slot) std::abort();
        }
    } else {
        std::abort();
    }
}

// Each parser gets a fresh copy of the text, since the copy is handed over writable. The two
// counts must agree and stay within max unless the count is 0xFFFFFFFF.
void CommaArrays(const std::string& text, unsigned max) {
    std::string copy = text;
    int values[8];
    const unsigned count = argconfig_parse_comma_sep_array(&copy[0], values, max);
    copy = text;
    uint64_t long_values[8];
    const unsigned long_count = argconfig_parse_comma_sep_array_long(&copy[0], long_values, max);
    if (count != long_count || (count > max && count != 0xFFFFFFFF)) std::abort();
}

void Tokens(const std::string& text) {
    static const struct match_token table[] = {
        {1, "nqn=%s"},   {2, "id=%d"}, {3, "p=%u,%o,%x"}, {4, "n=%3s%d"}, {5, "%d%%%s"},
        {6, "%d%d%d%d"}, {7, "w=%q"},  {8, "plain"},      {9, "%2s=%x"},  {0, nullptr},
    };
    substring_t args[MAX_OPT_ARGS] = {};
    const char* s = text.c_str();
    const int token = match_token(s, table, args);
    if (token < 0 || token > 9) std::abort();
    // This is how many arguments each token's pattern captures. For example, token 3 "p=%u,%o,%x"
    // captures 3, token 0 (no match) captures none, and token 7 "%q" captures none.
    const int captured[] = {0, 1, 1, 3, 2, 2, 0, 0, 0, 2};
    for (int i = 0; i < captured[token]; ++i) {
        // Every capture must lie within the text.
        if (args[i].from < s || args[i].to < args[i].from || args[i].to > s + text.size()) std::abort();
        int value = 0;
        for (auto* convert : {match_int, match_octal, match_hex}) {
            const int status = convert(&args[i], &value);
            // Each converter may succeed or return -EINVAL, -ERANGE or -ENOMEM.
            if (status != 0 && status != -22 && status != -34 && status != -12) std::abort();
        }
        char small[4];
        // match_strlcpy must return the full capture length even when the 4-byte buffer holds at
        // most 3 characters.
        if (match_strlcpy(small, &args[i], sizeof small) != static_cast<std::size_t>(args[i].to - args[i].from) ||
            std::strlen(small) > 3) {
            std::abort();
        }
        std::free(match_strdup(&args[i]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::size_t limits[] = {2, 3, 4, 5, 7, 8, 498};
    const std::size_t max = limits[data[0] % 7];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The text is cut at its first NUL.
    text = text.c_str();  // the functions read NUL-terminated texts

    SubOptions(text, max);
    // The array limit is 0 to 8, never past the 8-element arrays.
    CommaArrays(text, data[0] % 9);
    Tokens(text);
    (void)suffix_binary_parse(text.c_str());

    // The text before the first '|' is the wildcard pattern, and the text after it is the string
    // matched.
    const std::size_t split = text.find('|');
    if (split != std::string::npos) {
        (void)match_wildcard(text.substr(0, split).c_str(), text.substr(split + 1).c_str());
    }
    return 0;
}
