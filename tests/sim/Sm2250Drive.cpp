/*
 * Adds the SM2250 vendor mode to an installed SatDrive by taking over its handlers for commands
 * 0xC8 and 0xCA. onRead counts single-sector reads that hit the marker LBAs in order, and the
 * fifth one arms the mode. onWrite then stores the next single-sector write at kCommandLba as a
 * VendorCommand and marks it pending. The following read (for F0h) or write (for F1h) at that LBA
 * becomes its data phase. Any other write, or an unmatched read, clears the pending command.
 */
#include "Sm2250Drive.h"

#include <algorithm>

namespace sim {

namespace {

constexpr size_t kSector = 512;
constexpr uint32_t kCommandLba = 0x55AA;
// Every read-type answer but the flash ID.
constexpr uint8_t kAnswerByte = 0xA5;
const uint32_t kMarkers[] = {0xAA, 0xAA00, 0x55, 0x5500, 0x55AA};
constexpr size_t kMarkerCount = sizeof kMarkers / sizeof kMarkers[0];

// Only the low 28 bits are kept, so the upper bits of a wider LBA field are ignored.
uint32_t Lba28(const AtaRequest& request) { return static_cast<uint32_t>(request.lba & 0x0FFFFFFF); }

// A count of 0 stands for 256 sectors.
uint32_t Count(const AtaRequest& request) { return request.count == 0 ? 256 : request.count; }

}  // namespace

Sm2250Drive::Sm2250Drive(std::shared_ptr<SatDrive> drive) : m_drive(std::move(drive)), m_flashId(2 * kSector, 0) {
    m_drive->setHandler(0xC8, [this](const AtaRequest& request) { return onRead(request); });
    m_drive->setHandler(0xCA, [this](const AtaRequest& request) { return onWrite(request); });
}

Sm2250Drive::~Sm2250Drive() {
    // Handing the commands back as Pass keeps the drive ordinary and makes sure lambdas capturing
    // this are never called after destruction.
    m_drive->setHandler(0xC8, [](const AtaRequest&) { return AtaReply::Pass(); });
    m_drive->setHandler(0xCA, [](const AtaRequest&) { return AtaReply::Pass(); });
}

void Sm2250Drive::setFlashId(std::vector<uint8_t> bytes) {
    // Short input is zero-padded and longer input is cut, so the answer is always exactly two
    // sectors.
    bytes.resize(2 * kSector, 0);
    m_flashId = std::move(bytes);
}

AtaReply Sm2250Drive::onRead(const AtaRequest& request) {
    uint32_t lba = Lba28(request);
    uint32_t count = Count(request);
    // The abort also drops the marker progress and any armed or pending state, so the sequence
    // must start again.
    if (m_abortLba >= 0 && lba == m_abortLba) {
        m_markers = 0;
        m_armed = m_pending = false;
        return AtaReply::Aborted(0x10, 0x51);
    }
    if (m_pending && lba == kCommandLba && m_commands.back().sector[0] == 0xF0) {
        m_pending = false;
        const std::vector<uint8_t>& sector = m_commands.back().sector;
        std::vector<uint8_t> answer(count * kSector, kAnswerByte);
        if (sector[1] == 0x20) {
            std::fill(answer.begin(), answer.end(), 0);
            std::copy_n(m_flashId.begin(), std::min(answer.size(), m_flashId.size()), answer.begin());
        }
        return AtaReply::Data(std::move(answer));
    }
    m_pending = false;
    if (count == 1 && m_markers < kMarkerCount && lba == kMarkers[m_markers]) {
        ++m_markers;
        m_armed = m_markers == kMarkerCount;
        if (m_armed) m_markers = 0;
    } else {
        // A stray read of the first marker restarts the count at 1 rather than 0. AAh, AA00h, AAh,
        // AA00h, 55h, 5500h, 55AAh therefore still arms the mode.
        m_markers = count == 1 && lba == kMarkers[0] ? 1 : 0;
        m_armed = false;
    }
    return AtaReply::Pass();
}

AtaReply Sm2250Drive::onWrite(const AtaRequest& request) {
    uint32_t lba = Lba28(request);
    m_markers = 0;
    if (m_armed && lba == kCommandLba && Count(request) == 1) {
        m_armed = false;
        m_pending = true;
        m_commands.push_back({request.dataOut, {}});
        return AtaReply::Done();
    }
    if (m_pending && lba == kCommandLba && m_commands.back().sector[0] == 0xF1) {
        m_pending = false;
        m_commands.back().data = request.dataOut;
        return AtaReply::Done();
    }
    m_armed = m_pending = false;
    return AtaReply::Done();
}

std::shared_ptr<Sm2250Drive> InstallSm2250Drive(const std::string& path) {
    SataModel model = SataModelNamed("generic");
    model.model = "SIM SM2250 SSD";
    return std::make_shared<Sm2250Drive>(InstallSataDrive(path, model));
}

}  // namespace sim
