/*
 * Finds a named page block in an NVMe capture file and fills an NvmeLabPage from its header line
 * and hex rows. The loader skips blank lines and # lines. It tests each header with ParseHeader
 * until the name matches, then feeds every following line to ParseRow until end.
 */
#include "NvmeLabPages.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace twtest {

namespace {

bool ParseHeader(const std::string& line, NvmeLabPage* page) {
    std::istringstream in(line);
    std::string word, nsid, status, result, length, tag;
    in >> word >> page->name >> tag >> nsid;
    if (word != "page" || tag != "nsid") return false;
    in >> tag >> status;
    if (tag != "status") return false;
    in >> tag >> result;
    if (tag != "result") return false;
    in >> tag >> length;
    if (tag != "length" || !in) return false;
    // Base 0 lets numbers be written in decimal or as 0x-prefixed hex.
    page->nsid = static_cast<uint32_t>(std::stoul(nsid, nullptr, 0));
    page->status = status == "-1" ? -1 : static_cast<int>(std::stoul(status, nullptr, 0));
    page->result = static_cast<uint32_t>(std::stoul(result, nullptr, 0));
    // The data is sized to the length and zeroed first, so rows left out of the block stay zero.
    page->data.assign(std::stoul(length, nullptr, 0), 0);
    return true;
}

bool ParseRow(const std::string& line, NvmeLabPage* page) {
    std::istringstream in(line);
    std::string offset;
    in >> offset;
    if (offset.size() < 2 || offset.back() != ':') return false;
    // The offset is hex: a row 0010: aa bb writes data[16]=0xaa and data[17]=0xbb.
    size_t at = std::stoul(offset.substr(0, offset.size() - 1), nullptr, 16);
    std::string byte;
    while (in >> byte) {
        // A byte past the declared length, or a token that is not exactly two characters, fails
        // the whole load.
        if (at >= page->data.size() || byte.size() != 2) return false;
        page->data[at++] = static_cast<uint8_t>(std::stoul(byte, nullptr, 16));
    }
    return true;
}

}  // namespace

bool LoadNvmeLabPage(const std::string& file, const std::string& name, NvmeLabPage* page) {
    std::ifstream in(std::string(TW_TEST_DATA_DIR) + "/nvme/lab/" + file);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (!inside) {
            NvmeLabPage candidate;
            // Rows of other pages never start with page, so they are skipped while searching; the
            // first block with the name wins.
            if (line.rfind("page ", 0) == 0 && ParseHeader(line, &candidate) && candidate.name == name) {
                *page = candidate;
                inside = true;
            }
            continue;
        }
        if (line == "end") return true;
        if (!ParseRow(line, page)) return false;
    }
    // End of file before end, or no matching page, gives false.
    return false;
}

}  // namespace twtest
