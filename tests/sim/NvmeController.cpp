/*
 * Simulates an NVMe controller or namespace block node for the ioctl interface. The constructor
 * builds identify pages, a SMART log, a firmware slot log, vid-selected vendor logs, features and
 * property registers from an NvmeProfile. ioctl then dispatches admin, I/O, submit-I/O, reset,
 * rescan and namespace-ID requests and records each handled one. A sparse block map stands for the
 * medium, and unstored blocks read as zeros. Faults named in the profile replace a command's
 * normal answer. NvmeProfileFromParams turns "nvme" fixture parameters into a profile, and the
 * registered kind builds a node from them.
 */
#include "NvmeController.h"

#include <linux/nvme_ioctl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sim {
namespace {

// Byte offsets of the pages as a controller lays them out.
constexpr size_t kCtrlVid = 0, kCtrlSn = 4, kCtrlMn = 24, kCtrlFr = 64;
// Offsets into the identify-namespace page; an LBA format entry is 4 bytes from kNsLbaf, with
// LBADS in byte 2.
constexpr size_t kNsNsze = 0, kNsNcap = 8, kNsNuse = 16, kNsNlbaf = 25, kNsFlbas = 26, kNsLbaf = 128;
constexpr size_t kFwAfi = 0, kFwFrs = 8;
// Layout of log FFh: a 2-byte revision, then 12-byte attributes from offset 2, each with its ID in
// byte 0 and a 6-byte raw value at byte 5.
constexpr size_t kRealtekAttributes = 2, kRealtekAttributeSize = 12, kRealtekRaw = 5;

constexpr uint8_t kOpGetLogPage = 0x02, kOpIdentify = 0x06, kOpSetFeatures = 0x09, kOpGetFeatures = 0x0A;
constexpr uint8_t kOpFabrics = 0x7F, kPropertySet = 0, kPropertyGet = 4;
constexpr uint8_t kIoFlush = 0x00, kIoWrite = 0x01, kIoRead = 0x02, kIoCompare = 0x05, kIoWriteZeroes = 0x08,
                  kIoDsm = 0x09;
constexpr uint32_t kDsmDeallocate = 0x04;
constexpr size_t kDsmRangeSize = 16;
constexpr uint8_t kMaxLbads = 16;  // the medium keeps blocks of at most 64 KiB
constexpr uint8_t kLogSmart = 0x02, kLogFwSlot = 0x03, kLogToshiba = 0xC0, kLogRealtek = 0xFF;
constexpr uint32_t kNsidAll = 0xFFFFFFFF;

struct SmartField {
    const char* name;
    size_t offset;
    size_t width;  // bytes written little-endian (counters are 16 wide, the value fills the low 8)
};
const SmartField kSmartFields[] = {
    {"critical_warning", 0, 1},    {"temperature", 1, 2},          {"avail_spare", 3, 1},
    {"spare_thresh", 4, 1},        {"percent_used", 5, 1},         {"data_units_read", 32, 8},
    {"data_units_written", 48, 8}, {"host_reads", 64, 8},          {"host_writes", 80, 8},
    {"ctrl_busy_time", 96, 8},     {"power_cycles", 112, 8},       {"power_on_hours", 128, 8},
    {"unsafe_shutdowns", 144, 8},  {"media_errors", 160, 8},       {"num_err_log_entries", 176, 8},
    {"warning_temp_time", 192, 4}, {"critical_comp_time", 196, 4},
};

void PutLE(uint8_t* at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Space-pads to width and truncates longer text, as identify strings are laid out.
void PutText(uint8_t* at, const std::string& text, size_t width) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), text.size() < width ? text.size() : width);
}

// nvmeNnM and its partitions nvmeNnMpP are block devices that answer NVME_IOCTL_ID with M.
bool BlockName(const std::string& path, int32_t& nsid) {
    // sscanf stops after the second number, so a partition suffix is ignored. "/dev/nvme1n3p2"
    // gives nsid 3, while "nvme0" matches only one number and is no block name.
    size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    int controller = 0, ns = 0;
    if (std::sscanf(name.c_str(), "nvme%dn%d", &controller, &ns) != 2) return false;
    nsid = ns;
    return true;
}

