#pragma once
// A code page's whole map, as digests that both halves of the code page library make alike: every
// character of the 16-bit range but the surrogates written, and every byte and every pair of a
// lead byte and a trail byte read where it stands for one character. Each kind of map is cut into
// 16 blocks (by the character's top four bits, or the first byte's), so that a difference shows
// where it lies.
#include "codepage/CodePage.h"

#include <array>
#include <cstdint>
#include <string>

namespace codepagemaps {

// The ANSI code pages Wine gives a locale.
inline constexpr unsigned kCodePages[] = {874,  932,  936,  949,  950,  1250, 1251, 1252,
                                          1253, 1254, 1255, 1256, 1257, 1258, 65001};

using Blocks = std::array<std::uint64_t, 16>;

struct Maps {
    Blocks written{};
    Blocks read{};
};

// FNV-1a, 64 bits: a fixture's check, not a secret's.
inline void add(std::uint64_t& digest, unsigned value) {
    for (int shift = 0; shift < 32; shift += 8) {
        digest ^= (value >> shift) & 0xFF;
        digest *= 0x100000001B3ull;
    }
}
inline constexpr std::uint64_t kEmpty = 0xCBF29CE484222325ull;

inline bool isDoubleByte(unsigned codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// What reading a byte, or a pair, gives: the one character it stands for, or nothing (none) where
// it stands for none. Windows reads such a pair as its default character (932's "・", else "?")
// and the Linux half keeps its bytes, so both come to none; 932's own "・" with them.
inline constexpr unsigned kNone = 0x110000;
inline unsigned readAs(const std::string& bytes, unsigned codePage) {
    const std::u16string text = codepage::decode(bytes, codePage);
    if (text.size() != 1 || (text[0] >= 0xD800 && text[0] <= 0xDFFF)) {
        return kNone;
    }
    const bool defaulted = bytes.size() == 2 && text[0] == (codePage == 932 ? u'\u30FB' : u'?');
    return defaulted ? kNone : text[0];
}

inline Maps mapsOf(unsigned codePage) {
    Maps maps;
    maps.written.fill(kEmpty);
    maps.read.fill(kEmpty);
    for (unsigned c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::uint64_t& digest = maps.written[c >> 12];
        add(digest, c);
        const std::string bytes = codepage::encode(std::u16string(1, char16_t(c)), codePage);
        add(digest, unsigned(bytes.size()));
        for (const char b : bytes) {
            add(digest, static_cast<unsigned char>(b));
        }
    }
    for (unsigned first = 0; first < 256; ++first) {
        std::uint64_t& digest = maps.read[first >> 4];
        const auto lead = static_cast<unsigned char>(first);
        if (isDoubleByte(codePage) && codepage::isLeadByte(lead, codePage)) {
            for (unsigned trail = 0; trail < 256; ++trail) {
                add(digest, first << 8 | trail);
                add(digest, readAs(std::string{char(lead), char(trail)}, codePage));
            }
            continue;
        }
        add(digest, first);
        add(digest, readAs(std::string(1, char(lead)), codePage));
    }
    return maps;
}

} // namespace codepagemaps
