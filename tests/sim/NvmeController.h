#pragma once
// Simulated NVMe controller node: answers the Linux NVMe driver requests
// NVME_IOCTL_ID and NVME_IOCTL_ADMIN_CMD (Identify Controller / Namespace,
// Get Log Page for SMART / Health, Firmware Slot and the vendor logs of PCI
// vendors 0x1179 (log C0h) and 0x10EC (log FFh)), like a controller behind
// the kernel driver would: 0, a positive NVMe status, or -1 with errno.
// Beyond those it keeps a small medium and the controller's state:
//   NVME_IOCTL_SUBMIT_IO (namespace node only): read, write, compare; any
//     other opcode is refused with -1 and EINVAL, as the driver does;
//   NVME_IOCTL_IO_CMD: read, write, compare, flush, write zeroes and dataset
//     management (deallocate clears the ranges); other opcodes get 4001h;
//   admin Set / Get Features keep a value per feature identifier;
//   admin fabrics property get / set (opcode 7Fh) on a fabrics controller
//     (fabrics=1) read and write the 64-byte register image;
//   any admin opcode a test put in adminCompletions succeeds with that
//     dword 0;
//   NVME_IOCTL_RESET, NVME_IOCTL_SUBSYS_RESET, NVME_IOCTL_RESCAN (controller
//     node only, ENOTTY on a namespace node, as the driver answers) are counted.
// A block beyond nsze gets LBA Out of Range (4080h), a compare that differs
// Compare Failure (4285h).
//
// Every request is logged: kind "NVME_ADMIN" or "NVME_IO" with the 72-byte
// command as sent, "NVME_SUBMIT_IO" with the 48-byte record, "NVME_IOCTL_ID",
// "NVME_RESET", "NVME_SUBSYS_RESET" and "NVME_RESCAN" with no bytes. The data
// a command sends to the device (its opcode says so) goes with it as dataOut.
//
// A transfer the command asks for that is larger than data_len fails with -1
// and EFAULT, since the real device would write past the caller's buffer.
//
// Fixture kind "nvme": node <path> nvme [key=value ...]
//   serial= model= fw=          Identify Controller text fields (blank padded)
//   vid=                        PCI vendor ID (default 0x1b36)
//   nsid=                       NVME_IOCTL_ID answer (default: M of nvmeNnM, else 0)
//   block=0|1                   block device (default: path matches nvmeNnM)
//   size= used= lbads= flbas=   nsze, nuse, LBA data size exponent (default 9)
//                               and the format index it sits at (default 0)
//   critical_warning= temperature= avail_spare= spare_thresh= percent_used=
//   data_units_read= data_units_written= host_reads= host_writes=
//   ctrl_busy_time= power_cycles= power_on_hours= unsafe_shutdowns=
//   media_errors= num_err_log_entries= warning_temp_time= critical_comp_time=
//                               SMART / Health fields (numbers, 0x.. allowed);
//                               temperature 310, avail_spare 100, spare_thresh 10
//                               unless given, the others 0
//   afi= slots=A,B,...          Firmware Slot log: active info, slot 1.. revisions
//   nand=                       NAND writes in the C0h page (vid 0x1179)
//   vendor_rev= nand249=A,B     FFh page (vid 0x10EC): revision (default 10) and
//                               one attribute 249 per raw value, after attribute 9
//   fabrics=0|1                 answers fabrics property get / set
//   open_error=                 open fails with this errno
//   fail=cmd:code,...           cmd is id_ctrl, id_ns, smart, fw, vendor or nsid;
//                               code > 0 is an NVMe status, code < 0 fails with
//                               -1 and errno -code; the buffer is scribbled first
// Unknown keys make the fixture line fail.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SimMachine.h"

struct nvme_passthru_cmd;

