#pragma once
// The four vendor commands of the workload log, built and run through the
// protocol on the caller's open device.

#include "utility/vsc/quillar/VscQuillarProtocol.h"
#include "utility/vsc/quillar/WorkLoadLog.h"

class Device;

class VscQuillarExecutor {
public:
    explicit VscQuillarExecutor(Device* device);
    ~VscQuillarExecutor() = default;
    VscQuillarExecutor(const VscQuillarExecutor&) = delete;
    VscQuillarExecutor& operator=(const VscQuillarExecutor&) = delete;

    sBuffer* getReadBuffer() { return m_Protocol.getReadBuffer(); }
    sBuffer* requestWriteBuffer(unsigned sectorCount) { return m_Protocol.requestWriteBuffer(sectorCount); }

    // info is filled only on success.
    bool vscGetWorkLoadLogTableInfo(sWorkLoadLogTableInfo& info);
    bool vscLoadSpecificHeaderTable(unsigned tableNumber);
    // The drive places the session of that slot in its memory window.
    bool vscLoadPagingCyclingMobileSession(unsigned tableNumber, unsigned sessionIndex);
    // The sectors land in the read buffer.
    bool vscReadFromMemory(unsigned long address, unsigned short sectorCount);

private:
    bool controlCommand(unsigned opcode, unsigned tableNumber, unsigned sessionIndex);

    VscQuillarProtocol m_Protocol;
};
