#pragma once
// Time-stamped text entries written into numbered partition files of one
// named log ("AppLogger.<name>.PartNN.txt"), 100,000 entries a partition.
// The current partition stays open between entries.

#include <fstream>
#include <string>

class AppLogger {
public:
    AppLogger();
    explicit AppLogger(const std::string& name);

    // Empties the name and the counters; an open partition stays open.
    void reset();
    void setLogName(const std::string& name);

    // "[%Y%m%d %H:%M:%S]" of the current local time.
    static std::string GetTimeString();
    std::string getStreamName();
    void createLogStream();  // truncates the current partition
    void openLogStream();    // appends to it
    void closeLogStream();
    void flushLogStream();
    // Moves to the next partition when the open one is full, writes the time
    // stamp and returns the stream; its fail state tells whether the
    // partition could be opened.
    std::ofstream& getStreamForLogging();

    // Each returns whether the entry reached its partition file; false also
    // for an empty log name, which writes nothing.
    bool dumpLog(const std::string& message, const std::string& label, const std::string& comment);
    bool dumpLineLog(const std::string& message, const std::string& comment);
    bool dumpBlockLog(const std::string& message, const std::string& comment);

private:
    void openPartition(std::ios::openmode mode);

    std::string m_LogName;
    std::ofstream m_LogStream;
    unsigned int CurrentLogLine;
    unsigned int CurrentLogPart;
    // The last partition open failed: the next entry retries it instead of
    // taking the closed stream for a misuse.
    bool m_OpenFailed;
};
