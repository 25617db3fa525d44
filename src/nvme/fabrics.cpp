/*
 * Implements the discover, connect and disconnect commands by turning parsed options into a
 * comma-separated option string and handing it to add_ctrl. Each command first parses its
 * arguments into the shared cfg with argconfig_parse. build_options then writes the nqn,
 * transport, address and any optional values into a buffer of kOptionStringSize bytes, one piece
 * at a time through Append. do_discover adds a temporary Discovery controller, reads its log page
 * and removes it, then prints, saves or connects the entries. connect_ctrl builds one option
 * string per entry and goes back into do_discover for referrals, bounded by g_visited and
 * g_referralDepth. When neither -t nor -a is given, discover reads its options one line at a time
 * from discovery.conf.
 */
#include "nvme/fabrics.h"

#include <getopt.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "nvme/argconfig.h"
#include "nvme/fabrics-discovery-log.h"
#include "nvme/fabrics-host.h"
#include "nvme/nvme-print-stream.h"

namespace nvmetool {

// Static storage starts zeroed, so every pointer is null until a parse or a host file sets it; a
// null field means the option was not given.
config cfg;
// discover puts this into cfg.nqn for the length of one call, so build_options writes it as the
// nqn of the discovery connection.
const char kDiscoveryNqn[] = "nqn.2014-08.org.nvmexpress.discovery";

namespace {

// Most characters taken from the hostnqn file; HostFileLine adds one byte for the terminator.
constexpr int kHostnqnLength = 222;
// The same limit for the hostid file, read into 37 bytes.
constexpr int kHostidLength = 36;

// Discovery controllers of the discovery under way, and how deep its
// referrals go: a referral is never followed back to one of them.
std::vector<std::string> g_visited;
// 0 outside any referral; do_discover clears g_visited only at this depth, so every nested
// referral of one discovery shares a single visited list.
int g_referralDepth = 0;

// Copies of configuration-file lines: cfg keeps pointers into them, and its
// values stay in force after their line, so a copy lives as long as cfg.
std::vector<std::unique_ptr<char[]>> g_confLines;

// Each option takes an argument, shown as LIST, and stores its string pointer in the named cfg
// field.
#define LIST_OPTION(name, letter, field, help) \
    { name, letter, "LIST", CFG_STRING, &cfg.field, required_argument, help }

// There is no -n here, because discover sets the nqn to kDiscoveryNqn itself; the all-null entry
// ends the table.
const argconfig_commandline_options kDiscoverOptions[] = {
    LIST_OPTION("transport", 't', transport, "transport type"),
    LIST_OPTION("traddr", 'a', traddr, "transport address"),
    LIST_OPTION("trsvcid", 's', trsvcid, "transport service id (e.g. IP port)"),
    LIST_OPTION("host-traddr", 'w', host_traddr, "host traddr (e.g. FC WWN's)"),
    LIST_OPTION("hostnqn", 'q', hostnqn, "user-defined hostnqn (if default not used)"),
    LIST_OPTION("hostid", 'I', hostid, "user-defined hostid (if default not used)"),
    LIST_OPTION("queue-size", 'Q', queue_size, "number of io queue elements to use (default 128)"),
    LIST_OPTION("nr-io-queues", 'i', nr_io_queues, "number of io queues to use (default is core count)"),
    LIST_OPTION("raw", 'r', raw, "raw output file"),
    LIST_OPTION("keep-alive-tmo", 'k', keep_alive_tmo, "keep alive timeout period in seconds"),
    {nullptr, 0, nullptr, CFG_NONE, nullptr, no_argument, nullptr},
};

// Adds -n, which connect requires, the reconnect and loss timeouts, and duplicate_connect, an int
// flag that takes no argument.
const argconfig_commandline_options kConnectOptions[] = {
    LIST_OPTION("transport", 't', transport, "transport type"),
    LIST_OPTION("nqn", 'n', nqn, "nqn name"),
    LIST_OPTION("traddr", 'a', traddr, "transport address"),
    LIST_OPTION("trsvcid", 's', trsvcid, "transport service id (e.g. IP port)"),
    LIST_OPTION("host-traddr", 'w', host_traddr, "host traddr (e.g. FC WWN's)"),
    LIST_OPTION("hostnqn", 'q', hostnqn, "user-defined hostnqn"),
    LIST_OPTION("hostid", 'I', hostid, "user-defined hostid (if default not used)"),
    LIST_OPTION("nr-io-queues", 'i', nr_io_queues, "number of io queues to use (default is core count)"),
    LIST_OPTION("queue-size", 'Q', queue_size, "number of io queue elements to use (default 128)"),
    LIST_OPTION("keep-alive-tmo", 'k', keep_alive_tmo, "keep alive timeout period in seconds"),
    LIST_OPTION("reconnect-delay", 'c', reconnect_delay, "reconnect timeout period in seconds"),
    LIST_OPTION("ctrl-loss-tmo", 'l', ctrl_loss_tmo, "controller loss timeout period in seconds"),
    {"duplicate_connect", 'D', "", CFG_NONE, &cfg.duplicate_connect, no_argument,
     "allow duplicate connections between same transport host and subsystem port"},
    {nullptr, 0, nullptr, CFG_NONE, nullptr, no_argument, nullptr},
};

// Either option is enough; disconnect checks that at least one is set.
const argconfig_commandline_options kDisconnectOptions[] = {
    LIST_OPTION("nqn", 'n', nqn, "nqn name"),
    LIST_OPTION("device", 'd', device, "nvme device"),
    {nullptr, 0, nullptr, CFG_NONE, nullptr, no_argument, nullptr},
};

#undef LIST_OPTION

// Appends a formatted piece at *argstr; refuses (-22) a piece that does not
// fit whole, so that no option string is ever cut.
__attribute__((format(printf, 3, 4))) int Append(char** argstr, int* max_len, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most *max_len bytes including the terminator and returns the full length
    // the piece needs.
    int len = std::vsnprintf(*argstr, static_cast<size_t>(*max_len), format, args);
    va_end(args);
    if (len < 0) return -EINVAL;
    // A length equal to or above the room left means the piece was cut, so its partial text is
    // wiped. Example: with 10 bytes left, a 10-character piece gives len 10 >= 10 and is refused
    // because the terminator would not fit. On success the cursor lands on the terminator, which
    // the next piece overwrites.
    if (len >= *max_len) {
        **argstr = '\0';
        std::fprintf(complaint_stream(), "option string longer than %d bytes\n", kOptionStringSize - 1);
        return -EINVAL;
    }
    *argstr += len;
    *max_len -= len;
    return 0;
}

// One line of a host file, kept for the rest of the process.
char* HostFileLine(const char* name, int max_chars) {
    // Only the first line of the file under etc_nvme_root() is read, and only up to max_chars
    // characters of it.
    std::string path = std::string(etc_nvme_root()) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return nullptr;
    std::vector<char> line(static_cast<size_t>(max_chars) + 1);
    char* got = std::fgets(line.data(), max_chars + 1, file);
    std::fclose(file);
    // A missing file, a failed read or a first byte of NUL gives null, and add_argument then adds
    // no hostnqn or hostid piece.
    if (got == nullptr || line[0] == '\0') return nullptr;
    return strdup(line.data());
}

// The controller an option string names: its transport, address and service.
std::string ControllerKey(const char* argstr) {
    std::string key;
    // The leading comma lets an option at the very start match like the others. Searching with the
    // comma also keeps ",traddr=" from matching inside ",host_traddr=".
    const std::string text = std::string(",") + argstr;
    for (const char* name : {",transport=", ",traddr=", ",trsvcid="}) {
        size_t at = text.find(name);
        if (at != std::string::npos) {
            size_t from = at + std::strlen(name);
            // For the last option, find returns npos, and npos minus from makes substr take the
            // rest of the string.
            key += text.substr(from, text.find(',', from) - from);
        }
        key += '\n';
    }
    return key;
}

// A linear search over one key per discovery controller reached in the current discovery.
bool Visited(const std::string& key) {
    for (const std::string& seen : g_visited) {
        if (seen == key) return true;
    }
    return false;
}

// A text of the entry that would be pasted into an option string.
bool EntryTextSafe(const char* text, int length, const char* field) {
    // option_text_safe decides; only a refused text gets a message, and that message names the
    // field.
    if (option_text_safe(text, static_cast<size_t>(length))) return true;
    std::fprintf(complaint_stream(), "skipping entry with unsafe %s\n", field);
    return false;
}

// Runs one discovery per line of discovery.conf that is not a comment. Each line is parsed like a
// command line into cfg, on top of earlier values. A failing line does not stop the rest; the last
// failure is returned, and an allocation failure ends the loop.
int DiscoverFromConfFile(const char* desc, char* argstr, const argconfig_commandline_options* opts, bool connect) {
    std::string path = std::string(etc_nvme_root()) + "/discovery.conf";
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        std::fprintf(complaint_stream(), "No discover params given and no %s conf\n", path.c_str());
        return -EINVAL;
    }
    int result = 0;
    // Whole lines, however long: a host NQN alone may take 223 characters.
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, file) != -1) {
        // Lines that start with '#', empty lines and lines holding only a newline are skipped.
        if (line[0] == '#' || line[0] == '\0' || line[0] == '\n') continue;
        size_t length = std::strlen(line);
        // The copy is split rather than line, because getline reuses line on the next pass while
        // cfg keeps pointers into the pieces.
        std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
        if (copy == nullptr) {
            std::fprintf(complaint_stream(), "failed to strdup args\n");
            result = -ENOMEM;
            break;
        }
        std::memcpy(copy.get(), line, length + 1);
        char* args = copy.get();
        size_t pieces = 1;
        for (const char* c = args; *c != '\0'; ++c) pieces += (*c == ' ' || *c == '=' || *c == '\n');
        auto** argv = static_cast<char**>(std::calloc(pieces + 2, sizeof(char*)));
        if (argv == nullptr) {
            std::fprintf(complaint_stream(), "failed to allocate argv vector\n");
            result = -ENOMEM;
            break;
        }
        int argc = 0;
        argv[argc++] = const_cast<char*>("discover");
        char* cursor = args;
        while (char* piece = strsep(&cursor, " =\n")) argv[argc++] = piece;
        // The line is parsed into the same cfg, so options it leaves out keep their values from
        // earlier lines or from the command line.
        argconfig_parse(argc, argv, desc, opts, &cfg, sizeof cfg);
        int err = build_options(argstr, kOptionStringSize);
        if (err == 0) err = do_discover(argstr, connect);
        if (err != 0) result = err;
        std::free(argv);
        // Kept only after the parse, so the pieces cfg now points at stay alive.
        g_confLines.push_back(std::move(copy));
    }
    std::free(line);
    std::fclose(file);
    return result;
}

}  // namespace

