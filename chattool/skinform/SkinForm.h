#pragma once
// The SkinForm library: TransparentForm makes a window region from a mask bitmap (see
// MaskRule.h for which pixels are inside). The tool loads it by full path at run time.
//
// Windows (SkinForm.dll): TransparentForm returns an HRGN that the caller owns, or 0.
// Linux (libSkinForm.so): there is no region handle of the platform's, so TransparentForm
// returns an opaque SkinFormRegion, or 0. SkinFormRegionRects lends out its rectangles (valid
// until the region is freed), and SkinFormFreeRegion frees it. The tool turns the rectangles
// into a QRegion for QWidget::setMask and frees the region right away.
#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#define SKINFORM_CALL WINAPI
#ifdef SKINFORM_BUILDING
#define SKINFORM_API __declspec(dllexport)
#else
#define SKINFORM_API __declspec(dllimport)
#endif
#else
#define SKINFORM_CALL
#define SKINFORM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SkinFormRect {
    int32_t x, y, width, height;
} SkinFormRect;

#if defined(_WIN32)
// maskPath: zero-terminated, in the system's ANSI code page.
SKINFORM_API HRGN SKINFORM_CALL TransparentForm(const char* maskPath);
typedef HRGN(SKINFORM_CALL* TransparentFormFunction)(const char*);
#else
typedef struct SkinFormRegion SkinFormRegion;
// maskPath: zero-terminated, in the file name encoding of the system (UTF-8).
SKINFORM_API SkinFormRegion* TransparentForm(const char* maskPath);
SKINFORM_API int32_t SkinFormRegionRects(const SkinFormRegion* region, const SkinFormRect** rects);
SKINFORM_API void SkinFormFreeRegion(SkinFormRegion* region);
typedef SkinFormRegion* (*TransparentFormFunction)(const char*);
typedef int32_t (*SkinFormRegionRectsFunction)(const SkinFormRegion*, const SkinFormRect**);
typedef void (*SkinFormFreeRegionFunction)(SkinFormRegion*);
#endif

#ifdef __cplusplus
}
#endif
