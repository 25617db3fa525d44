// The built dlmc against simulated drives: what it prints, which commands it
// sends, and what image the drive ends up with.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DlmcOutput.h"
#include "ProcessRunner.h"
#include "SimMachine.h"

namespace {

// Terminal colour sequences the program wraps around its lines. The expected output holds them
// byte for byte.
const std::string kCyan = "\x1b[1;36m", kRed = "\x1b[1;31m", kGreen = "\x1b[1;32m", kBlue = "\x1b[1;34m",
                  kReset = "\x1b[m";
// The texts a run ends with when no image applies, when the download fails and when it succeeds.
// The blank before the newline in kFail and kDone is printed too.
const std::string kNoSuitable = kGreen + "It is the latest FW or cannot find the suitable FW!!\n" + kReset;
const std::string kFail = kRed + "Download Microcode fail !! \n" + kReset;
const std::string kDone = kGreen + "Download Microcode done !! \n" + kReset;
// The banner as Normalized leaves it: sixty asterisks above and below, with DATE in place of the
// build date.
const std::string kBanner =
    std::string(60, '*') + "\n* Halvorne Microcode Download V2.4.0            DATE *\n" + std::string(60, '*') + "\n";

// The SATA drive of most cases: segmented mode, 256 decimal gigabytes.
const std::string kDrive =
    "node /dev/sdb sata model=\"SIM MC DRIVE\" serial=MC0001 fw=AB12CD capacity=256060514304\n"
    "node /dev/sdb microcode image_out={dir}/drive.img\n";
// With mode3=0 the program reports MCDL mode 7 and sends the whole image in one command, as the
// Downloads cases show.
const std::string kWholeImageDrive =
    "node /dev/sdb sata model=\"SIM MC DRIVE\" serial=MC0001 fw=AB12CD mode3=0 capacity=256060514304\n"
    "node /dev/sdb microcode image_out={dir}/drive.img\n";

// The reset follows the newline, as the program prints it.
std::string Line(const std::string& colour, const std::string& text) { return colour + text + "\n" + kReset; }

// The identity lines as shown, texts padded as IDENTIFY holds them.
std::string Identity(const std::string& colour) {
    // The model is padded to 40 characters and the serial to 20 (12 + 28 and 6 + 14). The revision
    // AB12CD is padded to 8. Each line then gets one more blank.
    return Line(colour, "Model Name : SIM MC DRIVE" + std::string(28, ' ') + " ") +
           Line(colour, "Serial Num : MC0001" + std::string(14, ' ') + " ") + Line(colour, "FW Version : AB12CD   ");
}

// Byte i is i*13 plus its block number, cut to a char. Byte 0 is 00h, but byte 512 is 6657 mod 256
// = 01h. So a block sent at the wrong offset changes the drive's image.
std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + i / 512);
    return bytes;
}

// One run of the built program. commands must match the logged opcodes exactly, but tail only has
// to match the end of the output after the banner.
struct Case {
    const char* name;
    std::string fixture;                  // "{dir}" is the test's directory
    std::vector<std::string> args;        // after the program name
    std::map<std::string, size_t> files;  // image files made in the directory, by size
    std::string commands;                 // ATA opcodes sent, in order
    std::string tail;                     // what the output ends with, after the banner
    // Texts that must appear nowhere after the banner.
    std::vector<std::string> notShown;
    std::string image;  // file whose bytes the drive must hold afterwards
};

// After each replacement the search starts again from the beginning, so to must not contain from.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

// The command blocks of the command log file, in order.
std::vector<std::vector<uint8_t>> Cdbs(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    std::vector<std::vector<uint8_t>> cdbs;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Log lines are split on tabs. The third field holds the command block in hex, and lines
        // with fewer than three fields are skipped.
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        if (fields.size() >= 3) cdbs.push_back(sim::FromHex(fields[2]));
    }
    return cdbs;
}

