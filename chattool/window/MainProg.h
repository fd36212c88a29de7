#pragma once
// MainProg: the window helpers of the chat tool.
#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace glimmer {

// True when path names a regular file, no larger than any picture the tool takes, that can be
// opened for reading. Folders, FIFOs, devices, larger files and anything that cannot be opened
// are false, and none of them makes it wait. Nothing is read.
bool FileExists(const QString& path);

// The whole of a file for which FileExists holds, read without waiting on it; nothing for any
// other.
std::optional<QByteArray> readPictureFile(const QString& path);

// Hands the window to the platform's move, as if its title bar were dragged, until the mouse
// button is released. Returns whether the platform took it.
bool DragForm(QWidget* window);

// The interval at which a window timer asked for `requested` milliseconds really runs: as the
// platform's window timers do, anything under 10 ms runs at 10 ms.
constexpr int kWindowTimerMinimumMs = 10;
constexpr int windowTimerInterval(int requested) {
    return requested < kWindowTimerMinimumMs ? kWindowTimerMinimumMs : requested;
}

} // namespace glimmer
