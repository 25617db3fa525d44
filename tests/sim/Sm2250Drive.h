#pragma once
// A simulated SATA drive with the SM2250 controller's vendor mode.
//
// Single-sector READ DMAs at AAh, AA00h, 55h, 5500h and 55AAh, in that
// order, arm the vendor mode; the next WRITE DMA of one sector at 55AAh is
// then taken as a command sector instead of user data. A read-type command
// (byte 0 F0h) is answered by the following READ DMA at 55AAh; a write-type
// one (F1h) takes the following WRITE DMA at 55AAh as page data. Any other
// command leaves the vendor mode; outside it reads are the ordinary drive's
// and writes are accepted. Every command block is in the simulator's
// command log as usual.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SatDrive.h"

namespace sim {

class Sm2250Drive {
public:
    // One vendor command the controller took: its command sector and, for a
    // write-type command, the page data.
    struct VendorCommand {
        std::vector<uint8_t> sector;
        std::vector<uint8_t> data;
    };

    explicit Sm2250Drive(std::shared_ptr<SatDrive> drive);
    // The drive stays installed as an ordinary one.
    ~Sm2250Drive();
    Sm2250Drive(const Sm2250Drive&) = delete;
    Sm2250Drive& operator=(const Sm2250Drive&) = delete;

    // Answer of the flash ID command (two sectors, zero-padded).
    void setFlashId(std::vector<uint8_t> bytes);
    // Aborts every READ DMA at this LBA.
    void abortReadAt(uint32_t lba) { m_abortLba = static_cast<int64_t>(lba); }

    const std::vector<VendorCommand>& commands() const { return m_commands; }
    SatDrive& drive() { return *m_drive; }

private:
    AtaReply onRead(const AtaRequest& request);
    AtaReply onWrite(const AtaRequest& request);

    std::shared_ptr<SatDrive> m_drive;
    std::vector<uint8_t> m_flashId;
    int64_t m_abortLba = -1;
    size_t m_markers = 0;    // markers read in order so far
    bool m_armed = false;    // all five read: the next command write is a command sector
    bool m_pending = false;  // a command sector waits for its data phase
    std::vector<VendorCommand> m_commands;
};

// Installs an SM2250 drive at path (model text "SIM SM2250 SSD").
std::shared_ptr<Sm2250Drive> InstallSm2250Drive(const std::string& path);

}  // namespace sim
