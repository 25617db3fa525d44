#pragma once
// The capture log: text forms of capture lines, raw blocks and the session
// header, and the appenders that add them to the append-only log file.

#include <list>
#include <string>

#include "core/CoreData.h"

struct NvmeDevice;

// Attempts to open the log before a write is given up; the attempts to lock
// it for the write count among them, also for a single-attempt open.
constexpr int kLogOpenAttempts = 10;
constexpr unsigned int kLogOpenRetryMilliseconds = 100;

// Text forms. Capture lines use "logNow" as their tag when `now` is set. In
// a capture line a ';' or a control byte of a drive-supplied text (serial
// number, model, firmware revision) or of the device path is written as '_',
// and so is one in the path of a raw block; the header escapes what JSON
// requires in every value. Other texts come out as they are.
std::string ToString(const sSmartInfo& smart);
std::string ToString(const sIdentifyInfo& info);
std::string ToString(const sDriveInfo& drive, bool now);
std::string ToString(const std::list<sDriveInfo>& drives, bool now);
std::string ToString(const NvmeDevice& device, bool now);
std::string ToString(const sRawDriveInfo& raw);
std::string ToString(const std::list<sRawDriveInfo>& raws);
std::string ToString(const sHeaderLogData& header);

// Appenders. Each writes the whole text of one call with a single append,
// after a line break when the log ends in an unterminated line, holding an
// exclusive lock of the file when it can have one within its attempts (the
// append goes out unlocked otherwise). A failure to open (after
// kLogOpenAttempts tries), write or close prints "Error: Write log failed";
// with `now` set the process then ends with status 1, otherwise the result is
// false. Text already in the file is never changed; a short write
// is cut back off when nothing else was appended since, and is not repeated.
bool AppendHistory(const std::list<sDriveInfo>& drives, const std::string& path, bool now);
bool AppendHistory(const NvmeDevice& device, const std::string& path, bool now);
bool AppendHistory(const std::list<sRawDriveInfo>& raws, const std::string& path);
// The history export: capture lines with the "log" tag into a regular file
// only; a symbolic link or anything but a regular file is refused like a file
// that does not open.
bool AppendHistoryExport(const std::list<sDriveInfo>& drives, const std::string& path);
// The capture lines of several drives (the texts of ToString), as one call.
bool AppendCaptureLines(const std::string& lines, const std::string& path, bool now);
// One attempt to open, silent.
bool AppendHeader(const sHeaderLogData& header, const std::string& path);
