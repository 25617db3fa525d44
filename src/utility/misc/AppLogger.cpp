/*
 * Writes time-stamped entries into the numbered partitions of one named log, opening each
 * partition in append mode on first use and moving to the next after 100,000 entries.
 * getStreamForLogging keeps the counters, writes a separator on every open and the time stamp
 * before each entry. dumpLog adds label, message and comment and reports whether the stream is
 * still good.
 */
#include "utility/misc/AppLogger.h"

#include <cstdio>
#include <ctime>

#include "utility/misc/ConsistencyCheck.h"
#include "utility/misc/MiscUtil.h"

namespace {

// CurrentLogLine counts the entries after the first of a partition, 0 to 99999, so the entry that
// would make it 100000 starts the next partition.
constexpr unsigned int kLastLineOfPartition = 99999;

}  // namespace

AppLogger::AppLogger() : CurrentLogLine(0), CurrentLogPart(0), m_OpenFailed(false) {}

AppLogger::AppLogger(const std::string& name) : AppLogger() { m_LogName = name; }

void AppLogger::reset() {
    m_LogName.clear();
    CurrentLogLine = 0;
    CurrentLogPart = 0;
    m_OpenFailed = false;
}

void AppLogger::setLogName(const std::string& name) { m_LogName = name; }

std::string AppLogger::GetTimeString() {
    return MiscUtil::FormatTime("[%s]", "%Y%m%d %H:%M:%S", static_cast<long>(std::time(nullptr)));
}

std::string AppLogger::getStreamName() {
    char part[16];
    // At least two digits: part 3 gives Part03, part 123 gives Part123.
    std::snprintf(part, sizeof part, "%02u", CurrentLogPart);
    return "AppLogger." + m_LogName + ".Part" + part + ".txt";
}

void AppLogger::openPartition(std::ios::openmode mode) {
    // A fail state left from an earlier partition must not spoil the new one.
    m_LogStream.clear();
    m_LogStream.open(getStreamName(), mode);
    if (m_LogStream.is_open()) {
        m_LogStream.clear();
    } else {
        m_LogStream.setstate(std::ios::failbit);
    }
}

void AppLogger::createLogStream() {
    if (!m_LogStream.is_open()) openPartition(std::ios::out | std::ios::trunc);
}

void AppLogger::openLogStream() {
    if (!m_LogStream.is_open()) openPartition(std::ios::out | std::ios::app);
}

void AppLogger::closeLogStream() {
    if (m_LogStream.is_open()) m_LogStream.close();
}

void AppLogger::flushLogStream() {
    if (m_LogStream.is_open()) m_LogStream.flush();
}

std::ofstream& AppLogger::getStreamForLogging() {
    bool needOpen = true;
    if (m_LogStream.is_open()) {
        ++CurrentLogLine;
        if (CurrentLogLine <= kLastLineOfPartition) {
            needOpen = false;
        } else {
            ++CurrentLogPart;
            CurrentLogLine = 0;
            m_LogStream << "# End of stream partition \n";
            m_LogStream.flush();
            m_LogStream.close();
        }
    } else if (!m_OpenFailed) {
        // A closed stream with no failed open is valid only before the first entry; closing the
        // stream in mid-partition leaves non-zero counters and ends the process here.
        TW_CHECK(CurrentLogPart == 0, "./utility/misc/AppLogger", 94);
        TW_CHECK(CurrentLogLine == 0, "./utility/misc/AppLogger", 95);
    }
    if (needOpen) {
        openPartition(std::ios::out | std::ios::app);
        m_OpenFailed = !m_LogStream.is_open();
        // The blank line and the separator written here are not counted as entries.
        m_LogStream << "\n";
        m_LogStream.flush();
        m_LogStream << std::string(100, '#') << "\n";
        m_LogStream.flush();
    }
    m_LogStream << GetTimeString() << " ";
    return m_LogStream;
}

bool AppLogger::dumpLog(const std::string& message, const std::string& label, const std::string& comment) {
    if (m_LogName.empty()) return false;
    std::ofstream& stream = getStreamForLogging();
    stream << label << message;
    if (!comment.empty()) stream << " # " << comment;
    stream << "\n";
    stream.flush();
    flushLogStream();
    return m_LogStream.is_open() && !m_LogStream.fail();
}

bool AppLogger::dumpLineLog(const std::string& message, const std::string& comment) {
    return dumpLog(message, "TextLog: ", comment);
}

bool AppLogger::dumpBlockLog(const std::string& message, const std::string& comment) {
    return dumpLog(message, "TextLog: \n", comment);
}