// In a 16-byte block starting 85h the command byte is byte 14. Otherwise it is byte 9, as in the
// A1h blocks of the AtaCmd cases. A block shorter than 10 bytes gives 0.
uint8_t Opcode(const std::vector<uint8_t>& cdb) {
    return cdb.size() >= 16 && cdb[0] == 0x85 ? cdb[14] : cdb.size() >= 10 ? cdb[9] : 0;
}

// "EC B0 84 92 ..."
std::string Opcodes(const std::vector<std::vector<uint8_t>>& cdbs) {
    std::string opcodes;
    for (const auto& cdb : cdbs) {
        char text[4];
        // Two hex digits and the terminator fit in text, since a uint8_t never needs more.
        std::snprintf(text, sizeof text, "%02X", Opcode(cdb));
        // Blank-separated with none before the first, matching the commands strings of the cases.
        opcodes += (opcodes.empty() ? "" : " ") + std::string(text);
    }
    return opcodes;
}

// The output with the build date as DATE and line numbers as N.
std::string Normalized(const std::string& out) {
    std::string text = WithoutLineNumbers(out);
    // The date is taken to follow the first run of twelve blanks in the banner. It is replaced
    // only if the 4th and 7th characters after that run are slashes, as in a ten-character
    // year/month/day date.
    size_t at = text.find("            ") + 12;
    if (text.size() > at + 10 && text[at + 4] == '/' && text[at + 7] == '/') text.replace(at, 10, "DATE");
    return text;
}

void RunCase(const Case& c) {
    SCOPED_TRACE(c.name);
    // A directory per case keeps fixture, log, images and drive.img apart between cases.
    twtest::TempDir dir;
    twtest::WriteFile(dir.file("fixture"), Replace(c.fixture, "{dir}", dir.path()));
    for (const auto& f : c.files) {
        std::string path = dir.file(f.first);
        // Image names may hold a directory, as "AB12CD  /MICROCODE_M256.bin" does, so its parents
        // are made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        twtest::WriteFile(path, Bytes(f.second));
    }
    // TW_DLMC_BIN is the built program's path. It becomes argv[0], which the usage text repeats.
    std::vector<std::string> argv = {TW_DLMC_BIN};
    for (const auto& a : c.args) argv.push_back(a);
    twtest::ProcessOptions options;
    // The program talks to the simulated drive the fixture describes, and the command blocks it
    // sends end up in the log read below.
    options.env = twtest::SimulatedDriveEnv(dir.file("fixture"), dir.file("log"));
    // Relative names such as fw.bin and the default ./<revision>/ images resolve in the case's
    // directory.
    options.workDir = dir.path();
    twtest::ProcessResult r = twtest::RunProgram(argv, options);
    // Every case, failures included, expects exit status 0. Only the output and the commands tell
    // outcomes apart.
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::vector<uint8_t>> cdbs = Cdbs(twtest::ReadFile(dir.file("log")));
    EXPECT_EQ(Opcodes(cdbs), c.commands);
    // The tool only ever turns write protection on.
    for (const auto& cdb : cdbs) {
        // 84h is the write-protect command. Its FEATURES byte, byte 3 of the A1h block, must be
        // 01h, the value write_protect_cmd(1, …) puts there.
        if (Opcode(cdb) == 0x84) {
            EXPECT_EQ(cdb[3], 0x01) << "write-protect FEATURES";
        }
    }
    std::string out = Normalized(r.out);
    // ASSERT stops the case here, because comparing the rest is pointless without the banner
    // first.
    ASSERT_EQ(out.compare(0, kBanner.size(), kBanner), 0) << out;
    std::string after = out.substr(kBanner.size());
    EXPECT_TRUE(after.size() >= c.tail.size() &&
                after.compare(after.size() - c.tail.size(), c.tail.size(), c.tail) == 0)
        << "expected the output to end with\n"
        << c.tail << "\ngot\n"
        << after;
    // Searched in everything after the banner, not just the tail.
    for (const auto& text : c.notShown) EXPECT_EQ(after.find(text), std::string::npos) << text << "\n" << after;
    // drive.img is the image the simulated drive writes through image_out. An empty image field
    // means the case makes no claim on it.
    if (!c.image.empty()) {
        EXPECT_TRUE(twtest::ReadFile(dir.file("drive.img")) == twtest::ReadFile(dir.file(c.image)))
            << "the drive holds another image";
    }
}

