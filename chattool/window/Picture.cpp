#include "window/Picture.h"

#include <QPainter>

namespace glimmer {

Picture::Picture(QWidget* parent) : QLabel(parent) {}

void Picture::paintEvent(QPaintEvent*) {
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Qt smooths a picture drawn at a higher scale; a skin's pixels are meant as drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(QPoint(0, 0), picture);
}

} // namespace glimmer
