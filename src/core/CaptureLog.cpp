#include "core/CaptureLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "nvme/NvmeData.h"
#include "utility/misc/ConsistencyCheck.h"
#include "utility/misc/HexFormatter.h"
#include "utility/misc/MiscUtil.h"
#include "utility/misc/SystemUtil.h"

namespace {

constexpr int kKelvinOffset = 273;
constexpr int kTemperatureSensorCount = 8;

const char* Tag(bool now) { return now ? "logNow" : "log"; }

// A 16-bit little-endian field of any declared shape (array of two bytes or a
// 16-bit number) read byte by byte.
template <typename Field>
int ReadLe16Field(const Field& field) {
    static_assert(sizeof(Field) == 2, "16-bit field");
    unsigned char bytes[2];
    std::memcpy(bytes, &field, sizeof bytes);
    return bytes[0] | (bytes[1] << 8);
}

template <typename Value>
void Pair(std::ostream& out, const char* label, const Value& value) {
    out << label << ';' << value << ';';
}

const std::string& ElementOrEmpty(const std::vector<std::string>& list, std::size_t i) {
    static const std::string kEmpty;
    return i < list.size() ? list[i] : kEmpty;
}

// A drive-supplied text or a configured path inside a capture line: a field
// separator or a control byte would shift the later fields or start a line of
// its own.
std::string FieldText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == ';' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return out;
}

// A JSON string body: quote, backslash and control bytes escaped, every
// other byte as it is.
std::string JsonText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

enum class eAppendResult : std::uint8_t { Written, OpenFailed, WriteFailed };

// The capture log lives where the user points it; the history export goes to
// a file of a predictable name in the working folder, where a planted link
// would send it anywhere and a planted FIFO would hold it for ever.
enum class eLogTarget : std::uint8_t { AnyFile, RegularFileOnly };

int OpenForAppend(const std::string& path, eLogTarget target) {
    if (target == eLogTarget::AnyFile) return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the last byte of the regular file open on fd (size bytes) is a line
// break. The log is opened write-only, so the byte is read through a second,
// read-only descriptor of the same file; when that cannot be had the file is
// taken as ended.
bool EndsWithLineBreak(int fd, off_t size) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0) return true;
    char last = '\n';
    const bool read = ::pread(reader, &last, 1, size - 1) == 1;
    ::close(reader);
    return !read || last == '\n';
}

// Appends the whole text of one call with a single write, so that another
// writer of the same log can never land between its lines. A text that would
// start on an unterminated last line gets a line break first. A short write
// is taken back when nothing else was appended meanwhile, and is never
// repeated: a repeated write could add the text twice.
//
// The last-byte check, the write and its undo run under an exclusive lock of
// the file, so that no appender sees another's append half done and adds an
// empty line. The lock is tried on the retry schedule of the open, the open's
// attempts counting among the kLogOpenAttempts (a single-attempt open too, so
// that the header also waits its turn); a lock that stays taken, or a file
// system without locks, gets an unlocked append, so that a reader of the log
// cannot stop a recording.
eAppendResult AppendText(const std::string& path, const std::string& text, int attempts,
                         eLogTarget target = eLogTarget::AnyFile) {
    int fd = -1;
    int attempt = 1;
    for (;; ++attempt) {
        fd = OpenForAppend(path, target);
        if (fd >= 0) break;
        if (attempt >= attempts) return eAppendResult::OpenFailed;
        SystemUtil::SystemSleepMillisecond(kLogOpenRetryMilliseconds);
    }
    bool written = true;
    if (!text.empty()) {
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && attempt < kLogOpenAttempts) {
            ++attempt;
            SystemUtil::SystemSleepMillisecond(kLogOpenRetryMilliseconds);
        }
        struct stat before {};
        const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
        std::string out;
        if (regular && before.st_size > 0 && !EndsWithLineBreak(fd, before.st_size)) out += '\n';
        out += text;
        const ssize_t n = ::write(fd, out.data(), out.size());
        written = n >= 0 && static_cast<std::size_t>(n) == out.size();
        struct stat after {};
        if (!written && n > 0 && regular && ::fstat(fd, &after) == 0 && after.st_size == before.st_size + n) {
            (void)!::ftruncate(fd, before.st_size);
        }
    }
    if (::close(fd) != 0) written = false;  // the lock goes with the descriptor
    return written ? eAppendResult::Written : eAppendResult::WriteFailed;
}