// A null value means the option was not given and adds nothing; otherwise ",name=value" is
// appended.
int add_argument(char** argstr, int* max_len, const char* arg_str, const char* arg) {
    if (arg == nullptr) return 0;
    return Append(argstr, max_len, ",%s=%s", arg_str, arg);
}

// Zero adds nothing; any other value appends ",name" with no value.
int add_bool_argument(char** argstr, int* max_len, const char* arg_str, int arg) {
    if (arg == 0) return 0;
    return Append(argstr, max_len, ",%s", arg_str);
}

// The result is stored in cfg, so later build_options calls reuse it instead of reading the file;
// a null result leaves the field null, and the next call reads the file again.
char* nvmf_hostnqn_file() {
    cfg.hostnqn = HostFileLine("hostnqn", kHostnqnLength);
    return cfg.hostnqn;
}

char* nvmf_hostid_file() {
    cfg.hostid = HostFileLine("hostid", kHostidLength);
    return cfg.hostid;
}

// The nqn always comes first, as an empty value if none is set, so every later piece can start
// with a comma. The first piece that does not fit stops the rest with -EINVAL, and argstr then
// ends after the last whole piece.
int build_options(char* argstr, int max_len) {
    if (cfg.transport == nullptr) {
        std::fprintf(complaint_stream(), "need a transport (-t) argument\n");
        return -EINVAL;
    }
    // Only four characters are compared, so any transport name that begins with "loop" needs no
    // address.
    if (std::strncmp(cfg.transport, "loop", 4) != 0 && cfg.traddr == nullptr) {
        std::fprintf(complaint_stream(), "need a address (-a) argument\n");
        return -EINVAL;
    }
    if (Append(&argstr, &max_len, "nqn=%s", cfg.nqn != nullptr ? cfg.nqn : "") != 0 ||
        add_argument(&argstr, &max_len, "transport", cfg.transport) != 0 ||
        add_argument(&argstr, &max_len, "traddr", cfg.traddr) != 0 ||
        add_argument(&argstr, &max_len, "host_traddr", cfg.host_traddr) != 0 ||
        add_argument(&argstr, &max_len, "trsvcid", cfg.trsvcid) != 0 ||
        add_argument(&argstr, &max_len, "hostnqn", cfg.hostnqn != nullptr ? cfg.hostnqn : nvmf_hostnqn_file()) != 0 ||
        add_argument(&argstr, &max_len, "hostid", cfg.hostid != nullptr ? cfg.hostid : nvmf_hostid_file()) != 0 ||
        add_argument(&argstr, &max_len, "nr_io_queues", cfg.nr_io_queues) != 0 ||
        add_argument(&argstr, &max_len, "queue_size", cfg.queue_size) != 0 ||
        add_argument(&argstr, &max_len, "keep_alive_tmo", cfg.keep_alive_tmo) != 0 ||
        add_argument(&argstr, &max_len, "reconnect_delay", cfg.reconnect_delay) != 0 ||
        add_argument(&argstr, &max_len, "ctrl_loss_tmo", cfg.ctrl_loss_tmo) != 0 ||
        add_bool_argument(&argstr, &max_len, "duplicate_connect", cfg.duplicate_connect) != 0) {
        return -EINVAL;
    }
    return 0;
}

