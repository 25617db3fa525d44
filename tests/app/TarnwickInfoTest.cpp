// The information commands as users run them: the built program against
// simulated machines, both streams and the exit status.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

// 1700000000 is 11/14/2023 in UTC, the date every retention row carries.
const char kMachine[] = R"(clock 1700000000
node /dev/sda sata serial=NAT0001 model="SIM NATIVE SSD" smart_ids=1,9,12,194
node /dev/sdb sata preset=usb-bridge smart_ids=9,169
node /dev/sdc sata preset=wwn-group2 smart_ids=9,173
node /dev/sdd sata preset=sm2259
node /dev/sde sata preset=wwn-group1 serial=NOSMART01 abort=B0
node /dev/sdf sata serial=LOCKED01 open_error=13
node /dev/sdg sata serial=MAKER01 model="SIM MAKER SSD"
node /dev/sdg maker marker=1
node /dev/nvme0n1 nvme vid=0x1179 serial=NVME0SERIAL percent_used=3 temperature=300 critical_warning=4 avail_spare=99 spare_thresh=5 data_units_read=18446744073709551615 host_writes=12345 power_on_hours=0x10 warning_temp_time=7 critical_comp_time=4294967295
node /dev/nvme1n1 nvme serial=NVME1SERIAL model="Second Ctrl" percent_used=150 temperature=250
node /dev/nvme1n2 nvme serial=NVME1SERIAL model="Second Ctrl"
node /dev/nvme2n1 nvme serial=NVME2SERIAL fail=smart:-5
)";

// Two namespaces sharing one serial, with the clock set and no SATA drive.
const char kNvmeOnly[] = R"(clock 1700000000
node /dev/nvme0n1 nvme serial=ONLYNVME
node /dev/nvme0n2 nvme serial=ONLYNVME
)";

// One SATA drive whose only SMART attribute is 9, and no clock line.
const char kSataOnly[] = R"(node /dev/sda sata serial=ONLYSATA smart_ids=9
)";

// Holds only a comment line, so no node is declared.
const char kNoDrives[] = "# nothing attached\n";

// Writes each fixture once into a temporary directory shared by all tests in the process. The map
// is keyed by the text's address, not its contents, and files are numbered by the map's size
// before insertion (fixture0.txt, fixture1.txt, …). The returned reference stays valid because
// std::map never moves its elements.
const std::string& FixturePath(const char* text) {
    static twtest::TempDir dir;
    static std::map<const char*, std::string> paths;
    auto it = paths.find(text);
    if (it != paths.end()) return it->second;
    const std::string path = dir.file("fixture" + std::to_string(paths.size()) + ".txt");
    twtest::WriteFile(path, text);
    return paths[text] = path;
}

twtest::ProcessResult RunCollector(const char* fixture, std::vector<std::string> args) {
    // Puts the built program's path in front of the arguments, so args[0] is the binary.
    args.insert(args.begin(), TW_COLLECTOR_BIN);
    twtest::ProcessOptions options;
    options.env = twtest::SimulatedDriveEnv(FixturePath(fixture));
    // TZ=UTC makes the child print the fixture clock 1700000000 as 11/14/2023.
    options.env.push_back("TZ=UTC");
    return twtest::RunProgram(args, options);
}

// Builds the command line shown by SCOPED_TRACE when a case fails.
std::string Describe(const std::vector<std::string>& args) {
    std::string text = "zqTarnwick";
    for (const std::string& arg : args) text += " " + arg;
    return text;
}

// Right-aligns the path in 16 columns. "/dev/sda" gets 8 blanks and "/dev/nvme0n1" gets 4. The
// path must be at most 16 characters.
std::string ListLine(const char* number, const char* path, const std::string& model) {
    std::string padded = path;
    padded.insert(0, 16 - padded.size(), ' ');
    return std::string(number) + ". Path: " + padded + " Model: " + model + "\n";
}

// The NVMe list shows the model field as stored: 39 characters, blanks kept.
std::string NvmeModel(const std::string& model) { return model + std::string(39 - model.size(), ' '); }

