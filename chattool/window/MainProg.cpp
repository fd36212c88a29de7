#include "window/MainProg.h"

#include "skinform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>

namespace glimmer {

bool FileExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
#ifdef Q_OS_WIN
    // No FIFOs here; a folder, a device or a file beyond the limit cannot be a picture.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > qint64(skinform::kMaxPictureFileBytes)) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    file.close();
    return true;
#else
    return skinform::isRegularFileWithin(QFile::encodeName(path).constData(),
                                         skinform::kMaxPictureFileBytes);
#endif
}

std::optional<QByteArray> readPictureFile(const QString& path) {
    QByteArray bytes;
#ifdef Q_OS_WIN
    if (!FileExists(path)) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bytes = file.read(qint64(skinform::kMaxPictureFileBytes));
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
#else
    if (path.isEmpty() || !skinform::readRegularFile(QFile::encodeName(path).constData(),
                                                     skinform::kMaxPictureFileBytes, bytes)) {
        return std::nullopt;
    }
#endif
    return bytes;
}

bool DragForm(QWidget* window) {
    // The platform's move releases the press's mouse grab itself (on Windows it sends
    // WM_SYSCOMMAND with SC_MOVE | HTCAPTION after ReleaseCapture).
    QWindow* handle = window ? window->window()->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

} // namespace glimmer
