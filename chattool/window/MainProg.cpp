#include "window/MainProg.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>

namespace glimmer {

bool FileExists(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    file.close();
    return true;
}

bool DragForm(QWidget* window) {
    // The platform's move releases the press's mouse grab itself (on Windows it sends
    // WM_SYSCOMMAND with SC_MOVE | HTCAPTION after ReleaseCapture).
    QWindow* handle = window ? window->window()->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

} // namespace glimmer
