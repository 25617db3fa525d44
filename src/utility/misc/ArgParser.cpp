/*
 * Splits command-line arguments into keys and their values, keeping them in a map sorted by key. A
 * key is any argument starting with '-', and its values are the arguments after it up to the next
 * key. setArg must run before any lookup; readInt and readString accept a key only when it holds
 * exactly as many values as they have outputs.
 */
#include "utility/misc/ArgParser.h"

#include <cstdlib>

namespace {

// No error check: "abc" gives 0, "12x" gives 12, and a long is cut to int.
int ToInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

ArgParser::ArgParser() { reset(); }

void ArgParser::reset() {}

void ArgParser::setArg(int argc, char** argv, int start) {
    // m_Input records every argument, also those before start, each followed by a space.
    m_Input.clear();
    if (argv == nullptr) return;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr) m_Input += argv[i];
        m_Input += ' ';
    }
    bool keyOpen = false;
    std::string key;
    std::vector<std::string> values;
    // A negative start counts from 0, and arguments before the first key are dropped. With start
    // 1, "prog x -a 1 2 -b" stores -a with {1, 2} and -b with no values; "-5" would itself be a
    // key.
    for (int i = start < 0 ? 0 : start; i < argc; ++i) {
        const std::string argument = argv[i] == nullptr ? std::string() : argv[i];
        if (!argument.empty() && argument[0] == '-') {
            if (keyOpen) storeKey(key, values);
            values.clear();
            key = argument;
            keyOpen = true;
        } else if (keyOpen) {
            // An empty argument becomes an empty value.
            values.push_back(argument);
        }
    }
    if (keyOpen) storeKey(key, values);
}

void ArgParser::storeKey(const std::string& key, const std::vector<std::string>& values) {
    m_Keys.emplace(key, values);  // a key seen before keeps its first values
}

bool ArgParser::searchKey(const std::string& key, std::vector<std::string>& values) const {
    auto at = m_Keys.find(key);
    if (at == m_Keys.end()) return false;
    values.insert(values.end(), at->second.begin(), at->second.end());
    return true;
}

bool ArgParser::valuesOf(const std::string& key, std::size_t count, std::vector<std::string>& values) const {
    // Each caller passes an empty vector, so the size compared is the key's own count: -a holding
    // {1, 2} fails the one-output readInt.
    return searchKey(key, values) && values.size() == count;
}

bool ArgParser::readInt(const std::string& key, int& first) {
    std::vector<std::string> v;
    if (!valuesOf(key, 1, v)) return false;
    first = ToInt(v[0]);
    return true;
}

bool ArgParser::readInt(const std::string& key, int& first, int& second) {
    std::vector<std::string> v;
    if (!valuesOf(key, 2, v)) return false;
    first = ToInt(v[0]);
    second = ToInt(v[1]);
    return true;
}

bool ArgParser::readInt(const std::string& key, int& first, int& second, int& third) {
    std::vector<std::string> v;
    if (!valuesOf(key, 3, v)) return false;
    first = ToInt(v[0]);
    second = ToInt(v[1]);
    third = ToInt(v[2]);
    return true;
}

bool ArgParser::readString(const std::string& key, std::string& first) {
    std::vector<std::string> v;
    if (!valuesOf(key, 1, v)) return false;
    first = v[0];
    return true;
}

bool ArgParser::readString(const std::string& key, std::string& first, std::string& second) {
    std::vector<std::string> v;
    if (!valuesOf(key, 2, v)) return false;
    first = v[0];
    second = v[1];
    return true;
}

bool ArgParser::readString(const std::string& key, std::string& first, std::string& second, std::string& third) {
    std::vector<std::string> v;
    if (!valuesOf(key, 3, v)) return false;
    first = v[0];
    second = v[1];
    third = v[2];
    return true;
}

std::string ArgParser::toString() const {
    std::string text = "Input: " + m_Input + "\n";
    for (const auto& entry : m_Keys) {
        text += "Key: " + entry.first + "\nVal: ";
        for (const auto& value : entry.second) text += value + " ";
        text += "\n";
    }
    return text;
}
