// The CSMI structure dumps: the line grammar and levels on small structures,
// and every structure type's printed fields against the interface's list of
// them (tests/data/csmi/printed_fields.txt, one row per type).

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "utility/csmi/CSMIPrinter.h"

namespace {

// Splits at newlines. getline yields no piece after a final newline, so text ending in two
// newlines gives exactly one empty last line, which the tests below look for.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Pads a label with blanks to 36 characters, the column where the value or type part starts. A
// label of 36 characters or more comes back unchanged, so the separator follows it directly.
std::string Padded(const std::string& label) {
    return label.size() < 36 ? label + std::string(36 - label.size(), ' ') : label;
}

// Dumps a phy-info buffer at level 0 and compares its first 21 lines. A nested structure prints a
// label line ending in #TYPE and a blank, and its members go one level deeper. Byte codes with a
// known value print that value's name, and bytes without one print empty.
TEST(CSMIPrinterTest, PhyInfoBufferBeginsWithTheWorkedLayout) {
    CSMI_SAS_PHY_INFO_BUFFER buffer{};
    buffer.IoctlHeader.IOControllerNumber = 7;
    // Set to the whole buffer size so that its line can be compared with sizeof.
    buffer.IoctlHeader.Length = sizeof buffer;
    buffer.IoctlHeader.Direction = 2;
    buffer.Information.bNumberOfPhys = 2;
    buffer.Information.Phy[0].Identify.bDeviceType = 0x10;
    // This AB shows up as 171 in the dump, because array bytes print in decimal, each followed by
    // a blank.
    buffer.Information.Phy[0].Identify.bSASAddress[7] = 0xAB;
    // 08h prints as CSMI_SAS_LINK_RATE_1_5_GBPS further down.
    buffer.Information.Phy[0].bNegotiatedLinkRate = 0x08;
    const std::vector<std::string> lines = Lines(CSMIPrinter::ToString(buffer, 0));
    const std::vector<std::string> head = {
        "IoctlHeader                         #IOCTL_HEADER ",
        "> IOControllerNumber                : 7",
        "> Length                            : " + std::to_string(sizeof buffer),
        "> ReturnCode                        : 0",
        "> Timeout                           : 0",
        "> Direction                         : 2",
        "Information                         #CSMI_SAS_PHY_INFO ",
        "> bNumberOfPhys                     : 2",
        "> Phy[0]                            #CSMI_SAS_PHY_ENTITY ",
        "  > Identify                        #CSMI_SAS_IDENTIFY ",
        "    > bDeviceType                   : CSMI_SAS_END_DEVICE",
        "    > bRestricted                   : 0",
        "    > bInitiatorPortProtocol        : ",
        "    > bTargetPortProtocol           : ",
        "    > bRestricted2[8]               : 0 0 0 0 0 0 0 0 ",
        "    > bSASAddress[8]                : 0 0 0 0 0 0 0 171 ",
        "    > bPhyIdentifier                : 0",
        "    > bSignalClass                  : CSMI_SAS_SIGNAL_CLASS_UNKNOWN",
        "  > bPortIdentifier                 : 0",
        "  > bNegotiatedLinkRate             : CSMI_SAS_LINK_RATE_1_5_GBPS",
        "  > bMinimumLinkRate                : CSMI_SAS_LINK_RATE_UNKNOWN",
    };
    // Asserted first so that slicing head.size() lines below cannot run past the end.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    // Element 0 ends with its Attached block at level 3, then one empty line, then element 1.
    const auto second =
        std::find(lines.begin(), lines.end(), "> Phy[1]                            #CSMI_SAS_PHY_ENTITY ");
    // Phy[1] exists only because bNumberOfPhys is 2 here.
    ASSERT_NE(second, lines.end());
    // The element before it is closed by an empty line rather than by any marker.
    EXPECT_EQ(*(second - 1), "");
    EXPECT_EQ(*(second - 2), "    > bSignalClass                  : CSMI_SAS_SIGNAL_CLASS_UNKNOWN");
    // The dump as a whole also ends in an empty line, that is, in two newlines.
    EXPECT_EQ(lines.back(), "");
}

// Levels 1 to 9 indent with 2*(level-1) blanks and then "> ", so level 9 gives 16 blanks. At level
// 10 and above, ten dashes replace both indent and marker, so level 40 looks exactly like level
// 10.
TEST(CSMIPrinterTest, LevelsPrefixEveryLabel) {
    CSMI_SAS_CNTLR_STATUS status{};
    status.uStatus = 1;
    const struct {
        unsigned level;
        std::string prefix;
    } cases[] = {{0, ""},           {1, "> "}, {2, "  > "}, {9, std::string(16, ' ') + "> "}, {10, "----------"},
                 {40, "----------"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // This flat structure prints exactly two value lines, with no empty line after them.
        EXPECT_EQ(CSMIPrinter::ToString(status, c.level),
                  Padded(c.prefix + "uStatus") + ": 1\n" + Padded(c.prefix + "uOfflineReason") + ": 0\n");
    }
    // A structure printed at level 9 has its nested members at level 10.
    CSMI_SAS_CNTLR_STATUS_BUFFER buffer{};
    const std::vector<std::string> lines = Lines(CSMIPrinter::ToString(buffer, 9));
    EXPECT_EQ(lines[0], Padded(std::string(16, ' ') + "> IoctlHeader") + "#IOCTL_HEADER ");
    // Level 10: the ten dashes plus the label, padded together to column 36.
    EXPECT_EQ(lines[1], "----------IOControllerNumber        : 0");
}

// A label past the pad width is neither cut nor wrapped. Its #TYPE part follows it with no blank
// between.
TEST(CSMIPrinterTest, LongLabelsAreWrittenWhole) {
    CSMI_SAS_RAID_SET_OPERATION operation{};
    // Level 9 pushes the set-list members to level 10, where the dash form applies.
    const std::vector<std::string> lines = Lines(CSMIPrinter::ToString(operation, 9));
    const std::string label = std::string(16, ' ') + "> Parameters.RaidSetList[0]";
    EXPECT_NE(std::find(lines.begin(), lines.end(), label + "#CSMI_SAS_RAID_SET_LIST "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "----------bExistingLun[8]           : 0 0 0 0 0 0 0 0 "),
              lines.end());
}

// A count of zero, or any count above 32, prints all 32 phy entities. Counts from 1 to 32 print
// exactly that many.
TEST(CSMIPrinterTest, PhyCountsAndValueNames) {
    const struct {
        uint8_t count;
        size_t blocks;
    } counts[] = {{0, 32}, {1, 1}, {32, 32}, {33, 32}, {255, 32}};
    for (const auto& c : counts) {
        CSMI_SAS_PHY_INFO info{};
        info.bNumberOfPhys = c.count;
        const std::string text = CSMIPrinter::ToString(info, 0);
        size_t blocks = 0;
        // Counts the type markers, restarting each search one character past the last hit.
        for (size_t at = text.find("#CSMI_SAS_PHY_ENTITY "); at != std::string::npos;
             at = text.find("#CSMI_SAS_PHY_ENTITY ", at + 1))
            ++blocks;
        EXPECT_EQ(blocks, c.blocks) << "count " << int(c.count);
    }
    // Each helper maps the listed codes to names and returns an empty string for anything else.
    // That includes a protocol value with two bits set (0Ch) and link rates such as 0Ah, 05h or
    // 98h.
    const struct {
        std::string (*helper)(std::uint32_t);
        std::uint32_t value;
        const char* name;
    } names[] = {
        {CSMIPrinter::ToLinkRateString, 0, "CSMI_SAS_LINK_RATE_UNKNOWN"},
        {CSMIPrinter::ToLinkRateString, 1, "CSMI_SAS_PHY_DISABLED"},
        {CSMIPrinter::ToLinkRateString, 2, "CSMI_SAS_LINK_RATE_FAILED"},
        {CSMIPrinter::ToLinkRateString, 3, "CSMI_SAS_SATA_SPINUP_HOLD"},
        {CSMIPrinter::ToLinkRateString, 4, "CSMI_SAS_SATA_PORT_SELECTOR"},
        {CSMIPrinter::ToLinkRateString, 0x08, "CSMI_SAS_LINK_RATE_1_5_GBPS"},
        {CSMIPrinter::ToLinkRateString, 0x09, "CSMI_SAS_LINK_RATE_3_0_GBPS"},
        {CSMIPrinter::ToLinkRateString, 0x10, "CSMI_SAS_LINK_VIRTUAL"},
        {CSMIPrinter::ToLinkRateString, 0x0A, ""},
        {CSMIPrinter::ToLinkRateString, 0x98, ""},
        {CSMIPrinter::ToLinkRateString, 5, ""},
        {CSMIPrinter::ToPortProtocolString, 1, "CSMI_SAS_PROTOCOL_SATA"},
        {CSMIPrinter::ToPortProtocolString, 2, "CSMI_SAS_PROTOCOL_SMP"},
        {CSMIPrinter::ToPortProtocolString, 4, "CSMI_SAS_PROTOCOL_STP"},
        {CSMIPrinter::ToPortProtocolString, 8, "CSMI_SAS_PROTOCOL_SSP"},
        {CSMIPrinter::ToPortProtocolString, 0x0C, ""},
        {CSMIPrinter::ToDeviceTypeString, 0x00, "CSMI_SAS_NO_DEVICE_ATTACHED"},
        {CSMIPrinter::ToDeviceTypeString, 0x10, "CSMI_SAS_END_DEVICE"},
        {CSMIPrinter::ToDeviceTypeString, 0x20, "CSMI_SAS_EDGE_EXPANDER_DEVICE"},
        {CSMIPrinter::ToDeviceTypeString, 0x30, "CSMI_SAS_FANOUT_EXPANDER_DEVICE"},
        {CSMIPrinter::ToDeviceTypeString, 0x11, ""},
        {CSMIPrinter::ToSignalClassString, 0, "CSMI_SAS_SIGNAL_CLASS_UNKNOWN"},
        {CSMIPrinter::ToSignalClassString, 1, "CSMI_SAS_SIGNAL_CLASS_DIRECT"},
        {CSMIPrinter::ToSignalClassString, 2, "CSMI_SAS_SIGNAL_CLASS_SERVER"},
        {CSMIPrinter::ToSignalClassString, 3, "CSMI_SAS_SIGNAL_CLASS_ENCLOSURE"},
        {CSMIPrinter::ToSignalClassString, 4, ""},
    };
    // The value is streamed so that a failure names which input was wrong.
    for (const auto& n : names) EXPECT_EQ(n.helper(n.value), n.name) << n.value;

    CSMI_SAS_PHY_ENTITY phy{};
    phy.bMaximumLinkRate = 0x98;
    // An unnamed link rate leaves the value part empty, so the line ends right after ": ".
    EXPECT_NE(CSMIPrinter::ToString(phy, 0).find("\nbMaximumLinkRate                    : \n"), std::string::npos);
}

// Signed byte fields print as their value widened to 32-bit unsigned, so -1 gives 4294967295 and
// -128 gives 4294967168 (2^32 - 128). A positive 127 stays 127.
TEST(CSMIPrinterTest, SignedBytesTextsAndCharacterRows) {
    CSMI_SAS_PHY_CONTROL control{};
    control.bTransmitAmplitude = -1;
    control.bReceiverThreshold = -128;
    control.bTransmitterSlewRate = 127;
    control.uVendorUnique[0] = 4294967295u;
    const std::string text = CSMIPrinter::ToString(control, 0);
    EXPECT_NE(text.find("bTransmitAmplitude                  : 4294967295\n"), std::string::npos);
    EXPECT_NE(text.find("bReceiverThreshold                  : 4294967168\n"), std::string::npos);
    EXPECT_NE(text.find("bTransmitterSlewRate                : 127\n"), std::string::npos);
    // A 32-bit word array prints every element in decimal, each followed by a blank.
    EXPECT_NE(text.find("uVendorUnique[8]                    : 4294967295 0 0 0 0 0 0 0 \n"), std::string::npos);

    CSMI_SAS_RAID_DRIVES drives{};
    // Only 3 of the 40 bytes are set. A character array prints all of its bytes raw, so the line
    // carries 37 NUL characters after the text.
    std::memcpy(drives.bModel, "SSD", 3);
    const std::string dump = CSMIPrinter::ToString(drives, 0);
    EXPECT_EQ(Lines(dump)[0], "bModel[40]                          : SSD" + std::string(37, '\0'));

    // A 64-bit quantity prints its low half, then its high half.
    CSMI_SAS_RAID_INFO raid{};
    // The two halves print as separate dotted labels.
    raid.ulMinRaidSetBlocks.uLowPart = 5;
    raid.ulMinRaidSetBlocks.uHighPart = 4294967295u;
    const std::vector<std::string> raidLines = Lines(CSMIPrinter::ToString(raid, 0));
    EXPECT_EQ(raidLines[4], "ulMinRaidSetBlocks.uLowPart         : 5");
    EXPECT_EQ(raidLines[5], "ulMinRaidSetBlocks.uHighPart        : 4294967295");

    // A text field shows up to its first zero byte, and never past its 81 bytes.
    CSMI_SAS_DRIVER_INFO driver{};
    // szName is filled with no zero byte anywhere, yet the line holds exactly its 81 bytes and
    // nothing past them.
    std::memset(driver.szName, 'n', sizeof driver.szName);
    // The zero inside stops the text before tail.
    std::memcpy(driver.szDescription, "driver\0tail", 11);
    const std::vector<std::string> lines = Lines(CSMIPrinter::ToString(driver, 0));
    EXPECT_EQ(lines[0], "szName                              : " + std::string(81, 'n'));
    EXPECT_EQ(lines[1], "szDescription                       : driver");
}

TEST(CSMIPrinterTest, UnionsPrintEveryReadingAndEmptyStructuresNothing) {
    CSMI_SAS_RAID_MODULE_INFO module{};
    // A structure without fields prints nothing at all, not even an empty line.
    EXPECT_EQ(CSMIPrinter::ToString(module, 0), "");
    CSMI_SAS_RAID_ELEMENT element{};
    const std::string text = CSMIPrinter::ToString(element, 0);
    // Each union member is printed as its own block, one after the other, from the same bytes.
    EXPECT_NE(text.find("Element.Module                      #CSMI_SAS_RAID_MODULE_INFO \n"
                        "Element.Extent                      #CSMI_SAS_DRIVE_EXTENT_INFO \n"),
              std::string::npos);

    CSMI_SAS_RAID_CONFIG config{};
    config.Drives[0].bModel[0] = 'A';
    config.Drives[0].bModel[1] = 'B';
    const std::string dump = CSMIPrinter::ToString(config, 0);
    // The same bytes read as drives, as a device ID and as set data.
    EXPECT_NE(dump.find("> bModel[40]                        : AB"), std::string::npos);
    // Read as a one-byte array, the first model byte 'A' prints as 65. The empty line after it
    // closes that block.
    EXPECT_NE(dump.find("> bDeviceIdentificationVPDPage[1]   : 65 \n\n"), std::string::npos);
    EXPECT_NE(dump.find("> bLabel[16]                        : AB"), std::string::npos);
    // The dump ends in an empty line.
    EXPECT_EQ(dump.substr(dump.size() - 2), "\n\n");
}

// ---- every type against its row ------------------------------------------------

struct Expected {
    std::vector<std::string> lines;  // "label:" for a value line, "label#TYPE" for a block line
};

// The backticked words of an entry, in order.
std::vector<std::string> Quoted(const std::string& entry) {
    // Pairs backticks. Each word runs from one backtick to the next, and the search resumes after
    // the closing one, so the backticks between words are never read as openers.
    std::vector<std::string> words;
    for (size_t at = entry.find('`'); at != std::string::npos; at = entry.find('`', at + 1)) {
        const size_t end = entry.find('`', at + 1);
        words.push_back(entry.substr(at + 1, end - at - 1));
        at = end;
    }
    return words;
}

// Each row is read as a backticked type before " | ", then a cell running up to the last " |". The
// cell's entries are split at commas, with one leading blank removed from each. A type named on
// several rows collects all their lines under one key.
std::map<std::string, Expected> ReadRows() {
    std::map<std::string, Expected> rows;
    std::ifstream in(std::string(TW_TEST_DATA_DIR) + "/csmi/printed_fields.txt");
    for (std::string row; std::getline(in, row);) {
        const size_t split = row.find(" | ");
        const std::string type = Quoted(row.substr(0, split))[0];
        std::string cell = row.substr(split + 3);
        cell = cell.substr(0, cell.rfind(" |"));
        Expected& expected = rows[type];
        std::vector<std::string> entries;
        std::istringstream pieces(cell);
        for (std::string piece; std::getline(pieces, piece, ',');) {
            if (!piece.empty() && piece[0] == ' ') piece.erase(0, 1);
            entries.push_back(piece);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string& entry = entries[i];
            // Entries without a backticked word are skipped. So are the "i = 0 to" entries, which
            // are read only as the range of the entry before them.
            if (entry.rfind("i = 0 to ", 0) == 0 || Quoted(entry).empty()) continue;
            const std::vector<std::string> words = Quoted(entry);
            // An arrow marks a nested member. Its last backticked word is the type, and the line
            // becomes label#TYPE. Without an arrow the entry is a value line, label followed by a
            // colon.
            const size_t arrow = entry.find("→");
            const size_t bracket = entry.find("`[");
            std::string count;
            // A bracket before any arrow gives the array count, written back as label[count].
            if (bracket != std::string::npos && (arrow == std::string::npos || bracket < arrow))
                count = entry.substr(bracket + 2, entry.find(']', bracket) - bracket - 2);
            if (arrow == std::string::npos) {
                expected.lines.push_back(words[0] + (count.empty() ? "" : "[" + count + "]") + ":");
                continue;
            }
            const std::string& member = words.back();
            // The upper bound comes from the next entry. A bound starting with n gives 31, and any
            // other is read with stoi, so "i = 0 to 7" gives eight block lines, [0] to [7].
            if (count == "i") {
                // "i = 0 to K", or "i = 0 to n − 1 by the count rule": a zeroed count shows all 32.
                const std::string range = entries.at(i + 1).substr(std::string("i = 0 to ").size());
                const int last = range.rfind("n ", 0) == 0 ? 31 : std::stoi(range);
                for (int k = 0; k <= last; ++k)
                    expected.lines.push_back(words[0] + "[" + std::to_string(k) + "]#" + member);
            } else {
                expected.lines.push_back(words[0] + (count.empty() ? "" : "[" + count + "]") + "#" + member);
            }
        }
    }
    return rows;
}

// The level-0 lines of a dump in the same notation.
std::vector<std::string> TopLines(const std::string& dump) {
    // Keeps only level-0 lines, those starting with neither a blank nor '>'. Each is rewritten in
    // the row notation: the first 36 characters with trailing blanks trimmed, then a colon for a
    // value line, or the #TYPE part without its trailing blank.
    std::vector<std::string> top;
    for (const std::string& line : Lines(dump)) {
        if (line.empty() || line[0] == ' ' || line[0] == '>') continue;
        std::string label = line.substr(0, 36);
        label.erase(label.find_last_not_of(' ') + 1);
        const std::string rest = line.substr(36);
        top.push_back(label + (rest[0] == '#' ? rest.substr(0, rest.size() - 1) : ":"));
    }
    return top;
}

// The name and level-0 dump of one zeroed structure.
struct Printed {
    std::string typeName;
    std::string dump;
};

// TW_CSMI_STRUCTURE_TYPES applies the local macro to each structure type. The map thus gets one
// lambda per listed type, keyed by the type's spelled name.
std::map<std::string, std::function<Printed()>> AllTypes() {
    std::map<std::string, std::function<Printed()>> all;
#define TW_CSMI_TEST_TYPE(T)                                                             \
    all[#T] = [] {                                                                       \
        static const T zero{};                                                           \
        return Printed{CSMIPrinter::ToTypeString(zero), CSMIPrinter::ToString(zero, 0)}; \
    };
    TW_CSMI_STRUCTURE_TYPES(TW_CSMI_TEST_TYPE)
#undef TW_CSMI_TEST_TYPE
    return all;
}

// Both counts are fixed at 74, so a type added to only one list fails here. Each row's type must
// then have a printer and report its own name. Its level-0 lines must match the row's lines in
// order.
TEST(CSMIPrinterTest, EveryTypePrintsItsFieldsInOrder) {
    const std::map<std::string, Expected> rows = ReadRows();
    const auto all = AllTypes();
    ASSERT_EQ(rows.size(), 74u);
    ASSERT_EQ(all.size(), 74u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        const auto printer = all.find(row.first);
        ASSERT_NE(printer, all.end()) << "no printer";
        const Printed printed = printer->second();
        EXPECT_EQ(printed.typeName, row.first);
        EXPECT_EQ(TopLines(printed.dump), row.second.lines);
    }
}

}  // namespace
