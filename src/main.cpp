/*
 * Requests admin rights, loads core data, then runs the tool with the command line.
 */
#include "AppData.h"
#include "Tarnwick.h"
#include "utility/misc/MiscUtil.h"

int main(int argc, char** argv) {
    MiscUtil::RequestAdminPermission();
    LoadCoreData();
    Tarnwick tool;
    tool.setToolInfo(argc, argv);
    return tool.execTool();
}
