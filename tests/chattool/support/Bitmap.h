/*
 * Builds bitmap files in memory, byte by byte, and writes them to disk. Both builders lay out the
 * headers, then the rows from the bottom up, each padded to a multiple of four bytes, and ask a
 * callback for every pixel. Returning the bytes apart from writing them lets a test damage or cut
 * a picture before it is saved.
 */
#pragma once
// Writes Windows bitmap files for the mask and skin tests: 24-bit ones, and one-bit ones for
// masks far larger than the window.
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// rgbAt(x, y) gives 0xRRGGBB with y = 0 the top row.
inline std::vector<char> bitmapBytes(int width, int height,
                                     const std::function<std::uint32_t(int, int)>& rgbAt) {
    // Rounds up to a multiple of four: width 21 gives (63 + 3) / 4 * 4 = 64.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowSize * height);
    std::vector<char> out;
    // Numbers are stored low byte first, whatever the byte order of the machine.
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
    // The pixels start after a 14-byte file header and a 40-byte info header.
    u32(54);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    // A positive height declares the rows as bottom up, which the loop below has to match.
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
            // A pixel is stored blue, green, red, the reverse of reading 0xRRGGBB from the left.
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

// A one-bit bitmap with the palette black (0) and white (1); bitAt(x, y) with y = 0 the top row.
inline std::vector<char> oneBitBitmapBytes(int width, int height,
                                           const std::function<bool(int, int)>& bitAt) {
    // Whole groups of 32 pixels, four bytes each: width 90 gives 121 / 32 = 3 groups, so 12 bytes.
    const int rowSize = (width + 31) / 32 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowSize) * height;
    std::vector<char> out;
    out.reserve(62 + pixelBytes);
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    out.push_back('B');
    out.push_back('M');
    u32(62 + pixelBytes);
    u32(0);
    // The palette's two entries of four bytes follow the 54 bytes of headers.
    u32(62);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(height));
    u32(1 | (1 << 16)); // one plane, one bit a pixel
    u32(0);
    u32(pixelBytes);
    u32(2835);
    u32(2835);
    u32(2);
    u32(2);
    u32(0x000000);
    u32(0xFFFFFF);
    for (int y = height - 1; y >= 0; --y) { // bottom row first
        std::vector<unsigned char> row(static_cast<std::size_t>(rowSize), 0);
        for (int x = 0; x < width; ++x) {
            if (bitAt(x, y)) {
                // The leftmost pixel is the highest bit of its byte: x = 10 goes to byte 1 as 0x80
                // >> 2 = 0x20.
                row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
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
