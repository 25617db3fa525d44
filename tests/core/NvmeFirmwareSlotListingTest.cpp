/*
 * Checks ParseNvmeFirmwareSlot, which turns a firmware slot page into a text listing. The listing
 * has a header line, the running and next-reset slot numbers taken from the afi byte, and one
 * revision line for each of seven slots. Page zeroes the whole page and sets afi, and SetRevision
 * writes text into a slot's eight-byte revision field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/NvmeFirmwareSlotListing.h"

namespace {

firmware_slot Page(unsigned char afi) {
    firmware_slot slot;
    std::memset(&slot, 0, sizeof(slot));
    slot.data.afi = afi;
    return slot;
}

void SetRevision(firmware_slot& slot, unsigned number, const char* text, std::size_t length) {
    // Slot n's field begins at byte 8 + (n - 1) x 8 of data, so slot 1 starts at 8 and slot 7 ends
    // at 64.
    std::memcpy(reinterpret_cast<unsigned char*>(&slot.data) + 8 + (number - 1) * 8, text, length);
}

const std::string kRunning = "Firmware slot from which the actively running firmware revision was loaded     :  ";
const std::string kNext = "Firmware slot that is going to be activated at the next controller reset       :  ";
const std::string kNote = "h (0h indicate this field is not activated)\n";

std::string RevisionLine(unsigned number, const std::string& revision) {
    return "Firmware Revision for Slot " + std::to_string(number) +
           "                                                   :  " + revision + "\n";
}

TEST(NvmeFirmwareSlotListingTest, ZeroPageListsEmptySlots) {
    std::string expected = "Firmware Slot Infomation \n" + kRunning + "0\n" + kNext + "0" + kNote;
    for (unsigned number = 1; number <= 7; ++number) expected += RevisionLine(number, "");
    EXPECT_EQ(ParseNvmeFirmwareSlot(Page(0)), expected);
}

TEST(NvmeFirmwareSlotListingTest, ActiveSlotsComeFromBitsTwoToZeroAndSixToFour) {
    struct Case {
        unsigned char afi;
        const char* running;
        const char* next;
    };
    // Bits 2:0 give the running slot and bits 6:4 the next one; 0x89 shows that bits 3 and 7 are
    // ignored.
    const Case cases[] = {{0x21, "1", "2"}, {0x01, "1", "0"}, {0x89, "1", "0"}, {0x77, "7", "7"}, {0xFF, "7", "7"}};
    for (const Case& c : cases) {
        const std::string text = ParseNvmeFirmwareSlot(Page(c.afi));
        EXPECT_NE(text.find("\n" + kRunning + c.running + "\n" + kNext + c.next + kNote), std::string::npos)
            << int(c.afi);
    }
}

TEST(NvmeFirmwareSlotListingTest, RevisionsEndAtZeroOrAfterEightCharacters) {
    firmware_slot slot = Page(0x01);
    SetRevision(slot, 1, "ABCDEFGH", 8);  // fills the field: slot 2 must not run into it
    // The NUL ends slot 2's revision at 2B, so the Z after it is not printed.
    SetRevision(slot, 2, "2B\0Z", 4);
    SetRevision(slot, 7, "LAST0007", 8);
    const std::string text = ParseNvmeFirmwareSlot(slot);
    EXPECT_NE(text.find(RevisionLine(1, "ABCDEFGH") + RevisionLine(2, "2B") + RevisionLine(3, "")), std::string::npos);
    EXPECT_EQ(
        text.compare(text.size() - RevisionLine(7, "LAST0007").size(), std::string::npos, RevisionLine(7, "LAST0007")),
        0);
}

// Every value starts in column 83, after a colon in column 80.
TEST(NvmeFirmwareSlotListingTest, ValuesLineUp) {
    // Nine lines follow the header: the two slot numbers and seven revisions.
    const std::string text = ParseNvmeFirmwareSlot(Page(0x12));
    std::size_t start = text.find('\n') + 1;
    unsigned lines = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.substr(79, 3), ":  ") << line;
        start = end + 1;
        ++lines;
    }
    EXPECT_EQ(lines, 9u);
}

}  // namespace