// Each argument list here must get the banner and the usage alone.
TEST(DlmcProgramTest, CommandLinesThatOnlyGetTheUsage) {
    const std::string usage = std::string("Syntax: ") + TW_DLMC_BIN + " [-option ...] \nSample: " + TW_DLMC_BIN +
                              " -d /dev/sda   \nOption:                  \n  -d : device            \n"
                              "  -f : FW bin file       \n  -v : FW verify         \n";
    // These include missing option values, unknown options and a device name, file name or
    // revision longer than the program accepts.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-d"},
        {"-t", "5", "-d", "/dev/sdb"},
        {"-h", "-d", "/dev/sdb"},
        {"-d", "/dev/sdb", "-x"},
        {"-d", "/dev/sdb", "-f"},
        {"-d", "/dev/sdb", "-v", "123456789"},
        {"-d", "/dev/sdb" + std::string(60, 'b'), "-f", "fw.bin"},
        {"-d", "/dev/sdb", "-f", std::string(128, 'f')},
    };
    for (const auto& args : cases) {
        // The whole output is the banner and the usage.
        RunCase({"usage", kDrive, args, {}, "", usage, {"[os_linux]"}, ""});
    }
}

TEST(DlmcProgramTest, Downloads) {
    // 256060514304 bytes are 256.0605… decimal gigabytes, shown with six decimals of the float
    // value as 256.060516.
    const std::string shown = Identity(kCyan) + Line(kCyan, "Capacity   : 256.060516 ");
    const std::string mode3 = shown + Line(kCyan, "MCDL Mode  : 3 ");
    // A successful download ends with a rule of 60 dashes, the done message, and the identity read
    // again, shown in blue.
    const std::string after = std::string(60, '-') + "\n" + kDone + Identity(kBlue);
    // Printed when write protect is aborted. The case expects the download to go on regardless.
    const std::string sent = "[os_linux][set_wp_sata():#N] error = 5, Input/output error !!\n";
    // 65536 blocks in segments of 8 are 8192 DOWNLOAD MICROCODE commands, after IDENTIFY, SMART
    // READ DATA and write protect.
    std::string largestSegments = "EC B0 84";
    for (int i = 0; i < 65536 / 8; ++i) largestSegments += " 92";
    // In segments, n blocks take ceil(n/8) commands: 20 blocks give 8 + 8 + 4, so three 92h. Mode
    // 7 always takes one. A successful run ends by reading IDENTIFY and SMART again, the closing
    // EC B0.
    const Case cases[] = {
        {"segments",
         kDrive,
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 20 * 512}},
         "EC B0 84 92 92 92 EC B0",
         mode3 + after,
         {},
         "fw.bin"},
        {"the largest image in segments",
         kDrive,
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 65536u * 512}},
         largestSegments + " EC B0",
         mode3 + after,
         {},
         "fw.bin"},
        {"whole image",
         kWholeImageDrive,
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 300 * 512}},
         "EC B0 84 92 EC B0",
         shown + Line(kCyan, "MCDL Mode  : 7 ") + after,
         {},
         "fw.bin"},
        // Linux 6.1 with QEMU's disk: every reply in fixed format.
        {"whole image, fixed-format replies",
         "node /dev/sdb sata model=\"SIM MC DRIVE\" serial=MC0001 fw=AB12CD mode3=0\n"
         "node /dev/sdb microcode qemu=1 capacity=256060514304 image_out={dir}/drive.img\n",
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 24 * 512}},
         "EC B0 84 92 EC B0",
         shown + Line(kCyan, "MCDL Mode  : 7 ") + after,
         {"bad/missing"},
         "fw.bin"},
        {"image chosen by revision and capacity",
         kDrive,
         {"-d", "/dev/sdb", "-v", "AB12CE"},
         {{"AB12CD  /MICROCODE_M256.bin", 16 * 512}},
         "EC B0 84 92 92 EC B0",
         mode3 + after,
         {},
         "AB12CD  /MICROCODE_M256.bin"},
        {"-v of another letter case",
         kDrive,
         {"-d", "/dev/sdb", "-f", "fw.bin", "-v", "ab12cd"},
         {{"fw.bin", 8 * 512}},
         "EC B0 84 92 EC B0",
         mode3 + after,
         {},
         "fw.bin"},
        // Only the SMART sector failed: the identity is not shown, the download goes ahead.
        {"SMART READ DATA aborted",
         "node /dev/sdb sata model=\"SIM MC DRIVE\" serial=MC0001 fw=AB12CD abort=B0\nnode /dev/sdb microcode\n",
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 512}},
         "EC B0 84 92 EC B0",
         after,
         {"MCDL"},
         ""},
        // The write-protect command's outcome does not stop the run.
        {"write protect aborted",
         "node /dev/sdb sata model=\"SIM MC DRIVE\" serial=MC0001 fw=AB12CD abort=84\n"
         "node /dev/sdb microcode capacity=256060514304\n",
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 512}},
         "EC B0 84 92 EC B0",
         mode3 + sent + after,
         {},
         ""},
    };
    for (const auto& c : cases) RunCase(c);
}