namespace sim {

enum class NvmeCommand { IdentifyCtrl, IdentifyNs, Smart, FirmwareSlot, VendorLog, NamespaceId };

// A forced outcome: status > 0 completes with that NVMe status; error > 0
// fails the request with -1 and that errno.
struct NvmeFault {
    int status = 0;
    int error = 0;
};

// NVMe status values the controller answers with (DNR set, as a real
// controller does for these).
constexpr int kNvmeInvalidOpcode = 0x4001;
constexpr int kNvmeInvalidField = 0x4002;
constexpr int kNvmeInvalidNamespace = 0x400B;
constexpr int kNvmeInvalidLogPage = 0x4109;
constexpr int kNvmeLbaOutOfRange = 0x4080;
constexpr int kNvmeCompareFailure = 0x4285;

struct NvmeProfile {
    std::string serial = "SIM0000000000001";
    std::string model = "Simulated NVMe SSD";
    std::string firmware = "1.0";
    uint16_t vid = 0x1b36;
    int32_t nsid = -1;  // -1: taken from the path
    int block = -1;     // -1: taken from the path
    uint64_t nsze = 2097152;
    uint64_t nuse = 1048576;
    uint8_t lbads = 9;
    uint8_t flbas = 0;
    // SMART / Health fields by name; the rest of the page is zero.
    std::map<std::string, uint64_t> smart = {{"temperature", 310}, {"avail_spare", 100}, {"spare_thresh", 10}};
    uint8_t afi = 1;
    std::vector<std::string> slots = {"1.0"};
    uint64_t nand = 0;
    uint16_t vendorRevision = 10;
    std::vector<uint64_t> nand249;
    bool fabrics = false;
    int openError = 0;
    std::map<NvmeCommand, NvmeFault> faults;
};

class NvmeController : public Node {
public:
    NvmeController(const std::string& path, const NvmeProfile& profile);

    int ioctl(unsigned long request, void* arg) override;
    int openError() const override { return m_profile.openError; }
    bool isBlockDevice() const override { return m_block; }

    void setFault(NvmeCommand command, NvmeFault fault) { m_profile.faults[command] = fault; }

    // The pages served; tests may edit them in place.
    std::array<uint8_t, 4096> identifyController{};
    std::array<uint8_t, 4096> identifyNamespace{};
    std::array<uint8_t, 512> smartLog{};
    std::array<uint8_t, 512> firmwareSlotLog{};
    std::map<uint8_t, std::vector<uint8_t>> vendorLogs;  // by log identifier

    // Controller state; tests may edit it in place.
    std::map<uint8_t, uint32_t> features;    // Get Features answers by identifier
    std::array<uint8_t, 64> registers{};     // CAP to CMBSZ, as property get reads them
    std::set<uint32_t> unreadableRegisters;  // offsets whose property get fails
    // Admin opcodes answered with success and this completion dword 0 before
    // anything else looks at the command (nothing else of it is done).
    std::map<uint8_t, uint32_t> adminCompletions;
    int resets = 0;
    int subsystemResets = 0;
    int rescans = 0;

private:
    int admin(void* arg);
    int identify(uint32_t nsid, uint32_t cdw10, uint8_t* data, uint32_t length);
    int getLogPage(uint32_t nsid, uint32_t cdw10, uint32_t cdw11, uint8_t* data, uint32_t length);
    bool faulted(NvmeCommand command, uint8_t* data, uint32_t length, int& result) const;
    int io(void* arg);
    int submitIo(void* arg);
    int controllerRequest(const char* kind, int& counter);
    int property(nvme_passthru_cmd* cmd);
    int transfer(uint8_t opcode, uint64_t slba, uint64_t count, uint8_t* data, uint64_t length);
    bool inRange(uint64_t slba, uint64_t count) const {
        return slba < m_profile.nsze && count <= m_profile.nsze - slba;
    }
    void erase(uint64_t slba, uint64_t count);
    size_t blockSize() const { return size_t{1} << m_profile.lbads; }

    NvmeProfile m_profile;
    int32_t m_nsid;
    bool m_block;
    std::map<uint64_t, std::vector<uint8_t>> m_blocks;  // written blocks; the rest read as zeros
};

// Builds a controller from the profile and installs it at path.
std::shared_ptr<NvmeController> InstallNvme(const std::string& path, const NvmeProfile& profile = NvmeProfile());

// Fills profile from fixture parameters; false on an unknown key or a bad value.
bool NvmeProfileFromParams(const Params& params, NvmeProfile& profile);

}  // namespace sim
