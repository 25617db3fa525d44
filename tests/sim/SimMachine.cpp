/*
 * Serves simulated device nodes by defining open, close, ioctl, the stat family, access, readlink,
 * scandir and the time and sleep calls with C linkage, and hands every other call to the C
 * library's own definition found through dlsym(RTLD_NEXT). All shared data lives in one State
 * under a recursive mutex: installed nodes by path, open descriptors by number, the command log,
 * registered kinds and the virtual clock. Opening a node takes a real /dev/null descriptor and
 * maps its number to the node, so later ioctl and fstat on that number reach the node until close
 * drops the mapping. Drive-like paths with no node fail with ENOENT. LoadFixture turns text lines
 * into nodes through the registered kind factories.
 */
#include "SimMachine.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

namespace sim {
namespace {

// Every field is read and written only under lock. It is recursive, so a thread that already holds
// it can take it again.
struct State {
    std::recursive_mutex lock;
    std::map<std::string, std::shared_ptr<Node>> nodes;
    // Descriptor number to node. OpenNode adds entries and close erases them, so the number stays
    // valid for the node only while the descriptor is open.
    std::map<int, std::shared_ptr<Node>> open;
    std::vector<LoggedCommand> log;
    std::string logFile;
    bool logInMemory = true;
    std::map<std::string, KindFactory> kinds;
    bool virtualClock = false;
    // The virtual clock keeps whole seconds in now and the leftover microseconds in micros. For
    // example, 700000 leftover plus a sleep of 500000 gives now + 1 with 200000 left over.
    std::time_t now = 0;
    long long micros = 0;  // fraction of a second not yet added to now
    long long slept = 0;   // all virtual sleeping, in microseconds
    // Copied out and run by AdvanceVirtualClock after the lock is released.
    std::function<void()> afterSleep;
};

State& S() {
    static State* state = new State;  // never destroyed: interposers run during exit too
    return *state;
}

// RTLD_NEXT finds the next definition after this object, normally the C library's, so an
// interposer can forward without calling itself. Call sites keep the result in a function-local
// static, so each name is looked up once.
template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// This is a plain prefix match. "/dev/sda1" matches, and so does "/dev/nvme-fabrics", which starts
// with "/dev/nvme".
bool IsDrivePath(const char* path) {
    if (path == nullptr) return false;
    static const char* const prefixes[] = {"/dev/sd", "/dev/sg", "/dev/nvme", "/dev/hd"};
    for (const char* prefix : prefixes) {
        if (std::strncmp(path, prefix, std::strlen(prefix)) == 0) return true;
    }
    return false;
}

// nullptr with claimed = true: a drive path that is not simulated.
std::shared_ptr<Node> Lookup(const char* path, bool& claimed) {
    // Nodes are found only by the exact string they were installed under. A path like "/dev//sda"
    // or a relative path misses the node.
    claimed = false;
    if (path == nullptr) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    auto it = S().nodes.find(path);
    if (it != S().nodes.end()) {
        claimed = true;
        return it->second;
    }
    // With no node at this path, a drive-like path is claimed so that callers refuse it instead of
    // passing it on.
    claimed = IsDrivePath(path);
    return nullptr;
}

std::shared_ptr<Node> NodeOf(int fd) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    auto it = S().open.find(fd);
    return it == S().open.end() ? nullptr : it->second;
}

// openError is checked before any descriptor is taken, so a refused open leaks nothing. The
// caller's flags are not used. A real /dev/null descriptor gives a number unique in the process
// and one that the real close can release.
int OpenNode(const std::shared_ptr<Node>& node) {
    if (int error = node->openError()) {
        errno = error;
        return -1;
    }
    static auto realOpen = Real<int (*)(const char*, int, ...)>("open");
    int fd = realOpen("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0) return fd;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().open[fd] = node;
    return fd;
}

struct CharClass {
    const char* name;
    unsigned major;
};

// prefix followed by a digit, as in /dev/nvme0 (not /dev/nvme-fabrics).
bool NumberedAfter(const std::string& path, const std::string& prefix) {
    return path.rfind(prefix, 0) == 0 && path.size() > prefix.size() &&
           std::isdigit(static_cast<unsigned char>(path[prefix.size()]));
}

// Each class has a major of its own, so that a device number names its class
// even when two nodes share a minor.
CharClass CharClassOf(const std::string& path) {
    // The checks run in order, and /dev/sg matches by plain prefix. "/dev/nvme-fabrics" fails
    // NumberedAfter and falls through to misc.
    if (path.rfind("/dev/sg", 0) == 0) return {"scsi_generic", 21};
    if (path.rfind("/dev/bsg/", 0) == 0) return {"bsg", 247};
    if (NumberedAfter(path, "/dev/nvme")) return {"nvme", 242};
    if (NumberedAfter(path, "/dev/ng")) return {"nvme-generic", 241};
    return {"misc", 10};
}

dev_t DeviceNumber(const Node& node) {
    // The minor is the low 8 bits of the path's hash, so it is the same for a path within one run.
    // Two nodes can share it, but with majors per class any node matching a number gives the same
    // class.
    const unsigned minor = static_cast<unsigned>(std::hash<std::string>()(node.path()) & 0xff);
    // Every block node gets major 8 whatever its path. Only character nodes take their major from
    // CharClassOf.
    return makedev(node.isBlockDevice() ? 8 : CharClassOf(node.path()).major, minor);
}

// The target of /sys/dev/char/MAJ:MIN/subsystem for a simulated character node.
bool SysfsClassLink(const char* path, std::string& target) {
    unsigned major = 0, minor = 0;
    int end = 0;
    // %n is stored only if the literal "subsystem" matched. Otherwise end stays 0, and path[0] is
    // '/', so the path is refused. Trailing text such as ".../subsystem/x" fails the '\0' check.
    // "/sys/dev/char/21:7/subsystem" can yield "../../../../class/scsi_generic".
    if (path == nullptr || std::sscanf(path, "/sys/dev/char/%u:%u/subsystem%n", &major, &minor, &end) != 2 ||
        path[end] != '\0')
        return false;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (const auto& entry : S().nodes) {
        const Node& node = *entry.second;
        // Block nodes are skipped because this link is only asked for under /sys/dev/char.
        if (node.isBlockDevice() || DeviceNumber(node) != makedev(major, minor)) continue;
        target = std::string("../../../../class/") + CharClassOf(node.path()).name;
        return true;
    }
    return false;
}

void FillStat(const Node& node, struct stat* st) {
    // Only the type, the permissions 0660, rdev, the link count and the block size are set. Size,
    // times and owner stay zero.
    std::memset(st, 0, sizeof *st);
    st->st_mode = (node.isBlockDevice() ? S_IFBLK : S_IFCHR) | 0660;
    st->st_rdev = DeviceNumber(node);
    st->st_nlink = 1;
    st->st_blksize = 4096;
}

// realName chooses which library function serves paths the simulator neither serves nor refuses.
int StatPath(const char* path, struct stat* st, const char* realName) {
    bool claimed = false;
    auto node = Lookup(path, claimed);
    if (node) {
        FillStat(*node, st);
        return 0;
    }
    if (claimed) {
        errno = ENOENT;
        return -1;
    }
    static auto realStat = Real<int (*)(const char*, struct stat*)>(realName);
    return realStat(path, st);
}

void AppendLogLine(const std::string& file, const LoggedCommand& command) {
    // This line matches the format that SetCommandLogFile documents, and FromHex can read each hex
    // field back.
    std::string line = command.path + "\t" + command.kind + "\t" + ToHex(command.command) + "\t" +
                       ToHex(command.dataOut) + "\n";
    static auto realOpen = Real<int (*)(const char*, int, ...)>("open");
    // The file is opened and closed for every line, so each command reaches the file even if the
    // process ends abruptly. The real open and close are called directly, so logging never goes
    // through the simulated paths.
    int fd = realOpen(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // The result is discarded, so a failed log write never fails the command being recorded.
    ssize_t ignored = ::write(fd, line.data(), line.size());
    (void)ignored;
    static auto realClose = Real<int (*)(int)>("close");
    realClose(fd);
}

// Splits a fixture line into words; double quotes group, \" and \\ escape.
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
    // inWord marks that a word was started even if it is empty. This lets "" produce an empty
    // word. A quote inside a word joins the quoted text to it, as in model="A B", which gives
    // model=A B. Outside quotes, a backslash is an ordinary character.
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An open quote at the end of the line makes the whole line invalid rather than ending the
    // word silently.
    if (quoted) return false;
    if (inWord) words.push_back(word);
    return true;
}

}  // namespace

ssize_t Node::write(const void* buffer, size_t count) {
    // The bytes are logged with an empty command block before the write is refused. This way a
    // test can see what was written to a node that does not override write.
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Record({path(), "write", {}, std::vector<uint8_t>(bytes, bytes + count)});
    errno = EINVAL;
    return -1;
}

void Install(const std::string& path, std::shared_ptr<Node> node) {
    // The path is set through the friend access before the node becomes findable, so path() is
    // right from the first lookup. A replaced node stays alive for any descriptor still open on
    // it, because the descriptor map holds its own shared_ptr.
    node->m_path = path;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().nodes[path] = std::move(node);
}

void Remove(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    // Descriptors already open on the node keep reaching it until they are closed.
    S().nodes.erase(path);
}

std::shared_ptr<Node> Find(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    auto it = S().nodes.find(path);
    return it == S().nodes.end() ? nullptr : it->second;
}

std::vector<std::string> InstalledPaths() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::vector<std::string> paths;
    for (const auto& entry : S().nodes) paths.push_back(entry.first);
    return paths;
}