uint64_t GetLE(const uint8_t* at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

uint8_t* DataOf(uint64_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }

// Bits 1:0 of an opcode give the transfer direction; bit 0 set means the host sends data.
std::vector<uint8_t> SentData(uint8_t opcode, uint64_t address, uint64_t length) {
    // Only opcodes with bit 0 set have data copied into the record. Write 01h is copied; read 02h
    // is not.
    const uint8_t* data = DataOf(address);
    if ((opcode & 0x01) == 0 || data == nullptr) return {};
    return std::vector<uint8_t>(data, data + length);
}

std::vector<uint8_t> BytesOf(const void* record, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) items.push_back(item);
    return items;
}

// Base 0 accepts 0x and leading-zero octal forms. The '-' test is there because strtoull would
// otherwise quietly negate.
bool ParseNumber(const std::string& text, uint64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0' && text[0] != '-';
}

bool ParseSigned(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0';
}

bool CommandByName(const std::string& name, NvmeCommand& command) {
    static const std::map<std::string, NvmeCommand> names = {
        {"id_ctrl", NvmeCommand::IdentifyCtrl}, {"id_ns", NvmeCommand::IdentifyNs}, {"smart", NvmeCommand::Smart},
        {"fw", NvmeCommand::FirmwareSlot},      {"vendor", NvmeCommand::VendorLog}, {"nsid", NvmeCommand::NamespaceId}};
    auto it = names.find(name);
    if (it == names.end()) return false;
    command = it->second;
    return true;
}

}  // namespace

// A profile block or nsid below zero lets the path name decide. A controller path such as nvme0 is
// then no block node and has nsid 0.
NvmeController::NvmeController(const std::string& path, const NvmeProfile& profile) : m_profile(profile), m_nsid(0) {
    int32_t pathNsid = 0;
    bool blockName = BlockName(path, pathNsid);
    m_block = profile.block < 0 ? blockName : profile.block != 0;
    m_nsid = profile.nsid >= 0 ? profile.nsid : pathNsid;

    uint8_t* ctrl = identifyController.data();
    PutLE(ctrl + kCtrlVid, profile.vid, 2);
    PutText(ctrl + kCtrlSn, profile.serial, 20);
    PutText(ctrl + kCtrlMn, profile.model, 40);
    PutText(ctrl + kCtrlFr, profile.firmware, 8);

    uint8_t* ns = identifyNamespace.data();
    PutLE(ns + kNsNsze, profile.nsze, 8);
    PutLE(ns + kNsNcap, profile.nsze, 8);
    PutLE(ns + kNsNuse, profile.nuse, 8);
    // NLBAF is zero-based, so formats 0..flbas exist. With flbas=1, LBADS goes to byte 128 + 4 + 2
    // = 134.
    ns[kNsNlbaf] = profile.flbas;  // formats 0..flbas exist
    ns[kNsFlbas] = profile.flbas;
    ns[kNsLbaf + 4 * (profile.flbas & 0x0F) + 2] = profile.lbads;

    // A controller's usual answers: temperature threshold 343 K, 64 queues each way.
    features = {{0x04, 0x0157}, {0x07, 0x003F003F}};
    PutLE(registers.data() + 0x00, 0x0000002028010FFFULL, 8);  // CAP
    PutLE(registers.data() + 0x08, 0x00010400, 4);             // VS 1.4
    PutLE(registers.data() + 0x14, 0x00460001, 4);             // CC enabled
    PutLE(registers.data() + 0x1C, 0x00000001, 4);             // CSTS ready

    // Only fields named in the profile are written; the rest of the page stays zero.
    for (const SmartField& field : kSmartFields) {
        auto it = profile.smart.find(field.name);
        if (it != profile.smart.end()) PutLE(smartLog.data() + field.offset, it->second, field.width);
    }

    firmwareSlotLog[kFwAfi] = profile.afi;
    // At most seven slot names are stored, 8 bytes each from offset 8.
    for (size_t i = 0; i < profile.slots.size() && i < 7; ++i) {
        PutText(firmwareSlotLog.data() + kFwFrs + 8 * i, profile.slots[i], 8);
    }

    if (profile.vid == 0x1179) {
        std::vector<uint8_t> page(512, 0);
        PutLE(page.data(), profile.nand, 8);
        vendorLogs[kLogToshiba] = page;
    } else if (profile.vid == 0x10EC) {
        std::vector<uint8_t> page(512, 0);
        PutLE(page.data(), profile.vendorRevision, 2);
        uint8_t* attribute = page.data() + kRealtekAttributes;
        attribute[0] = 9;  // a neighbour the reader must pass over
        PutLE(attribute + kRealtekRaw, 1234, 6);
        // i + 1 < 30 allows at most 29 entries with ID 249 after the ID 9 neighbour, so the last
        // one ends at byte 361 of the 512-byte page.
        for (size_t i = 0; i < profile.nand249.size() && i + 1 < 30; ++i) {
            attribute += kRealtekAttributeSize;
            attribute[0] = 249;
            PutLE(attribute + kRealtekRaw, profile.nand249[i], 6);
        }
        vendorLogs[kLogRealtek] = page;
    }
}

