// libSkinForm.so: the mask is read with QImage, so every bitmap Qt reads is a mask.
#include "skinform/MaskRule.h"
#include "skinform/SkinForm.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <new>

struct SkinFormRegion {
    std::vector<glimmer::skinform::Rect> rects;
};

static_assert(sizeof(glimmer::skinform::Rect) == sizeof(SkinFormRect));

extern "C" SkinFormRegion* TransparentForm(const char* maskPath) {
    if (!maskPath) {
        return nullptr;
    }
    QImageReader reader(QFile::decodeName(maskPath));
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > glimmer::skinform::kMaxMaskSide ||
                           size.height() > glimmer::skinform::kMaxMaskSide)) {
        return nullptr;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return nullptr;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    auto rects =
        glimmer::skinform::maskRects(image.width(), image.height(), [&image](int x, int y) {
            return static_cast<std::uint32_t>(
                reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
        });
    if (rects.empty()) {
        return nullptr; // nothing inside: the window keeps its rectangle rather than vanish
    }
    return new (std::nothrow) SkinFormRegion{std::move(rects)};
}

extern "C" int32_t SkinFormRegionRects(const SkinFormRegion* region, const SkinFormRect** rects) {
    if (!region || !rects) {
        return 0;
    }
    *rects = reinterpret_cast<const SkinFormRect*>(region->rects.data());
    return static_cast<int32_t>(region->rects.size());
}

extern "C" void SkinFormFreeRegion(SkinFormRegion* region) {
    delete region;
}