void Reset() {
    // Open descriptors, registered kinds, the log file, the in-memory setting and the sleep hook
    // are left as they are.
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().nodes.clear();
    S().log.clear();
    S().virtualClock = false;
}

int OpenDescriptorCount() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return static_cast<int>(S().open.size());
}

std::shared_ptr<Node> NodeOfDescriptor(int fd) { return NodeOf(fd); }

void Record(LoggedCommand command) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    // The file line is written first. The in-memory entry takes the moved command, so either, both
    // or neither may receive it.
    if (!S().logFile.empty()) AppendLogLine(S().logFile, command);
    if (S().logInMemory) S().log.push_back(std::move(command));
}

std::vector<LoggedCommand> CommandLog() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    // A copy is returned, so the caller can go through it without holding the lock while nodes go
    // on recording.
    return S().log;
}

void ClearCommandLog() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().log.clear();
}

void SetCommandLogFile(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().logFile = path;
}

void KeepCommandLogInMemory(bool keep) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().logInMemory = keep;
}

bool CommandLogInMemory() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().logInMemory;
}

void UseVirtualClock(std::time_t start) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().virtualClock = true;
    S().now = start;
    S().micros = 0;
    S().slept = 0;
    S().afterSleep = nullptr;
}

void UseRealClock() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().virtualClock = false;
}

