#pragma once
// What dlmc printed, with the source line of each drive-side message replaced
// by N: "[os_linux][func():#123] " becomes "[os_linux][func():#N] ".

#include <cctype>
#include <string>

inline std::string WithoutLineNumbers(const std::string& out) {
    std::string text;
    size_t i = 0;
    while (i < out.size()) {
        size_t at = out.find("():#", i);
        if (at == std::string::npos) {
            text += out.substr(i);
            break;
        }
        at += 4;
        text += out.substr(i, at - i);
        size_t end = at;
        while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
        if (end > at && end < out.size() && out[end] == ']') {
            text += 'N';
            i = end;
        } else {
            i = at;
        }
    }
    return text;
}
