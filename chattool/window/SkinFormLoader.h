#pragma once
// Calls TransparentForm of the SkinForm library that lies in the tool's own directory.
#include <QRegion>
#include <QString>

namespace glimmer {

struct MaskRegion {
    bool loaded = false; // false: the library or its function is missing (see error)
    QString error;
    QRegion region; // empty when TransparentForm gave no region
};

// The library's file name on this platform (libSkinForm.so, SkinForm.dll).
QString skinFormLibraryName();

// Loads the library by its full path in toolDirectory (never from the search path or the
// current folder) and turns the region it makes from maskPath into a QRegion, cut to the
// window's rectangle whatever the library returns.
MaskRegion regionFromMask(const QString& toolDirectory, const QString& maskPath,
                          const QRect& window);

} // namespace glimmer