bool VirtualClockActive() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().virtualClock;
}

std::time_t VirtualNow() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().now;
}

long long VirtualMicrosSlept() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().slept;
}

void AfterEachVirtualSleep(std::function<void()> hook) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().afterSleep = std::move(hook);
}

void AdvanceVirtualClock(long long micros) {
    // The hook is copied under the lock and run after it is released. Other threads can go on
    // meanwhile, and a hook that replaces itself does not destroy the function being run.
    std::function<void()> hook;
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        S().slept += micros;
        S().micros += micros;
        // Carries whole seconds into now and keeps the remainder in micros. Example: micros 900000
        // plus a sleep of 2300000 makes 3200000, so now gains 3 and micros keeps 200000.
        S().now += static_cast<std::time_t>(S().micros / 1000000);
        S().micros %= 1000000;
        hook = S().afterSleep;
    }
    if (hook) hook();
}

void RegisterKind(const std::string& kind, KindFactory factory) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().kinds[kind] = std::move(factory);
}

bool LoadFixture(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Each line is applied as it is read, so nodes and the clock set by earlier lines stay in
    // place when a later line fails. Reported line numbers start at 1 and count blank lines.
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> words;
        if (!SplitWords(line, words)) {
            error = "line " + std::to_string(number) + ": unclosed quote";
            return false;
        }
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "clock" && words.size() == 2) {
            // strtoll yields 0 for text that does not start with a number, so "clock x" starts the
            // virtual clock at 0.
            UseVirtualClock(static_cast<std::time_t>(std::strtoll(words[1].c_str(), nullptr, 10)));
            continue;
        }
        if (words[0] != "node" || words.size() < 3) {
            error = "line " + std::to_string(number) + ": expected node <path> <kind> or clock <seconds>";
            return false;
        }
        // The factory is copied out and called after the lock is released, so it may install nodes
        // or take the lock itself.
        KindFactory factory;
        {
            std::lock_guard<std::recursive_mutex> guard(S().lock);
            auto it = S().kinds.find(words[2]);
            if (it != S().kinds.end()) factory = it->second;
        }
        if (!factory) {
            error = "line " + std::to_string(number) + ": unknown node kind " + words[2];
            return false;
        }
        Params params;
        for (size_t i = 3; i < words.size(); ++i) {
            // Splitting at the first '=' keeps any further '=' in the value. A key that appears
            // twice keeps its last value.
            size_t eq = words[i].find('=');
            if (eq == std::string::npos) {
                error = "line " + std::to_string(number) + ": expected key=value, got " + words[i];
                return false;
            }
            params[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        auto node = factory(words[1], params);
        if (!node) {
            error = "line " + std::to_string(number) + ": kind " + words[2] + " refused its parameters";
            return false;
        }
        Install(words[1], std::move(node));
    }
    return true;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    // Two lowercase digits per byte, high nibble first. For example, {0x0A, 0xFF} becomes "0aff".
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::vector<uint8_t> FromHex(const std::string& text) {
    // Characters that are not hex digits are skipped, so spaces or tabs between bytes are allowed.
    // Either case is accepted. A lone final nibble is dropped, so "abc" gives {0xab}.
    std::vector<uint8_t> bytes;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int high = -1;
    for (char c : text) {
        int n = nibble(c);
        if (n < 0) continue;
        if (high < 0) {
            high = n;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | n));
            high = -1;
        }
    }
    return bytes;
}

}  // namespace sim