// Builds an option string in a local buffer from one discovery log entry: the subsystem NQN, the
// host values from cfg, then the fields for its transport. An NVM subsystem entry is connected
// with add_ctrl. A Discovery subsystem entry is a referral and is discovered in turn with connect
// set. Returns the result of that call, or -EINVAL for a skipped entry.
int connect_ctrl(const nvmf_disc_rsp_page_entry* entry) {
    FILE* err = complaint_stream();
    bool referral = false;
    switch (entry->subtype) {
        case NVME_NQN_DISC:
            referral = true;
            break;
        case NVME_NQN_NVME:
            break;
        default:
            std::fprintf(err, "skipping unsupported subtype %d\n", entry->subtype);
            return -EINVAL;
    }
    // The NQN is printed with %.*s and this length, so only that many bytes of the entry field are
    // read.
    int nqn_len = subnqn_len(*entry);
    if (!EntryTextSafe(entry->subnqn, nqn_len, "subnqn")) return -EINVAL;

    char buffer[kOptionStringSize];
    char* p = buffer;
    int left = kOptionStringSize;
    if (Append(&p, &left, "nqn=%.*s", nqn_len, entry->subnqn) != 0 ||
        add_argument(&p, &left, "hostnqn", cfg.hostnqn) != 0 || add_argument(&p, &left, "hostid", cfg.hostid) != 0 ||
        add_argument(&p, &left, "queue_size", cfg.queue_size) != 0 ||
        add_argument(&p, &left, "nr_io_queues", cfg.nr_io_queues) != 0 ||
        add_argument(&p, &left, "host_traddr", cfg.host_traddr) != 0) {
        return -EINVAL;
    }

    // These are lengths from space_strip_len within the fixed field widths; the %.*s below copies
    // only that many bytes.
    int traddr_len = space_strip_len(kTraddrWidth, entry->traddr);
    int trsvcid_len = space_strip_len(kTrsvcidWidth, entry->trsvcid);
    int appended = 0;
    switch (entry->trtype) {
        // RDMA needs an IPv4 or IPv6 address family and sends both address and service id; FC
        // sends only the address; loop sends neither and checks nothing.
        case NVMF_TRTYPE_RDMA:
            if (entry->adrfam != NVMF_ADDR_FAMILY_IP4 && entry->adrfam != NVMF_ADDR_FAMILY_IP6) {
                std::fprintf(err, "skipping unsupported adrfam\n");
                return -EINVAL;
            }
            if (!EntryTextSafe(entry->traddr, traddr_len, "traddr") ||
                !EntryTextSafe(entry->trsvcid, trsvcid_len, "trsvcid")) {
                return -EINVAL;
            }
            appended = Append(&p, &left, ",transport=rdma,traddr=%.*s,trsvcid=%.*s", traddr_len, entry->traddr,
                              trsvcid_len, entry->trsvcid);
            break;
        case NVMF_TRTYPE_FC:
            if (entry->adrfam != NVMF_ADDR_FAMILY_FC) {
                std::fprintf(err, "skipping unsupported adrfam\n");
                return -EINVAL;
            }
            if (!EntryTextSafe(entry->traddr, traddr_len, "traddr")) return -EINVAL;
            appended = Append(&p, &left, ",transport=fc,traddr=%.*s", traddr_len, entry->traddr);
            break;
        case NVMF_TRTYPE_LOOP:
            appended = Append(&p, &left, ",transport=loop");
            break;
        default:
            std::fprintf(err, "skipping unsupported transport %d\n", entry->trtype);
            return -EINVAL;
    }
    // Nonzero only when the transport piece did not fit.
    if (appended != 0) return appended;

    if (!referral) return add_ctrl(buffer);
    // The key is built from the string just made, so it matches the key do_discover records for
    // the same controller.
    if (Visited(ControllerKey(buffer))) {
        std::fprintf(err, "skipping referral to a discovery controller already visited\n");
        return -EINVAL;
    }
    // Example: with kMaxReferralDepth 8, referrals nested up to depth 8 are followed, and the
    // ninth level is skipped.
    if (g_referralDepth >= kMaxReferralDepth) {
        std::fprintf(err, "skipping referral deeper than %d discovery controllers\n", kMaxReferralDepth);
        return -EINVAL;
    }
    // Raising the depth around the nested discovery makes it keep g_visited rather than clear it;
    // lowering it again lets sibling referrals start at the same depth.
    ++g_referralDepth;
    int result = do_discover(buffer, true);
    --g_referralDepth;
    return result;
}