// A fault fills the caller's buffer with A5h, then fails either with errno and -1 or with the
// positive NVMe status as the ioctl result.
bool NvmeController::faulted(NvmeCommand command, uint8_t* data, uint32_t length, int& result) const {
    auto it = m_profile.faults.find(command);
    if (it == m_profile.faults.end()) return false;
    if (data != nullptr) std::memset(data, 0xA5, length);  // what a failed transfer may leave
    if (it->second.error != 0) {
        errno = it->second.error;
        result = -1;
    } else {
        result = it->second.status;
    }
    return true;
}

int NvmeController::identify(uint32_t nsid, uint32_t cdw10, uint8_t* data, uint32_t length) {
    // Both identify pages require a buffer at least as large as the controller page.
    if (length < identifyController.size()) {
        errno = EFAULT;
        return -1;
    }
    int result = 0;
    switch (cdw10 & 0xFF) {
        case 0x01:
            if (faulted(NvmeCommand::IdentifyCtrl, data, length, result)) return result;
            std::memcpy(data, identifyController.data(), identifyController.size());
            return 0;
        case 0x00:
        case 0x11:
            if (faulted(NvmeCommand::IdentifyNs, data, length, result)) return result;
            // The fault is checked before the namespace, so a fault also hits a controller node
            // that has no namespace.
            if (m_nsid <= 0 || nsid != static_cast<uint32_t>(m_nsid)) return kNvmeInvalidNamespace;
            std::memcpy(data, identifyNamespace.data(), identifyNamespace.size());
            return 0;
        default:
            return kNvmeInvalidField;
    }
}

int NvmeController::getLogPage(uint32_t nsid, uint32_t cdw10, uint32_t cdw11, uint8_t* data, uint32_t length) {
    uint8_t logId = static_cast<uint8_t>(cdw10 & 0xFF);
    // NUMDL is cdw10[31:16] and NUMDU is cdw11[15:0], and the count is zero-based dwords.
    // cdw10=007F0002h asks for SMART log 02h with 128 dwords, that is 512 bytes.
    uint64_t numd = (cdw10 >> 16) | static_cast<uint64_t>(cdw11 & 0xFFFF) << 16;
    uint64_t bytes = (numd + 1) * 4;
    if (bytes > length) {
        errno = EFAULT;
        return -1;
    }
    const uint8_t* page = nullptr;
    size_t pageLength = 0;
    // Any log other than 02h and 03h is looked up as VendorLog for faults, even when no page
    // exists for it.
    NvmeCommand command = NvmeCommand::VendorLog;
    if (logId == kLogSmart) {
        command = NvmeCommand::Smart;
        page = smartLog.data();
        pageLength = smartLog.size();
    } else if (logId == kLogFwSlot) {
        command = NvmeCommand::FirmwareSlot;
        page = firmwareSlotLog.data();
        pageLength = firmwareSlotLog.size();
    }
    int result = 0;
    if (faulted(command, data, static_cast<uint32_t>(bytes), result)) return result;
    if (page == nullptr) {
        auto it = vendorLogs.find(logId);
        if (it == vendorLogs.end()) return kNvmeInvalidLogPage;
        page = it->second.data();
        pageLength = it->second.size();
    }
    // The SMART log answers only for the broadcast nsid or this node's own namespace.
    if (logId == kLogSmart && nsid != kNsidAll && (m_nsid <= 0 || nsid != static_cast<uint32_t>(m_nsid))) {
        return kNvmeInvalidNamespace;
    }
    // The whole requested length is zeroed first, so bytes past a short page read as zero.
    std::memset(data, 0, static_cast<size_t>(bytes));
    std::memcpy(data, page, pageLength < bytes ? pageLength : static_cast<size_t>(bytes));
    return 0;
}

