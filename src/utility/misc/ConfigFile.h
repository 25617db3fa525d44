#pragma once
// KEY = VALUE configuration text read into an ordered table, with typed
// lookups. A derived class turns the table into its settings in parseConfig.

#include <map>
#include <string>

class ConfigFile {
public:
    ConfigFile();
    virtual ~ConfigFile() = default;

    // Empties the path and the entries; touches nothing of a derived class.
    void reset();
    // The file must exist and be writable (it is opened for reading and
    // writing, never written); false when it cannot be opened.
    bool loadConfig(const std::string& path);
    bool loadContent(const std::string& content);
    // True with key and value set when the line is a KEY = VALUE line.
    bool parseString(const std::string& line, std::string& key, std::string& value);
    void addConfig(const std::string& key, const std::string& value);

    // False, out unchanged, when the key is missing.
    bool readConfig(const std::string& key, bool& out) const;          // exactly "TRUE"
    bool readConfig(const std::string& key, unsigned int& out) const;  // strtoll, low 32 bits
    bool readConfig(const std::string& key, double& out) const;        // strtod, "inf"/"nan" too
    bool readConfig(const std::string& key, std::string& out) const;

    std::string toString() const;

    virtual bool parseConfig() = 0;

protected:
    std::string m_ConfigPath;
    std::map<std::string, std::string> m_ConfigMap;

private:
    void readLines(const std::string& content);
};
