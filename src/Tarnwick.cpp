/*
 * Parses the command line and runs the matching command: "-f" and "-lo" set up a recording and
 * return, while every other option is looked up in kOneShotRows, run once, and ends the process.
 * Argument counts decide validity, and a wrong count prints the error line followed by the general
 * or prime help before exiting with status 1. Also prints the help, version and license texts and
 * writes sample configuration files.
 */
#include "Tarnwick.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "utility/misc/FileOpen.h"
#include "utility/misc/FileUtil.h"
#include "utility/misc/MiscUtil.h"
#include "utility/misc/StringUtil.h"
#include "utility/vsc/quillar/VscQuillarConstant.h"

namespace {

const char kDefaultTestName[] = "DefaultName";
const char kPrimeWebAddress[] = "https://www.zqtarnwick.example/prime";

// Pads with spaces but never cuts: text at or beyond width comes back unchanged.
std::string PadRight(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text;
    return text + std::string(width - text.size(), ' ');
}

// One row of the dispatcher: the option, the argument counts it takes, what
// it runs and whether one more line break follows.
struct sOptionRow {
    // Compared exactly; argc counts all of argv including the program name, so "-ln dev logfile"
    // needs 4.
    const char* option;
    int argc;
    void (*action)(Tarnwick& tool, char** argv);
    bool lineBreakAfter;
};

// The first exact match wins. For "--set-sampling-rate" the rate comes before the device on the
// command line, so argv[3] is passed as the device and argv[2] as the rate.
const sOptionRow kOneShotRows[] = {
    {"-g", 3, [](Tarnwick& t, char** a) { t.printConfig(a[2], false); }, true},
    {"-dg", 3, [](Tarnwick& t, char** a) { t.printConfig(a[2], true); }, false},
    {"-s", 2, [](Tarnwick& t, char**) { t.printDevice(); }, true},
    {"-r", 3, [](Tarnwick& t, char** a) { t.printUserIdentify(a[2]); }, true},
    {"-m", 3, [](Tarnwick& t, char** a) { t.printUserSmart(a[2]); }, true},
    {"-i", 3, [](Tarnwick& t, char** a) { t.PrintDetailIdentify(a[2]); }, false},
    {"-sm", 3, [](Tarnwick& t, char** a) { t.PrintDetailSataSmart(a[2]); }, false},
    {"-di", 3, [](Tarnwick& t, char** a) { t.printDebugIdentify(a[2]); }, false},
    {"-dm", 3, [](Tarnwick& t, char** a) { t.printDebugSmart(a[2]); }, false},
    {"-sv", 3, [](Tarnwick& t, char** a) { t.PrintNvmeVendorLog(a[2]); }, false},
    {"-dfs", 3, [](Tarnwick& t, char** a) { t.PrintNvmeFwSlot(a[2]); }, false},
    {"-fs", 3, [](Tarnwick& t, char** a) { t.PrintDetailNvmeFwSlot(a[2]); }, false},
    {"-ln", 4, [](Tarnwick& t, char** a) { t.logNow(a[2], a[3]); }, false},
    {"-v", 2, [](Tarnwick& t, char**) { t.printVersion(); }, true},
    {"-l", 2, [](Tarnwick& t, char**) { t.printLicense(); }, false},
    {"-h", 2, [](Tarnwick& t, char**) { t.printHelp(); }, false},
    {"-ph", 2, [](Tarnwick& t, char**) { t.printPrimeHelp(); }, false},
    {"--get-orlasc-prime-log", 3, [](Tarnwick& t, char** a) { t.saveQuillarPrimeLog(a[2]); }, false},
    {"--get-workload-stat", 3, [](Tarnwick& t, char** a) { t.saveWorkloadLog(a[2]); }, false},
    {"--get-sampling-rate-info", 3, [](Tarnwick& t, char** a) { t.getQuillarFwSamplingRateInfo(a[2]); }, false},
    {"--set-sampling-rate", 4, [](Tarnwick& t, char** a) { t.setQuillarFwSamplingRateSmartLog(a[3], a[2]); }, false},
};

const sOptionRow* FindOneShotRow(const std::string& option) {
    for (const sOptionRow& row : kOneShotRows) {
        if (option == row.option) return &row;
    }
    return nullptr;
}

// Each option is padded to five columns before its argument words.
struct sHelpRow {
    const char* usage;
    const char* description;
};

const sHelpRow kHelpRows[] = {
    {"-s", "List SMART devices"},
    {"-g   file", "Generate sample config file"},
    {"-f   file", "Run program with config file"},
    {"-f   file -tn testname", "Run program with config file and name the test session"},
    {"-lo  devlist period time logfile", "Run program with options, use \"devlist\" if devlist count > 1"},
    {"-lo  devlist period time logfile -tn testname", "Run program with options, use \"devlist\" if devlist count > 1"},
    {"-ln  dev logfile", "Add current log to file immediately"},
    {"-r   dev", "Show Life Percent and Power off Data Retention Estimate"},
    {"-i   dev", "Show Identify information"},
    {"-m   dev", "Show SMART information about device"},
    {"-h", "Show this help"},
    {"-v", "Show version information"},
    {"-l", "Show license information"},
    {"-dm  dev", "Dump Smart raw data"},
    {"-di  dev", "Dump Identify raw data"},
    {"-sv  dev", "Show NVMe Vendor Specific log"},
    {"-fs  dev", "Show NVMe Firmware Slot Information"},
    {"-dfs dev", "Dump NVme Firmware Slot Information raw data"},
    {"-sm  dev", "Show detail smart information"},
};

struct sPrimeRow {
    const char* option;
    const char* rate;
    const char* description;
};

const sPrimeRow kPrimeRows[] = {
    {"--get-orlasc-prime-log", "", "Retrieve Orlasc Prime log"},
    {"--get-workload-stat", "", "Retrieve Orlasc Prime workload statistics"},
    {"--get-sampling-rate-info", "", "Get current Orlasc Prime sampling rate information"},
    {"--set-sampling-rate", "rate", "Set Orlasc Prime sampling rate in minute"},
};

}  // namespace

