/*
 * Keeps table columns as (text, width) pairs in the order they were added. The accessors check the
 * index and return 0 or empty past the end. The list forms copy out one field of each pair, in
 * column order.
 */
#include "utility/misc/HeaderList.h"

void HeaderList::AddHeader(const std::pair<std::string, int>& column) { m_Columns.push_back(column); }

unsigned int HeaderList::Size() const { return static_cast<unsigned int>(m_Columns.size()); }

int HeaderList::Length(unsigned int index) const { return index < m_Columns.size() ? m_Columns[index].second : 0; }

std::string HeaderList::Text(unsigned int index) const {
    return index < m_Columns.size() ? m_Columns[index].first : std::string();
}

std::string HeaderList::ToString(const char* separator) const {
    std::string line;
    for (const auto& column : m_Columns) {
        const auto width = column.second;
        // Pads on the left only. "Size" with width 6 becomes "  Size" followed by the separator. A
        // width of 0 or less, or a text already as long as its width, gets no padding, and longer
        // texts are not cut.
        if (width > 0 && column.first.size() < static_cast<std::size_t>(width)) {
            line.append(static_cast<std::size_t>(width) - column.first.size(), ' ');
        }
        line += column.first;
        line += separator;
    }
    return line;
}

std::vector<std::string> HeaderList::ToStdStringList() const {
    std::vector<std::string> texts;
    for (const auto& column : m_Columns) texts.push_back(column.first);
    return texts;
}

std::vector<int> HeaderList::ToSizeList() const {
    std::vector<int> widths;
    for (const auto& column : m_Columns) widths.push_back(column.second);
    return widths;
}