bool ReportAppend(eAppendResult result, bool endOnFailure) {
    if (result == eAppendResult::Written) return true;
    std::fputs("Error: Write log failed\n", stdout);
    std::fflush(stdout);
    if (endOnFailure) std::exit(1);
    return false;
}

}  // namespace

std::string ToString(const sSmartInfo& smart) {
    std::ostringstream out;
    for (auto iter = smart.attributes.begin(); iter != smart.attributes.end(); ++iter) {
        const sAttribute& attr = iter->second;
        TW_CHECK(iter->first == attr.ID, "./core/CoreData", 1369);
        out << static_cast<unsigned>(attr.ID) << ';' << attr.name << ';' << attr.rawHigh << ';' << attr.rawLow << ';'
            << static_cast<unsigned>(attr.value) << ';' << static_cast<unsigned>(attr.worst) << ';'
            << static_cast<unsigned>(attr.threshold) << ';';
    }
    return out.str();
}

std::string ToString(const sIdentifyInfo& info) {
    std::ostringstream out;
    out << FieldText(info.name) << ';' << FieldText(info.model) << ';' << FieldText(info.serial) << ';'
        << FieldText(info.version) << ';' << info.userCap << ';';
    return out.str();
}

std::string ToString(const sDriveInfo& drive, bool now) {
    std::ostringstream out;
    out << Tag(now) << ';' << FieldText(drive.identify.serial) << ';' << drive.captureTime << ';'
        << ToString(drive.identify) << ToString(drive.smartInfo);
    return out.str();
}

std::string ToString(const std::list<sDriveInfo>& drives, bool now) {
    std::string text;
    for (const sDriveInfo& drive : drives) text += ToString(drive, now) + '\n';
    return text;
}

std::string ToString(const NvmeDevice& device, bool now) {
    const NvmeIdenStr& id = device.identity;
    const smart_log_t& log = device.smartLog;
    std::ostringstream out;
    out << std::fixed << std::setprecision(0);
    out << Tag(now) << ';' << FieldText(id.serial) << ';' << device.time << ';' << FieldText(id.node) << ';'
        << FieldText(id.model) << ';' << FieldText(id.firmware) << ';';
    Pair(out, "Capacity", id.capacity / 1e9);
    Pair(out, "Critical_Warning", static_cast<unsigned>(log.critical_warning));
    Pair(out, "Temperature", ReadLe16Field(log.temperature) - kKelvinOffset);
    Pair(out, "Available_Spare", static_cast<unsigned>(log.avail_spare));
    Pair(out, "Available_Spare_Threshold", static_cast<unsigned>(log.spare_thresh));
    Pair(out, "Percentage_Used", static_cast<unsigned>(log.percent_used));
    Pair(out, "Data_Units_Read", log.data_units_read);
    Pair(out, "Data_Units_Written", log.data_units_written);
    Pair(out, "Host_Read_Commands", log.host_reads);
    Pair(out, "Host_Write_Commands", log.host_writes);
    Pair(out, "Controller_Busy_Time", log.ctrl_busy_time);
    Pair(out, "Power_Cycles", log.power_cycles);
    Pair(out, "Power_On_Hours", log.power_on_hours);
    Pair(out, "Unsafe_Shutdowns", log.unsafe_shutdowns);
    Pair(out, "Media_Errors", log.media_errors);
    Pair(out, "Num_Err_Log_Entries", log.num_err_log_entries);
    Pair(out, "Warning_Temperature_Time", static_cast<unsigned>(log.warning_temp_time));
    Pair(out, "Critical_Composite_Temperature_Time", static_cast<unsigned>(log.critical_comp_time));
    for (int i = 0; i < kTemperatureSensorCount; ++i) {
        const int sensor = ReadLe16Field(log.temp_sensor[i]);
        out << "Temperature_Sensor_" << i << ';';
        if (sensor == 0) {
            out << "NC";
        } else {
            out << sensor - kKelvinOffset;
        }
        out << ';';
    }
    Pair(out, "Thermal_Management_T1_Trans_Count", static_cast<unsigned>(log.thm_temp1_trans_count));
    Pair(out, "Thermal_Management_T2_Trans_Count", static_cast<unsigned>(log.thm_temp2_trans_count));
    Pair(out, "Thermal_Management_T1_Total_Time", static_cast<unsigned>(log.thm_temp1_total_time));
    Pair(out, "Thermal_Management_T2_Total_Time", static_cast<unsigned>(log.thm_temp2_total_time));
    Pair(out, "Reversed_1", log.nandwrite);
    out << '\n';
    return out.str();
}

