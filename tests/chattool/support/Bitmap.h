#pragma once
// Writes small 24-bit Windows bitmap files for the mask and skin tests.
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// rgbAt(x, y) gives 0xRRGGBB with y = 0 the top row.
inline std::vector<char> bitmapBytes(int width, int height,
                                     const std::function<std::uint32_t(int, int)>& rgbAt) {
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowSize * height);
    std::vector<char> out;
    const auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(54 + pixelBytes);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(height));
    u16(1);
    u16(24);
    u32(0);
    u32(pixelBytes);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = height - 1; y >= 0; --y) { // bottom row first
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = rgbAt(x, y);
            out.push_back(static_cast<char>(rgb & 0xFF));
            out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
            out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        }
        for (int pad = width * 3; pad < rowSize; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

inline void writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeBitmap(const std::string& path, int width, int height,
                        const std::function<std::uint32_t(int, int)>& rgbAt) {
    writeFile(path, bitmapBytes(width, height, rgbAt));
}
