/*
 * Loads KEY = VALUE lines, from a file or a string, into m_ConfigMap after emptying it, and
 * answers typed lookups from it. loadConfig reads the whole file into memory and readLines cuts it
 * at each newline. parseString keeps the lines that are neither blank nor comments and that
 * HardSplit cuts into exactly two pieces at '='. addConfig stores them, so a key met twice keeps
 * its last value.
 */
#include "utility/misc/ConfigFile.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "utility/misc/FileOpen.h"
#include "utility/misc/StringUtil.h"

namespace {

const std::string* Find(const std::map<std::string, std::string>& entries, const std::string& key) {
    auto at = entries.find(key);
    return at == entries.end() ? nullptr : &at->second;
}

}  // namespace

ConfigFile::ConfigFile() { reset(); }

void ConfigFile::reset() {
    m_ConfigPath.clear();
    m_ConfigMap.clear();
}

bool ConfigFile::loadConfig(const std::string& path) {
    // The table is emptied first, so a failed open leaves no entries, only the new path.
    reset();
    m_ConfigPath = path;
    // Read-write on purpose: a file the user cannot write is refused, as the
    // recording configuration has always been. Only a regular file is read.
    std::FILE* file = FileOpen::OpenRegularFile(path, true);
    if (file == nullptr) return false;
    std::string content;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, got);
    std::fclose(file);
    readLines(content);
    return true;
}

bool ConfigFile::loadContent(const std::string& content) {
    reset();
    readLines(content);
    return true;
}

void ConfigFile::readLines(const std::string& content) {
    std::string::size_type start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        // A last line without a newline is still read.
        if (end == std::string::npos) end = content.size();
        std::string key;
        std::string value;
        if (parseString(content.substr(start, end - start), key, value)) addConfig(key, value);
        start = end + 1;
    }
}

bool ConfigFile::parseString(const std::string& line, std::string& key, std::string& value) {
    std::string text = line;
    // Trimmed first, so an indented # also marks a comment.
    StringUtil::LeftTrim(text);
    if (text.empty() || text[0] == '#') return false;
    std::vector<std::string> pieces;
    StringUtil::HardSplit(text, '=', pieces);
    if (pieces.size() != 2) return false;
    key = StringUtil::Trim(pieces[0]);
    value = StringUtil::Trim(pieces[1]);
    return true;
}

void ConfigFile::addConfig(const std::string& key, const std::string& value) { m_ConfigMap[key] = value; }

bool ConfigFile::readConfig(const std::string& key, bool& out) const {
    const std::string* value = Find(m_ConfigMap, key);
    if (value == nullptr) return false;
    // Case matters: "true" or "1" gives false, and the lookup still reports success.
    out = *value == "TRUE";
    return true;
}

bool ConfigFile::readConfig(const std::string& key, unsigned int& out) const {
    const std::string* value = Find(m_ConfigMap, key);
    if (value == nullptr) return false;
    // Examples: "-1" gives 4294967295, "abc" gives 0, "5000000000" gives 705032704.
    out = static_cast<unsigned int>(std::strtoll(value->c_str(), nullptr, 10));
    return true;
}

bool ConfigFile::readConfig(const std::string& key, double& out) const {
    const std::string* value = Find(m_ConfigMap, key);
    if (value == nullptr) return false;
    // strtod as it stands, "inf" and "nan" included: callers guard their conversions.
    out = std::strtod(value->c_str(), nullptr);
    return true;
}

bool ConfigFile::readConfig(const std::string& key, std::string& out) const {
    const std::string* value = Find(m_ConfigMap, key);
    if (value == nullptr) return false;
    out = *value;
    return true;
}

std::string ConfigFile::toString() const {
    std::string text;
    for (const auto& entry : m_ConfigMap) {
        text += "Key: ";
        // Keys are right-aligned to 16 characters: key A gets 15 spaces before it.
        if (entry.first.size() < 16) text.append(16 - entry.first.size(), ' ');
        text += entry.first + " Value: " + entry.second + " \n";
    }
    return text;
}