std::string ToString(const sRawDriveInfo& raw) {
    std::ostringstream out;
    out << raw.captureTime << ';' << FieldText(raw.source) << ";\n";
    for (const unsigned char* sector : {raw.identify, raw.smartData, raw.smartThreshold}) {
        out << HexFormatter::ToHexString(sector, kRawSectorSize) << '\n';
    }
    return out.str();
}

std::string ToString(const std::list<sRawDriveInfo>& raws) {
    std::string text;
    for (const sRawDriveInfo& raw : raws) text += ToString(raw) + '\n';
    return text;
}

std::string ToString(const sHeaderLogData& header) {
    static const char* const kKeys[] = {"model", "port", "SN", "type", "identify", "firmwareSlot"};
    const std::vector<std::string>* const lists[] = {&header.model, &header.port,     &header.SN,
                                                     &header.type,  &header.identify, &header.firmwareSlot};
    std::ostringstream out;
    out << "header;{\"session\":{\"testName\":\"" << JsonText(header.testName) << "\",\"dateTime\":\""
        << MiscUtil::FormatTime("%s", "%Y-%m-%d %X", static_cast<long>(header.dateTime)) << "\"},";
    out << "\"devices\":[";
    const std::size_t devices = header.model.size();
    for (std::size_t i = 0; i < devices; ++i) {
        out << '{';
        for (std::size_t k = 0; k < 6; ++k) {
            if (k != 0) out << ',';
            out << '"' << kKeys[k] << "\":\"" << JsonText(ElementOrEmpty(*lists[k], i)) << '"';
        }
        out << (i + 1 == devices ? "}" : "},");
    }
    out << "]}\n";
    return out.str();
}

bool AppendHistory(const std::list<sDriveInfo>& drives, const std::string& path, bool now) {
    return ReportAppend(AppendText(path, ToString(drives, now), kLogOpenAttempts), now);
}

bool AppendHistoryExport(const std::list<sDriveInfo>& drives, const std::string& path) {
    return ReportAppend(AppendText(path, ToString(drives, false), kLogOpenAttempts, eLogTarget::RegularFileOnly),
                        false);
}

bool AppendHistory(const NvmeDevice& device, const std::string& path, bool now) {
    return ReportAppend(AppendText(path, ToString(device, now), kLogOpenAttempts), now);
}

bool AppendCaptureLines(const std::string& lines, const std::string& path, bool now) {
    return ReportAppend(AppendText(path, lines, kLogOpenAttempts), now);
}

bool AppendHistory(const std::list<sRawDriveInfo>& raws, const std::string& path) {
    return ReportAppend(AppendText(path, ToString(raws), kLogOpenAttempts), false);
}

bool AppendHeader(const sHeaderLogData& header, const std::string& path) {
    return AppendText(path, ToString(header), 1) == eAppendResult::Written;
}
