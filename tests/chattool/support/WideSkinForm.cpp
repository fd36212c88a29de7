// A SkinForm library that ignores the mask and returns a region reaching far beyond any
// window, as one made for another program might: the tool must cut it to its own window.
#include "skinform/SkinForm.h"

#if defined(_WIN32)
extern "C" SKINFORM_API HRGN WINAPI TransparentForm(const char*) {
    HRGN region = CreateRectRgn(-50, -50, 4000, 4000);
    HRGN distant = CreateRectRgn(5000, 5000, 5001, 5001);
    CombineRgn(region, region, distant, RGN_OR);
    DeleteObject(distant);
    return region;
}
#else
struct SkinFormRegion {};

namespace {
SkinFormRegion theRegion;
const SkinFormRect kRects[] = {{-50, -50, 4050, 100}, {-50, 50, 4050, 3950}, {5000, 5000, 1, 1}};
} // namespace

extern "C" SKINFORM_API SkinFormRegion* TransparentForm(const char*) {
    return &theRegion;
}

extern "C" SKINFORM_API int32_t SkinFormRegionRects(const SkinFormRegion*,
                                                    const SkinFormRect** rects) {
    *rects = kRects;
    return 3;
}

extern "C" SKINFORM_API void SkinFormFreeRegion(SkinFormRegion*) {}
#endif