Tarnwick::Tarnwick() { reset(); }

Tarnwick::~Tarnwick() = default;

// Called from the constructor and again at dispatch, restoring the default test name and one model
// marker per list.
void Tarnwick::reset() {
    testName = kDefaultTestName;
    usbModelMarkers.assign(1, "PXRA");
    cfModelMarkers.assign(1, "PXRB");
}

// "/dev/nvme0n1" matches; "/dev/sda", or any path shorter than eight characters, does not.
bool Tarnwick::isNvmeDevice(const std::string& path) { return path.compare(0, 8, "/dev/nvm") == 0; }

void Tarnwick::setToolInfo(int argc, char** argv) {
    reset();
    // A missing or null argv[0] gives an empty tool name.
    FileUtil::GetFileName(argc > 0 && argv[0] != nullptr ? argv[0] : "", toolName);
    if (argc < 2) {
        printHelp();
        std::exit(1);
    }
    const std::string option = argv[1];
    // "-f" with argc 4 has no valid form and falls through to the table, which has no "-f" row, so
    // it is rejected there; "-lo" with other counts ends the same way.
    if (option == "-f" && (argc == 3 || argc >= 5)) {
        setupFileRecording(argc, argv);
        return;
    }
    if (option == "-lo" && (argc == 6 || argc == 8)) {
        setupArgumentRecording(argc, argv);
        return;
    }
    const sOptionRow* row = FindOneShotRow(option);
    // A known option with the wrong count is rejected too: "--set-sampling-rate dev" has argc 3
    // against 4 and gets the prime help, while an unknown "--x" gets the general help.
    if (row == nullptr || row->argc != argc) {
        // Only the four long options of the table get the prime help.
        exitInvalidArguments(row != nullptr && StringUtil::StartWith(option, "--", false));
    }
    // Reached only with a matching row, since exitInvalidArguments does not return.
    row->action(*this, argv);
    if (row->lineBreakAfter) std::cout << "\n";
    std::exit(0);
}

void Tarnwick::exitInvalidArguments(bool prime) {
    // The error goes to stderr and is flushed before the help text goes to stdout.
    std::cerr << "[Error] Invalid arguments\n\n" << std::flush;
    if (prime) {
        printPrimeHelp();
    } else {
        printHelp();
    }
    std::exit(1);
}

