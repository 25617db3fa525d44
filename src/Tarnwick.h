#pragma once
// The collector's application object: one command per run, chosen by the
// first argument, and the recording that two of those commands set up.

#include <list>
#include <set>
#include <string>

#include "AppConfigFile.h"
#include "utility/device/DeviceUtil.h"

class Device;
struct sQuillarSmartLogEntryUnmapped;

class Tarnwick {
public:
    Tarnwick();
    ~Tarnwick();
    Tarnwick(const Tarnwick&) = delete;
    Tarnwick& operator=(const Tarnwick&) = delete;

    void reset();

    // Dispatcher: returns only when a recording has been set up ("-f",
    // "-lo"); every other road ends the process with its exit status.
    void setToolInfo(int argc, char** argv);

    void printHelp();
    void printPrimeHelp();
    void printVersion();
    void printLicense();
    static bool isNvmeDevice(const std::string& path);

    // Sample configuration files of "-g" (debug false) and "-dg".
    void printConfig(const std::string& file, bool debug);

    // Recording and immediate capture.
    int execTool();
    void dataLogging(const std::string& devices, double cycleHours, double totalHours, const std::string& logFile);
    void logNow(const std::string& devices, const std::string& logFile);
    void syncConfig(bool quiet);
    void scanDrive();
    void scanDriveQuick();
    void updateDriverHeader();
    void updateDriveState(bool now);
    // Each adds the drive's capture line to the cycle's lines; a drive that
    // cannot be read ends the process, after the lines read so far are logged.
    void updateSATAState(const std::string& path, bool now, std::string& lines);
    void updateNvmeSate(const std::string& path, bool now, std::string& lines);
    void appendCycleLines(const std::string& lines, bool now);
    void updateRawState();
    void printError(eScanError error, bool verbose);
    void printWarning(const std::set<std::string>& missing, bool verbose);

    // Information commands.
    void printDevice();
    void printUserIdentify(const std::string& path);
    void printUserSmart(const std::string& path);
    void PrintDetailIdentify(const std::string& path);
    void PrintDetailSataSmart(const std::string& path);
    void printUserSataIdentify(const std::string& path);
    void printUserNvmeIdentify(const std::string& path);
    void printUserSataSmart(const std::string& path);
    void printUserNvmeSmart(const std::string& path);
    bool isQuillarUsbDevice(const std::string& model) const;
    bool isQuillarCfDevice(const std::string& model) const;
    // Opens a SATA or USB drive for a one-shot command; false once the error line is out.
    static bool openDrive(Device& device, const std::string& path);

    // Debug dumps and NVMe log commands.
    void printDebugIdentify(const std::string& path);
    void printDebugSmart(const std::string& path);
    void PrintNvmeVendorLog(const std::string& path);
    void PrintNvmeFwSlot(const std::string& path);
    void PrintDetailNvmeFwSlot(const std::string& path);
    void printDebugSataIdentify(const std::string& path);
    void printDebugNvmeIdentify(const std::string& path);
    void printDebugSataSmart(const std::string& path);
    void printDebugNvmeSmart(const std::string& path);

    // The maker's drive features.
    void saveQuillarPrimeLog(const std::string& device);
    void saveWorkloadLog(const std::string& device);
    void getQuillarFwSamplingRateInfo(const std::string& device);
    void setQuillarFwSamplingRateSmartLog(const std::string& device, const char* rate);
    bool getSmartLogSampleRate(Device& device, unsigned short& rate);
    const unsigned char* convertSmartLogEntry(const unsigned char* entry, sQuillarSmartLogEntryUnmapped& out);
    bool makeFileName(Device* device, std::string prefix, std::string suffix, std::string extension, std::string& name);
    // True when the SMART data sector carries the marker of the self-recorded log.
    bool isSupportSelfSmartLog(unsigned char* smartData);

    const std::string& getToolName() const { return toolName; }
    const std::string& getTestName() const { return testName; }
    const AppConfigFile& getConfig() const { return config; }

private:
    // "-f file [-tn words...]" and "-lo devlist period time logfile [-tn name]".
    void setupFileRecording(int argc, char** argv);
    void setupArgumentRecording(int argc, char** argv);
    [[noreturn]] void exitInvalidArguments(bool prime);

    std::string toolName;
    std::string testName;
    AppConfigFile config;
    std::list<std::string> usbModelMarkers;
    std::list<std::string> cfModelMarkers;
    // A capture of this recording could not be written: the recording goes
    // on, but ends with status 1.
    bool captureLost = false;
};
