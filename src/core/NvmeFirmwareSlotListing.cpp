/*
 * Formats the Firmware Slot Information log page as labelled text lines. The active-firmware-info
 * byte gives the running slot and the slot set for the next reset, and seven fixed-size revision
 * fields follow it. The static asserts tie the struct layout to the byte offsets read here, so the
 * raw byte access matches the structure.
 */
#include "core/NvmeFirmwareSlotListing.h"

#include <cstddef>

namespace {

constexpr std::size_t kAfiOffset = 0;
constexpr std::size_t kRevisionOffset = 8;
constexpr std::size_t kRevisionSize = 8;
constexpr unsigned kSlotCount = 7;

static_assert(sizeof(nvme_firmware_log_page) == 512, "firmware slot page size");
static_assert(offsetof(nvme_firmware_log_page, afi) == kAfiOffset, "afi offset");
static_assert(offsetof(nvme_firmware_log_page, frs) == kRevisionOffset, "frs offset");
static_assert(sizeof(nvme_firmware_log_page::frs) == kSlotCount * kRevisionSize, "frs size");

// A revision shorter than its field ends at the first zero byte.
std::string RevisionText(const unsigned char* field) {
    // At most eight bytes are scanned, so a field with no zero byte still stops at the end of the
    // field.
    std::size_t length = 0;
    while (length < kRevisionSize && field[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(field), length);
}

}  // namespace

std::string ParseNvmeFirmwareSlot(const firmware_slot& slot) {
    const unsigned char* page = reinterpret_cast<const unsigned char*>(&slot.data);
    const unsigned afi = page[kAfiOffset];
    std::string text = "Firmware Slot Infomation \n";
    text += "Firmware slot from which the actively running firmware revision was loaded     :  " +
            std::to_string(afi & 0x7u) + "\n";
    text += "Firmware slot that is going to be activated at the next controller reset       :  " +
            std::to_string((afi >> 4) & 0x7u) + "h (0h indicate this field is not activated)\n";
    for (unsigned slotNumber = 1; slotNumber <= kSlotCount; ++slotNumber) {
        text += "Firmware Revision for Slot " + std::to_string(slotNumber) +
                "                                                   :  " +
                RevisionText(page + kRevisionOffset + (slotNumber - 1) * kRevisionSize) + "\n";
    }
    return text;
}
