// How the bytes of a text fall into characters: the same on both systems, from the lead bytes the
// code page names and the shape of UTF-8.
#include "codepage/CodePage.h"

namespace codepage {

namespace {

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at bytes[at], or 1.
std::size_t utf8Length(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = bytes.size() - at;
    const unsigned char first = byte(0);
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    }
    if (length > left) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i), i == 1 ? low : 0x80, i == 1 ? high : 0xBF)) {
            return 1;
        }
    }
    return length;
}

// How many bytes at the end of a UTF-8 text start a character whose other bytes are still to
// come. A byte from 0xC0 up always begins a new character, right or wrong, so cutting before one
// decodes as the whole text does.
std::size_t utf8CutTail(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (b < 0x80) {
            return 0;
        }
        if (b < 0xC0) {
            continue; // a continuation byte: look further back for its first byte
        }
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

std::size_t characterLength(std::string_view bytes, std::size_t at, unsigned codePage) {
    if (at >= bytes.size()) {
        return 0;
    }
    const unsigned page = codePage ? codePage : systemCodePage();
    if (page == kUtf8) {
        return utf8Length(bytes, at);
    }
    const auto byte = static_cast<unsigned char>(bytes[at]);
    return isLeadByte(byte, page) && at + 1 < bytes.size() ? 2 : 1;
}

std::size_t cutTail(std::string_view bytes, unsigned codePage) {
    const unsigned page = codePage ? codePage : systemCodePage();
    if (page == kUtf8) {
        return utf8CutTail(bytes);
    }
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (isLeadByte(byte, page)) {
            if (at + 1 == bytes.size()) {
                return 1;
            }
            at += 2;
        } else {
            ++at;
        }
    }
    return 0;
}

} // namespace codepage