// ---- the system-call boundary ----------------------------------------------

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // A mode argument exists only with O_CREAT or O_TMPFILE. It is read as int because mode_t is
    // promoted when passed through "...".
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    bool claimed = false;
    auto node = sim::Lookup(path, claimed);
    if (node) return sim::OpenNode(node);
    if (claimed) {
        errno = ENOENT;
        return -1;
    }
    static auto realOpen = sim::Real<int (*)(const char*, int, ...)>("open");
    return realOpen(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    // open64 forwards to the open above, so it gets the same node lookup and drive refusal.
    return open(path, flags, mode);
}

int close(int fd) {
    {
        // The mapping is dropped before the real close. Once the number is released, another open
        // can reuse it and must not find the old node. Numbers never mapped are not affected.
        std::lock_guard<std::recursive_mutex> guard(sim::S().lock);
        sim::S().open.erase(fd);
    }
    static auto realClose = sim::Real<int (*)(int)>("close");
    return realClose(fd);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    // One pointer-sized argument is always taken, since ioctl's third argument is passed as a
    // pointer. Simulated descriptors never reach the real ioctl.
    void* arg = va_arg(args, void*);
    va_end(args);
    if (auto node = sim::NodeOf(fd)) return node->ioctl(request, arg);
    static auto realIoctl = sim::Real<int (*)(int, unsigned long, void*)>("ioctl");
    return realIoctl(fd, request, arg);
}

int fstat(int fd, struct stat* st) {
    if (auto node = sim::NodeOf(fd)) {
        sim::FillStat(*node, st);
        return 0;
    }
    static auto realFstat = sim::Real<int (*)(int, struct stat*)>("fstat");
    return realFstat(fd, st);
}

int fstat64(int fd, struct stat64* st) { return fstat(fd, reinterpret_cast<struct stat*>(st)); }

int stat(const char* path, struct stat* st) { return sim::StatPath(path, st, "stat"); }
int stat64(const char* path, struct stat64* st) {
    return sim::StatPath(path, reinterpret_cast<struct stat*>(st), "stat");
}
int lstat(const char* path, struct stat* st) { return sim::StatPath(path, st, "lstat"); }
int lstat64(const char* path, struct stat64* st) {
    return sim::StatPath(path, reinterpret_cast<struct stat*>(st), "lstat");
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    std::string target;
    // As with the real readlink, the copy is cut to size and no terminating '\0' is added. The
    // return value is the number of bytes copied.
    if (sim::SysfsClassLink(path, target)) {
        const size_t n = std::min(size, target.size());
        std::memcpy(buffer, target.data(), n);
        return static_cast<ssize_t>(n);
    }
    static auto realReadlink = sim::Real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    return realReadlink(path, buffer, size);
}

int access(const char* path, int mode) {
    bool claimed = false;
    auto node = sim::Lookup(path, claimed);
    // Any installed node passes, whatever the mode asked.
    if (node) return 0;
    if (claimed) {
        errno = ENOENT;
        return -1;
    }
    static auto realAccess = sim::Real<int (*)(const char*, int)>("access");
    return realAccess(path, mode);
}