TEST(DlmcProgramTest, RunsThatEndBeforeTheDownload) {
    // The identity, capacity and mode lines the drive of kDrive produces before the run stops.
    const std::string mode3 =
        Identity(kCyan) + Line(kCyan, "Capacity   : 256.060516 ") + Line(kCyan, "MCDL Mode  : 3 ");
    // A -v equal to the trimmed revision means no download. A revision containing "../" gives no
    // default image even though a file exists at that path. An unreadable capacity is shown as -1,
    // and neither the M-1 nor the M0 image is used.
    const Case cases[] = {
        {"no device given",
         kDrive,
         {"-f", "fw.bin", "-v", "X"},
         {{"fw.bin", 512}},
         "",
         "[os_linux][get_devic_info():#N] Open  fail !!\n",
         {},
         ""},
        {"-v equal to the trimmed revision",
         kDrive,
         {"-d", "/dev/sdb", "-f", "fw.bin", "-v", "AB12CD"},
         {{"fw.bin", 512}},
         "EC B0",
         mode3 + kNoSuitable,
         {},
         ""},
        {"no default image", kDrive, {"-d", "/dev/sdb", "-v", "X"}, {}, "EC B0", mode3 + kNoSuitable, {}, ""},
        {"revision unsafe as a path",
         "node /dev/sdb sata fw=../../tm\nnode /dev/sdb microcode\n",
         {"-d", "/dev/sdb", "-v", "X"},
         {{"tm/MICROCODE_M512.bin", 512}},
         "EC B0",
         Line(kCyan, "MCDL Mode  : 3 ") + kNoSuitable,
         {},
         ""},
        {"capacity unreadable",
         "node /dev/sdb sata fw=AB12CD\nnode /dev/sdb microcode block=0\n",
         {"-d", "/dev/sdb", "-v", "X"},
         {{"AB12CD  /MICROCODE_M-1.bin", 512}, {"AB12CD  /MICROCODE_M0.bin", 512}},
         "EC B0",
         Line(kCyan, "Capacity   : -1.000000 ") + Line(kCyan, "MCDL Mode  : 3 ") + kNoSuitable,
         {},
         ""},
        {"image file missing",
         kDrive,
         {"-d", "/dev/sdb", "-f", "nosuch.bin"},
         {},
         "EC B0",
         mode3 + Line(kRed, "Open nosuch.bin file fail !! "),
         {},
         ""},
        {"image file is a directory",
         kDrive,
         {"-d", "/dev/sdb", "-f", "."},
         {},
         "EC B0",
         mode3 + Line(kRed, "Open . file fail !! "),
         {},
         ""},
        {"IDENTIFY aborted",
         "node /dev/sdb sata abort=EC\nnode /dev/sdb microcode\n",
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 512}},
         "EC B0",
         "[os_linux][get_devic_info():#N] Err: Input/output error \n",
         {},
         ""},
        // Written without the reset sequence.
        {"download not supported",
         "node /dev/sdb sata dlmc=0\nnode /dev/sdb microcode\n",
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 512}},
         "EC B0",
         Line(kCyan, "Capacity   : 512.110168 ") + kRed + "DOWNLOAD MICROCODE : not supported by device\n",
         {},
         ""},
    };
    for (const auto& c : cases) RunCase(c);
}

