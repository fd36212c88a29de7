// SkinForm.dll: the mask is loaded with LoadImageA, so it is a Windows bitmap file.
#include "skinform/MaskRule.h"
#include "skinform/RegularFile.h"
#include "skinform/SkinForm.h"

#include <vector>

// Loads the mask bitmap, fetches the rows that the window covers as 32-bit pixels, lets maskRects
// turn them into rectangles and builds one region from those. The file is checked before
// LoadImageA opens it, and a null path is refused there as well. The result stays null when a step
// fails or no pixel lies inside, and once the bitmap is loaded each path runs through its release
// at the end.
extern "C" SKINFORM_API HRGN WINAPI TransparentForm(const char* maskPath) {
    if (!glimmer::skinform::isRegularFileWithin(maskPath,
                                                glimmer::skinform::kMaxPictureFileBytes)) {
        return nullptr;
    }
    const HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, maskPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap) {
        return nullptr;
    }
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    const int width = info.bmWidth;
    const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    HRGN region = nullptr;
    if (width > 0 && height > 0 && width <= glimmer::skinform::kMaxMaskSide &&
        height <= glimmer::skinform::kMaxMaskSide) {
        // Only the top rows that the window covers are fetched, bottom-up as GetDIBits
        // counts its scan lines: buffer row 0 is mask row rows - 1.
        const int rows =
            height < glimmer::skinform::kWindowHeight ? height : glimmer::skinform::kWindowHeight;
        // At 32 bits a pixel the rows need no padding, so each takes exactly width entries.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * rows);
        BITMAPINFO request{};
        request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        request.bmiHeader.biWidth = width;
        request.bmiHeader.biHeight = height;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        request.bmiHeader.biCompression = BI_RGB;
        const HDC dc = GetDC(nullptr);
        // With height 100, rows is 64 and the first scan line is 36, which is mask row 63; the top
        // row 0 lands in buffer row 63.
        const int got = GetDIBits(dc, bitmap, static_cast<UINT>(height - rows),
                                  static_cast<UINT>(rows), pixels.data(), &request, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        if (got == rows) {
            const auto rects = glimmer::skinform::maskRects(width, height, [&](int x, int y) {
                return pixels[std::size_t(rows - 1 - y) * width + x];
            });
            if (!rects.empty()) {
                // One block holds the header and the rectangles directly behind it, the layout
                // that ExtCreateRegion reads.
                std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
                auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
                header->dwSize = sizeof(RGNDATAHEADER);
                header->iType = RDH_RECTANGLES;
                header->nCount = static_cast<DWORD>(rects.size());
                header->nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
                header->rcBound =
                    RECT{0, 0, glimmer::skinform::kWindowWidth, glimmer::skinform::kWindowHeight};
                auto* out = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
                for (std::size_t i = 0; i < rects.size(); ++i) {
                    const auto& r = rects[i];
                    // RECT excludes its right and bottom edges: a run of width 5 at x 3 on row 2
                    // becomes 3, 2, 8, 3.
                    out[i] = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
                }
                region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                         reinterpret_cast<const RGNDATA*>(data.data()));
            }
        }
    }
    DeleteObject(bitmap);
    return region;
}
