/*
 * Checks the discovery-log helpers one at a time: printing a log page, saving it raw to a file,
 * counting the records a buffer of a given size can hold, deciding whether a text may be pasted
 * into an option string, and measuring a fixed-width field without its trailing padding. Pages
 * come from sim::DiscoveryLogPage as byte vectors, and Header lets the helpers read the start of
 * such a vector as the page header. The printing and saving tests install CapturedStreams so that
 * both the tool's output and its complaint text can be compared exactly. The file tests make their
 * own mkdtemp directory and remove what they put there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CapturedStreams.h"
#include "FabricsHost.h"
#include "nvme/fabrics-discovery-log.h"

namespace {

using sim::DiscoveryRecord;

// The pointer is only valid while the vector lives and is not resized, so each test keeps its page
// alive for as long as it calls the helpers.
const nvmf_disc_rsp_page_hdr* Header(const std::vector<uint8_t>& page) {
    return reinterpret_cast<const nvmf_disc_rsp_page_hdr*>(page.data());
}

// One entry of each kind the listing tells apart: an RDMA entry with its
// transport-specific lines, a fibre-channel referral, a loop entry with an
// all-blank service id, and transport types outside the table (3, 255).
std::vector<uint8_t> MixedLog() {
    // Fields left unset keep sim::DiscoveryRecord's defaults, which the expected listing prints as
    // trtype rdma, adrfam ipv4, subtype nvme subsystem and portid 1.
    DiscoveryRecord rdma;
    rdma.trsvcid = "4420";
    rdma.subnqn = "nqn.2026-01.example:disk1";
    rdma.traddr = "192.168.1.5";
    // The listing turns treq 2 into "not required", prtype 4 into "roce-v2" and qptype 2 into
    // "datagram", and prints pkey 0xbeef in hex.
    rdma.treq = 2;
    rdma.portid = 65535;
    rdma.prtype = 4;
    rdma.qptype = 2;
    rdma.pkey = 0xbeef;
    // The fibre-channel entry is a referral, subtype 1, which the listing names "discovery
    // subsystem"; it gets no rdma_ lines.
    DiscoveryRecord fc;
    fc.trtype = 2;
    fc.adrfam = 4;
    fc.subtype = 1;
    fc.subnqn = "nqn.2014-08.org.nvmexpress.discovery";
    fc.traddr = "nn-0x1000:pn-0x2000";
    DiscoveryRecord loop;
    // trtype 254 prints as "loop", while adrfam 9, subtype 7 and treq 3 fall outside their tables
    // and print as "unrecognized"; trsvcid and traddr stay blank.
    loop.trtype = 254;
    loop.adrfam = 9;
    loop.subtype = 7;
    loop.treq = 3;
    loop.subnqn = "loop-target";
    DiscoveryRecord tcp;
    // trtype 3 is outside the listing's table, so this entry prints "unrecognized" even though its
    // address fields are set.
    tcp.trtype = 3;
    tcp.trsvcid = "8009";
    tcp.traddr = "10.0.0.1";
    tcp.subnqn = "nqn.tcp";
    DiscoveryRecord max;
    max.trtype = 255;
    max.subnqn = std::string(256, 'q');  // no terminator inside the field
    max.traddr = "a";
    // The generation counter is the largest 64-bit value and must print in full as
    // 18446744073709551615, and the header claims exactly the five entries given.
    return sim::DiscoveryLogPage(18446744073709551615ull, 5, {rdma, fc, loop, tcp, max});
}

// The 256-character subnqn of entry 4 is appended outside the literal; the label lines of an empty
// trsvcid or traddr keep their trailing space.
const std::string kMixedListing = std::string(
                                      "\nDiscovery Log Number of Records 5, Generation counter 18446744073709551615\n"
                                      "=====Discovery Log Entry 0======\n"
                                      "trtype:  rdma\n"
                                      "adrfam:  ipv4\n"
                                      "subtype: nvme subsystem\n"
                                      "treq:    not required\n"
                                      "portid:  65535\n"
                                      "trsvcid: 4420\n"
                                      "subnqn:  nqn.2026-01.example:disk1\n"
                                      "traddr:  192.168.1.5\n"
                                      "rdma_prtype: roce-v2\n"
                                      "rdma_qptype: datagram\n"
                                      "rdma_cms:    rdma-cm\n"
                                      "rdma_pkey: 0xbeef\n"
                                      "=====Discovery Log Entry 1======\n"
                                      "trtype:  fibre-channel\n"
                                      "adrfam:  fibre-channel\n"
                                      "subtype: discovery subsystem\n"
                                      "treq:    not specified\n"
                                      "portid:  1\n"
                                      "trsvcid: \n"
                                      "subnqn:  nqn.2014-08.org.nvmexpress.discovery\n"
                                      "traddr:  nn-0x1000:pn-0x2000\n"
                                      "=====Discovery Log Entry 2======\n"
                                      "trtype:  loop\n"
                                      "adrfam:  unrecognized\n"
                                      "subtype: unrecognized\n"
                                      "treq:    unrecognized\n"
                                      "portid:  1\n"
                                      "trsvcid: \n"
                                      "subnqn:  loop-target\n"
                                      "traddr:  \n"
                                      "=====Discovery Log Entry 3======\n"
                                      "trtype:  unrecognized\n"
                                      "adrfam:  ipv4\n"
                                      "subtype: nvme subsystem\n"
                                      "treq:    not specified\n"
                                      "portid:  1\n"
                                      "trsvcid: 8009\n"
                                      "subnqn:  nqn.tcp\n"
                                      "traddr:  10.0.0.1\n"
                                      "=====Discovery Log Entry 4======\n"
                                      "trtype:  unrecognized\n"
                                      "adrfam:  ipv4\n"
                                      "subtype: nvme subsystem\n"
                                      "treq:    not specified\n"
                                      "portid:  1\n"
                                      "trsvcid: \n") +
                                  "subnqn:  " + std::string(256, 'q') + "\n" + "traddr:  a\n";

TEST(FabricsDiscoveryLogTest, ListingOfEveryKindOfEntry) {
    std::vector<uint8_t> page = MixedLog();
    nvmetest::CapturedStreams streams;
    // The record count is passed in separately from the header's own count; here both are 5.
    nvmetool::print_discovery_log(Header(page), 5);
    EXPECT_EQ(streams.out(), kMixedListing);
    EXPECT_EQ(streams.err(), "");
}

// Saving two records must write the 1024-byte header and two 1024-byte entries, 3072 bytes in all,
// and report the path on the output stream.
TEST(FabricsDiscoveryLogTest, RawSaveWritesHeaderAndEntriesPrivately) {
    std::vector<uint8_t> page = MixedLog();
    char dir[] = "/tmp/fabrics-raw-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/log.raw";
    {
        // This leftover file is larger than the 3072 bytes the save writes, so the byte-for-byte
        // comparison below only holds if the save truncates it on open.
        std::ofstream stale(path);
        stale << std::string(9000, 'x');  // truncated, not overwritten in part
    }
    nvmetest::CapturedStreams streams;
    EXPECT_EQ(nvmetool::save_discovery_log(path.c_str(), Header(page), 2), 0);
    EXPECT_EQ(streams.out(), "Discovery log is saved to " + path + "\n");
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    // Only the first 3072 bytes of the page are expected; the three further entries MixedLog built
    // must not be written.
    EXPECT_EQ(saved.str(), std::string(page.begin(), page.begin() + 3 * 1024));

    // The parent directory does not exist, so the open fails; the save must return -1 and complain
    // with the path and the strerror text.
    std::string missing = std::string(dir) + "/no/such/dir";
    EXPECT_EQ(nvmetool::save_discovery_log(missing.c_str(), Header(page), 1), -1);
    // The complaint stream was empty before, since the first save complained about nothing, so it
    // holds this one message only.
    EXPECT_EQ(streams.err(), "failed to open " + missing + ": No such file or directory\n");
    unlink(path.c_str());
    rmdir(dir);
}

// With umask set to 0 the file's mode shows exactly what the save asks for: 0600, and 1024 bytes
// for a header with no entries.
TEST(FabricsDiscoveryLogTest, RawSaveCreatesModeSixHundred) {
    std::vector<uint8_t> page = sim::DiscoveryLogPage(1, 0, {});
    char dir[] = "/tmp/fabrics-mode-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/log.raw";
    mode_t old = umask(0);
    nvmetest::CapturedStreams streams;
    EXPECT_EQ(nvmetool::save_discovery_log(path.c_str(), Header(page), 0), 0);
    // The umask is put back at once so that later tests in this process are not affected by it.
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 1024);
    unlink(path.c_str());
    rmdir(dir);
}

// The count is the smaller of the low 32 bits of numrec and the number of whole 1024-byte entries
// after the 1024-byte header. For example, with numrec 3 and 3*1024+1023 bytes, (4095 - 1024) /
// 1024 = 2 entries fit, so 2 is returned. With numrec 0x400000, 1024 + 0x400000 * 1024 wraps to
// 1024 in 32 bits, yet the answer is still bounded by the 2048 bytes and comes out as 1.
TEST(FabricsDiscoveryLogTest, RecordCountIsBoundedByTheBytes) {
    struct Case {
        uint64_t numrec;
        size_t bytes;
        uint32_t records;
    } cases[] = {
        {3, 4 * 1024, 3},
        {3, 3 * 1024 + 1023, 2},         // a partial entry does not count
        {0xFFFFFFFFull, 2 * 1024, 1},    // huge count
        {0x100000002ull, 10 * 1024, 2},  // only the low 32 bits count
        {0x400000, 2 * 1024, 1},         // 1024 + n * 1024 wraps to 1024 in 32 bits
        {5, 1023, 0},                    // not even a header
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> page = sim::DiscoveryLogPage(0, c.numrec, {});
        // The page grows to at least the claimed byte count so the helper can read every byte it
        // is told exists; max keeps it from shrinking below the header that was built.
        page.resize(std::max<size_t>(c.bytes, page.size()));
        EXPECT_EQ(nvmetool::discovery_log_records(Header(page), c.bytes), c.records) << c.numrec << " " << c.bytes;
    }
}

// The length is passed separately so that an embedded NUL is seen and refused. Comma, newline, tab
// and other bytes below 0x20 are unsafe, while bytes above 0x7f, '~' and the empty text are
// accepted.
TEST(FabricsDiscoveryLogTest, TextsThatWouldSplitAnOptionString) {
    struct Case {
        std::string text;
        bool safe;
    } cases[] = {
        {"nqn.2014-08.org.nvmexpress:uuid:1234", true},
        {"192.168.0.1", true},
        {"", true},
        {"nqn.a,transport=loop", false},
        {"10.0.0.1\nhostnqn=x", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"\x1f", false},
        {"caf\xc3\xa9 ~", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nvmetool::option_text_safe(c.text.data(), c.text.size()), c.safe) << c.text;
    }
}

// Trailing spaces and NULs are both stripped from a 32-byte field, but a space inside the text
// stays, so "a b" followed by padding measures 3; a field with no padding measures 32.
TEST(FabricsDiscoveryLogTest, SpaceStripLength) {
    struct Case {
        std::string field;
        int expected;
    } cases[] = {
        {std::string(32, ' '), 0},          {std::string(32, '\0'), 0},
        {"4420" + std::string(28, ' '), 4}, {"a b" + std::string(3, '\0') + std::string(26, ' '), 3},
        {std::string(32, 'x'), 32},
    };
    for (const Case& c : cases) EXPECT_EQ(nvmetool::space_strip_len(32, c.field.data()), c.expected) << c.field;
}

}  // namespace
