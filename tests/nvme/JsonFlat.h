#pragma once
// Reads printed JSON back as a flat list of (path, value) in document order,
// through the JSON parser's event interface: repeated keys stay, and numbers
// keep the text they were printed as (a parsed double would round counters
// above 2^53). Paths join keys and array indexes with '/'.

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace nvmetool_test {

struct Flat {
    std::vector<std::pair<std::string, std::string>> fields;
    bool parsed = false;

    // The value at path; "<missing>" when there is none.
    std::string operator[](const std::string& path) const {
        for (const auto& field : fields) {
            if (field.first == path) return field.second;
        }
        return "<missing>";
    }
    bool has(const std::string& path) const { return (*this)[path] != "<missing>"; }
    // The paths directly below prefix ("" for the root), in order.
    std::vector<std::string> keys(const std::string& prefix) const {
        std::vector<std::string> out;
        const std::string start = prefix.empty() ? "" : prefix + "/";
        for (const auto& field : fields) {
            if (field.first.compare(0, start.size(), start) != 0) continue;
            const std::string rest = field.first.substr(start.size());
            const std::string key = rest.substr(0, rest.find('/'));
            if (out.empty() || out.back() != key || rest.find('/') == std::string::npos) out.push_back(key);
        }
        return out;
    }
};

class FlatSax : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit FlatSax(Flat& flat) : flat_(flat) {}

    bool null() override { return value("null"); }
    bool boolean(bool b) override { return value(b ? "true" : "false"); }
    bool number_integer(number_integer_t n) override { return value(std::to_string(n)); }
    bool number_unsigned(number_unsigned_t n) override { return value(std::to_string(n)); }
    bool number_float(number_float_t, const string_t& text) override { return value(text); }
    bool string(string_t& s) override { return value(s); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& k) override {
        stack_.back().key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        ADD_FAILURE() << e.what();
        return false;
    }

private:
    struct Level {
        bool array;
        size_t index;
        std::string key;
        std::string path;
    };
    std::string here() {
        if (stack_.empty()) return "";
        Level& top = stack_.back();
        const std::string name = top.array ? std::to_string(top.index++) : top.key;
        return top.path.empty() ? name : top.path + "/" + name;
    }
    bool value(const std::string& text) {
        flat_.fields.emplace_back(here(), text);
        return true;
    }
    bool open(bool array) {
        const std::string path = here();
        // Empty containers show as a field of their own.
        if (!stack_.empty()) flat_.fields.emplace_back(path, array ? "[]" : "{}");
        stack_.push_back(Level{array, 0, "", path});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    Flat& flat_;
    std::vector<Level> stack_;
};

inline Flat flatten(const std::string& text) {
    Flat flat;
    FlatSax sax(flat);
    flat.parsed = nlohmann::json::sax_parse(text, &sax);
    return flat;
}

}  // namespace nvmetool_test