int NvmeController::admin(void* arg) {
    auto* cmd = static_cast<nvme_passthru_cmd*>(arg);
    // Recording comes first, so requests that fail later still show in the command sequence.
    Record({path(), "NVME_ADMIN", BytesOf(cmd, sizeof *cmd), SentData(cmd->opcode, cmd->addr, cmd->data_len)});
    auto* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(cmd->addr));
    if (data == nullptr && cmd->data_len != 0) {
        errno = EFAULT;
        return -1;
    }
    cmd->result = 0;
    auto completion = adminCompletions.find(cmd->opcode);
    // An entry in adminCompletions answers its opcode with 0 and that completion value before any
    // dispatch, including identify and log pages.
    if (completion != adminCompletions.end()) {
        cmd->result = completion->second;
        return 0;
    }
    switch (cmd->opcode) {
        case kOpIdentify:
            return identify(cmd->nsid, cmd->cdw10, data, cmd->data_len);
        case kOpGetLogPage:
            return getLogPage(cmd->nsid, cmd->cdw10, cmd->cdw11, data, cmd->data_len);
        case kOpSetFeatures:
            // The feature ID is the low byte of cdw10; the value is stored and echoed in the
            // completion.
            features[static_cast<uint8_t>(cmd->cdw10)] = cmd->cdw11;
            cmd->result = cmd->cdw11;
            return 0;
        case kOpGetFeatures: {
            auto it = features.find(static_cast<uint8_t>(cmd->cdw10));
            if (it == features.end()) return kNvmeInvalidField;
            cmd->result = it->second;
            return 0;
        }
        case kOpFabrics:
            return m_profile.fabrics ? property(cmd) : kNvmeInvalidOpcode;
        default:
            return kNvmeInvalidOpcode;
    }
}

int NvmeController::property(nvme_passthru_cmd* cmd) {
    // The capsule type travels in the namespace ID field; cdw10 bit 0 asks for 8 bytes.
    uint32_t offset = cmd->cdw11;
    // Offset and width must stay inside the register space on a 4-byte boundary.
    size_t width = (cmd->cdw10 & 1) != 0 ? 8 : 4;
    if (offset % 4 != 0 || offset + width > registers.size()) return kNvmeInvalidField;
    if (cmd->nsid == kPropertyGet) {
        if (unreadableRegisters.count(offset) != 0) return kNvmeInvalidField;
        // Only the completion's dword 0 carries a value back.
        cmd->result = static_cast<uint32_t>(GetLE(registers.data() + offset, 4));
        return 0;
    }
    if (cmd->nsid == kPropertySet) {
        PutLE(registers.data() + offset, cmd->cdw12 | static_cast<uint64_t>(cmd->cdw13) << 32, width);
        return 0;
    }
    return kNvmeInvalidField;
}

void NvmeController::erase(uint64_t slba, uint64_t count) {
    // Blocks missing from the map read as zeros, so erasing a range zeroes it.
    m_blocks.erase(m_blocks.lower_bound(slba), m_blocks.lower_bound(slba + count));
}

int NvmeController::transfer(uint8_t opcode, uint64_t slba, uint64_t count, uint8_t* data, uint64_t length) {
    // This test comes before blockSize() is used, and the zeros buffer covers the largest block it
    // allows.
    if (m_profile.lbads > kMaxLbads) return kNvmeInvalidField;
    size_t size = blockSize();
    if (data == nullptr || length < count * size) {
        errno = EFAULT;
        return -1;
    }
    if (!inRange(slba, count)) return kNvmeLbaOutOfRange;
    static const std::vector<uint8_t> zeros(size_t{1} << kMaxLbads, 0);
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* at = data + i * size;
        auto it = m_blocks.find(slba + i);
        const uint8_t* stored = it != m_blocks.end() ? it->second.data() : zeros.data();
        // Any opcode other than read or write is a compare. It stops at the first mismatch and
        // changes nothing.
        if (opcode == kIoRead) {
            std::memcpy(at, stored, size);
        } else if (opcode == kIoWrite) {
            m_blocks[slba + i].assign(at, at + size);
        } else if (std::memcmp(at, stored, size) != 0) {
            return kNvmeCompareFailure;
        }
    }
    return 0;
}