// An image path that is no regular file gets the open failure at once: a
// FIFO would block the read for ever and /dev/zero would fill the memory.
TEST(DlmcProgramTest, ImagesThatAreNoRegularFileAreRefused) {
    const std::string mode3 =
        Identity(kCyan) + Line(kCyan, "Capacity   : 256.060516 ") + Line(kCyan, "MCDL Mode  : 3 ");
    twtest::TempDir dir;
    // A FIFO with no writer can block an open or read indefinitely. The 10-second limit below
    // turns that into a failed expectation instead of a hang.
    ASSERT_EQ(mkfifo(dir.file("fifo.bin").c_str(), 0600), 0);
    // A link to /dev/zero must be refused just as /dev/zero itself is.
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.bin").c_str()), 0);
    twtest::WriteFile(dir.file("fixture"), Replace(kDrive, "{dir}", dir.path()));
    for (const char* image : {"fifo.bin", "/dev/zero", "zero.bin"}) {
        SCOPED_TRACE(image);
        twtest::ProcessOptions options;
        options.env = twtest::SimulatedDriveEnv(dir.file("fixture"), dir.file("log"));
        options.workDir = dir.path();
        options.timeoutSeconds = 10;
        // Removed so the opcodes compared come from this run alone.
        std::remove(dir.file("log").c_str());
        const twtest::ProcessResult r = twtest::RunProgram({TW_DLMC_BIN, "-d", "/dev/sdb", "-f", image}, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitStatus, 0);
        // The whole output is compared here, not just its end.
        EXPECT_EQ(Normalized(r.out), kBanner + mode3 + Line(kRed, std::string("Open ") + image + " file fail !! "));
        // The file is refused after the identity is read and before write protect, so only EC B0
        // is sent.
        EXPECT_EQ(Opcodes(Cdbs(twtest::ReadFile(dir.file("log")))), "EC B0");
    }
}

TEST(DlmcProgramTest, ImagesTheCommandCannotCarryAreRefusedBeforeAnyCommand) {
    // Without capacity and with mode3=0, mode 7 applies. There the 16-bit block count tops out at
    // 65535, one short of the image that goes through in segments in Downloads.
    const std::string drive7 = "node /dev/sdb sata mode3=0\nnode /dev/sdb microcode\n";
    const Case cases[] = {
        {"empty",
         kDrive,
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 0}},
         "EC B0",
         Line(kRed, "Bin file fw.bin is empty ") + kFail,
         {},
         ""},
        {"partial block",
         kDrive,
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 5000}},
         "EC B0",
         Line(kRed, "Bin file fw.bin is not a whole number of 512-byte blocks ") + kFail,
         {},
         ""},
        {"65536 blocks in one command",
         drive7,
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 65536u * 512}},
         "EC B0",
         Line(kRed, "Bin file fw.bin has more blocks than DOWNLOAD MICROCODE can carry ") + kFail,
         {},
         ""},
    };
    for (const auto& c : cases) RunCase(c);
}

