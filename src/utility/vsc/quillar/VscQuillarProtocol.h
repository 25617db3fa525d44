#pragma once
// The maker's vendor-specific command protocol: every step is one sector
// written to (WRITE BUFFER) or read from (READ BUFFER) the drive's buffer.
// A command is two opening sectors, the command sector, a ready poll, a
// transfer announcement and the data sectors where it has a data phase, and
// a closing sector. The first step that fails ends the command.

#include "utility/vsc/quillar/VscBuffer.h"
#include "utility/vsc/quillar/VscCommandBlock.h"

class Device;

class VscQuillarProtocol {
public:
    explicit VscQuillarProtocol(Device* pDevice);
    ~VscQuillarProtocol();
    VscQuillarProtocol(const VscQuillarProtocol&) = delete;
    VscQuillarProtocol& operator=(const VscQuillarProtocol&) = delete;

    // The data of the last read data phase.
    sBuffer* getReadBuffer() { return &m_ReadBuffer; }
    // Room for the next write data phase; null when it cannot be had.
    sBuffer* requestWriteBuffer(unsigned sectorCount);

    bool open();
    bool close();
    bool waitReady(unsigned char mode);
    bool startTransferData();
    bool readDataProcess(unsigned count);
    bool writeDataProcess(unsigned sectorCount);
    bool sendCommand_1_0(const uVscDataStructure_1_0& block);
    bool sendCommand_2_0(const uVscDataStructure_2_0& block);

    bool processReadGroupCommand_1_0(const uVscDataStructure_1_0& block);
    bool processWriteGroupCommand_1_0(const uVscDataStructure_1_0& block);
    bool processControlGroupCommand_1_0(const uVscDataStructure_1_0& block);
    bool processNoStatusGroupCommand_1_0(const uVscDataStructure_1_0& block);
    bool processReadGroupCommand_2_0(const uVscDataStructure_2_0& block);
    bool processWriteGroupCommand_2_0(const uVscDataStructure_2_0& block);
    bool processControlGroupCommand_2_0(const uVscDataStructure_2_0& block);
    bool processNoStatusGroupCommand_2_0(const uVscDataStructure_2_0& block);

    // Runs the command of the group (10 read, 11 write, 12 control, 13 no
    // status); any other group sends nothing and fails.
    bool issueCommand_1_0(const uVscDataStructure_1_0& block, unsigned group);
    bool issueCommand_2_0(const uVscDataStructure_2_0& block);

private:
    // One sector of the device's data area, sent or fetched; true only when
    // the call went through and the drive reported no error.
    bool writeSector();
    bool readSector();
    bool writeTag(const char* tag, unsigned guard);
    bool sendCommandSector(const unsigned char* block, const char* signature);
    bool sendBlock(const uVscDataStructure_1_0& block);
    bool sendBlock(const uVscDataStructure_2_0& block);

    template <typename Block>
    using Process = bool (VscQuillarProtocol::*)(const Block&);
    // The process member of the group (read, write, control, no status, in that order).
    template <typename Block>
    bool dispatch(unsigned group, const Block& block, const Process<Block> (&process)[4]);

    // The group's steps around the version's command sector and poll mode.
    template <typename Block>
    bool processGroup(unsigned group, const Block& block, unsigned dataSectors, unsigned char pollMode);

    Device* m_Device;
    sBuffer m_ReadBuffer;
    sBuffer m_WriteBuffer;
};
