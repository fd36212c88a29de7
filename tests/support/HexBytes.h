#pragma once
// Bytes as hexadecimal pairs, for a failure message that shows what a line really holds.
#include <string>
#include <string_view>

inline std::string hexBytes(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
        out += ' ';
    }
    return out;
}
