#pragma once
// The NVMe subsystems of a machine with their controller paths, as a caller
// fills them for the subsystem-list printers (text and JSON). The printers
// only read them; the caller owns every text and array.

namespace nvmetool {

struct ctrl_list_item {
    char* name;       // controller device name
    char* address;    // transport address
    char* transport;  // transport name
};

struct subsys_list_item {
    char* name;
    char* subsysnqn;  // the subsystem's NVMe Qualified Name
    int nctrls;       // entries of ctrls
    ctrl_list_item* ctrls;
};

}  // namespace nvmetool