int NvmeController::io(void* arg) {
    auto* cmd = static_cast<nvme_passthru_cmd*>(arg);
    Record({path(), "NVME_IO", BytesOf(cmd, sizeof *cmd), SentData(cmd->opcode, cmd->addr, cmd->data_len)});
    uint8_t* data = DataOf(cmd->addr);
    if (data == nullptr && cmd->data_len != 0) {
        errno = EFAULT;
        return -1;
    }
    cmd->result = 0;
    bool ownNamespace = m_nsid > 0 && cmd->nsid == static_cast<uint32_t>(m_nsid);
    // A flush may also use the broadcast nsid; every other command needs this node's own
    // namespace.
    if (!ownNamespace && !(cmd->opcode == kIoFlush && cmd->nsid == kNsidAll)) return kNvmeInvalidNamespace;
    uint64_t slba = cmd->cdw10 | static_cast<uint64_t>(cmd->cdw11) << 32;
    // NLB is zero-based: cdw12 = 0007h means 8 blocks.
    uint64_t count = (cmd->cdw12 & 0xFFFF) + 1;
    switch (cmd->opcode) {
        case kIoFlush:
            return 0;
        case kIoRead:
        case kIoWrite:
        case kIoCompare:
            return transfer(cmd->opcode, slba, count, data, cmd->data_len);
        case kIoWriteZeroes:
            if (!inRange(slba, count)) return kNvmeLbaOutOfRange;
            erase(slba, count);
            return 0;
        case kIoDsm: {
            // The range count is cdw10[7:0] + 1, and each 16-byte range holds a length in bytes
            // 4-7 and a start LBA in bytes 8-15.
            uint64_t ranges = (cmd->cdw10 & 0xFF) + 1;
            if (cmd->data_len < ranges * kDsmRangeSize) {
                errno = EFAULT;
                return -1;
            }
            // All ranges are checked before any is erased, so one bad range leaves the medium
            // untouched.
            for (uint64_t i = 0; i < ranges; ++i) {
                const uint8_t* range = data + i * kDsmRangeSize;
                uint64_t length = GetLE(range + 4, 4), start = GetLE(range + 8, 8);
                if (!inRange(start, length)) return kNvmeLbaOutOfRange;
            }
            // Ranges are erased only when cdw11 bit 2 (deallocate) is set; otherwise the command
            // succeeds and changes nothing.
            for (uint64_t i = 0; i < ranges && (cmd->cdw11 & kDsmDeallocate) != 0; ++i) {
                const uint8_t* range = data + i * kDsmRangeSize;
                erase(GetLE(range + 8, 8), GetLE(range + 4, 4));
            }
            return 0;
        }
        default:
            return kNvmeInvalidOpcode;
    }
}

int NvmeController::submitIo(void* arg) {
    // Submit-I/O is accepted only on a namespace block node.
    if (!m_block) {
        errno = ENOTTY;
        return -1;
    }
    auto* io = static_cast<nvme_user_io*>(arg);
    uint64_t count = static_cast<uint64_t>(io->nblocks) + 1;
    // The length comes from the block count, so only a null buffer fails the length check. An
    // oversized lbads gives 0 here and transfer rejects it.
    uint64_t length = m_profile.lbads <= kMaxLbads ? count * blockSize() : 0;
    Record({path(), "NVME_SUBMIT_IO", BytesOf(io, sizeof *io), SentData(io->opcode, io->addr, length)});
    if (io->opcode != kIoRead && io->opcode != kIoWrite && io->opcode != kIoCompare) {
        errno = EINVAL;
        return -1;
    }
    return transfer(io->opcode, io->slba, count, DataOf(io->addr), length);
}

// Resets and rescans are logged on any node but counted only on a controller node; a block node
// fails them with ENOTTY.
int NvmeController::controllerRequest(const char* kind, int& counter) {
    Record({path(), kind, {}, {}});
    if (m_block) {
        errno = ENOTTY;
        return -1;
    }
    ++counter;
    return 0;
}