// /dev lists exactly the simulated nodes that lie directly in it.
int scandir(const char* dir, struct dirent*** list, int (*filter)(const struct dirent*),
            int (*compare)(const struct dirent**, const struct dirent**)) {
    // Only "/dev" and "/dev/" are listed from the simulator. Every other directory is read for
    // real, including /dev subdirectories such as /dev/bsg.
    if (std::strcmp(dir, "/dev") != 0 && std::strcmp(dir, "/dev/") != 0) {
        static auto realScandir = sim::Real<int (*)(const char*, struct dirent***, int (*)(const struct dirent*),
                                                    int (*)(const struct dirent**, const struct dirent**))>("scandir");
        return realScandir(dir, list, filter, compare);
    }
    std::vector<std::string> names = {".", ".."};
    for (const std::string& path : sim::InstalledPaths()) {
        // The offset 5 is the length of "/dev/". A path with another '/' after it, such as
        // "/dev/bsg/0", is not directly in /dev.
        if (path.rfind("/dev/", 0) == 0 && path.find('/', 5) == std::string::npos) names.push_back(path.substr(5));
    }
    std::vector<struct dirent*> kept;
    for (const std::string& name : names) {
        auto* entry = static_cast<struct dirent*>(std::calloc(1, sizeof(struct dirent)));
        if (entry == nullptr) {
            for (auto* e : kept) std::free(e);
            errno = ENOMEM;
            return -1;
        }
        std::strncpy(entry->d_name, name.c_str(), sizeof entry->d_name - 1);
        // Every node is reported as DT_BLK, character nodes included. Only "." and ".." are
        // DT_DIR.
        entry->d_type = name[0] == '.' ? DT_DIR : DT_BLK;
        entry->d_reclen = sizeof(struct dirent);
        // The filter runs before sorting and sees each entry as the real scandir would hand it
        // over. Rejected entries are freed at once.
        if (filter != nullptr && filter(entry) == 0) {
            std::free(entry);
            continue;
        }
        kept.push_back(entry);
    }
    auto** array = static_cast<struct dirent**>(std::malloc(sizeof(struct dirent*) * (kept.size() + 1)));
    if (array == nullptr) {
        for (auto* e : kept) std::free(e);
        errno = ENOMEM;
        return -1;
    }
    for (size_t i = 0; i < kept.size(); ++i) array[i] = kept[i];
    if (compare != nullptr) {
        // The elements are dirent pointers, so the comparator, which takes pointers to them, can
        // be handed to qsort directly. The array and its entries are malloc'd, so the caller frees
        // them with free as usual.
        std::qsort(array, kept.size(), sizeof(struct dirent*), reinterpret_cast<int (*)(const void*, const void*)>(compare));
    }
    *list = array;
    return static_cast<int>(kept.size());
}

int scandir64(const char* dir, struct dirent64*** list, int (*filter)(const struct dirent64*),
              int (*compare)(const struct dirent64**, const struct dirent64**)) {
    return scandir(dir, reinterpret_cast<struct dirent***>(list), reinterpret_cast<int (*)(const struct dirent*)>(filter),
                   reinterpret_cast<int (*)(const struct dirent**, const struct dirent**)>(compare));
}

time_t time(time_t* out) {
    // Both the return value and *out come from the virtual seconds. The leftover microseconds are
    // not reflected.
    if (sim::VirtualClockActive()) {
        time_t now = sim::VirtualNow();
        if (out != nullptr) *out = now;
        return now;
    }
    static auto realTime = sim::Real<time_t (*)(time_t*)>("time");
    return realTime(out);
}

unsigned int sleep(unsigned int seconds) {
    if (sim::VirtualClockActive()) {
        // No real time passes, and 0 reports that nothing of the sleep is left.
        sim::AdvanceVirtualClock(static_cast<long long>(seconds) * 1000000);
        return 0;
    }
    static auto realSleep = sim::Real<unsigned int (*)(unsigned int)>("sleep");
    return realSleep(seconds);
}

int usleep(useconds_t micros) {
    if (sim::VirtualClockActive()) {
        sim::AdvanceVirtualClock(micros);
        return 0;
    }
    static auto realUsleep = sim::Real<int (*)(useconds_t)>("usleep");
    return realUsleep(micros);
}

int nanosleep(const struct timespec* request, struct timespec* remain) {
    if (sim::VirtualClockActive() && request != nullptr) {
        // The nanoseconds are cut to whole microseconds, so a request of 1500 ns advances the
        // clock by 1 µs. With a null request, the call goes to the real nanosleep.
        sim::AdvanceVirtualClock(static_cast<long long>(request->tv_sec) * 1000000 + request->tv_nsec / 1000);
        if (remain != nullptr) *remain = timespec{0, 0};
        return 0;
    }
    static auto realNanosleep = sim::Real<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    return realNanosleep(request, remain);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remain) {
    // Only relative sleeps are virtual, and the clock id is not used then. Sleeps with flags set,
    // such as TIMER_ABSTIME, go to the real function.
    if (sim::VirtualClockActive() && request != nullptr && flags == 0) return nanosleep(request, remain);
    static auto realClockNanosleep =
        sim::Real<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
    return realClockNanosleep(clock, flags, request, remain);
}

}  // extern "C"
