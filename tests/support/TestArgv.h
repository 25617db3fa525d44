#pragma once
// argv as a program receives it, built from words: writable texts (parsers
// such as getopt reorder and read them in place), argv[argc] null.

#include <string>
#include <utility>
#include <vector>

namespace twtest {

class Argv {
public:
    explicit Argv(std::vector<std::string> words) : m_words(std::move(words)) {
        for (auto& word : m_words) m_pointers.push_back(&word[0]);
        m_pointers.push_back(nullptr);
    }
    Argv(const Argv&) = delete;
    Argv& operator=(const Argv&) = delete;
    int argc() const { return static_cast<int>(m_words.size()); }
    char** argv() { return m_pointers.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_pointers;
};

}  // namespace twtest