// Expected after the model of the drive that the fixture's maker line marks.
const std::string kPrimeSuffix =
    "    * This SSD supports Orlasc Prime. Use \"zqTarnwick -ph\" to list Orlasc Prime usage.";

// The "-r" report of a drive whose retention is at the ten-year cap.
std::string LifeReport(const std::string& model, const std::string& serial, const std::string& life) {
    // Builds the heading, model, serial and life lines, then five retention rows all at the
    // ten-year cap. Callers append the final "\n" themselves.
    std::string text =
        "Below information is only accurate for Quillar Fendrel SSD\nDrive Information\nModel: " + model +
        "\nSerial: " + serial + "\nLife%: " + life + " %\n\nEstimate Power off Data Retention \n";
    for (const char* row : {" 77 F (25 C)", "104 F (40 C)", "131 F (55 C)", "158 F (70 C)", "185 F (85 C)"}) {
        text += std::string(row) + "    10 years from 11/14/2023\n";
    }
    return text;
}

struct CommandCase {
    const char* fixture;
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

void RunCases(const std::vector<CommandCase>& cases) {
    // Every case, including each failure, must exit with status 0 and match both streams exactly.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(Describe(c.args));
        const twtest::ProcessResult result = RunCollector(c.fixture, c.args);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(TarnwickInfoTest, DriveListNumbersAtaDrivesThenNamespaces) {
    // ATA drives come first, numbered from 01, and namespaces follow. Every list ends with a blank
    // line.
    const std::string list = "List of SMART devices: \n" + ListLine("01", "/dev/sda", "SIM NATIVE SSD") +
                             ListLine("02", "/dev/sdb", "SIM USB SSD") +
                             ListLine("03", "/dev/sdc", "SIM GROUP2 SSD 1TB") +
                             ListLine("04", "/dev/sdd", "SIM SM2259 SSD") +
                             // sde's SMART and sdf's node cannot be read: the scan keeps neither
                             ListLine("05", "/dev/sdg", "SIM MAKER SSD" + kPrimeSuffix) +
                             ListLine("06", "/dev/nvme0n1", NvmeModel("Simulated NVMe SSD")) +
                             ListLine("07", "/dev/nvme1n1", NvmeModel("Second Ctrl")) +
                             ListLine("08", "/dev/nvme1n2", NvmeModel("Second Ctrl")) +
                             ListLine("09", "/dev/nvme2n1", NvmeModel("Simulated NVMe SSD")) + "\n";
    // With only namespaces, no "List of SMART devices" heading is expected. With no node at all,
    // the output is "No device found!" and a blank line.
    RunCases({
        {kMachine, {"-s"}, list, ""},
        {kNvmeOnly,
         {"-s"},
         ListLine("01", "/dev/nvme0n1", NvmeModel("Simulated NVMe SSD")) +
             ListLine("02", "/dev/nvme0n2", NvmeModel("Simulated NVMe SSD")) + "\n",
         ""},
        {kSataOnly, {"-s"}, "List of SMART devices: \n" + ListLine("01", "/dev/sda", "SIM SATA SSD 512GB") + "\n", ""},
        {kNoDrives, {"-s"}, "No device found!\n\n", ""},
    });
}

TEST(TarnwickInfoTest, LifeReportOfEachKindOfDrive) {
    // The life column depends on the kind of drive, and for NVMe on percent_used: 3 gives 97, 150
    // gives 0, and a namespace with none set gives 100.
    RunCases({
        // no attribute 248 or 169: life 0; no attribute 165: erase count 0, the cap
        {kMachine, {"-r", "/dev/sda"}, LifeReport("SIM NATIVE SSD", "NAT0001", "0") + "\n", ""},
        // USB bridge; 169 stands in for 248 (raw 169007)
        {kMachine, {"-r", "/dev/sdb"}, LifeReport("SIM USB SSD", "USBSERIAL003", "169007") + "\n", ""},
        // vendor group 2 takes half the normalized value of 173
        {kMachine, {"-r", "/dev/sdc"}, LifeReport("SIM GROUP2 SSD 1TB", "G2SERIAL0002", "50") + "\n", ""},
        {kMachine, {"-r", "/dev/sdd"}, LifeReport("SIM SM2259 SSD", "SM2259SERIAL", "248007") + "\n", ""},
        {kMachine, {"-r", "/dev/nvme0n1"}, LifeReport("Simulated NVMe SSD", "NVME0SERIAL", "97") + "\n", ""},
        // more than 100 % used is no life left, not a wrapped number
        {kMachine, {"-r", "/dev/nvme1n2"}, LifeReport("Second Ctrl", "NVME1SERIAL", "100") + "\n", ""},
        {kMachine, {"-r", "/dev/nvme1n1"}, LifeReport("Second Ctrl", "NVME1SERIAL", "0") + "\n", ""},
        {kNvmeOnly, {"-r", "/dev/nvme0n2"}, LifeReport("Simulated NVMe SSD", "ONLYNVME", "100") + "\n", ""},
    });
}

TEST(TarnwickInfoTest, UnreadableAndMissingDrivesEndWithStatusZero) {
    // SATA failures go to standard error. A failed "-r" or "-m" still prints a lone newline, while
    // "-i" and "-sm" print nothing to standard output.
    RunCases({
        {kMachine, {"-r", "/dev/sdz"}, "\n", "[Error] Cannot read device /dev/sdz\n"},
        {kMachine, {"-r", "/dev/sdf"}, "\n", "[Error] Cannot read device /dev/sdf\n"},
        {kMachine, {"-r", "/dev/sde"}, "\n", "[Error] Cannot read Data Retention information on device /dev/sde\n"},
        {kMachine, {"-m", "/dev/sdz"}, "\n", "[Error] Cannot read device /dev/sdz\n"},
        {kMachine, {"-m", "/dev/sde"}, "\n", "[Error] Cannot read SMART information on device /dev/sde\n"},
        {kMachine, {"-i", "/dev/sdf"}, "", "[Error] Cannot read device /dev/sdf\n"},
        {kMachine, {"-sm", "/dev/sdz"}, "", "[Error] Cannot read device /dev/sdz\n"},
        {kMachine, {"-sm", "/dev/sde"}, "", "[Error] Cannot read SMART information on device /dev/sde\n"},
        // NVMe failures go to standard output; no blank before the path after a failed log
        {kNoDrives, {"-r", "/dev/nvme0n1"}, "[Error] Cannot read device /dev/nvme0n1\n\n", ""},
        {kMachine, {"-r", "/dev/nvme2n1"}, "[Error] Cannot read device/dev/nvme2n1\n\n", ""},
        {kMachine, {"-m", "/dev/nvme2n1"}, "[Error] Cannot read device/dev/nvme2n1\n\n", ""},
        {kMachine, {"-m", "/dev/nvme7n1"}, "[Error] Cannot read device/dev/nvme7n1\n\n", ""},
        // a namespace that is not listed has no identity: nothing is said
        {kMachine, {"-r", "/dev/nvme7n1"}, "\n", ""},
        {kMachine, {"-i", "/dev/nvme7n1"}, "", ""},
        {kNoDrives, {"-i", "/dev/nvme0n1"}, "", ""},
        // "-sm" has no NVMe road: a namespace is opened as an ATA drive and refuses
        {kMachine, {"-sm", "/dev/nvme0n1"}, "", "[Error] Cannot read device /dev/nvme0n1\n"},
    });
}

TEST(TarnwickInfoTest, SmartTables) {
    // The fixture's values come through as follows. The 300 K composite temperature shows as 27 C,
    // 0x10 hours as 16, and both the 64-bit and the 32-bit maximum print unchanged. Sensors with
    // no reading show NC.
    const std::string nvmeTable =
        "Smart Data information\n"
        "Critical Warning                       :  4\n"
        "Temperature                            :  27 C\n"
        "Available Spare                        :  99 %\n"
        "Available Spare Threshold              :  5 %\n"
        "Percentage Used                        :  3 %\n"
        "Data Units Read                        :  18446744073709551615\n"
        "Data Units Written                     :  0\n"
        "Host Read Commands                     :  0\n"
        "Host Write Commands                    :  12345\n"
        "Controller Busy Time                   :  0\n"
        "Power Cycles                           :  0\n"
        "Power On Hours                         :  16\n"
        "Unsafe Shutdowns                       :  0\n"
        "Media Errors                           :  0\n"
        "Num Error Log Entries                  :  0\n"
        "Warning Temperature Time               :  7\n"
        "Critical Composite Temperature Time    :  4294967295\n"
        "Temperature Sensor 0                   :  NC\n"
        "Temperature Sensor 1                   :  NC\n"
        "Temperature Sensor 2                   :  NC\n"
        "Temperature Sensor 3                   :  NC\n"
        "Temperature Sensor 4                   :  NC\n"
        "Temperature Sensor 5                   :  NC\n"
        "Temperature Sensor 6                   :  NC\n"
        "Temperature Sensor 7                   :  NC\n"
        "Thermal Management T1 Trans Count      :  0\n"
        "Thermal Management T2 Trans Count      :  0\n"
        "Thermal Management T1 Total Time       :  0\n"
        "Thermal Management T2 Total Time       :  0\n"
        "\n";
    // Expected "-m" table for sda's four attributes 1, 9, 12 and 194, with right-aligned columns
    // and a closing blank line.
    const std::string sataTable =
        "SMART attributes \n"
        " ID                      Attribute   High Raw    Low Raw Value Worst Threshold \n"
        "  1            Raw_Read_Error_Rate          0       1007   100   100         0 \n"
        "  9                 Power_On_Hours          0       9007   100   100         0 \n"
        " 12              Power_Cycle_Count          0      12007   100   100         0 \n"
        "194            Temperature_Celsius          0         35   100   100         0 \n"
        "\n";
    RunCases({
        {kMachine, {"-m", "/dev/nvme0n1"}, nvmeTable, ""},
        {kMachine, {"-m", "/dev/sda"}, sataTable, ""},
    });
    // Below 0 C the composite temperature keeps its sign.
    const twtest::ProcessResult cold = RunCollector(kMachine, {"-m", "/dev/nvme1n1"});
    // nvme1n1's 250 K composite must print as -23 C.
    EXPECT_NE(cold.out.find("\nTemperature                            :  -23 C\n"), std::string::npos) << cold.out;
}

TEST(TarnwickInfoTest, DetailViews) {
    // Vendor group 2 has a detail view; the other groups get the one-line refusal.
    const twtest::ProcessResult group2 = RunCollector(kMachine, {"-sm", "/dev/sdc"});
    EXPECT_EQ(group2.exitStatus, 0);
    // rfind with position 0 only matches at the start, so this checks a prefix.
    EXPECT_EQ(group2.out.rfind("Detail SMART attributes \n{\n", 0), 0u) << group2.out;
    EXPECT_NE(group2.out.find("\"Power_On_Hours_Count\""), std::string::npos);
    RunCases({
        {kMachine,
         {"-sm", "/dev/sda"},
         "Detail SMART attributes \n[ERROR] This drive has not supported detail smart infomation yet\n",
         ""},
    });

    // "-i" decodes the drive's own IDENTIFY sector or controller page.
    struct IdentityCase {
        // The decoded text opens with an ATA word for SATA drives and with the PCI vendor for
        // namespaces. nvme1n2 sets no vid, yet 1B36h is expected.
        const char* path;
        const char* firstLine;
        const char* serial;
    } identities[] = {
        {"/dev/sda", "    \"Word 0: General configuration\":{\n", "NAT0001"},
        {"/dev/sdb", "    \"Word 0: General configuration\":{\n", "USBSERIAL003"},
        {"/dev/nvme1n2", "    \"PCI Vendor ID\":\"1B36h\",\n", "NVME1SERIAL"},
        {"/dev/nvme0n1", "    \"PCI Vendor ID\":\"1179h\",\n", "NVME0SERIAL"},
    };
    for (const IdentityCase& c : identities) {
        SCOPED_TRACE(c.path);
        const twtest::ProcessResult result = RunCollector(kMachine, {"-i", c.path});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.err, "");
        // On failure, only the first 200 characters are printed, to keep the message short.
        EXPECT_EQ(result.out.rfind(std::string("{\n") + c.firstLine, 0), 0u) << result.out.substr(0, 200);
        EXPECT_NE(result.out.find(c.serial), std::string::npos);
    }
}

}  // namespace
