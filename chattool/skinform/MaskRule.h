#pragma once
// How a mask picture becomes a window region: every pixel whose colour differs from that of
// the top-left pixel is inside, pixels of the top-left pixel's colour are outside. The inside
// is returned as one rectangle per run of inside pixels on a row, sorted by row and then
// column: rows of height 1 that never touch sideways, the form a QRegion is built from.
#include <cstdint>
#include <vector>

namespace glimmer::skinform {

// Larger masks are refused (no region): a window of 137 x 64 needs nothing near this, and it
// bounds the work a hostile file can cause.
inline constexpr int kMaxMaskSide = 4096;

struct Rect {
    std::int32_t x, y, width, height;
    bool operator==(const Rect&) const = default;
};

// rgbAt(x, y) gives the colour of a pixel as 0xRRGGBB.
template <class RgbAt> std::vector<Rect> maskRects(int width, int height, RgbAt rgbAt) {
    std::vector<Rect> rects;
    if (width <= 0 || height <= 0 || width > kMaxMaskSide || height > kMaxMaskSide) {
        return rects;
    }
    const std::uint32_t outside = rgbAt(0, 0) & 0xFFFFFFu;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if ((rgbAt(x, y) & 0xFFFFFFu) == outside) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && (rgbAt(x, y) & 0xFFFFFFu) != outside) {
                ++x;
            }
            rects.push_back(Rect{start, y, x - start, 1});
        }
    }
    return rects;
}

} // namespace glimmer::skinform