// An image of gigabytes is refused by its size, as any image too large is,
// without being read into memory.
TEST(DlmcProgramTest, ImagesLargerThanAnyModeCarriesAreNotRead) {
    const std::string tooLarge =
        Line(kRed, "Bin file fw.bin has more blocks than DOWNLOAD MICROCODE can carry ") + kFail;
    const struct Row {
        const char* name;
        std::string fixture;
        std::vector<std::string> args;
        std::string tail;
    } rows[] = {
        {"segments", kDrive, {"-d", "/dev/sdb", "-f", "fw.bin"}, tooLarge},
        {"whole image", kWholeImageDrive, {"-d", "/dev/sdb", "-f", "fw.bin"}, tooLarge},
        {"-v equal to the revision", kDrive, {"-d", "/dev/sdb", "-f", "fw.bin", "-v", "AB12CD"}, kNoSuitable},
    };
    // 4 GiB less one block is 4294966784 bytes, or 8388607 blocks. That is the largest multiple of
    // 512 a uint32_t holds, and far beyond 65536 blocks.
    const long long imageBytes = (1LL << 32) - 512;
    twtest::TempDir dir;
    twtest::WriteFile(dir.file("fw.bin"), "");
    // truncate makes the file sparse, so no gigabytes are written. Where the file system refuses,
    // the test is skipped.
    if (truncate(dir.file("fw.bin").c_str(), imageBytes) != 0) GTEST_SKIP() << "no sparse files here";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        twtest::WriteFile(dir.file("fixture"), Replace(row.fixture, "{dir}", dir.path()));
        std::remove(dir.file("log").c_str());
        std::vector<std::string> argv = {TW_DLMC_BIN};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        twtest::ProcessOptions options;
        options.env = twtest::SimulatedDriveEnv(dir.file("fixture"), dir.file("log"));
        options.workDir = dir.path();
        options.timeoutSeconds = 60;
        const twtest::ProcessResult r = twtest::RunProgram(argv, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitStatus, 0);
        const std::string out = Normalized(r.out);
        EXPECT_TRUE(out.size() >= row.tail.size() &&
                    out.compare(out.size() - row.tail.size(), row.tail.size(), row.tail) == 0)
            << out;
        // Refused right after the identity is read, with no write protect or download sent.
        EXPECT_EQ(Opcodes(Cdbs(twtest::ReadFile(dir.file("log")))), "EC B0");
        // The peak also counts the test process that the run was forked from,
        // hundreds of megabytes under ASan after the large downloads.
        EXPECT_LT(r.maxResidentKiB, imageBytes / 1024 / 4) << "KiB at the peak, for an image of 4 GiB";
    }
}

// A rejected DOWNLOAD MICROCODE ends the run at once: no further segment and no closing IDENTIFY
// or SMART.
TEST(DlmcProgramTest, ADriveThatRejectsADownloadIsAFailure) {
    // With reject_offset=8 the segment of blocks 8 to 15 is rejected. So only two of the three
    // segments a 24-block image needs are sent, and kFail follows the error.
    const Case cases[] = {
        {"segment in the middle",
         kDrive + "node /dev/sdb microcode reject_offset=8\n",
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 24 * 512}},
         "EC B0 84 92 92",
         "[os_linux][dlmc_mode_3():#N] Err: Input/output error \n" + kFail,
         {"done"},
         ""},
        // QEMU's disk: data-in replies as ABORTED COMMAND with status 58h, and
        // DOWNLOAD MICROCODE aborted with error 04h and status 41h.
        {"QEMU disk aborts DOWNLOAD MICROCODE",
         "node /dev/sdb sata fw=AB12CD mode3=0\nnode /dev/sdb microcode qemu=1 reject_offset=0\n",
         {"-d", "/dev/sdb", "-f", "fw.bin"},
         {{"fw.bin", 4096}},
         "EC B0 84 92",
         Line(kCyan, "MCDL Mode  : 7 ") + "[os_linux][dlmc_mode_7():#N] Err: Input/output error \n" + kFail,
         {"done", "bad/missing"},
         ""},
    };
    for (const auto& c : cases) RunCase(c);
}

}  // namespace