void connect_ctrls(const nvmf_disc_rsp_page_hdr* log, uint32_t numrec) {
    // The entries follow the header directly in memory, and numrec gives their count.
    const auto* entries = reinterpret_cast<const nvmf_disc_rsp_page_entry*>(log + 1);
    // Each result is dropped, so a skipped or failing entry does not stop the others.
    for (uint32_t i = 0; i < numrec; ++i) connect_ctrl(&entries[i]);
}

// Connects to the Discovery controller that argstr names, fetches its log page and removes the
// controller again. It then connects the entries, saves them raw to cfg.raw, or prints them.
// Returns add_ctrl's negative error or the log-page outcome itself, with DISC_OK included; each
// other outcome gets one message.
int do_discover(const char* argstr, bool connect) {
    // Depth 0 marks a new discovery rather than a referral, so the visited list starts over.
    if (g_referralDepth == 0) g_visited.clear();
    // Recorded before any entries are followed, so a referral back to this controller is refused.
    g_visited.push_back(ControllerKey(argstr));

    int instance = add_ctrl(argstr);
    if (instance < 0) return instance;
    char dev[32];
    // The instance number from add_ctrl names the device that the log page is read through.
    std::snprintf(dev, sizeof dev, "/dev/nvme%d", instance);
    nvmf_disc_rsp_page_hdr* log = nullptr;
    uint32_t numrec = 0;
    int ret = nvmf_get_log_page_discovery(dev, &log, &numrec);
    // The log is already in memory by now, so the controller is removed whatever ret is.
    remove_ctrl(instance);

    FILE* err = complaint_stream();
    switch (ret) {
        case DISC_OK:
            // connect is checked before raw, so with connect set nothing is written to cfg.raw.
            if (connect) {
                connect_ctrls(log, numrec);
            } else if (cfg.raw != nullptr) {
                save_discovery_log(cfg.raw, log, numrec);
            } else {
                print_discovery_log(log, numrec);
            }
            std::free(log);
            break;
        case DISC_NO_LOG:
            std::fprintf(err, "No discovery log entries to fetch.\n");
            break;
        case DISC_GET_NUMRECS:
            std::fprintf(err, "Get number of discovery log entries failed.\n");
            break;
        case DISC_GET_LOG:
            std::fprintf(err, "Get discovery log entries failed.\n");
            break;
        case DISC_NOT_EQUAL:
            std::fprintf(err, "Numrec values of last two get discovery log page not equal\n");
            break;
        default:
            std::fprintf(err, "Get discovery log page failed: %d\n", ret);
            break;
    }
    return ret;
}

