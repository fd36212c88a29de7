#pragma once
// How a mask picture becomes a window region: every pixel whose colour differs from that of
// the top-left pixel is inside, pixels of the top-left pixel's colour are outside. The inside
// is returned as one rectangle per run of inside pixels on a row, sorted by row and then
// column: rows of height 1 that never touch sideways, the form a QRegion is built from.
// Only the part of the mask that the window covers is looked at.
#include <cstdint>
#include <vector>

namespace glimmer::skinform {

// Larger masks are refused (no region): a window of 137 x 64 needs nothing near this, and it
// bounds the work a hostile file can cause.
inline constexpr int kMaxMaskSide = 4096;

// The chat tool's window. Pixel (x, y) of a mask is pixel (x, y) of the window, so what lies
// beyond it is never seen: a large mask would only make a region of millions of rectangles
// that the window system must be sent and then cuts away again.
inline constexpr int kWindowWidth = 137;
inline constexpr int kWindowHeight = 64;

struct Rect {
    std::int32_t x, y, width, height;
    bool operator==(const Rect&) const = default;
};

// rgbAt(x, y) gives the colour of a pixel as 0xRRGGBB; width and height are the whole mask's.
template <class RgbAt> std::vector<Rect> maskRects(int width, int height, RgbAt rgbAt) {
    std::vector<Rect> rects;
    if (width <= 0 || height <= 0 || width > kMaxMaskSide || height > kMaxMaskSide) {
        return rects;
    }
    const std::uint32_t outside = rgbAt(0, 0) & 0xFFFFFFu;
    width = width < kWindowWidth ? width : kWindowWidth;
    height = height < kWindowHeight ? height : kWindowHeight;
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
