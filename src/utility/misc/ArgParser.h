#pragma once
// A program's arguments as keys ("-x") with the values that follow them, and
// typed lookups that expect a fixed number of values.

#include <map>
#include <string>
#include <vector>

class ArgParser {
public:
    ArgParser();

    // Clears nothing: the keys of every setArg call stay.
    void reset();
    // Keys already stored keep their first values.
    void setArg(int argc, char** argv, int start);
    // Appends the key's values to values; false, values unchanged, for an unknown key.
    bool searchKey(const std::string& key, std::vector<std::string>& values) const;

    // True only for a key with exactly as many values as outputs.
    bool readInt(const std::string& key, int& first);
    bool readInt(const std::string& key, int& first, int& second);
    bool readInt(const std::string& key, int& first, int& second, int& third);
    bool readString(const std::string& key, std::string& first);
    bool readString(const std::string& key, std::string& first, std::string& second);
    bool readString(const std::string& key, std::string& first, std::string& second, std::string& third);

    std::string toString() const;

private:
    // The values of key when it holds exactly count of them.
    bool valuesOf(const std::string& key, std::size_t count, std::vector<std::string>& values) const;
    void storeKey(const std::string& key, const std::vector<std::string>& values);

    std::string m_Input;
    std::map<std::string, std::vector<std::string>> m_Keys;
};
