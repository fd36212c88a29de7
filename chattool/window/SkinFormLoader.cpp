/*
 * Loads the SkinForm library, has it build a region from a mask file, and hands that region back
 * cut to the window. On Windows the library gives a GDI region handle; elsewhere it gives an
 * opaque handle whose rectangles are fetched and freed through two further functions. Failures to
 * load or resolve return early with an error text and loaded still false.
 */
#include "window/SkinFormLoader.h"

#include "skinform/SkinForm.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

namespace glimmer {

QString skinFormLibraryName() {
#ifdef Q_OS_WIN
    return QStringLiteral("SkinForm.dll");
#else
    return QStringLiteral("libSkinForm.so");
#endif
}

MaskRegion regionFromMask(const QString& toolDirectory, const QString& maskPath,
                          const QRect& window) {
    MaskRegion result;
    const QString libraryPath = QDir(toolDirectory).absoluteFilePath(skinFormLibraryName());
    QLibrary library(libraryPath);
    // The file test comes first, so a missing file or a folder of that name is never passed to
    // load().
    if (!QFileInfo(libraryPath).isFile() || !library.load()) {
        result.error =
            QStringLiteral("The mask file %1 needs %2 beside Glimmer Chat, which "
                           "could not be loaded: %3")
                .arg(QDir::toNativeSeparators(maskPath), QDir::toNativeSeparators(libraryPath),
                     QFileInfo(libraryPath).isFile() ? library.errorString()
                                                     : QStringLiteral("no such file"));
        return result;
    }
    // Fills in the error and returns a copy of result, so each caller can return it directly.
    const auto missing = [&](const char* name) {
        result.error = QStringLiteral("The mask file %1 needs %2, which has no function %3.")
                           .arg(QDir::toNativeSeparators(maskPath),
                                QDir::toNativeSeparators(libraryPath), QLatin1String(name));
        return result;
    };
    auto transparentForm =
        reinterpret_cast<TransparentFormFunction>(library.resolve("TransparentForm"));
    if (!transparentForm) {
        return missing("TransparentForm");
    }
#ifdef Q_OS_WIN
    const HRGN handle =
        transparentForm(QDir::toNativeSeparators(maskPath).toLocal8Bit().constData());
    if (handle) {
        // Cut before Qt copies it: only the window's own rectangles go on to the platform.
        const HRGN bounds =
            CreateRectRgn(window.left(), window.top(), window.right() + 1, window.bottom() + 1);
        if (bounds && CombineRgn(handle, handle, bounds, RGN_AND) != ERROR) {
            result.region = QRegion::fromHRGN(handle);
        }
        if (bounds) {
            DeleteObject(bounds);
        }
        // fromHRGN copies the region, so the handle is still owned here and must be deleted even
        // when the combining failed.
        DeleteObject(handle);
    }
#else
    auto regionRects =
        reinterpret_cast<SkinFormRegionRectsFunction>(library.resolve("SkinFormRegionRects"));
    if (!regionRects) {
        return missing("SkinFormRegionRects");
    }
    auto freeRegion =
        reinterpret_cast<SkinFormFreeRegionFunction>(library.resolve("SkinFormFreeRegion"));
    if (!freeRegion) {
        return missing("SkinFormFreeRegion");
    }
    if (SkinFormRegion* handle = transparentForm(QFile::encodeName(maskPath).constData())) {
        const SkinFormRect* rects = nullptr;
        const int32_t count = regionRects(handle, &rects);
        QList<QRect> list;
        for (int32_t i = 0; rects && i < count; ++i) {
            const QRect cut =
                QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height) & window;
            if (!cut.isEmpty()) {
                list.append(cut);
            }
        }
        // The rectangles are already copied into list, so nothing reads rects once the handle is
        // freed.
        freeRegion(handle);
        result.region.setRects(list.constData(), static_cast<int>(list.size()));
    }
#endif
    // Also reached when no region came back: loaded speaks only for the library and its functions.
    result.loaded = true;
    return result;
}

} // namespace glimmer
