/*
 * Splits and joins path texts using the separators in the shared s_Data, and reads or writes whole
 * files. Each file call opens through Open, which wraps the stream in a File whose deleter closes
 * it when the call returns, on every path out. The size queries seek to the end and report the
 * position through EndPosition. s_Data gets its separators from its constructor, and SystemInit
 * sets the same values again.
 */
#include "utility/misc/FileUtil.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "utility/misc/StringUtil.h"
#include "utility/misc/SystemUtil.h"

namespace {

// Deleter for File. unique_ptr calls it only for a non-null pointer, so a failed fopen never
// reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// Returns the position of the last "/" or "\" (or whatever s_Data.separators holds). For example,
// "a/b\c.txt" gives 3, and a path with neither gives npos.
std::string::size_type LastSeparator(const std::string& path) { return path.find_last_of(FileUtil::s_Data.separators); }

// The result only says whether the file opened. A zero length still creates or truncates the file
// under "wb" and returns true.
bool WriteWhole(const std::string& path, const char* mode, const void* data, std::size_t length) {
    File file = Open(path, mode);
    if (!file) return false;
    if (length != 0) std::fwrite(data, 1, length, file.get());
    return true;
}

// Position of the end of an open file, modulo 2^32.
unsigned int EndPosition(std::FILE* file) {
    // A failed seek or a negative position reads as 0. The cast keeps the low 32 bits, so a
    // 5368709120-byte file reports 1073741824.
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(file);
    return end < 0 ? 0 : static_cast<unsigned int>(end);
}

}  // namespace

// Shared by every path helper through LastSeparator.
FileUtil::sUtilData FileUtil::s_Data;

FileUtil::sUtilData::sUtilData() : ready(false) {
    separators = "/\\";
    ready = true;
}

void FileUtil::GetFileName(const std::string& path, std::string& name) {
    const auto at = LastSeparator(path);
    // "dir/sub\x.txt" gives "x.txt". A path ending in a separator gives an empty name.
    name = at == std::string::npos ? path : path.substr(at + 1);
}

void FileUtil::GetPathName(const std::string& path, std::string& directory) {
    const auto at = LastSeparator(path);
    // "/x" gives an empty directory, because the separator sits at 0. That is the same result as a
    // path with no separator at all.
    directory = at == std::string::npos ? std::string() : path.substr(0, at);
}

void FileUtil::SplitPathName(const std::string& path, std::string& directory, std::string& name) {
    GetPathName(path, directory);
    GetFileName(path, name);
}

// A dot counts only if it lies inside the file name, so "v1.2/readme" gives "readme". "a/.profile"
// gives an empty base, because the dot is at start.
void FileUtil::GetBaseName(const std::string& path, std::string& base) {
    const auto separator = LastSeparator(path);
    const std::string::size_type start = separator == std::string::npos ? 0 : separator + 1;
    const auto dot = path.rfind('.');
    const auto end = (dot != std::string::npos && dot >= start) ? dot : path.size();
    base = path.substr(start, end - start);
}

// "a/b.tar.gz" gives "gz". A path with no dot gives an empty extension.
void FileUtil::GetExtName(const std::string& path, std::string& extension) {
    const auto dot = path.rfind('.');
    extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// The "/" is always inserted, so an empty directory gives "/name".
void FileUtil::GetAbsName(const std::string& directory, const std::string& name, std::string& path) {
    path = directory + "/" + name;
}

void FileUtil::GetFileName(const std::string& base, const std::string& extension, std::string& name) {
    name = base + "." + extension;
}

// Takes the parent part, splits it first on "/" and then each piece on "\". Only "." components
// are dropped; ".." and every other component returned by HardSplit are appended, each followed by
// "\".
void FileUtil::GetDirectory(const std::string& path, std::string& directory) {
    directory.clear();
    std::string parent;
    GetPathName(path, parent);
    std::vector<std::string> parts;
    StringUtil::HardSplit(parent, "/", parts);
    std::vector<std::string> components;
    for (const auto& part : parts) {
        std::vector<std::string> pieces;
        StringUtil::HardSplit(part, '\\', pieces);
        components.insert(components.end(), pieces.begin(), pieces.end());
    }
    for (const auto& component : components) {
        if (component == ".") continue;
        directory += component;
        directory += '\\';
    }
}

// mkstemp needs a writable, NUL-terminated buffer that ends in the six X characters, which it
// replaces. The file it creates is closed and removed at once, so only the name comes back. An
// empty string means mkstemp failed.
std::string FileUtil::GetTempFile() {
    // A name no file holds when we return. mkstemp picks it (tmpnam is not
    // used: the name is the same kind of promise, without its link warning).
    std::string pattern = std::string(P_tmpdir) + "/twXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return std::string();
    close(fd);
    unlink(name.data());
    return std::string(name.data());
}

// Reads 4096-byte chunks until fread returns 0. text is swapped in only after the file opened, so
// it stays unchanged when the open fails.
bool FileUtil::ReadText(const std::string& path, std::string& text) {
    File file = Open(path, "rb");
    if (!file) return false;
    std::string content;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, got);
    text.swap(content);
    return true;
}

bool FileUtil::WriteText(const std::string& path, const std::string& text) {
    return WriteWhole(path, "wb", text.data(), text.size());
}

// Returns true whenever the file opens. With length 0 or a failed seek, data is left unchanged. A
// read that runs past the end of the file fills only the bytes that exist.
bool FileUtil::ReadData(const std::string& path, unsigned int offset, unsigned char* data, unsigned int length) {
    File file = Open(path, "rb");
    if (!file) return false;
    if (length != 0 && fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) == 0) {
        std::fread(data, 1, length, file.get());
    }
    return true;
}

bool FileUtil::WriteData(const std::string& path, const unsigned char* data, unsigned int length) {
    return WriteWhole(path, "wb", data, length);
}

bool FileUtil::AppendData(const std::string& path, const unsigned char* data, unsigned int length) {
    return WriteWhole(path, "ab", data, length);
}

// The all-ones value is the open-failure marker. ReadSize reports the same size but signals
// failure through its result instead.
unsigned int FileUtil::GetFileSize(const std::string& path) {
    File file = Open(path, "rb");
    if (!file) return 0xFFFFFFFFu;
    return EndPosition(file.get());
}

bool FileUtil::ReadSize(const std::string& path, unsigned int& size) {
    File file = Open(path, "rb");
    if (!file) return false;
    size = EndPosition(file.get());
    return true;
}

bool FileUtil::DirExists(const std::string& path) { return SystemUtil::DirExists(path); }

bool FileUtil::FileExists(const std::string& path) { return SystemUtil::FileExists(path); }

// Puts s_Data back to the separators and ready flag that its constructor set.
void FileUtil::SystemInit() {
    s_Data.separators = "/\\";
    s_Data.ready = true;
}

void SystemInit_FileUtil() { FileUtil::SystemInit(); }
