/*
 * Puts each message in a short-lived Qt box.
 */
#include "window/ChatMessageBoxes.h"

#include <QMessageBox>

namespace glimmer {

void QtChatMessageBoxes::show(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    // Timers still fire during this nested event loop.
    box.exec();
}

} // namespace glimmer