void Tarnwick::setupFileRecording(int argc, char** argv) {
    // With argc 3 the name stays "DefaultName"; otherwise argv[3] must be "-tn" and the words from
    // argv[4] up to the first one starting with '-' form the name, each followed by a space that
    // RightTrim removes: "-f c.txt -tn long run" gives "long run".
    if (argc >= 5) {
        testName.clear();
        if (std::strcmp(argv[3], "-tn") != 0) {
            printHelp();
            std::exit(1);
        }
        for (int i = 4; i < argc && argv[i][0] != '-'; ++i) {
            testName += argv[i];
            testName += " ";
        }
    }
    StringUtil::RightTrim(testName);
    // A file that cannot be loaded reports ERROR_OPEN_FILE; a parse failure keeps the state
    // parseConfig set; both print the text and exit 1.
    if (!config.loadConfig(argv[2])) {
        config.setErrorState(AppConfigFile::ERROR_OPEN_FILE);
    } else if (config.parseConfig()) {
        return;
    }
    std::cerr << "[Error] " << config.toErrorString() << "\n\n" << std::flush;
    std::exit(1);
}

void Tarnwick::setupArgumentRecording(int argc, char** argv) {
    if (argc == 8) {
        if (std::strcmp(argv[6], "-tn") != 0) {
            printHelp();
            std::exit(1);
        }
        // Only one word is taken here, unlike the "-f" form.
        testName = argv[7];
    }
    // strtod without an end pointer turns text that is not a number into 0; the period becomes the
    // cycle hours and the time the total hours.
    const double period = std::strtod(argv[3], nullptr);
    const double total = std::strtod(argv[4], nullptr);
    dataLogging(argv[2], period, total, argv[5]);
}

void Tarnwick::printHelp() {
    std::ostringstream text;
    text << "1st use, please read:\n";
    text << "  Step 1: " << toolName << " -s to list devices and their paths (/dev/nvme0n1, etc)\n";
    text << "  Step 2: " << toolName << " -g config.txt to generate config file and to setup recording condition\n";
    text << "  Step 3: use text editor to edit config.txt and set recording condition\n";
    text << "  Step 4: " << toolName << " -f config.txt to start recording\n";
    text << "\n";
    text << "Usage: " << toolName << " [option]\n";
    text << "\n";
    text << "Option: \n";
    for (const sHelpRow& row : kHelpRows) {
        // The two-space indent counts toward the 51 columns, so every description starts in the
        // same column.
        text << PadRight(std::string("  ") + row.usage, 51) << row.description << "\n";
    }
    text << "\n";
    std::cout << text.str() << std::flush;
}

void Tarnwick::printPrimeHelp() {
    std::ostringstream text;
    text << "Orlasc Prime includes all features of Orlasc 1.0 and the following features:\n";
    text << "  * Self-record Orlasc log\n";
    text << "  * Workload statistics (access type, access size, access distribution, aligned/non-aligned "
            "accesses, etc.)\n";
    text << "  * Enhanced Smart attributes for failure analysis\n";
    text << "  * Visit " << kPrimeWebAddress << " for full list of features and use cases\n";
    text << "\n";
    text << "Orlasc Prime commands:\n";
    for (const sPrimeRow& row : kPrimeRows) {
        text << "  " << PadRight(row.option, 26) << PadRight(row.rate, 6) << "dev  " << row.description << "\n";
    }
    const std::string indent(41, ' ');
    text << indent << "* Minimum = " << VscQuillarConstant::kSamplingRateMinimum
         << ", Maximum = " << VscQuillarConstant::kSamplingRateMaximum << "\n";
    text << indent << "* Set 0 to disable\n";
    text << "\n";
    std::cout << text.str() << std::flush;
}

void Tarnwick::printVersion() { std::cout << MiscUtil::GetAboutString(toolName, true) << "\n"; }

void Tarnwick::printLicense() { std::cout << MiscUtil::GetLicenseString() << "\n"; }

void Tarnwick::printConfig(const std::string& file, bool debug) {
    const std::string text = AppConfigFile::GenerateSampleFileString(debug);
    // Success is claimed only once the whole text is written and the file closed.
    bool written = false;
    std::FILE* out = FileOpen::CreateFileNoFollow(file);
    if (out != nullptr) {
        written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        // fclose is evaluated before written, so the file is always closed even when fwrite fell
        // short, and a failed close also counts as a failed write.
        written = std::fclose(out) == 0 && written;
    }
    if (!written) {
        std::cerr << "[Error] Cannot open file " << file << " for writting.\n" << std::flush;
        return;
    }
    std::cout << "Generated sample config file successfully (" << file << ").\n";
    std::cout << "Please open " << file << " with a text editor to set recording condition.\n";
}
