/*
 * Builds the vendor command blocks for the workload log and runs them through one protocol object
 * bound to the device. The table-information and memory reads use a 1_0 block in the read group.
 * Loading a header table or a session uses a 2_0 control block with no data phase. Read results
 * stay in the protocol's read buffer until the next read replaces them.
 */
#include "utility/vsc/quillar/VscQuillarExecutor.h"

#include "utility/vsc/quillar/VscQuillarConstant.h"

using namespace VscQuillarConstant;

VscQuillarExecutor::VscQuillarExecutor(Device* device) : m_Protocol(device) {}

bool VscQuillarExecutor::vscGetWorkLoadLogTableInfo(sWorkLoadLogTableInfo& info) {
    uVscDataStructure_1_0 block;
    block.opcode = kOpcode_1_0;
    block.subOpcode = kSubOpcodeTableInfo;
    block.sectorCount = 1;
    if (!m_Protocol.issueCommand_1_0(block, kGroupRead)) return false;
    const sBuffer* data = m_Protocol.getReadBuffer();
    // The parser reads up to byte 88, so a shorter data phase fails here and info keeps its
    // earlier contents.
    if (data->size < WorkLoadTableInfoLayout::kEnd) return false;
    ParseWorkLoadLogTableInfo(data->data, info);
    return true;
}

bool VscQuillarExecutor::controlCommand(unsigned opcode, unsigned tableNumber, unsigned sessionIndex) {
    uVscDataStructure_2_0 block;
    block.group = kGroupControl;
    block.opcode = opcode;
    block.sectorCount = 0;
    block.parameters[0] = tableNumber;
    block.parameters[1] = sessionIndex;
    return m_Protocol.issueCommand_2_0(block);
}

bool VscQuillarExecutor::vscLoadSpecificHeaderTable(unsigned tableNumber) {
    return controlCommand(kOpcodeLoadHeaderTable, tableNumber, 0);
}

bool VscQuillarExecutor::vscLoadPagingCyclingMobileSession(unsigned tableNumber, unsigned sessionIndex) {
    return controlCommand(kOpcodeLoadSession, tableNumber, sessionIndex);
}

bool VscQuillarExecutor::vscReadFromMemory(unsigned long address, unsigned short sectorCount) {
    uVscDataStructure_1_0 block;
    block.opcode = kOpcode_1_0;
    block.subOpcode = kSubOpcodeReadMemory;
    block.sectorCount = sectorCount;
    block.address = address;
    return m_Protocol.issueCommand_1_0(block, kGroupRead);
}
