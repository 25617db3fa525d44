/*
 * Maps NVMe numbers to fixed display texts. Each category is a table of number and text pairs, and
 * one template function scans a table entry by entry for the number. It returns the text of the
 * first match or the category's fallback. The public functions only pick the table and the
 * fallback: "Unknown" for commands, features, registers and statuses, and "Reserved" for select
 * values. No state is kept, and every result points at a string literal.
 */
#include "nvme/nvme-names.h"

#include <cstddef>

namespace nvmetool {
namespace {

// One table row: the number as the NVMe field holds it, and its display text.
struct Name {
    int number;
    const char* text;
};

// N comes from the array's type, so the tables need no end marker and adding a row needs no count
// change. The search is linear and does not rely on the order of the rows. If a number were listed
// twice, only its first row would ever be returned.
template <size_t N>
const char* find(const Name (&table)[N], int number, const char* missing) {
    for (const Name& entry : table) {
        if (entry.number == number) return entry.text;
    }
    return missing;
}

// Keyed by admin opcode. Opcodes arrive as unsigned bytes, 0x00 to 0xFF; gaps such as 0x03 or 0x07
// fall to "Unknown".
const Name kAdminCommands[] = {
    {0x00, "Delete I/O Submission Queue"},
    {0x01, "Create I/O Submission Queue"},
    {0x02, "Get Log Page"},
    {0x04, "Delete I/O Completion Queue"},
    {0x05, "Create I/O Completion Queue"},
    {0x06, "Identify"},
    {0x08, "Abort"},
    {0x09, "Set Features"},
    {0x0A, "Get Features"},
    {0x0C, "Asynchronous Event Request"},
    {0x0D, "Namespace Management"},
    {0x10, "Firmware Commit"},
    {0x11, "Firmware Image Download"},
    {0x14, "Device Self-test"},
    {0x15, "Namespace Attachment"},
    {0x18, "Keep Alive"},
    {0x19, "Directive Send"},
    {0x1A, "Directive Receive"},
    {0x1C, "Virtualization Management"},
    {0x1D, "NVMEe-MI Send"},
    {0x1E, "NVMEe-MI Receive"},
    {0x7C, "Doorbell Buffer Config"},
    {0x80, "Format NVM"},
    {0x81, "Security Send"},
    {0x82, "Security Receive"},
    {0x84, "Sanitize"},
};

// Keyed by I/O opcode. The same number names different commands here and in the admin table: 0x01
// is Write here but Create I/O Submission Queue there, so callers must say which set they mean.
const Name kIoCommands[] = {
    {0x00, "Flush"},
    {0x01, "Write"},
    {0x02, "Read"},
    {0x04, "Write Uncorrectable"},
    {0x05, "Compare"},
    {0x08, "Write Zeroes"},
    {0x09, "Dataset Management"},
    {0x0D, "Reservation Register"},
    {0x0E, "Reservation Report"},
    {0x11, "Reservation Acquire"},
    {0x15, "Reservation Release"},
};

// Timestamp (0x0E) has no name of its own.
const Name kFeatures[] = {
    {0x01, "Arbitration"},
    {0x02, "Power Management"},
    {0x03, "LBA Range Type"},
    {0x04, "Temperature Threshold"},
    {0x05, "Error Recovery"},
    {0x06, "Volatile Write Cache"},
    {0x07, "Number of Queues"},
    {0x08, "Interrupt Coalescing"},
    {0x09, "Interrupt Vector Configuration"},
    {0x0A, "Write Atomicity Normal"},
    {0x0B, "Async Event Configuration"},
    {0x0C, "Autonomous Power State Transition"},
    {0x0D, "Host Memory Buffer"},
    {0x0F, "Keep Alive Timer"},
    {0x12, "Read Recovery Level"},
    {0x13, "Predicatable Latency Mode Config"},
    {0x14, "Predicatable Latency Mode Window"},
    {0x80, "Software Progress"},
    {0x81, "Host Identifier"},
    {0x82, "Reservation Notification Mask"},
    {0x83, "Reservation Persistence"},
};

// Keyed by byte offset into the controller's register space. Only offsets listed here have a name,
// so 0x04, between Controller Capabilities at 0x00 and Version at 0x08, gives "Unknown".
const Name kRegisters[] = {
    {0x00, "Controller Capabilities"},
    {0x08, "Version"},
    {0x0C, "Interrupt Vector Mask Set"},
    {0x10, "Interrupt Vector Mask Clear"},
    {0x14, "Controller Configuration"},
    {0x1C, "Controller Status"},
    {0x20, "NVM Subsystem Reset"},
    {0x24, "Admin Queue Attributes"},
    {0x28, "Admin Submission Queue Base Address"},
    {0x30, "Admin Completion Queue Base Address"},
    {0x38, "Controller Memory Buffer Location"},
    {0x3C, "Controller Memory Buffer Size"},
};

// Keyed by the select value of a Get Features request. Values 0 to 3 are named, and any other
// value, 4 through 7 among them, gives "Reserved" rather than "Unknown".
const Name kSelects[] = {
    {0, "Current"},
    {1, "Default"},
    {2, "Saved"},
    {3, "Supported capabilities"},
};

// Keyed by the ten bits that nvme_status_to_string keeps, with the code type above the low eight
// code bits: 0x081 is type 0, code 0x81, while 0x281 is type 2, code 0x81. The same code byte
// therefore names different conditions under different types, and a new row needs both parts in
// its number.
const Name kStatuses[] = {
    {0x000, "SUCCESS: The command completed successfully"},
    {0x001, "INVALID_OPCODE: The associated command opcode field is not valid"},
    {0x002, "INVALID_FIELD: A reserved coded value or an unsupported value in a defined field"},
    {0x003, "CMDID_CONFLICT: The command identifier is already in use"},
    {0x004, "DATA_XFER_ERROR: Error while trying to transfer the data or metadata"},
    {0x005, "POWER_LOSS: Command aborted due to power loss notification"},
    {0x006, "INTERNAL: The command was not completed successfully due to an internal error"},
    {0x007, "ABORT_REQ: The command was aborted due to a Command Abort request"},
    {0x008, "ABORT_QUEUE: The command was aborted due to a Delete I/O Submission Queue request"},
    {0x009, "FUSED_FAIL: The command was aborted due to the other command in a fused operation failing"},
    {0x00A, "FUSED_MISSING: The command was aborted due to a Missing Fused Command"},
    {0x00B, "INVALID_NS: The namespace or the format of that namespace is invalid"},
    {0x00C,
     "CMD_SEQ_ERROR: The command was aborted due to a protocol violation in a multicommand "
     "sequence"},
    {0x01C,
     "SANITIZE_FAILED: The most recent sanitize operation failed and no recovery actions has "
     "been successfully completed"},
    {0x01D,
     "SANITIZE_IN_PROGRESS: The requested function is prohibited while a sanitize operation is "
     "in progress"},
    {0x080, "LBA_RANGE: The command references a LBA that exceeds the size of the namespace"},
    {0x081,
     "CAP_EXCEEDED: The execution of the command has caused the capacity of the namespace to be "
     "exceeded"},
    {0x082, "NS_NOT_READY: The namespace is not ready to be accessed"},
    {0x083,
     "RESERVATION_CONFLICT: The command was aborted due to a conflict with a reservation held on "
     "the accessed namespace"},
    {0x100, "CQ_INVALID: The Completion Queue identifier specified in the command does not exist"},
    {0x101,
     "QID_INVALID: The creation of the I/O Completion Queue failed due to an invalid queue "
     "identifier specified as part of the command. An invalid queue identifier is one that is "
     "currently in use or one that is outside the range supported by the controller"},
    {0x102,
     "QUEUE_SIZE: The host attempted to create an I/O Completion Queue with an invalid number of "
     "entries"},
    {0x103,
     "ABORT_LIMIT: The number of concurrently outstanding Abort commands has exceeded the limit "
     "indicated in the Identify Controller data structure"},
    {0x104, "ABORT_MISSING: The abort command is missing"},
    {0x105,
     "ASYNC_LIMIT: The number of concurrently outstanding Asynchronous Event Request commands "
     "has been exceeded"},
    {0x106,
     "FIRMWARE_SLOT: The firmware slot indicated is invalid or read only. This error is "
     "indicated if the firmware slot exceeds the number supported"},
    {0x107,
     "FIRMWARE_IMAGE: The firmware image specified for activation is invalid and not loaded by "
     "the controller"},
    {0x108,
     "INVALID_VECTOR: The creation of the I/O Completion Queue failed due to an invalid "
     "interrupt vector specified as part of the command"},
    {0x109,
     "INVALID_LOG_PAGE: The log page indicated is invalid. This error condition is also "
     "returned if a reserved log page is requested"},
    {0x10A,
     "INVALID_FORMAT: The LBA Format specified is not supported. This may be due to various "
     "conditions"},
    {0x10B,
     "FW_NEEDS_CONVENTIONAL_RESET: The firmware commit was successful, however, activation of "
     "the firmware image requires a conventional reset"},
    {0x10C,
     "INVALID_QUEUE: This error indicates that it is invalid to delete the I/O Completion Queue "
     "specified. The typical reason for this error condition is that there is an associated I/O "
     "Submission Queue that has not been deleted."},
    {0x10D, "FEATURE_NOT_SAVEABLE: The Feature Identifier specified does not support a saveable value"},
    {0x10E, "FEATURE_NOT_CHANGEABLE: The Feature Identifier is not able to be changed"},
    {0x10F,
     "FEATURE_NOT_PER_NS: The Feature Identifier specified is not namespace specific. The "
     "Feature Identifier settings apply across all namespaces"},
    {0x110,
     "FW_NEEDS_SUBSYSTEM_RESET: The firmware commit was successful, however, activation of the "
     "firmware image requires an NVM Subsystem"},
    {0x111,
     "FW_NEEDS_RESET: The firmware commit was successful; however, the image specified does not "
     "support being activated without a reset"},
    {0x112,
     "FW_NEEDS_MAX_TIME_VIOLATION: The image specified if activated immediately would exceed "
     "the Maximum Time for Firmware Activation (MTFA) value reported in Identify Controller. To "
     "activate the firmware, the Firmware Commit command needs to be re-issued and the image "
     "activated using a reset"},
    {0x113,
     "FW_ACTIVATION_PROHIBITED: The image specified is being prohibited from activation by the "
     "controller for vendor specific reasons"},
    {0x114, "OVERLAPPING_RANGE: This error is indicated if the firmware image has overlapping ranges"},
    {0x115,
     "NS_INSUFFICIENT_CAPACITY: Creating the namespace requires more free space than is "
     "currently available. The Command Specific Information field of the Error Information Log "
     "specifies the total amount of NVM capacity required to create the namespace in bytes"},
    {0x116, "NS_ID_UNAVAILABLE: The number of namespaces supported has been exceeded"},
    {0x118, "NS_ALREADY_ATTACHED: The controller is already attached to the namespace specified"},
    {0x119, "NS_IS_PRIVATE: The namespace is private and is already attached to one controller"},
    {0x11A,
     "NS_NOT_ATTACHED: The request to detach the controller could not be completed because the "
     "controller is not attached to the namespace"},
    {0x11B, "THIN_PROVISIONING_NOT_SUPPORTED: Thin provisioning is not supported by the controller"},
    {0x11C, "CONTROLLER_LIST_INVALID: The controller list provided is invalid"},
    {0x11E,
     "BOOT PARTITION WRITE PROHIBITED: The command is trying to modify a Boot Partition while "
     "it is locked"},
    {0x180, "BAD_ATTRIBUTES: Bad attributes were given"},
    {0x280, "WRITE_FAULT: The write data could not be committed to the media"},
    {0x281, "READ_ERROR: The read data could not be recovered from the media"},
    {0x282, "GUARD_CHECK: The command was aborted due to an end-to-end guard check failure"},
    {0x283, "APPTAG_CHECK: The command was aborted due to an end-to-end application tag check failure"},
    {0x284, "REFTAG_CHECK: The command was aborted due to an end-to-end reference tag check failure"},
    {0x285, "COMPARE_FAILED: The command failed due to a miscompare during a Compare command"},
    {0x286,
     "ACCESS_DENIED: Access to the namespace and/or LBA range is denied due to lack of access "
     "rights"},
    {0x287,
     "UNWRITTEN_BLOCK: The command failed due to an attempt to read from an LBA range "
     "containing a deallocated or unwritten logical block"},
};

}  // namespace

// admin is tested only for zero or non-zero, so any non-zero value selects the admin table.
// Example: opcode 0x80 gives "Format NVM" as admin but "Unknown" as I/O, since the I/O table has
// no such row.
const char* nvme_cmd_to_string(int admin, uint8_t opcode) {
    return admin ? find(kAdminCommands, opcode, "Unknown") : find(kIoCommands, opcode, "Unknown");
}

// A feature identifier missing from kFeatures, 0x0E among them, gives "Unknown".
const char* nvme_feature_to_string(int feature) { return find(kFeatures, feature, "Unknown"); }

// reg is matched exactly against the listed offsets, with no rounding down to a register that
// spans it.
const char* nvme_register_to_string(int reg) { return find(kRegisters, reg, "Unknown"); }

// Negative values find no row and also give "Reserved".
const char* nvme_select_to_string(int sel) { return find(kSelects, sel, "Reserved"); }

// Masking first keeps the value in 0 to 0x3FF, so the cast to int never changes it. Example:
// 0x4002 masks to 0x002 and gives the INVALID_FIELD text, and 0x4281 masks to 0x281 and gives
// READ_ERROR. A masked number without a row, such as 0x00D, gives "Unknown".
const char* nvme_status_to_string(uint32_t status) {
    return find(kStatuses, static_cast<int>(status & 0x3FF), "Unknown");
}

}  // namespace nvmetool
