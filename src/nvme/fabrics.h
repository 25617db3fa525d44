#pragma once
// Host-side NVMe over Fabrics commands: discover (list, save raw or connect
// what a Discovery controller offers), connect one controller, disconnect
// controllers by subsystem NQN or device. Results are ints: 0, a negative
// error number (one message on the complaint stream), a discovery outcome.
//
// The options of every call land in the one process-wide cfg, which is never
// reset: values given once stay in force for later calls.

#include "nvme/NvmeStruct.h"

namespace nvmetool {

struct config {
    char* nqn;
    char* transport;
    char* traddr;
    char* trsvcid;
    char* host_traddr;
    char* hostnqn;
    char* hostid;
    char* nr_io_queues;
    char* queue_size;
    char* keep_alive_tmo;
    char* reconnect_delay;
    char* ctrl_loss_tmo;
    char* raw;
    char* device;
    int duplicate_connect;
};
extern config cfg;

// The well-known Discovery Service NQN.
extern const char kDiscoveryNqn[];

// How deep referrals to further Discovery controllers are followed.
constexpr int kMaxReferralDepth = 8;

int discover(const char* desc, int argc, char** argv, bool connect);
int connect(const char* desc, int argc, char** argv);
int disconnect(const char* desc, int argc, char** argv);

// The pieces the commands are made of.
int build_options(char* argstr, int max_len);
int add_argument(char** argstr, int* max_len, const char* arg_str, const char* arg);
int add_bool_argument(char** argstr, int* max_len, const char* arg_str, int arg);
char* nvmf_hostnqn_file();
char* nvmf_hostid_file();
int connect_ctrl(const nvmf_disc_rsp_page_entry* entry);
void connect_ctrls(const nvmf_disc_rsp_page_hdr* log, uint32_t numrec);
int do_discover(const char* argstr, bool connect);

}  // namespace nvmetool
