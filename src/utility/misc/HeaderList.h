#pragma once
// The columns of a text table: header texts with their widths.

#include <string>
#include <utility>
#include <vector>

class HeaderList {
public:
    HeaderList() = default;

    void AddHeader(const std::pair<std::string, int>& column);
    unsigned int Size() const;
    // 0 / "" for an index past the last column.
    int Length(unsigned int index) const;
    std::string Text(unsigned int index) const;
    // Each text right-aligned in its width, each followed by separator.
    std::string ToString(const char* separator) const;
    std::vector<std::string> ToStdStringList() const;
    std::vector<int> ToSizeList() const;

private:
    std::vector<std::pair<std::string, int>> m_Columns;
};
