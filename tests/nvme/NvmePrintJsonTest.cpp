/*
 * Checks the JSON printers by running each one under Capture, turning its text into slash-joined
 * key paths with flatten, and comparing keys and values with numbers read back from the same raw
 * bytes. Most pages are filled by fill so that every field holds distinct bytes. Each Field table
 * gives a key, a byte offset and a width. expected_value reads that field little-endian, or as a
 * float-formatted 128-bit counter when it is 16 bytes wide. keys_of turns a table into the key
 * order the printer must follow. A few tests compare the exact output text, to pin down
 * indentation, separators and how the object ends.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "JsonCapture.h"
#include "JsonFlat.h"
#include "ProductNameFixture.h"
#include "nvme/nvme-models.h"
#include "nvme/nvme-print-common.h"
#include "nvme/nvme-print-json.h"

using namespace nvmetool;
using nvmetool_test::Capture;
using nvmetool_test::Flat;
using nvmetool_test::flatten;

namespace {

// Bytes that differ from field to field and set the top bits of wide fields.
void fill(void* page, size_t size, unsigned seed) {
    // Byte i gets (i * 131 + seed * 29 + 17) mod 256. Because 131 is odd, any 256 consecutive
    // bytes are all different. For example, seed 1 gives 46 at i = 0 and 177 at i = 1, and 177 has
    // its top bit set.
    auto* bytes = static_cast<uint8_t*>(page);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + seed * 29 + 17);
}

// Builds the value from the highest byte down, shifting left by 8 each step, so bytes {0x34, 0x12}
// read as 0x1234. It is used only for widths up to 8; 16-byte fields go through counter_text
// instead.
uint64_t le(const void* page, size_t offset, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(page) + offset;
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

std::string counter_text(const void* page, size_t offset) {
    char text[80];
    // Uses the same int128_to_double conversion and %Lf format as the printers, so a counter of 7
    // gives "7.000000".
    std::snprintf(text, sizeof text, "%Lf", int128_to_double(static_cast<const uint8_t*>(page) + offset));
    return text;
}

// Gives two lowercase hex digits per byte in memory order, with no separators. digits holds two
// characters and the terminating NUL.
std::string hex(const void* page, size_t offset, size_t size) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<const uint8_t*>(page)[offset + i]);
        text += digits;
    }
    return text;
}

// One number field of a page: its key, where it is and how wide; width 16
// is a 128-bit counter printed as a float.
struct Field {
    const char* key;
    // Offset in bytes from the start of whatever pointer is passed as the page, which may be one
    // array element such as a power state.
    size_t offset;
    size_t size;
};

std::string expected_value(const void* page, const Field& f) {
    // Width 16 takes the float path. Any other width reads an unsigned integer of that many bytes
    // and prints it in decimal, e.g. {"vid", 0, 2} reads bytes 0 and 1.
    return f.size == 16 ? counter_text(page, f.offset) : std::to_string(le(page, f.offset, f.size));
}

// Runs a printer, checks how its text ends and reads it back.
Flat printed(const std::function<void()>& printer, bool line_break = true) {
    Capture capture;
    printer();
    const std::string text = capture.out();
    // These are EXPECTs, not ASSERTs, so the text is still flattened and the test reports every
    // mismatch at once.
    EXPECT_FALSE(text.empty());
    // line_break is false for the list printers, whose output ends at the closing brace without a
    // newline.
    if (line_break) {
        EXPECT_EQ(text.substr(text.size() - 2), "}\n");
    } else {
        EXPECT_EQ(text.back(), '}');
    }
    Flat flat = flatten(text);
    // On a parse failure the raw text is printed to help diagnose the output.
    EXPECT_TRUE(flat.parsed) << text;
    return flat;
}

// The prefix plus the key forms the lookup path, e.g. "psds/1/" + "max_power". Offsets are taken
// from the page pointer, so an element pointer such as &ctrl.psd[i] works with element-relative
// tables.
void expect_fields(const Flat& flat, const std::string& prefix, const void* page, const std::vector<Field>& fields) {
    for (const Field& f : fields) {
        EXPECT_EQ(flat[prefix + f.key], expected_value(page, f)) << prefix << f.key;
    }
}

// Keeps table order, so a table can be compared directly with the printer's key order.
std::vector<std::string> keys_of(const std::vector<Field>& fields) {
    std::vector<std::string> keys;
    for (const Field& f : fields) keys.push_back(f.key);
    return keys;
}

// The fields before the serial number. The bytes from sn to fr are strings and are checked on
// their own.
const std::vector<Field> kCtrlHead = {{"vid", 0, 2}, {"ssvid", 2, 2}};
// Number fields between fr and subnqn, in printing order. tnvmcap and unvmcap are 16 bytes wide
// and so are expected as float text.
const std::vector<Field> kCtrlBody = {
    {"rab", 72, 1},       {"ieee", 73, 3},      {"cmic", 76, 1},    {"mdts", 77, 1},       {"cntlid", 78, 2},
    {"ver", 80, 4},       {"rtd3r", 84, 4},     {"rtd3e", 88, 4},   {"oaes", 92, 4},       {"ctratt", 96, 4},
    {"rrls", 100, 2},     {"oacs", 256, 2},     {"acl", 258, 1},    {"aerl", 259, 1},      {"frmw", 260, 1},
    {"lpa", 261, 1},      {"elpe", 262, 1},     {"npss", 263, 1},   {"avscc", 264, 1},     {"apsta", 265, 1},
    {"wctemp", 266, 2},   {"cctemp", 268, 2},   {"mtfa", 270, 2},   {"hmpre", 272, 4},     {"hmmin", 276, 4},
    {"tnvmcap", 280, 16}, {"unvmcap", 296, 16}, {"rpmbs", 312, 4},  {"edstt", 316, 2},     {"dsto", 318, 1},
    {"fwug", 319, 1},     {"kas", 320, 2},      {"hctma", 322, 2},  {"mntmt", 324, 2},     {"mxtmt", 326, 2},
    {"sanicap", 328, 4},  {"hmminds", 332, 4},  {"hmmaxd", 336, 2}, {"nsetidmax", 338, 2}, {"sqes", 512, 1},
    {"cqes", 513, 1},     {"maxcmd", 514, 2},   {"nn", 516, 4},     {"oncs", 520, 2},      {"fuses", 522, 2},
    {"fna", 524, 1},      {"vwc", 525, 1},      {"awun", 526, 2},   {"awupf", 528, 2},     {"nvscc", 530, 1},
    {"acwu", 532, 2},     {"sgls", 536, 4},
};
// Fields after subnqn and before the power-state array.
const std::vector<Field> kCtrlTail = {
    {"ioccsz", 1792, 4}, {"iorcsz", 1796, 4}, {"icdoff", 1800, 2}, {"ctrattr", 1802, 1}, {"msdbd", 1803, 1}};
// Offsets within one power-state entry, not within the controller page.
const std::vector<Field> kPowerState = {{"max_power", 0, 2},   {"flags", 3, 1},         {"entry_lat", 4, 4},
                                        {"exit_lat", 8, 4},    {"read_tput", 12, 1},    {"read_lat", 13, 1},
                                        {"write_tput", 14, 1}, {"write_lat", 15, 1},    {"idle_power", 16, 2},
                                        {"idle_scale", 18, 1}, {"active_power", 20, 2}, {"active_work_scale", 22, 1}};

// Fills the page with seed 1, then overwrites the string fields with awkward cases. sn holds a
// quote, a backslash and a NUL followed by junk. mn holds a tab. fr fills all 8 bytes with no
// terminator. subnqn is cleared before the copy, so the rest of it is NUL.
nvme_id_ctrl controller(uint8_t npss) {
    nvme_id_ctrl ctrl;
    fill(&ctrl, sizeof ctrl, 1);
    // Ten bytes: S, N, quote, 1, backslash, NUL and "junk". The printer is expected to stop at the
    // NUL and to escape the quote and backslash so that they read back unchanged.
    std::memcpy(ctrl.sn, "SN\"1\\\0junk", 10);
    std::memcpy(ctrl.mn, "Model with\ttab", 15);
    std::memset(ctrl.fr, 'F', sizeof ctrl.fr);  // all 8 characters, no NUL
    std::memset(ctrl.subnqn, 0, sizeof ctrl.subnqn);
    std::strcpy(ctrl.subnqn, "nqn.2014-08.org.example:subsystem");
    ctrl.npss = npss;
    return ctrl;
}

// npss 2 should give three power states, because the printer emits npss + 1 entries.
TEST(NvmeJsonIdCtrl, PrintsEveryFieldOfThePageInOrder) {
    const nvme_id_ctrl ctrl = controller(2);
    const Flat flat = printed([&] { json_nvme_id_ctrl(&ctrl, 0, nullptr); });

    std::vector<std::string> keys = keys_of(kCtrlHead);
    for (const char* k : {"sn", "mn", "fr"}) keys.push_back(k);
    for (const std::string& k : keys_of(kCtrlBody)) keys.push_back(k);
    keys.push_back("subnqn");
    for (const std::string& k : keys_of(kCtrlTail)) keys.push_back(k);
    keys.push_back("psds");
    // Checks the full top-level order: head, the three strings, body, subnqn, tail and then psds.
    EXPECT_EQ(flat.keys(""), keys);

    expect_fields(flat, "", &ctrl, kCtrlHead);
    expect_fields(flat, "", &ctrl, kCtrlBody);
    expect_fields(flat, "", &ctrl, kCtrlTail);
    EXPECT_EQ(flat["sn"], "SN\"1\\");
    EXPECT_EQ(flat["mn"], "Model with\ttab");
    EXPECT_EQ(flat["fr"], "FFFFFFFF");
    EXPECT_EQ(flat["subnqn"], "nqn.2014-08.org.example:subsystem");
    // ASSERT, so that the loop below never looks up entries that were not printed.
    ASSERT_EQ(flat.keys("psds").size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string prefix = "psds/" + std::to_string(i) + "/";
        EXPECT_EQ(flat.keys("psds/" + std::to_string(i)), keys_of(kPowerState));
        expect_fields(flat, prefix, &ctrl.psd[i], kPowerState);
    }
}

// The count is npss + 1 capped at 32: 0 gives 1, 31 gives 32, and 255 (which would be 256) also
// gives 32.
TEST(NvmeJsonIdCtrl, PowerStatesFollowNpssUpToThePagesThirtyTwo) {
    const struct {
        uint8_t npss;
        size_t states;
    } cases[] = {{0, 1}, {31, 32}, {255, 32}};
    for (const auto& c : cases) {
        const nvme_id_ctrl ctrl = controller(c.npss);
        const Flat flat = printed([&] { json_nvme_id_ctrl(&ctrl, 0, nullptr); });
        EXPECT_EQ(flat.keys("psds").size(), c.states) << int{c.npss};
    }
}

TEST(NvmeJsonIdCtrl, SubnqnOnlyWhenItsFirstByteIsSet) {
    nvme_id_ctrl ctrl = controller(0);
    std::memset(ctrl.subnqn, ' ', sizeof ctrl.subnqn);
    Flat flat = printed([&] { json_nvme_id_ctrl(&ctrl, 0, nullptr); });
    // A field that is entirely spaces is printed whole, not trimmed to an empty string.
    EXPECT_EQ(flat["subnqn"], std::string(256, ' '));

    // Only the first byte is cleared. The test expects the key to vanish even though the rest of
    // the field is still spaces.
    ctrl.subnqn[0] = '\0';
    flat = printed([&] { json_nvme_id_ctrl(&ctrl, 0, nullptr); });
    EXPECT_FALSE(flat.has("subnqn"));
}

// The callback is a plain function pointer with no context, so the pointer it received is recorded
// in a global for the test to inspect.
const uint8_t* g_vendor_area = nullptr;
void vendor_pairs(const uint8_t* vs, json_object* root) {
    g_vendor_area = vs;
    json_object_add_value_uint(root, "vendor_byte", vs[0]);
}

TEST(NvmeJsonIdCtrl, TheVendorCallbackAddsAfterThePowerStates) {
    const nvme_id_ctrl ctrl = controller(0);
    // With the VS flag the printer calls the callback with the page's vendor area and the root
    // object. The pair the callback adds must come after psds.
    const Flat flat = printed([&] { json_nvme_id_ctrl(&ctrl, VS, vendor_pairs); });
    EXPECT_EQ(g_vendor_area, ctrl.vs);
    const std::vector<std::string> keys = flat.keys("");
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], "psds");
    EXPECT_EQ(keys.back(), "vendor_byte");
    EXPECT_EQ(flat["vendor_byte"], std::to_string(ctrl.vs[0]));
}

// Offsets in nvme_id_ns. nvmcap is 16 bytes wide and is expected as float text.
const std::vector<Field> kNamespace = {{"nsze", 0, 8},   {"ncap", 8, 8},    {"nuse", 16, 8},   {"nsfeat", 24, 1},
                                       {"nlbaf", 25, 1}, {"flbas", 26, 1},  {"mc", 27, 1},     {"dpc", 28, 1},
                                       {"dps", 29, 1},   {"nmic", 30, 1},   {"rescap", 31, 1}, {"fpi", 32, 1},
                                       {"nawun", 34, 2}, {"nawupf", 36, 2}, {"nacwu", 38, 2},  {"nabsn", 40, 2},
                                       {"nabo", 42, 2},  {"nabspf", 44, 2}, {"noiob", 46, 2},  {"nvmcap", 48, 16}};
// Offsets within one LBA format entry.
const std::vector<Field> kLbaFormat = {{"ms", 0, 2}, {"ds", 2, 1}, {"rp", 3, 1}};

TEST(NvmeJsonIdNs, PrintsEveryFieldAndTheFormatsUpToSixteen) {
    const struct {
        uint8_t nlbaf;
        size_t formats;
    } cases[] = {{0, 1}, {3, 4}, {15, 16}, {200, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.nlbaf});
        nvme_id_ns ns;
        fill(&ns, sizeof ns, 2);
        ns.nlbaf = c.nlbaf;
        const Flat flat = printed([&] { json_nvme_id_ns(&ns, 0); });

        std::vector<std::string> keys = keys_of(kNamespace);
        // eui64 is printed before nguid, although its bytes (120) lie after nguid's (104).
        for (const char* k : {"eui64", "nguid", "lbafs"}) keys.push_back(k);
        EXPECT_EQ(flat.keys(""), keys);
        expect_fields(flat, "", &ns, kNamespace);
        EXPECT_EQ(flat["eui64"], hex(&ns, 120, 8));
        EXPECT_EQ(flat["nguid"], hex(&ns, 104, 16));
        ASSERT_EQ(flat.keys("lbafs").size(), c.formats);
        for (size_t i = 0; i < c.formats; ++i) {
            expect_fields(flat, "lbafs/" + std::to_string(i) + "/", &ns.lbaf[i], kLbaFormat);
        }
    }
}

TEST(NvmeJsonIdNsDescs, WalksTheListAndRepeatsKeys) {
    uint8_t list[4096] = {};
    size_t pos = 0;
    // Writes a 4-byte header with the type and length, leaving the other two bytes zero. The
    // payload that follows uses 0xA0 + pos + i, so every identifier differs. pos then advances by
    // 4 plus the payload size.
    auto add = [&](uint8_t type, uint8_t length, size_t bytes) {
        list[pos] = type;
        list[pos + 1] = length;
        for (size_t i = 0; i < bytes; ++i) list[pos + 4 + i] = static_cast<uint8_t>(0xA0 + pos + i);
        pos += 4 + bytes;
    };
    add(2, 16, 16);  // NGUID
    const size_t eui = pos;
    add(1, 8, 8);    // EUI-64, 20 bytes after the NGUID
    add(3, 16, 16);  // UUID: walked over, not shown
    const size_t again = pos;
    add(1, 8, 8);
    const Flat flat = printed([&] { json_nvme_id_ns_descs(list); });
    // The NGUID entry is 4 + 16 bytes long, so the EUI-64 header lands at 20.
    ASSERT_EQ(eui, 20u);
    // flat.fields keeps duplicate keys in output order. That lets both eui64 pairs be checked,
    // while the UUID entry adds no pair.
    ASSERT_EQ(flat.fields.size(), 3u);
    EXPECT_EQ(flat.fields[0], std::make_pair(std::string("nguid"), hex(list, 4, 16)));
    EXPECT_EQ(flat.fields[1], std::make_pair(std::string("eui64"), hex(list, eui + 4, 8)));
    EXPECT_EQ(flat.fields[2], std::make_pair(std::string("eui64"), hex(list, again + 4, 8)));
}

TEST(NvmeJsonIdNsDescs, StopsAtTheEndOfTheList) {
    // On the heap, so that the sanitizer build sees a read past the list.
    std::vector<uint8_t> list(4096, 0);
    size_t pos = 0;
    // Each unknown entry spans 4 + 252 = 256 bytes, so after 15 of them pos is 3840.
    for (int i = 0; i < 15; ++i, pos += 256) {
        list[pos] = 9;  // unknown type: 4 + nidl further
        list[pos + 1] = 252;
    }
    list[pos] = 1;  // EUI-64 at 3840
    list[pos + 1] = 8;
    list[pos + 4] = 0xEE;
    // The EUI-64 entry takes 4 + 8 bytes, giving 3852. The next unknown entry then spans 4 + 228 =
    // 232 bytes, giving 4084.
    pos += 12;
    list[pos] = 9;
    list[pos + 1] = 228;
    pos += 232;
    ASSERT_EQ(pos, 4084u);
    // The header fits, but its 16-byte identifier would end at 4104, past the 4096-byte list. It
    // must be skipped rather than read.
    list[pos] = 2;  // an NGUID header whose identifier would not fit
    list[pos + 1] = 16;
    const Flat flat = printed([&] { json_nvme_id_ns_descs(list.data()); });
    ASSERT_EQ(flat.fields.size(), 1u);
    // Only the payload's first byte was set, so the remaining seven bytes print as zeros.
    EXPECT_EQ(flat.fields[0], std::make_pair(std::string("eui64"), std::string("ee00000000000000")));
}

// Offsets within one error log entry.
const std::vector<Field> kErrorEntry = {{"error_count", 0, 8},
                                        {"sqid", 8, 2},
                                        {"cmdid", 10, 2},
                                        {"status_field", 12, 2},
                                        {"parm_error_location", 14, 2},
                                        {"lba", 16, 8},
                                        {"nsid", 24, 4},
                                        {"vs", 28, 1},
                                        {"cs", 32, 8}};

TEST(NvmeJsonErrorLog, OneObjectPerEntry) {
    nvme_error_log_page log[3];
    fill(log, sizeof log, 3);
    // A count of zero or below must still give an "errors" key holding an empty array.
    for (int entries : {3, 0, -2}) {
        SCOPED_TRACE(entries);
        const Flat flat = printed([&] { json_error_log(log, entries, "/dev/nvme0"); });
        EXPECT_EQ(flat.keys(""), std::vector<std::string>{"errors"});
        const size_t count = entries > 0 ? static_cast<size_t>(entries) : 0;
        ASSERT_EQ(flat.keys("errors").size(), count);
        for (size_t i = 0; i < count; ++i) {
            const std::string prefix = "errors/" + std::to_string(i);
            EXPECT_EQ(flat.keys(prefix), keys_of(kErrorEntry));
            expect_fields(flat, prefix + "/", &log[i], kErrorEntry);
        }
    }
}

// Bit 0 of cdw11 selects the extended form, with a 64-byte header and 64-byte entries; otherwise
// both are 24 bytes. The entry count is the smaller of regctl and the whole entries that fit after
// the header. For example, 24 + 2 * 24 + 23 bytes with regctl 3 gives 2, and 128 extended bytes
// with regctl 0x0102 gives 1. cdw11 3 also has bit 0 set. Header pairs are still expected for
// lengths as short as 10 bytes.
TEST(NvmeJsonResvReport, EntriesBoundedByTheCountAndTheBytes) {
    const struct {
        uint32_t cdw11;
        int bytes;
        uint16_t regctl;
        size_t entries;  // expected
    } cases[] = {
        {0, 24 + 3 * 24, 3, 3}, {0, 24 + 3 * 24, 2, 2}, {0, 24 + 2 * 24 + 23, 3, 2},
        {0, 24, 5, 0},          {1, 64 + 2 * 64, 2, 2}, {1, 64 + 64, 0x0102, 1},
        {3, 64 + 63, 1, 0},     {0, 23, 5, 0},          {0, 10, 5, 0},
        {1, 63, 5, 0},          {1, 10, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cdw11) + " " + std::to_string(c.bytes));
        // The vector is exactly the length passed, so a sanitizer build flags any read past it.
        std::vector<uint8_t> data(static_cast<size_t>(c.bytes));
        fill(data.data(), data.size(), 4);
        // regctl is stored little-endian at offsets 5 and 6, over the filled bytes, to control the
        // entry limit.
        data[5] = static_cast<uint8_t>(c.regctl);
        data[6] = static_cast<uint8_t>(c.regctl >> 8);
        const bool ext = c.cdw11 & 1;
        const Flat flat = printed([&] { json_nvme_resv_report(data.data(), c.bytes, c.cdw11); });
        const std::string list = ext ? "regctlext" : "regctls";
        EXPECT_EQ(flat.keys(""), (std::vector<std::string>{"gen", "rtype", "regctl", "ptpls", list}));
        expect_fields(flat, "", data.data(), {{"gen", 0, 4}, {"rtype", 4, 1}, {"regctl", 5, 2}, {"ptpls", 9, 1}});
        ASSERT_EQ(flat.keys(list).size(), c.entries);
        for (size_t i = 0; i < c.entries; ++i) {
            const std::string prefix = list + "/" + std::to_string(i);
            // Entry i starts after the header, e.g. extended entry 1 at 64 + 64 = 128.
            const size_t at = ext ? 64 + i * 64 : 24 + i * 24;
            if (ext) {
                // The extended form prints rkey before hostid, and hostid is 16 bytes of hex at
                // offset 16. The basic form prints an 8-byte numeric hostid at offset 8, then rkey
                // at 16.
                EXPECT_EQ(flat.keys(prefix), (std::vector<std::string>{"cntlid", "rcsts", "rkey", "hostid"}));
                expect_fields(flat, prefix + "/", &data[at], {{"cntlid", 0, 2}, {"rcsts", 2, 1}, {"rkey", 8, 8}});
                EXPECT_EQ(flat[prefix + "/hostid"], hex(&data[at], 16, 16));
            } else {
                EXPECT_EQ(flat.keys(prefix), (std::vector<std::string>{"cntlid", "rcsts", "hostid", "rkey"}));
                expect_fields(flat, prefix + "/", &data[at],
                              {{"cntlid", 0, 2}, {"rcsts", 2, 1}, {"hostid", 8, 8}, {"rkey", 16, 8}});
            }
        }
    }
}

// Only the header pairs go; the entry array stays, empty.
TEST(NvmeJsonResvReport, AReportShorterThanItsHeaderFieldsHasNoHeaderPairs) {
    // ptpls sits at offset 9, so 9 bytes do not cover it and the header pairs are left out.
    // Negative lengths, down to INT_MIN, give the same empty array.
    uint8_t data[63];
    fill(data, sizeof data, 5);
    const struct {
        uint32_t cdw11;
        int bytes;
        const char* text;
    } cases[] = {{0, 9, "{\n  \"regctls\" : [\n\n  ]\n}\n"},
                 {1, 9, "{\n  \"regctlext\" : [\n\n  ]\n}\n"},
                 {0, -24, "{\n  \"regctls\" : [\n\n  ]\n}\n"},
                 {0, INT_MIN, "{\n  \"regctls\" : [\n\n  ]\n}\n"}};
    for (const auto& c : cases) {
        Capture capture;
        json_nvme_resv_report(data, c.bytes, c.cdw11);
        // The exact text pins down how an empty array is rendered: a blank line between the
        // brackets.
        EXPECT_EQ(capture.out(), c.text) << c.bytes;
    }
}

TEST(NvmeJsonFwLog, NamesTheDeviceAndTheSlotsInUse) {
    nvme_firmware_log_page log;
    // Slots left at zero are expected to be omitted, so the page is cleared first.
    std::memset(&log, 0, sizeof log);
    log.afi = 0x11;
    std::memcpy(&log.frs[0], "1.0     ", 8);
    std::memcpy(&log.frs[2], "ABC\x01XYZ9", 8);
    const Flat flat = printed([&] { json_fw_log(&log, "nvme0"); });
    EXPECT_EQ(flat.keys(""), std::vector<std::string>{"nvme0"});
    // Keys are numbered from 1, so frs[0] and frs[2] appear as slots 1 and 3. The device name
    // given becomes the enclosing key.
    EXPECT_EQ(flat.keys("nvme0"),
              (std::vector<std::string>{"Active Firmware Slot (afi)", "Firmware Rev Slot 1", "Firmware Rev Slot 3"}));
    EXPECT_EQ(flat["nvme0/Active Firmware Slot (afi)"], "17");
    // Each value is the slot's 64-bit number followed by its bytes as text in parentheses. Spaces
    // and the 0x01 byte are both shown as '.'.
    EXPECT_EQ(flat["nvme0/Firmware Rev Slot 1"], std::to_string(log.frs[0]) + " (1.0.....)");
    EXPECT_EQ(flat["nvme0/Firmware Rev Slot 3"], std::to_string(log.frs[2]) + " (ABC.XYZ9)");
}

TEST(NvmeJsonEnduranceLog, CountersAsFloats) {
    nvme_endurance_group_log log;
    fill(&log, sizeof log, 6);
    const std::vector<Field> fields = {{"avl_spare_threshold", 4, 1},  {"percent_used", 5, 1},
                                       {"endurance_estimate", 32, 16}, {"data_units_read", 48, 16},
                                       {"data_units_written", 64, 16}, {"mediate_write_commands", 80, 16}};
    const Flat flat = printed([&] { json_endurance_log(&log, 1, "/dev/nvme0"); });
    EXPECT_EQ(flat.keys(""), keys_of(fields));
    expect_fields(flat, "", &log, fields);
    // Small counters print exactly.
    std::memset(log.media_units_written, 0, 16);
    log.media_units_written[0] = 7;
    // A counter of 7 in its low byte prints as the float text "7.000000".
    EXPECT_EQ(printed([&] { json_endurance_log(&log, 1, "/dev/nvme0"); })["mediate_write_commands"], "7.000000");
}

TEST(NvmeJsonSmartLog, KelvinAndTheSensorsInUse) {
    nvme_smart_log log;
    fill(&log, sizeof log, 7);
    log.temperature[0] = 0x2C;  // 300 kelvin
    log.temperature[1] = 0x01;
    // Sensors left at zero are expected to be omitted, so only sensors 1 and 8 (indices 0 and 7)
    // appear. Their keys are numbered from 1.
    std::memset(log.temp_sensor, 0, sizeof log.temp_sensor);
    log.temp_sensor[0] = 301;
    log.temp_sensor[7] = 65535;
    const std::vector<Field> head = {
        {"critical_warning", 0, 1},       {"temperature", 1, 2},          {"avail_spare", 3, 1},
        {"spare_thresh", 4, 1},           {"percent_used", 5, 1},         {"data_units_read", 32, 16},
        {"data_units_written", 48, 16},   {"host_read_commands", 64, 16}, {"host_write_commands", 80, 16},
        {"controller_busy_time", 96, 16}, {"power_cycles", 112, 16},      {"power_on_hours", 128, 16},
        {"unsafe_shutdowns", 144, 16},    {"media_errors", 160, 16},      {"num_err_log_entries", 176, 16},
        {"warning_temp_time", 192, 4},    {"critical_comp_time", 196, 4}};
    const std::vector<Field> tail = {{"thm_temp1_trans_count", 216, 4},
                                     {"thm_temp2_trans_count", 220, 4},
                                     {"thm_temp1_total_time", 224, 4},
                                     {"thm_temp2_total_time", 228, 4}};
    const Flat flat = printed([&] { json_smart_log(&log, 1, "/dev/nvme0"); });
    std::vector<std::string> keys = keys_of(head);
    keys.push_back("temperature_sensor_1");
    keys.push_back("temperature_sensor_8");
    for (const std::string& k : keys_of(tail)) keys.push_back(k);
    // The sensor pairs sit between critical_comp_time and the thermal management counters.
    EXPECT_EQ(flat.keys(""), keys);
    expect_fields(flat, "", &log, head);
    expect_fields(flat, "", &log, tail);
    // The JSON form keeps the raw kelvin value, with no conversion to Celsius.
    EXPECT_EQ(flat["temperature"], "300");
    EXPECT_EQ(flat["temperature_sensor_1"], "301");
    EXPECT_EQ(flat["temperature_sensor_8"], "65535");
}

TEST(NvmeJsonEffectsLog, AllFiveHundredTwelvePairs) {
    nvme_effects_log_page log;
    fill(&log, sizeof log, 8);
    const Flat flat = printed([&] { json_effects_log(&log, "/dev/nvme0"); });
    const std::vector<std::string> keys = flat.keys("");
    // Every opcode is printed whatever its value: 256 admin pairs, then 256 I/O pairs.
    ASSERT_EQ(keys.size(), 512u);
    EXPECT_EQ(keys[6], "ACS6 (Identify)");
    EXPECT_EQ(keys[256 + 3], "IOCS3 (Unknown)");
    EXPECT_EQ(flat["ACS6 (Identify)"], std::to_string(log.acs[6]));
    EXPECT_EQ(flat["IOCS3 (Unknown)"], std::to_string(log.iocs[3]));
    for (int op = 0; op < 256; ++op) {
        // Output order is relied on, so pair op is acs[op] and pair 256 + op is iocs[op].
        EXPECT_EQ(flat.fields[op].second, std::to_string(log.acs[op])) << op;
        EXPECT_EQ(flat.fields[256 + op].second, std::to_string(log.iocs[op])) << op;
        // Only the "IOCS<op> (" prefix is checked, since the names come from the printer's own
        // table.
        EXPECT_EQ(keys[256 + op].rfind("IOCS" + std::to_string(op) + " (", 0), 0u) << op;
    }
}

TEST(NvmeJsonSanitizeLog, DecodesTheStatusWord) {
    const struct {
        uint16_t status;
        const char* erased;
        const char* passes;
        const char* text;
    } cases[] = {
        {0x0102, "1", "0", "(2) Sanitize in Progress."},
        {0x00F9, "0", "31", "(1) Most Recent Sanitize Command Completed Successfully."},
        {0xFE07, "0", "0", "(7) Unknown."},
    };
    for (const auto& c : cases) {
        nvme_sanitize_log_page log;
        fill(&log, sizeof log, 9);
        log.status = c.status;
        const Flat flat = printed([&] { json_sanitize_log(&log, "nvme0"); });
        EXPECT_EQ(flat.keys("nvme0"), (std::vector<std::string>{"sprog", "sstat", "cdw10_info", "time_over_write",
                                                                "time_block_erase", "time_crypto_erase"}));
        EXPECT_EQ(flat.keys("nvme0/sstat"), (std::vector<std::string>{"global_erased", "no_cmplted_passes", "status"}));
        EXPECT_EQ(flat["nvme0/sstat/global_erased"], c.erased);
        EXPECT_EQ(flat["nvme0/sstat/no_cmplted_passes"], c.passes);
        EXPECT_EQ(flat["nvme0/sstat/status"], c.text);
        expect_fields(flat, "nvme0/", &log,
                      {{"sprog", 0, 2},
                       {"cdw10_info", 4, 4},
                       {"time_over_write", 8, 4},
                       {"time_block_erase", 12, 4},
                       {"time_crypto_erase", 16, 4}});
    }
}

TEST(NvmeJsonFormat, TrimsTrailingBlanksButNotABlankField) {
    const struct {
        const char* field;
        size_t size;
        const char* expected;
    } cases[] = {
        {"1.0  \0\0\0", 8, "1.0"},
        {"                                        ", 40, "                                        "},
        {"SERIAL12345678901234", 20, "SERIAL12345678901234"},
        {" a b  ", 6, " a b"},
        {"\0\0\0\0", 4, "    "},
    };
    for (const auto& c : cases) {
        // 40 characters plus the terminator.
        char text[41];
        format(text, sizeof text, c.field, c.size);
        EXPECT_STREQ(text, c.expected) << c.field;
    }
}

class NvmeJsonDeviceList : public ::testing::Test {
protected:
    // Keeps a FixtureProductNames alive for the whole test. The ProductName values and the error
    // text below depend on it.
    nvmetool_test::FixtureProductNames fixture_;
};

// Starts from a zeroed item. The model is 40 spaces, the firmware is "1.0" padded with spaces and
// NULs, and the serial fills all 20 bytes with no terminator. The node is copied with snprintf, so
// a long path is cut to fit.
list_item namespace_item(const char* node, uint8_t ds, uint64_t nsze, uint64_t nuse) {
    list_item item;
    std::memset(&item, 0, sizeof item);
    std::snprintf(item.node, sizeof item.node, "%s", node);
    std::memset(item.ctrl.mn, ' ', sizeof item.ctrl.mn);
    std::memcpy(item.ctrl.fr, "1.0  \0\0\0", 8);
    std::memcpy(item.ctrl.sn, "SERIAL00001234567890", 20);
    item.ns.flbas = 0x12;  // format 2, metadata bit set
    // The sector size is 1 << ds of the selected format, so ds 9 gives 512 and ds 12 gives 4096.
    item.ns.lbaf[2].ds = ds;
    item.ns.nsze = nsze;
    item.ns.nuse = nuse;
    return item;
}

TEST_F(NvmeJsonDeviceList, OneObjectPerNamespace) {
    const list_item items[] = {
        namespace_item("/dev/odd0", 9, 1000, 10),
        namespace_item("/dev/nvme0n1", 12, 1000, 10),
        namespace_item("/dev/other", 0, (1ULL << 53) + 1, UINT64_MAX),
        namespace_item("/dev/nvme1n2", 32, 5, 5),
        namespace_item("/dev/nvme0n2", 31, 3, 1),
    };
    Capture capture;
    json_print_list_items(items, 5);
    const std::string text = capture.out();
    // The list printer ends at the closing brace with no newline. Capture is used directly so that
    // stderr can be checked too.
    EXPECT_EQ(text.back(), '}');
    const Flat flat = flatten(text);
    ASSERT_TRUE(flat.parsed);
    ASSERT_EQ(flat.keys("Devices").size(), 5u);
    // Only items whose node name yields an index get an "Index" key, so /dev/odd0 has none.
    EXPECT_EQ(flat.keys("Devices/0"),
              (std::vector<std::string>{"DevicePath", "Firmware", "ModelNumber", "ProductName", "SerialNumber",
                                        "UsedBytes", "MaximiumLBA", "PhysicalSize", "SectorSize"}));
    EXPECT_EQ(flat.keys("Devices/1"),
              (std::vector<std::string>{"DevicePath", "Firmware", "Index", "ModelNumber", "ProductName", "SerialNumber",
                                        "UsedBytes", "MaximiumLBA", "PhysicalSize", "SectorSize"}));
    const std::string& alpha = nvmetool_test::kFixtureName;
    const struct {
        const char* path;
        const char* index;
        const char* product;
        const char* used;
        const char* max;
        const char* physical;
        const char* sector;
    } expected[] = {
        {"/dev/odd0", "<missing>", "Unknown Device", "5120", "1000", "512000", "512"},
        {"/dev/nvme0n1", "0", alpha.c_str(), "40960", "1000", "4096000", "4096"},
        // The index of the item before; byte counts pass through a double.
        {"/dev/other", "<missing>", alpha.c_str(), "18446744073709551615", "9007199254740993", "9007199254740992", "1"},
        // nvme1 lacks its class node.
        {"/dev/nvme1n2", "1", "Unknown Device", "0", "5", "0", "0"},
        // ds 31: the 32-bit shift widened with its sign, as the text table has it.
        {"/dev/nvme0n2", "0", alpha.c_str(), "18446744071562067968", "3", "18446744067267100672",
         "18446744071562067968"},
    };
    for (size_t i = 0; i < 5; ++i) {
        const std::string p = "Devices/" + std::to_string(i) + "/";
        SCOPED_TRACE(p);
        EXPECT_EQ(flat[p + "DevicePath"], expected[i].path);
        EXPECT_EQ(flat[p + "Firmware"], "1.0");
        EXPECT_EQ(flat[p + "Index"], expected[i].index);
        // The all-space model is printed as is, while the firmware loses its trailing blanks.
        EXPECT_EQ(flat[p + "ModelNumber"], std::string(40, ' '));
        EXPECT_EQ(flat[p + "ProductName"], expected[i].product);
        EXPECT_EQ(flat[p + "SerialNumber"], "SERIAL00001234567890");
        EXPECT_EQ(flat[p + "UsedBytes"], expected[i].used);
        EXPECT_EQ(flat[p + "MaximiumLBA"], expected[i].max);
        EXPECT_EQ(flat[p + "PhysicalSize"], expected[i].physical);
        EXPECT_EQ(flat[p + "SectorSize"], expected[i].sector);
    }
    // Exactly one line on stderr, caused by the missing class node of nvme1.
    EXPECT_EQ(capture.err(), "Failed to open " + nvmetool_test::kFixtureSysfs +
                                 "/class/nvme/nvme1/device/class with errno No such file or directory\n");
}

TEST(NvmeJsonLists, EmptyListsPrintAnEmptyObjectWithoutALineBreak) {
    Capture capture;
    json_print_list_items(nullptr, 0);
    json_print_nvme_subsystem_list(nullptr, 0);
    json_print_nvme_subsystem_list(nullptr, -1);
    // Each call prints "{", a blank line and "}". The lack of a trailing newline makes the three
    // run together.
    EXPECT_EQ(capture.out(), "{\n\n}{\n\n}{\n\n}");
}

TEST(NvmeJsonSubsystemList, PathsFollowEachSubsystemAsTheirOwnElement) {
    char n0[] = "nvme0", a0[] = "0000:00:04.0", t0[] = "pcie";
    char n1[] = "nvme1", a1[] = "traddr=10.0.0.1 trsvcid=4420", t1[] = "tcp";
    ctrl_list_item ctrls[] = {{n0, a0, t0}, {n1, a1, t1}};
    char s0[] = "nvme-subsys0", q0[] = "nqn.2019-08.org.example:a\"b";
    char s1[] = "nvme-subsys1", q1[] = "nqn.2019-08.org.example:empty";
    const subsys_list_item list[] = {{s0, q0, 2, ctrls}, {s1, q1, 0, nullptr}};
    const Flat flat = printed([&] { json_print_nvme_subsystem_list(list, 2); }, false);
    EXPECT_EQ(flat.keys(""), std::vector<std::string>{"Subsystems"});
    // Three elements: subsys0, a separate element holding subsys0's Paths, then subsys1. The
    // subsystem with no controllers has no Paths element.
    ASSERT_EQ(flat.keys("Subsystems").size(), 3u);
    EXPECT_EQ(flat["Subsystems/0/Name"], "nvme-subsys0");
    // The quote in the NQN must be escaped so that it reads back unchanged.
    EXPECT_EQ(flat["Subsystems/0/NQN"], "nqn.2019-08.org.example:a\"b");
    EXPECT_EQ(flat.keys("Subsystems/1"), std::vector<std::string>{"Paths"});
    ASSERT_EQ(flat.keys("Subsystems/1/Paths").size(), 2u);
    EXPECT_EQ(flat.keys("Subsystems/1/Paths/1"), (std::vector<std::string>{"Name", "Transport", "Address"}));
    EXPECT_EQ(flat["Subsystems/1/Paths/0/Name"], "nvme0");
    EXPECT_EQ(flat["Subsystems/1/Paths/0/Transport"], "pcie");
    EXPECT_EQ(flat["Subsystems/1/Paths/0/Address"], "0000:00:04.0");
    EXPECT_EQ(flat["Subsystems/1/Paths/1/Address"], "traddr=10.0.0.1 trsvcid=4420");
    EXPECT_EQ(flat["Subsystems/2/Name"], "nvme-subsys1");
    EXPECT_EQ(flat.keys("Subsystems/2"), (std::vector<std::string>{"Name", "NQN"}));
}

}  // namespace

namespace {

// Pins the exact layout: two-space indentation, " : " between key and value, and nested objects
// for the device and for sstat.
TEST(NvmeJsonSanitizeLog, PrintsTheWholeTree) {
    nvme_sanitize_log_page log = {};
    log.progress = 0xFFFF;
    log.status = 0x0102;
    // Printed unsigned, as 2147483649, not as a negative number.
    log.cdw10_info = 0x80000001;
    log.est_ovrwrt_time = 0xFFFFFFFF;
    Capture capture;
    json_sanitize_log(&log, "nvme0");
    EXPECT_EQ(capture.out(),
              "{\n"
              "  \"nvme0\" : {\n"
              "    \"sprog\" : 65535,\n"
              "    \"sstat\" : {\n"
              "      \"global_erased\" : 1,\n"
              "      \"no_cmplted_passes\" : 0,\n"
              "      \"status\" : \"(2) Sanitize in Progress.\"\n"
              "    },\n"
              "    \"cdw10_info\" : 2147483649,\n"
              "    \"time_over_write\" : 4294967295,\n"
              "    \"time_block_erase\" : 0,\n"
              "    \"time_crypto_erase\" : 0\n"
              "  }\n"
              "}\n");
}

}  // namespace