int discover(const char* desc, int argc, char** argv, bool connect) {
    // The parse builds on cfg as earlier calls left it.
    int err = argconfig_parse(argc, argv, desc, kDiscoverOptions, &cfg, sizeof cfg);
    if (err != 0) return err;
    // The Discovery NQN is for this call only: a later connect without -n
    // must not find it.
    char* nqn = cfg.nqn;
    cfg.nqn = const_cast<char*>(kDiscoveryNqn);
    char argstr[kOptionStringSize];
    int result = 0;
    // Either a transport or an address selects the command line, but build_options still requires
    // both unless the transport is loop.
    if (cfg.transport != nullptr || cfg.traddr != nullptr) {
        result = build_options(argstr, kOptionStringSize);
        if (result == 0) result = do_discover(argstr, connect);
    } else {
        result = DiscoverFromConfFile(desc, argstr, kDiscoverOptions, connect);
    }
    // Restored on both paths, including a failure in build_options.
    cfg.nqn = nqn;
    return result;
}

// build_options runs before the -n check, so a missing transport or address is reported first. The
// NQN is checked here because build_options writes an empty one when none is set. Any instance
// number counts as success and returns 0.
int connect(const char* desc, int argc, char** argv) {
    int err = argconfig_parse(argc, argv, desc, kConnectOptions, &cfg, sizeof cfg);
    if (err != 0) return err;
    char argstr[kOptionStringSize];
    err = build_options(argstr, kOptionStringSize);
    if (err != 0) return err;
    if (cfg.nqn == nullptr) {
        std::fprintf(complaint_stream(), "need a -n argument\n");
        return -EINVAL;
    }
    int instance = add_ctrl(argstr);
    return instance < 0 ? instance : 0;
}

int disconnect(const char* desc, int argc, char** argv) {
    int err = argconfig_parse(argc, argv, desc, kDisconnectOptions, &cfg, sizeof cfg);
    if (err != 0) return err;
    // Both may be given, and then both run; when -d is given, its result replaces the one from -n.
    if (cfg.nqn == nullptr && cfg.device == nullptr) {
        std::fprintf(complaint_stream(), "need a -n or -d argument\n");
        return -EINVAL;
    }
    int result = 0;
    if (cfg.nqn != nullptr) {
        // A non-negative count is the number of controllers disconnected, and it is reported on
        // the print stream.
        int count = disconnect_by_nqn(cfg.nqn);
        if (count < 0) {
            std::fprintf(complaint_stream(), "Failed to disconnect by NQN: %s\n", cfg.nqn);
            result = count;
        } else {
            std::fprintf(print_stream(), "NQN:%s disconnected %d controller(s)\n", cfg.nqn, count);
        }
    }
    if (cfg.device != nullptr) {
        result = disconnect_by_device(cfg.device);
        if (result != 0) std::fprintf(complaint_stream(), "Failed to disconnect by device name: %s\n", cfg.device);
    }
    return result;
}

}  // namespace nvmetool
