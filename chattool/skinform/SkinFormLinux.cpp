// libSkinForm.so: the mask is read with QImage, so every bitmap Qt reads is a mask.
#include "skinform/MaskRule.h"
#include "skinform/RegularFile.h"
#include "skinform/SkinForm.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <new>

struct SkinFormRegion {
    std::vector<glimmer::skinform::Rect> rects;
};

static_assert(sizeof(glimmer::skinform::Rect) == sizeof(SkinFormRect));

extern "C" SkinFormRegion* TransparentForm(const char* maskPath) {
    if (!maskPath) {
        return nullptr;
    }
    // Read whole first: Qt's reader would open a FIFO or a device and wait on it.
    QByteArray bytes;
    if (!glimmer::skinform::readRegularFile(maskPath, glimmer::skinform::kMaxPictureFileBytes,
                                            bytes)) {
        return nullptr;
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > glimmer::skinform::kMaxMaskSide ||
                           size.height() > glimmer::skinform::kMaxMaskSide)) {
        return nullptr;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return nullptr;
    }
    const int width = image.width(), height = image.height();
    // Only the corner that the window covers is converted; maskRects looks at no more.
    const QImage corner = image
                              .copy(0, 0, std::min(width, glimmer::skinform::kWindowWidth),
                                    std::min(height, glimmer::skinform::kWindowHeight))
                              .convertToFormat(QImage::Format_RGB32);
    image = QImage();
    auto rects = glimmer::skinform::maskRects(width, height, [&corner](int x, int y) {
        return static_cast<std::uint32_t>(
            reinterpret_cast<const QRgb*>(corner.constScanLine(y))[x]);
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
