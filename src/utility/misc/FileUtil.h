#pragma once
// Path texts taken apart and put together ("/" and "\" both separate), and
// whole-file reads and writes that open, work and close within one call.

#include <string>

class FileUtil {
public:
    FileUtil() = delete;

    struct sUtilData {
        bool ready;
        std::string separators;
        sUtilData();
    };
    static sUtilData s_Data;

    // The text after the last separator; the whole path when it holds none.
    static void GetFileName(const std::string& path, std::string& name);
    // The text before the last separator; empty when the path holds none.
    static void GetPathName(const std::string& path, std::string& directory);
    static void SplitPathName(const std::string& path, std::string& directory, std::string& name);
    // The file name without its extension.
    static void GetBaseName(const std::string& path, std::string& base);
    // The text after the last "." of the whole path.
    static void GetExtName(const std::string& path, std::string& extension);
    // directory + "/" + name.
    static void GetAbsName(const std::string& directory, const std::string& name, std::string& path);
    // base + "." + extension.
    static void GetFileName(const std::string& base, const std::string& extension, std::string& name);
    // The directory part as backslash-separated components, one "\" after each.
    static void GetDirectory(const std::string& path, std::string& directory);
    // A fresh name in the system's temporary directory; no file is left there.
    static std::string GetTempFile();

    // Each returns whether the file could be opened in the mode it needs.
    static bool ReadText(const std::string& path, std::string& text);
    static bool WriteText(const std::string& path, const std::string& text);
    static bool ReadData(const std::string& path, unsigned int offset, unsigned char* data, unsigned int length);
    static bool WriteData(const std::string& path, const unsigned char* data, unsigned int length);
    static bool AppendData(const std::string& path, const unsigned char* data, unsigned int length);
    // The size modulo 2^32; 4294967295 when the file cannot be opened.
    static unsigned int GetFileSize(const std::string& path);
    static bool ReadSize(const std::string& path, unsigned int& size);

    static bool DirExists(const std::string& path);
    static bool FileExists(const std::string& path);

    static void SystemInit();
};

void SystemInit_FileUtil();