int NvmeController::ioctl(unsigned long request, void* arg) {
    if (request == NVME_IOCTL_ADMIN_CMD) return admin(arg);
    if (request == NVME_IOCTL_IO_CMD) return io(arg);
    if (request == NVME_IOCTL_SUBMIT_IO) return submitIo(arg);
    if (request == NVME_IOCTL_RESET) return controllerRequest("NVME_RESET", resets);
    if (request == NVME_IOCTL_SUBSYS_RESET) return controllerRequest("NVME_SUBSYS_RESET", subsystemResets);
    if (request == NVME_IOCTL_RESCAN) return controllerRequest("NVME_RESCAN", rescans);
    if (request == NVME_IOCTL_ID) {
        Record({path(), "NVME_IOCTL_ID", {}, {}});
        int result = 0;
        // The fault comes before the block check, so a fault also applies to a controller node.
        if (faulted(NvmeCommand::NamespaceId, nullptr, 0, result)) return result;
        if (!m_block) {
            errno = ENOTTY;
            return -1;
        }
        // The namespace ID is the ioctl's return value.
        return m_nsid;
    }
    // The NVMe driver takes no SCSI pass-through; the attempt is still logged,
    // so that a command sequence shows every request a program made.
    if (request == SG_IO) {
        const auto& header = *static_cast<const sg_io_hdr_t*>(arg);
        const auto* cdb = static_cast<const uint8_t*>(header.cmdp);
        Record({path(), "SG_IO", std::vector<uint8_t>(cdb, cdb + header.cmd_len), {}});
    }
    errno = ENOTTY;
    return -1;
}

std::shared_ptr<NvmeController> InstallNvme(const std::string& path, const NvmeProfile& profile) {
    auto node = std::make_shared<NvmeController>(path, profile);
    Install(path, node);
    return node;
}

// Keys are applied in map order. The first bad entry returns false and leaves earlier keys applied
// to profile.
bool NvmeProfileFromParams(const Params& params, NvmeProfile& profile) {
    for (const auto& param : params) {
        const std::string& key = param.first;
        const std::string& value = param.second;
        uint64_t number = 0;
        long long signedNumber = 0;
        bool isSmart = false;
        for (const SmartField& field : kSmartFields) isSmart = isSmart || key == field.name;
        if (key == "serial") {
            profile.serial = value;
        } else if (key == "model") {
            profile.model = value;
        } else if (key == "fw") {
            profile.firmware = value;
        } else if (key == "slots") {
            profile.slots = SplitList(value);
        } else if (key == "fail") {
            // Each item is name:code. A negative code becomes an errno and a positive one an NVMe
            // status, so "id_ns:11" returns status 11 for namespace identify. A code of 0 is
            // rejected.
            for (const std::string& item : SplitList(value)) {
                size_t colon = item.find(':');
                NvmeCommand command;
                if (colon == std::string::npos || !CommandByName(item.substr(0, colon), command) ||
                    !ParseSigned(item.substr(colon + 1), signedNumber) || signedNumber == 0) {
                    return false;
                }
                NvmeFault fault;
                if (signedNumber < 0) {
                    fault.error = static_cast<int>(-signedNumber);
                } else {
                    fault.status = static_cast<int>(signedNumber);
                }
                profile.faults[command] = fault;
            }
        } else if (key == "nand249") {
            // A given list replaces any earlier one.
            profile.nand249.clear();
            for (const std::string& item : SplitList(value)) {
                if (!ParseNumber(item, number)) return false;
                profile.nand249.push_back(number);
            }
        } else if (key == "nsid" || key == "open_error") {
            if (!ParseSigned(value, signedNumber)) return false;
            (key == "nsid" ? profile.nsid : profile.openError) = static_cast<int32_t>(signedNumber);
        } else if (!ParseNumber(value, number)) {
            return false;
        } else if (isSmart) {
            profile.smart[key] = number;
        } else if (key == "vid") {
            profile.vid = static_cast<uint16_t>(number);
        } else if (key == "block") {
            profile.block = number != 0 ? 1 : 0;
        } else if (key == "fabrics") {
            profile.fabrics = number != 0;
        } else if (key == "size") {
            profile.nsze = number;
        } else if (key == "used") {
            profile.nuse = number;
        } else if (key == "lbads") {
            profile.lbads = static_cast<uint8_t>(number);
        } else if (key == "flbas") {
            // Only the low 4 bits select a format.
            profile.flbas = static_cast<uint8_t>(number & 0x0F);
        } else if (key == "afi") {
            profile.afi = static_cast<uint8_t>(number);
        } else if (key == "nand") {
            profile.nand = number;
        } else if (key == "vendor_rev") {
            profile.vendorRevision = static_cast<uint16_t>(number);
        } else {
            return false;
        }
    }
    return true;
}

namespace {
KindRegistrar nvmeKind("nvme", [](const std::string& path, const Params& params) -> std::shared_ptr<Node> {
    NvmeProfile profile;
    if (!NvmeProfileFromParams(params, profile)) return nullptr;
    return std::make_shared<NvmeController>(path, profile);
});
}  // namespace

}  // namespace sim
